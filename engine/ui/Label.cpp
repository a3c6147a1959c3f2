#include "engine/ui/Label.h"

#include <SDL.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/Arrivals.h"
#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/RichTextParser.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/TextRasterizer.h"

namespace engine {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Never destroyed: labels may outlive other statics at exit.
std::set<Label*>& LiveLabels() {
    static auto* live = new std::set<Label*>();
    return *live;
}

TextRasterizer& Rasterizer() {
    static TextRasterizer rasterizer;
    return rasterizer;
}

std::string& DefaultLanguageSlot() {
    static std::string language;
    return language;
}

HorizontalAlign HorizontalOf(TextAnchor a) {
    // Anchors run row by row, three to a row: LowerCenter is 7, so 7 % 3 = 1 is Center here and 7
    // / 3 = 2 is Bottom in VerticalOf. Reordering TextAnchor would break both.
    switch (static_cast<int>(a) % 3) {
        case 0: return HorizontalAlign::Left;
        case 1: return HorizontalAlign::Center;
        default: return HorizontalAlign::Right;
    }
}

VerticalAlign VerticalOf(TextAnchor a) {
    switch (static_cast<int>(a) / 3) {
        case 0: return VerticalAlign::Top;
        case 1: return VerticalAlign::Middle;
        default: return VerticalAlign::Bottom;
    }
}

struct GroupFit {
    std::vector<std::string> extra;  // given by SetGroupTexts
    size_t signature = 0;            // of the key and the texts last measured
    float size = 0;
    // The members of a group are drawn one after another: the texts are gathered once a frame.
    uint64_t frame = 0;
    size_t keySignature = 0;
};

std::map<std::string, GroupFit>& Groups() {
    static auto* groups = new std::map<std::string, GroupFit>();
    return *groups;
}

}  // namespace

void Label::Describe(ClassBuilder<Label>& c) {
    c.Field("text", &Label::text);
    c.Field("fontSize", &Label::fontSize);
    c.Field("color", &Label::color);
    c.Field("alignment", &Label::alignment);
    c.Field("wrap", &Label::wrap);
    c.Field("autoSize", &Label::autoSize);
    c.Field("minFontSize", &Label::minFontSize);
    c.Field("bold", &Label::bold);
    c.Field("richText", &Label::richText);
    c.Field("lineSpacing", &Label::lineSpacing);
    c.Field("language", &Label::language);
    c.Field("sizeGroup", &Label::sizeGroup);
    c.Field("raycastTarget", &Label::raycastTarget);
    c.Operation("SetText", &Label::SetText);
    c.Operation("SetFontSize", &Label::SetFontSize);
}
TINY_CLASS(Label);

Label::Label() {
    color = kInk;
    raycastTarget = false;
    LiveLabels().insert(this);
    // Textures go before their renderer does.
    static bool registered = [] {
        // The static initialiser runs once, so the hook is added once however many labels are
        // made.
        RenderDevice::TextureOwners().push_back(&Label::ReleaseAll);
        return true;
    }();
    (void)registered;
}

// The picture is not shared: the copy rasterises its own.
Label::Label(const Label& o)
    : Graphic(o),
      text(o.text),
      fontSize(o.fontSize),
      alignment(o.alignment),
      wrap(o.wrap),
      autoSize(o.autoSize),
      minFontSize(o.minFontSize),
      bold(o.bold),
      richText(o.richText),
      lineSpacing(o.lineSpacing),
      language(o.language),
      sizeGroup(o.sizeGroup) {
    LiveLabels().insert(this);
}

Label::~Label() {
    // A destroyed label left in the set would be a dangling pointer for ReleaseAll and All.
    LiveLabels().erase(this);
    ReleaseTexture();
}

const std::set<Label*>& Label::All() { return LiveLabels(); }

void Label::SetDefaultLanguage(std::string language) { DefaultLanguageSlot() = std::move(language); }
const std::string& Label::DefaultLanguage() { return DefaultLanguageSlot(); }

void Label::ReleaseTexture() {
    RenderDevice::DestroyTexture(texture_);
    texture_ = nullptr;
    textureW_ = textureH_ = 0;
    // Without a valid key the next Draw rasterises again, even if nothing else changed.
    hasKey_ = false;
}

void Label::SetGroupTexts(const std::string& group, std::vector<std::string> texts) {
    GroupFit& fit = Groups()[group];
    fit.extra = std::move(texts);
    fit.frame = 0;  // measured again at the next drawing
}

