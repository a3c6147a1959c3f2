#pragma once
// Number text that is the same on every standard library the game builds with (the
// browser's libc++ has no floating-point to_chars/from_chars), and independent of the
// C locale's decimal point.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest decimal that reads back as exactly this float: "0.1", not "0.100000001".
std::string ShortestText(float value);
// The double nearest to the float's shortest decimal (what JSON stores: 0.1f is 0.1).
double ShortestDouble(float value);

// A whole text that is a plain decimal number: an optional '-', digits with an optional
// fraction, an optional exponent. No spaces, '+', hex, "inf" or "nan"; out of range is
// no number either.
std::optional<double> ParseDecimal(std::string_view text);
std::optional<float> ParseDecimalFloat(std::string_view text);

}  // namespace engine
