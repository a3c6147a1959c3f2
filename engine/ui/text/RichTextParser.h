#pragma once
// Turns label markup into styled spans. Tags: <b> </b>, <color=#RRGGBB> or #RRGGBBAA
// </color>, <size=N> (reference-canvas px) or <size=N%> </size>. Anything that is not a
// well-formed known tag, including a closing tag with nothing open, stays in the text as
// typed, so a designer's typo is visible instead of swallowing words.
#include <SDL2/SDL_pixels.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextSpan {
    std::string text;  // UTF-8
    bool bold = false;
    SDL_Color color{0, 0, 0, 255};
    float size = 0;  // reference-canvas px, before shrink-to-fit and canvas scale
};

struct TextSpanStyle {
    bool bold = false;
    SDL_Color color{0, 0, 0, 255};
    float size = 36;
};

class RichTextParser {
public:
    // Adjacent spans of equal style are merged; empty text gives no spans.
    static std::vector<TextSpan> Parse(std::string_view markup, const TextSpanStyle& base);
    // One span holding the text untouched (for labels that show player-typed text).
    static std::vector<TextSpan> Plain(std::string_view text, const TextSpanStyle& base);

    // Sizes outside this range are treated as malformed tags.
    static constexpr float kMaxSize = 1000.0f;
};

}  // namespace engine