float Label::FittedSize(const Key& key, const std::string& text) {
    TextRequest request;
    request.text = text;
    request.richText = key.richText;
    request.fontSize = key.fontSize;
    request.bold = key.bold;
    request.boxWidth = key.boxWidth;
    request.boxHeight = key.boxHeight;
    request.wrap = key.wrap && key.boxWidth > 0;
    request.lineSpacing = key.lineSpacing;
    request.shrinkToFit = true;
    request.minFontSize = std::min(key.minFontSize, key.fontSize);
    request.scale = key.scale;
    request.language = key.language;
    return Rasterizer().Rasterize(request).Metrics().fontSize;
}

float Label::GroupSize(const Key& key) const {
    GroupFit& group = Groups()[sizeGroup];
    size_t keySignature = std::hash<std::string>{}(key.language);
    for (float f : {key.fontSize, key.minFontSize, key.lineSpacing, key.scale, key.boxWidth, key.boxHeight})
        keySignature = keySignature * 31 + std::hash<float>{}(f);
    const uint64_t frame = Time::FrameCount();
    if (group.size > 0 && group.frame == frame && group.keySignature == keySignature) return group.size;
    group.frame = frame;
    group.keySignature = keySignature;
    // Each shown member's text in its own box (tabs of a row differ in width), the texts
    // given to the group in this one's.
    std::set<std::tuple<float, float, std::string>> texts;
    for (const std::string& t : group.extra) texts.emplace(key.boxWidth, key.boxHeight, t);
    // Members on the same screen count shown or not (a card's hidden rows come back on its
    // next showing), a template's copy does not.
    auto top = [](const GameObject* o) {
        while (o && o->Parent()) o = o->Parent();
        return o;
    };
    const GameObject* screen = top(gameObject());
    for (const Label* l : LiveLabels()) {
        if (l->sizeGroup != sizeGroup || !l->gameObject() || top(l->gameObject()) != screen || l->text.empty())
            continue;
        const UiRect box = l->LocalRect();
        texts.emplace(std::max(0.0f, box.w), std::max(0.0f, box.h), l->text);
    }
    size_t signature = std::hash<std::string>{}(key.language);
    auto mix = [&signature](size_t h) { signature ^= h + 0x9E3779B97F4A7C15ull + (signature << 6) + (signature >> 2); };
    for (float f : {key.fontSize, key.minFontSize, key.lineSpacing, key.scale}) mix(std::hash<float>{}(f));
    mix(std::hash<int>{}((key.wrap ? 1 : 0) | (key.bold ? 2 : 0) | (key.richText ? 4 : 0)));
    for (const auto& [w, h, t] : texts) {
        mix(std::hash<float>{}(w));
        mix(std::hash<float>{}(h));
        mix(std::hash<std::string>{}(t));
    }
    if (signature != group.signature || group.size <= 0) {
        float size = key.fontSize;
        for (const auto& [w, h, t] : texts) {
            Key member = key;
            member.boxWidth = w;
            member.boxHeight = h;
            size = std::min(size, FittedSize(member, t));
        }
        group.signature = signature;
        group.size = size;
    }
    return group.size;
}

void Label::ReleaseAll(SDL_Renderer* renderer) {
    // A label without a key holds no texture. ReleaseTexture does not change the set, so the loop
    // stays valid.
    for (Label* l : LiveLabels())
        if (l->hasKey_ && l->key_.renderer == renderer) l->ReleaseTexture();
}

