/*
 * Parses SVG size and viewBox text with strtof, refusing what it cannot take as plain finite
 * numbers.
 */
#include "engine/render/SvgHeader.h"

#include <cmath>
#include <cstdlib>

namespace engine::svg {

std::optional<float> PlainLength(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    float v = std::strtof(begin, &end);
    // Written as !(v > 0) so that NaN is refused along with zero and negatives.
    if (end == begin || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::string rest(end);
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

// On failure box may already be partly written. Text after the fourth number is ignored, and the
// sign of width and height is left to the caller.
bool ReadViewBox(const std::string& text, float box[4]) {
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        box[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(box[i])) return false;
        p = end;
        while (*p == ' ' || *p == ',') ++p;
    }
    return true;
}

}  // namespace engine::svg
