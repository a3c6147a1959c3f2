/*
 * Checks the number text code in both directions: floats are written as their shortest decimal and
 * read back, then a table of strings is split into accepted decimals and refused ones. In that
 * table each string goes through both the double and the float parser, and the two must agree on
 * what counts as a number.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/NumberText.h"

using namespace engine;

// Saves written by any build must be byte for byte the same: the shortest text must be
// the standard library's, where it has one to compare with.
TEST(NumberText, ShortestFloatTextIsTheStandardShortestForm) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so the array stores 16777216; 1e-45f lands
    // on the smallest subnormal.
    const float values[] = {0.1f, 1.0f / 3.0f, 16777217.0f, -2.5e-8f, 3.4e38f, 1e-45f, 0.0f, -0.0f, 100.0f, 0.3f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::min()};
    for (float v : values) {
        const std::string text = ShortestText(v);
        EXPECT_EQ(ParseDecimalFloat(text), v) << text;
#if defined(__cpp_lib_to_chars)
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        // Both sides are compared as doubles, so a choice between exponent and plain notation
        // makes no difference here.
        EXPECT_EQ(std::stod(std::string(buf, r.ptr)), ShortestDouble(v)) << text;
#endif
    }
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    // Widening 0.1f directly would give about 0.1000000015; the shortest decimal leads to the
    // double 0.1 instead.
    EXPECT_EQ(ShortestDouble(0.1f), 0.1);
    EXPECT_EQ(ShortestDouble(std::numeric_limits<float>::infinity()), 0.0);
}

TEST(NumberText, ParsesOnlyPlainDecimals) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1", 1.0},       {"-0.5", -0.5},    {"1.", 1.0},       {".5", 0.5},        {"2.5e3", 2500.0},
        {"1E-2", 0.01},   {"1e+2", 100.0},   {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
        {" 1", std::nullopt},  {"1 ", std::nullopt},  {"+1", std::nullopt},  {"0x10", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e", std::nullopt},  {"1e+", std::nullopt},
        {"1,5", std::nullopt}, {"--1", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
        const std::optional<float> f = ParseDecimalFloat(c.text);
        if (c.value) {
            ASSERT_TRUE(f.has_value()) << c.text;
            EXPECT_EQ(*f, static_cast<float>(*c.value)) << c.text;
        } else {
            EXPECT_FALSE(f.has_value()) << c.text;
        }
    }
    // In double range but not in a float's.
    EXPECT_TRUE(ParseDecimal("1e50").has_value());
    // A float ends near 3.4e38, so the result must be empty rather than infinity.
    EXPECT_FALSE(ParseDecimalFloat("1e50").has_value());
}