void Label::Rasterize(const Key& key, const std::string& shown, bool typing) {
    ReleaseTexture();
    key_ = key;
    keyText_ = shown;
    hasKey_ = true;
    metrics_ = {};
    reveal_.clear();
    if (shown.empty()) return;

    TextRequest request;
    request.text = shown;
    request.typing = typing;
    request.richText = key.richText;
    request.fontSize = key.fontSize;
    request.color = SDL_Color{key.r, key.g, key.b, 255};
    request.bold = key.bold;
    request.horizontal = HorizontalOf(key.alignment);
    request.vertical = VerticalOf(key.alignment);
    request.boxWidth = key.boxWidth;
    request.boxHeight = key.boxHeight;
    request.wrap = key.wrap && key.boxWidth > 0;
    request.lineSpacing = key.lineSpacing;
    request.shrinkToFit = key.autoSize;
    request.minFontSize = std::min(key.minFontSize, key.fontSize);
    request.scale = key.scale;
    request.language = key.language;

    ++rasterCount_;
    TextImage image = Rasterizer().Rasterize(request);
    // Glyphs lacking while fonts have come since the library was made: made again, and again laid out.
    if (image.Metrics().missingGlyphs > 0 && Rasterizer().ReloadFontsIfNew()) image = Rasterizer().Rasterize(request);
    const TextMetrics& m = image.Metrics();
    metrics_ = {m.fontSize, m.lineCount, m.fits, m.missingGlyphs, m.leftover, m.cutWords, m.textWidth, m.textHeight,
                m.inkLeft, m.inkTop, m.inkRight, m.inkBottom};
    // Said once per text, so a designer sees a label that is too small in some language.
    // Characters without a glyph may only wait for a font still on its way.
    waitingForFont_ = m.missingGlyphs > 0 && Arrivals::Pending();
    if ((!m.fits || (m.missingGlyphs > 0 && !waitingForFont_)) && shown != reportedText_) {
        reportedText_ = shown;
        std::string where = gameObject() ? gameObject()->Path() : "label";
        if (!m.fits) Log::Warning("{}: the text does not fit its box even at {} px: \"{}\"", where, m.fontSize, shown);
        if (m.missingGlyphs > 0 && !waitingForFont_) Log::Warning("{}: {} characters have no glyph in any font: \"{}\"", where, m.missingGlyphs, shown);
    }
    if (image.Empty()) return;
    texture_ = RenderDevice::TextureFromSurface(key.renderer, image.Surface());
    if (!texture_) {
        Log::Error("{}: cannot make the label's picture: {}", gameObject() ? gameObject()->Path() : "label", SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    textureW_ = image.Width();
    textureH_ = image.Height();
    reveal_ = image.Reveal();
}

namespace {

uint32_t PlainLength(std::string_view markup, bool rich) {
    const std::vector<TextSpan> spans = rich ? RichTextParser::Parse(markup, {}) : RichTextParser::Plain(markup, {});
    return TextLayout::CharacterCount(spans);
}

}  // namespace

uint32_t Label::TypedCharacters() const {
    uint32_t typed = PlainLength(text, richText);
    // Typed into a tag of the whole ("<b" of "<b>"): its letters are not the text's.
    if (size_t open = text.rfind('<'); richText && open != std::string::npos && text.find('>', open) == std::string::npos)
        if (size_t close = typingGoal_.find('>', text.size()); close != std::string::npos)
            typed = std::min(typed, PlainLength(std::string_view(typingGoal_).substr(0, close + 1), true));
    return typed;
}

void Label::DrawTyped(RenderDevice& device, const ScreenRect& dst, const DrawParams& params) const {
    const uint32_t typed = TypedCharacters();
    // The lines typed whole go as one piece, the line being typed up to its last letter.
    int wholeRows = 0;
    const RevealLine* typing = nullptr;
    int typingRight = 0;
    for (const RevealLine& line : reveal_) {
        if (line.stops.empty() || line.stops.back().chars <= typed) {
            wholeRows = line.bottom;
            continue;
        }
        for (const RevealLine::Stop& stop : line.stops) {
            if (stop.chars > typed) break;
            typingRight = stop.right;
        }
        typing = &line;
        break;
    }
    const float fx = dst.w / static_cast<float>(textureW_), fy = dst.h / static_cast<float>(textureH_);
    auto piece = [&](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const int src[4] = {x0, y0, x1 - x0, y1 - y0};
        const ScreenRect part{dst.x + x0 * fx, dst.y + dst.h - y1 * fy, (x1 - x0) * fx, (y1 - y0) * fy};
        device.DrawTexture(texture_, part, params, src);
    };
    piece(0, 0, textureW_, std::min(wholeRows, textureH_));
    if (typing) piece(0, std::min(typing->top, textureH_), typingRight, std::min(typing->bottom, textureH_));
}

void Label::TakeArrivals() {
    static uint64_t seen = 0;
    if (Arrivals::Generation() == seen) return;
    seen = Arrivals::Generation();
    // Labels with boxes may have their font now, and Japanese ones the phrase dictionary.
    // Making the font library again is a long task, and most fonts that come are for other
    // scripts: it is made again only for a label that lacks glyphs (one laid out later that
    // lacks some makes it in Rasterize).
    bool lacking = false;
    for (const Label* l : LiveLabels()) lacking = lacking || (l->hasKey_ && l->metrics_.missingGlyphs > 0);
    if (lacking) Rasterizer().ReloadFontsIfNew();
    LineBreaker::ForgetIterators();
    for (Label* l : LiveLabels()) {
        if (!l->hasKey_) continue;
        const bool japanese = l->key_.language.rfind("ja", 0) == 0 || l->key_.language.rfind("JP", 0) == 0;
        if (l->metrics_.missingGlyphs > 0 || japanese) l->ReleaseTexture();
    }
}

void Label::Draw(UiDrawContext& ctx) {
    if (color.a <= 0 || text.empty()) return;
    TakeArrivals();
    UiRect local = LocalRect();
    Key key;
    key.fontSize = fontSize;
    key.minFontSize = minFontSize;
    key.lineSpacing = lineSpacing;
    key.boxWidth = std::max(0.0f, local.w);
    key.boxHeight = std::max(0.0f, local.h);
    key.scale = ctx.canvasScale;
    key.alignment = alignment;
    key.wrap = wrap;
    key.autoSize = autoSize;
    key.bold = bold;
    key.richText = richText;
    key.r = Byte(color.r);
    key.g = Byte(color.g);
    key.b = Byte(color.b);
    key.language = language.empty() ? DefaultLanguage() : language;
    key.renderer = ctx.device.Sdl();
    if (!sizeGroup.empty() && autoSize) {
        key.fontSize = GroupSize(key);
        key.minFontSize = std::min(key.minFontSize, key.fontSize);
    }
    // Typing towards a goal: the goal is what is laid out, the letters typed so far show.
    const bool typingAhead = typingGoal_.size() > text.size() && typingGoal_.compare(0, text.size(), text) == 0 &&
                             gameObject()->transform.Rotation() == 0;
    const std::string& shown = typingAhead ? typingGoal_ : text;
    if (!hasKey_ || !(key == key_) || keyText_ != shown || (typingAhead && reveal_.empty() && texture_))
        Rasterize(key, shown, typingAhead);
    // Boxes are not shown for a font that is still coming; the host says it is loading.
    if (waitingForFont_ && Arrivals::Pending()) {
        Arrivals::Awaited();
        return;
    }
    if (!texture_) return;

    // The picture is the box (where it has a side) at canvas scale; anything else that
    // scales the label (parents, its own scale, a held button) stretches it.
    ScreenRect box = ctx.visual.Apply(GetScreenRect());
    Vec3 k = gameObject()->transform.LossyScale();
    float fx = std::fabs(k.x) / ctx.canvasScale * ctx.visual.scale;
    float fy = std::fabs(k.y) / ctx.canvasScale * ctx.visual.scale;
    ScreenRect dst{0, 0, textureW_ * fx, textureH_ * fy};
    int h = static_cast<int>(alignment) % 3, v = static_cast<int>(alignment) / 3;
    if (key.boxWidth > 0) dst.x = box.x;
    else dst.x = box.x - dst.w * (h * 0.5f);
    if (key.boxHeight > 0) dst.y = box.y + box.h - dst.h;
    else dst.y = box.y - dst.h * (1 - v * 0.5f);
    // Shown at its own size: whole pixels keep the glyphs sharp.
    if (std::fabs(fx - 1) < 1e-3f && std::fabs(fy - 1) < 1e-3f) {
        dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(textureW_), static_cast<float>(textureH_)};
    }
    // The ink inside the picture (rows counted from its top; the screen's y goes up).
    drawnInk_ = {};
    if (metrics_.inkRight >= metrics_.inkLeft) {
        drawnInk_.x = dst.x + metrics_.inkLeft * fx;
        drawnInk_.w = (metrics_.inkRight + 1 - metrics_.inkLeft) * fx;
        drawnInk_.y = dst.y + dst.h - (metrics_.inkBottom + 1) * fy;
        drawnInk_.h = (metrics_.inkBottom + 1 - metrics_.inkTop) * fy;
    }
    drawnFrame_ = Time::FrameCount();

    DrawParams p;
    p.color = {1, 1, 1, color.a};
    p.rotation = gameObject()->transform.Rotation();
    if (p.rotation != 0) {
        Vec2 pivot = ctx.visual.Apply(gameObject()->transform.Position().xy());
        p.pivot = {(pivot.x - dst.x) / dst.w, (pivot.y - dst.y) / dst.h};
    }
    if (typingAhead) DrawTyped(ctx.device, dst, p);
    else ctx.device.DrawTexture(texture_, dst, p);
}

}  // namespace engine
