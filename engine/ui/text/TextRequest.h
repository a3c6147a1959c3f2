#pragma once
// What a label asks the rasterizer for. Lengths are reference-canvas px (1080x1920);
// `scale` maps them to window pixels, so glyphs are drawn at the size they are shown.
#include <SDL2/SDL_pixels.h>

#include <string>

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextRequest {
    std::string text;  // UTF-8; markup when richText (see RichTextParser)
    bool richText = true;
    float fontSize = 36;                      // em size
    SDL_Color color{0x3B, 0x2A, 0x3F, 0xFF};  // the palette's text colour
    bool bold = false;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    // The box lines are aligned in; 0 leaves that side unbounded (the image then takes
    // the text's own size on that side).
    float boxWidth = 0;
    float boxHeight = 0;
    bool wrap = false;         // break lines to the box width (needs boxWidth)
    float lineSpacing = 1.0f;  // multiple of each line's natural height
    bool shrinkToFit = false;  // make the text smaller until it fits the box
    float minFontSize = 12;    // shrink-to-fit stops here (and then clips)
    float scale = 1.0f;        // window px per reference px
    // The text's language, a BCP 47 tag ("ja", "th", "zh-Hant") or a short hint ("JP", "KO",
    // "CN", "TW"): it picks the line-breaking rules and the CJK face (Japanese by default).
    std::string language;
    // The text will be shown a letter at a time (typed): the picture says where each ends.
    bool typing = false;
};

}  // namespace engine
