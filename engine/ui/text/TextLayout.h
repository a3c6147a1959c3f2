#pragma once
// Itemises styled text once (clusters, a font per cluster, break opportunities) and then
// lays it out into lines at any pixel size; shrink-to-fit lays out several sizes.
//
// Clusters (ICU's grapheme clusters, with Thai vowels kept on their consonant) are never
// split by a font switch or a line break. Spaces and punctuation take the font of the text
// around them. Lines break where LineBreaker says, for the label's language: between words,
// Japanese phrases, Thai dictionary words; a phrase wider than the line falls back to the
// standard breaks inside it, and a word wider than the line is cut between clusters.
#include <SDL2/SDL_pixels.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text/FontLibrary.h"
#include "engine/ui/text/LineBreaker.h"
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
    uint32_t clusterBegin = 0, clusterEnd = 0;  // the layout's clusters it shows
};

// Where a letter typed into a line ends: the characters of the text (its plain text, in code
// points) up to and with it, and the pen position after it from the line's start.
struct RevealStop {
    uint32_t chars = 0;
    int x = 0;
};

struct LayoutResult {
    std::vector<LayoutLine> lines;
    int width = 0;
    int height = 0;
    // A paragraph ends on a line of one short word that the line before could not give
    // company (it would not fit): a reader sees it as a leftover.
    bool leftover = false;
    // Lines that start inside a word or phrase (at a fallback break or between clusters),
    // because it was wider than the whole line.
    int cutWords = 0;
};

class TextLayout {
public:
    // A last line of this many letters or fewer, one word, is a leftover.
    static constexpr int kShortWord = 3;
    TextLayout(FontLibrary& fonts, const std::vector<TextSpan>& spans, std::string_view language);

    // True when nothing would be drawn (no text, or only spaces and newlines).
    bool Empty() const { return !hasInk_; }
    // Characters whose chosen font has no glyph for them.
    int MissingGlyphs() const { return missing_; }

    // pxPerRef: window px per reference px for span sizes (canvas scale times shrink).
    // maxWidth <= 0 breaks only at newlines.
    LayoutResult Lay(double pxPerRef, int maxWidth, float lineSpacing);

    // How many characters the layout of these spans holds (as RevealStop counts them).
    static uint32_t CharacterCount(const std::vector<TextSpan>& spans);
    // The stops of a line laid out at pxPerRef, one per cluster, in order.
    std::vector<RevealStop> RevealStops(const LayoutLine& line, double pxPerRef);

    // Character offsets where a line may start, as the layout finds them for the language
    // (clusters and breaks, no fonts needed).
    static std::vector<uint32_t> LineStarts(std::u32string_view text, std::string_view language);

private:
    enum class Kind : uint8_t { Text, Space, Newline, Hidden };
    struct Cluster {
        uint32_t begin = 0;
        uint32_t end = 0;
        uint16_t span = 0;
        int16_t face = -1;
        Kind kind = Kind::Text;
        BreakLevel breakBefore = BreakLevel::None;  // how good a line start this is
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
        bool paragraphEnd = false;  // ends at a newline or the end of the text
    };

    TextLayout(std::u32string_view text, std::string_view language);

    void Decode(const std::vector<TextSpan>& spans);
    void BuildClusters();
    void AssignFonts(std::string_view language);
    void FindBreaks(std::string_view language);
    void BuildSegments();

    int PixelSize(uint16_t span, double pxPerRef) const;
    TTF_Font* FontOf(const Cluster& c, double pxPerRef);
    int Measure(uint32_t begin, uint32_t end, double pxPerRef);
    std::string Utf8Of(const Cluster& c) const;
    LayoutLine BuildLine(const LineRange& range, double pxPerRef);
    std::vector<LineRange> FillLines(double pxPerRef, int maxWidth, bool* leftover = nullptr);
    // Gives a paragraph's last line of one short word the previous line's last piece; says
    // whether a leftover line remains.
    bool AvoidLoneLetters(std::vector<LineRange>& ranges, double pxPerRef, int maxWidth);
    bool IsLeftover(const LineRange& last) const;
    int Letters(const LineRange& r) const;

    FontLibrary* fonts_ = nullptr;
    std::vector<TextSpan> spans_;  // text moved out; style only
    std::u32string chars_;
    std::vector<uint16_t> charSpan_;
    std::vector<Cluster> clusters_;
    std::vector<Segment> segments_;
    bool hasInk_ = false;
    int missing_ = 0;
};

}  // namespace engine
