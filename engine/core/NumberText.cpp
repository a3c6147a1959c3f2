/*
 * Writes floats as their shortest round-trip decimal and reads decimals back under a strict
 * grammar. Text is checked by hand first, then respelt for the current locale and converted by the
 * C library, so the looser forms strtod takes, such as hex, "inf" and leading spaces, never reach
 * it.
 */
#include "engine/core/NumberText.h"

#include <fmt/format.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is a decimal number as described in the header.
bool IsPlainDecimal(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "-" and
    // "." fail.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}

// strtod/strtof read the locale's decimal point: hand them the text spelt that way.
std::string ForCLibrary(std::string_view t) {
    std::string s(t);
    const char* point = std::localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.' && !point[1])
        for (char& c : s)
            if (c == '.') c = point[0];
    return s;
}

}  // namespace

std::string ShortestText(float value) { return fmt::format("{}", value); }

double ShortestDouble(float value) {
    if (!std::isfinite(value)) return 0.0;
    // Going through text drops the float's rounding noise: a plain cast of 0.1f gives about
    // 0.100000001, this gives 0.1.
    return ParseDecimal(ShortestText(value)).value_or(static_cast<double>(value));
}

namespace {

template <typename T, typename Convert>
std::optional<T> Parse(std::string_view text, Convert convert) {
    if (!IsPlainDecimal(text)) return std::nullopt;
    const std::string s = ForCLibrary(text);
    errno = 0;
    char* end = nullptr;
    const T v = convert(s.c_str(), &end);
    // ERANGE alone does not reject: "1e400" becomes infinite and fails, while an underflow to zero
    // or a tiny value is accepted.
    if (end != s.c_str() + s.size() || (errno == ERANGE && std::isinf(v)) || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    return Parse<double>(text, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::optional<float> ParseDecimalFloat(std::string_view text) {
    // strtof rounds once, straight to float, and its smaller range turns away "1e39", which
    // ParseDecimal accepts.
    return Parse<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
}

}  // namespace engine
