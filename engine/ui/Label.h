#pragma once
// Rich text in a UI rect, drawn by the text rasteriser at the pixel size it is shown at.
// The picture is cached on the label and made again only when something that changes it
// changes (text, sizes, colour, box, alignment, wrapping, language, the canvas scale);
// fading (alpha) and moving never rasterise.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/text/TextImage.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// What the last rasterisation of a label found.
struct LabelMetrics {
    float fontSize = 0;     // after shrink-to-fit, reference pixels
    int lineCount = 0;
    bool fits = true;       // false when even the smallest size overflows (clipped)
    int missingGlyphs = 0;  // characters no installed font has
    bool leftover = false;  // a paragraph ends on a line of one short word
    int cutWords = 0;       // lines that start inside a word too wide for the line
    int textWidth = 0;      // the laid-out text, picture pixels
    int textHeight = 0;
    int inkLeft = 0, inkTop = 0, inkRight = -1, inkBottom = -1;  // drawn pixels, picture px, inclusive
};

class Label : public Graphic {
public:
    static constexpr Color kInk{0x3B / 255.0f, 0x2A / 255.0f, 0x3F / 255.0f, 1};

    std::string text;
    float fontSize = 48;      // reference pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;         // break lines at the rect's width
    bool autoSize = false;    // shrink until the text fits the rect...
    float minFontSize = 24;   // ...but not below this
    bool bold = false;
    bool richText = true;     // <b>, <color=#..>, <size=..> tags
    float lineSpacing = 1;
    std::string language;     // BCP 47 ("ja", "th", "zh-Hant") or "JP"/"KO"/"CN"/"TW": line breaks and CJK faces; empty: the game's
    // Labels of one group (the cards of a kind, the tabs of a row) show their text at one size:
    // the largest at which every member's text on its screen, and every text given to the group,
    // fits the box (members share their box size). Empty: the label sizes itself.
    std::string sizeGroup;

    Label();
    Label(const Label& other);
    ~Label() override;

    void SetText(std::string value) { text = std::move(value); }
    // The text will be typed into the label a letter at a time up to `whole` (a dialogue
    // box): while `text` is the start of it, the whole is laid out and rasterised once and
    // only the letters typed so far show, each where it stays. Empty: nothing is typed.
    void SetTypingGoal(std::string whole) { typingGoal_ = std::move(whole); }
    const std::string& GetText() const { return text; }
    void SetFontSize(float size) { fontSize = size; }

    // What the last rasterisation found (final size after shrinking, whether it fit).
    const LabelMetrics& Metrics() const { return metrics_; }

    // Whether a picture of the text is held (on some renderer).
    bool HasPicture() const { return texture_ != nullptr; }

    // Where the text's ink was drawn last (screen pixels, y up; zero size when none), and in
    // which frame (Time::FrameCount).
    const ScreenRect& DrawnInkRect() const { return drawnInk_; }
    uint64_t DrawnFrame() const { return drawnFrame_; }
    // Every label alive, for checks over a whole screen.
    static const std::set<Label*>& All();

    // Rasterisations made by all labels so far.
    static uint64_t RasterCount() { return rasterCount_; }
    // More texts a size group must fit besides those its members show: the cards of the
    // pages not open, so turning a page never changes the size. Replaces the last ones.
    static void SetGroupTexts(const std::string& group, std::vector<std::string> texts);
    // The language of labels that give none (the game's language, a BCP 47 tag).
    static void SetDefaultLanguage(std::string language);
    static const std::string& DefaultLanguage();

    void Draw(UiDrawContext& ctx) override;

    static void Describe(ClassBuilder<Label>& c);

private:
    // Everything but the text that the picture depends on.
    struct Key {
        float fontSize = 0, minFontSize = 0, lineSpacing = 0;
        float boxWidth = 0, boxHeight = 0, scale = 0;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool wrap = false, autoSize = false, bold = false, richText = false;
        uint8_t r = 0, g = 0, b = 0;
        std::string language;
        SDL_Renderer* renderer = nullptr;
        bool operator==(const Key&) const = default;
    };
    void Rasterize(const Key& key, const std::string& shown, bool typing);
    // The letters of the typing goal that `text` has reached.
    uint32_t TypedCharacters() const;
    // Draws the picture of the typing goal up to the letters typed.
    void DrawTyped(RenderDevice& device, const ScreenRect& dst, const DrawParams& params) const;
    // The size every text of this label's group fits at, for this key (its text aside).
    float GroupSize(const Key& key) const;
    // The size shrink-to-fit gives one text at this key.
    static float FittedSize(const Key& key, const std::string& text);
    void ReleaseTexture();
    std::string reportedText_;  // the last text warned about
    static void ReleaseAll(SDL_Renderer* renderer);
    // Once per batch of arrived files: the fonts and break data are looked up again for
    // the labels that may look different with them.
    static void TakeArrivals();
    // Characters whose font is still on its way (see Arrivals): the label is not drawn
    // meanwhile (no boxes), and the host shows that it is loading.
    bool waitingForFont_ = false;

    std::string typingGoal_;
    std::vector<RevealLine> reveal_;  // of the picture, when made for typing
    Key key_;
    std::string keyText_;
    bool hasKey_ = false;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    LabelMetrics metrics_;
    ScreenRect drawnInk_;
    uint64_t drawnFrame_ = 0;

    static inline uint64_t rasterCount_ = 0;
};

}  // namespace engine

TINY_ENUM(engine::TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
          {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8});
