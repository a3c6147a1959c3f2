#pragma once
// Itemises styled text once (clusters, a font per cluster, break opportunities) and then
// lays it out into lines at any pixel size; shrink-to-fit lays out several sizes.
//
// Clusters keep combining marks, Thai vowels and tone marks with their base, so neither a
// font switch nor a line break ever splits one. Spaces and punctuation take the font of
// the text around them. Lines break after spaces, between CJK characters (with kinsoku),
// after hyphens and at ZWSP/soft hyphens; a word wider than the line (Thai has no spaces)
// is broken between clusters where it would overflow.
#include <SDL2/SDL_pixels.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text/FontLibrary.h"
#include "engine/ui/text/RichTextParser.h"

namespace engine {

// A stretch of one line drawn with one font call (TTF_RenderUTF8_Blended).
struct LayoutRun {
    int face = -1;
    bool bold = false;
    int pixelSize = 0;
    SDL_Color color{0, 0, 0, 255};
    std::string utf8;
    const char* script = nullptr;  // HarfBuzz script tag set before shaping
    int x = 0;                     // pen position from the line start
    int advance = 0;
    int xStart = 0;       // SDL_ttf puts the pen this far into the run's surface
    int ascent = 0;       // TTF_FontAscent
    int topOverflow = 0;  // ink above the ascent: the surface starts this much higher
    int surfaceHeight = 0;
};

struct LayoutLine {
    std::vector<LayoutRun> runs;
    int width = 0;
    int ascent = 0;  // ink or font extent above the baseline, whichever is larger
    int descent = 0;
    int top = 0;  // from the top of the text block
    int baseline = 0;
};

struct LayoutResult {
    std::vector<LayoutLine> lines;
    int width = 0;
    int height = 0;
};

class TextLayout {
public:
    TextLayout(FontLibrary& fonts, const std::vector<TextSpan>& spans, std::string_view language);

    // True when nothing would be drawn (no text, or only spaces and newlines).
    bool Empty() const { return !hasInk_; }
    // Characters whose chosen font has no glyph for them.
    int MissingGlyphs() const { return missing_; }

    // pxPerRef: window px per reference px for span sizes (canvas scale times shrink).
    // maxWidth <= 0 breaks only at newlines.
    LayoutResult Lay(double pxPerRef, int maxWidth, float lineSpacing);

private:
    enum class Kind : uint8_t { Text, Space, Newline, Hidden };
    struct Cluster {
        uint32_t begin = 0;
        uint32_t end = 0;
        uint16_t span = 0;
        int16_t face = -1;
        Kind kind = Kind::Text;
        bool breakBefore = false;  // a line may start here
    };
    struct Segment {
        uint32_t begin = 0;
        uint32_t contentEnd = 0;  // trailing spaces follow
        uint32_t end = 0;
        bool hardBreak = false;  // ends with a newline
    };
    struct LineRange {
        uint32_t begin = 0;
        uint32_t end = 0;  // trailing spaces excluded
        uint32_t metricsCluster = 0;
    };

    void Decode(const std::vector<TextSpan>& spans);
    void BuildClusters();
    void AssignFonts(std::string_view language);
    void FindBreaks();
    void BuildSegments();

    int PixelSize(uint16_t span, double pxPerRef) const;
    TTF_Font* FontOf(const Cluster& c, double pxPerRef);
    int Measure(uint32_t begin, uint32_t end, double pxPerRef);
    std::string Utf8Of(const Cluster& c) const;
    LayoutLine BuildLine(const LineRange& range, double pxPerRef);

    FontLibrary& fonts_;
    std::vector<TextSpan> spans_;  // text moved out; style only
    std::u32string chars_;
    std::vector<uint16_t> charSpan_;
    std::vector<Cluster> clusters_;
    std::vector<Segment> segments_;
    bool hasInk_ = false;
    int missing_ = 0;
};

}  // namespace engine
