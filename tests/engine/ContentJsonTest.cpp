/*
 * Feeds JSON text to ParseContentJson through a ReadContext that carries the file name. Broken
 * text must give no value and exactly one error, made of the file, the path to the value and the
 * parser's position; sound text must come back whole with no error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Codecs.h"
#include "engine/scene/ContentJson.h"

using namespace engine;

TEST(ContentJson, ATextThatIsNoJsonIsOneErrorNamingWhereTheParserStopped) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {R"({"price": 1e400})", "f.json: /price: not valid JSON at line 1, column 11: number overflow parsing '1e400'"},
        {R"({"a": [1, 2, -1e999]})", "f.json: /a/2: not valid JSON at line 1, column 14: number overflow"},
        {"{\"a\": [{\"b\": 1},\n {\"c\": 1e309}]}", "f.json: /a/1/c: not valid JSON at line 2, column 8: number overflow"},
        {R"({"a": 1, )", "f.json: /: not valid JSON at line 1, column 10: syntax error"},
        {R"({"a": [1, 2)", "f.json: /a/2: not valid JSON"},
        {R"({"a": {"b": tru}})", "f.json: /a/b: not valid JSON at line 1, column 16: syntax error"},
        {"", "f.json: /: not valid JSON at line 1, column 1"},
        {"[1] [2]", "f.json: /: not valid JSON"},
        {std::string(300, '[') + std::string(300, ']'), "f.json: /: not valid content at line 1, column 257: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because the nesting case alone is 600 brackets long.
        SCOPED_TRACE(c.text.substr(0, 80));
        ReadContext ctx("f.json");
        EXPECT_FALSE(ParseContentJson(c.text, ctx));
        ASSERT_EQ(ctx.Errors().size(), 1u);
        // rfind from position 0 matches only at the start, so each message is a required beginning
        // and the parser's own wording may follow it.
        EXPECT_EQ(ctx.Errors()[0].rfind(c.message, 0), 0u) << ctx.Errors()[0];
    }
}

// 1.7e308 still fits a double, whose largest value is about 1.8e308; 1e309 does not.
TEST(ContentJson, JsonIsReadWholeAndLargeButFiniteNumbersStay) {
    ReadContext ctx("f.json");
    auto j = ParseContentJson(R"({"big": 1.7e308, "list": [1, {"x": -0.5}]})", ctx);
    ASSERT_TRUE(j);
    EXPECT_TRUE(ctx.Ok());
    EXPECT_DOUBLE_EQ((*j)["big"].get<double>(), 1.7e308);
    EXPECT_DOUBLE_EQ((*j)["list"][1]["x"].get<double>(), -0.5);
}
