/*
 * Searches for the pixel size at which a text fits its box, blends the glyph runs of that layout
 * into one transparent surface and measures what was drawn. Rasterize drives this in a fixed
 * order: FontSizing picks the layout, ClampedImageSize bounds the picture, DrawLines fills it, and
 * FindInk scans the finished pixels. A layout belongs to one pixel size, so the size and its
 * LayoutResult travel together from the search to the drawing and the reveal stops. BlendOver and
 * FindInk read raw 32-bit pixels with alpha in the top byte, so every surface given to them must
 * be ARGB8888.
 */
#include "engine/ui/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/runtime/Log.h"
#include "engine/ui/text/RichTextParser.h"
#include "engine/ui/text/TextLayout.h"

namespace engine {
namespace {

constexpr int kMaxPixelSize = 1024;

// The negated test sends NaN to 0 along with zero and negative lengths, and callers read 0 as "no
// limit". A length of 300 at scale 1.5 gives 450.
int ToPixels(float reference, double scale) {
    if (!(reference > 0.0f)) return 0;
    const double px = std::lround(static_cast<double>(reference) * scale);
    return static_cast<int>(std::clamp(px, 0.0, static_cast<double>(TextRasterizer::kMaxImageSide)));
}

// Source-over in straight alpha: runs of different fonts may overlap by a pixel or two.
void BlendOver(SDL_Surface* dst, const SDL_Surface* src, int dx, int dy) {
    // Clips the source to the destination, so a run may hang over any edge. With dx = -3 the loop
    // starts at destination column 0 and reads source column 3.
    const int x0 = std::max(0, dx);
    const int y0 = std::max(0, dy);
    const int x1 = std::min(dst->w, dx + src->w);
    const int y1 = std::min(dst->h, dy + src->h);
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + (y - dy) * src->pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 sp = s[x - dx];
            const Uint32 sa = sp >> 24;
            // Skipping clear pixels also keeps oa below above zero, which the channel division
            // relies on.
            if (sa == 0) continue;
            const Uint32 dp = d[x];
            const Uint32 da = dp >> 24;
            if (sa == 255 || da == 0) {
                d[x] = sp;
                continue;
            }
            // Weights in 1/255ths: source sa, destination da * (1 - sa).
            const Uint32 dw = (da * (255 - sa) + 127) / 255;
            // dw is at most 255 - sa, so oa fits in the top byte. For sa = 128 over da = 128, dw
            // is 64 and oa is 192.
            const Uint32 oa = sa + dw;
            // Straight alpha needs the weighted sum divided by the resulting alpha; oa / 2 rounds
            // to nearest. Source 200 over 100 with sa = 128 and dw = 127 gives 150.
            auto channel = [&](int shift) {
                const Uint32 sc = (sp >> shift) & 0xFF;
                const Uint32 dc = (dp >> shift) & 0xFF;
                return ((sc * sa + dc * dw + oa / 2) / oa) << shift;
            };
            d[x] = (oa << 24) | channel(16) | channel(8) | channel(0);
        }
    }
}

// The bounds are inclusive: ink in columns 4 to 9 gives inkLeft 4 and inkRight 9. Without ink the
// starting values remain, so left lies beyond right and top beyond bottom.
void FindInk(const SDL_Surface* s, TextMetrics& m) {
    m.inkLeft = s->w;
    m.inkTop = s->h;
    m.inkRight = m.inkBottom = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Pixels under about half opacity are ignored, so faint antialiased edges do not widen
            // the bounds.
            if ((row[x] >> 24) < 128) continue;
            m.inkLeft = std::min(m.inkLeft, x);
            m.inkRight = std::max(m.inkRight, x);
            m.inkTop = std::min(m.inkTop, y);
            m.inkBottom = std::max(m.inkBottom, y);
        }
    }
}

// The result was laid out at exactly this pixelSize; its runs carry sizes and positions that hold
// for no other.
struct FittedLayout {
    int pixelSize;
    LayoutResult result;
};

// Lays a text out at pixel sizes and finds the one its box takes.
struct FontSizing {
    // maxWidth is computed from boxW, so boxW must stay declared before it: members are
    // initialised in declaration order. Wrapping without a box width yields 0, which breaks only
    // at newlines.
    FontSizing(TextLayout& layout, const TextRequest& request, float fontSize, double scale)
        : layout(layout), request(request), fontSize(fontSize),
          boxW(ToPixels(request.boxWidth, scale)), boxH(ToPixels(request.boxHeight, scale)),
          maxWidth(request.wrap ? boxW : 0) {}

    // Borrowed, like the request: both must outlive this object.
    TextLayout& layout;
    const TextRequest& request;
    // Divisor in Lay, so it must be positive; Rasterize substitutes 36 for unusable sizes.
    const float fontSize;
    const int boxW, boxH;  // 0: no limit
    const int maxWidth;    // wrapping width, 0: none

    // Span sizes scale with the base size, so <size=N> text shrinks along with the rest.
    LayoutResult Lay(int px) const { return layout.Lay(static_cast<double>(px) / fontSize, maxWidth, request.lineSpacing); }
    // Leaves cut words out on purpose of its own: Rasterize reports this as metrics.fits and gives
    // cutWords separately.
    bool FitsBox(const LayoutResult& r) const { return (boxW <= 0 || r.width <= boxW) && (boxH <= 0 || r.height <= boxH); }
    // Shrinking also goes on while a word is too wide for a line and would be cut.
    bool Fits(const LayoutResult& r) const { return FitsBox(r) && (!request.shrinkToFit || r.cutWords == 0); }

    // At the base size, or, when the text shrinks to fit and does not, the largest size
    // from minPx up that does (else minPx).
    FittedLayout Fit(int basePx, int minPx) const {
        // Expects 1 <= minPx <= basePx. px and result are always updated as a pair, so the
        // returned layout matches the returned size.
        int px = basePx;
        LayoutResult result = Lay(px);
        if (!request.shrinkToFit || Fits(result)) return {px, std::move(result)};
        // Jump to the size the overflow suggests (text grows linearly in width, and
        // roughly quadratically in area when wrapping), then settle on the largest size
        // that fits between that and the last one that did not.
        int tooBig = px;
        // Ends with a size that fits or at minPx, while tooBig remembers the last size that
        // failed.
        while (!Fits(result) && px > minPx) {
            tooBig = px;
            double ratio = 1.0;
            if (boxW > 0 && result.width > boxW) ratio = std::min(ratio, static_cast<double>(boxW) / result.width);
            if (boxH > 0 && result.height > boxH) {
                const double r = static_cast<double>(boxH) / result.height;
                // A wrapped text of height 400 in a box of 100 gets ratio 0.5, so 40 px drops to
                // 20; unwrapped, the ratio is 0.25 and it drops to 10.
                ratio = std::min(ratio, maxWidth > 0 ? std::sqrt(r) : r);
            }
            // The cap of px - 1 guarantees progress, also when only a cut word fails the test and
            // the ratio stays 1.0.
            px = std::clamp(static_cast<int>(std::floor(px * ratio)), minPx, px - 1);
            result = Lay(px);
        }
        if (Fits(result)) {
            // lo always fits and everything above hi is ruled out, taking it that sizes above a
            // failing one fail too. After a jump from 40 to 20 the range is 20 to 39 and the first
            // try is 30.
            int lo = px;
            int hi = tooBig - 1;
            while (lo < hi) {
                // Rounds up so that the range shrinks each time: with lo = 20 and hi = 21,
                // rounding down would try 20 forever.
                const int mid = lo + (hi - lo + 1) / 2;
                LayoutResult candidate = Lay(mid);
                if (Fits(candidate)) {
                    lo = mid;
                    px = mid;
                    result = std::move(candidate);
                } else {
                    hi = mid - 1;
                }
            }
        }
        return {px, std::move(result)};
    }
};

struct ImageSize {
    int width, height;
};

// Within the texture limits, whatever box or text a designer gives; a clipped image is logged.
ImageSize ClampedImageSize(int width, int height) {
    // The area is computed in 64 bits because the product of two ints can overflow. Width is kept
    // first and height pays for the area: 8192x4096 becomes 8192x2048.
    if (width > TextRasterizer::kMaxImageSide || height > TextRasterizer::kMaxImageSide ||
        static_cast<int64_t>(width) * height > TextRasterizer::kMaxImagePixels) {
        const int clippedW = std::min(width, TextRasterizer::kMaxImageSide);
        const int clippedH = static_cast<int>(
            std::min<int64_t>({height, TextRasterizer::kMaxImageSide, TextRasterizer::kMaxImagePixels / clippedW}));
        Log::Warning("Text: a {}x{} px text image is clipped to {}x{}", width, height, clippedW, clippedH);
        return {clippedW, clippedH};
    }
    return {width, height};
}

}  // namespace

TextRasterizer::TextRasterizer() : owned_(std::make_unique<FontLibrary>()), fonts_(owned_.get()) {}

// owned_ stays null here, which is how ReloadFontsIfNew recognises a shared library.
TextRasterizer::TextRasterizer(FontLibrary& fonts) : fonts_(&fonts) {}

TextRasterizer::~TextRasterizer() = default;

// When this returns true, references obtained earlier from Fonts() are dangling.
bool TextRasterizer::ReloadFontsIfNew() {
    if (!owned_ || !owned_->HasNewFiles()) return false;
    // The old library closes SDL_ttf before the new one opens it again.
    owned_.reset();
    owned_ = std::make_unique<FontLibrary>();
    // fonts_ still points at the destroyed library until this line.
    fonts_ = owned_.get();
    // The new library may also lack usable fonts, and that deserves its own warning.
    loggedNoFonts_ = false;
    return true;
}

// Builds a layout without laying out lines, since the font choice alone gives the count. The text
// is taken as plain, so markup would be counted as characters.
int TextRasterizer::MissingGlyphs(std::string_view text, bool bold, std::string_view language) {
    fonts_->BeginRequest();
    TextSpanStyle style;
    style.bold = bold;
    TextLayout layout(*fonts_, RichTextParser::Plain(text, style), language);
    return layout.MissingGlyphs();
}

// The early exits return an image without a surface; those after the layout is built still carry
// the metrics known so far.
TextImage TextRasterizer::Rasterize(const TextRequest& request) {
    fonts_->BeginRequest();
    if (request.text.empty()) return {};
    if (!fonts_->HasFonts()) {
        if (!loggedNoFonts_) {
            Log::Warning("Text: no usable font; labels are drawn empty");
            loggedNoFonts_ = true;
        }
        return {};
    }

    const double scale = request.scale > 0.0f && std::isfinite(request.scale) ? request.scale : 1.0;
    const float fontSize = request.fontSize > 0.0f && std::isfinite(request.fontSize) ? request.fontSize : 36.0f;
    TextSpanStyle base{request.bold, request.color, fontSize};
    const std::vector<TextSpan> spans =
        request.richText ? RichTextParser::Parse(request.text, base) : RichTextParser::Plain(request.text, base);
    TextLayout layout(*fonts_, spans, request.language);
    TextMetrics metrics;
    metrics.missingGlyphs = layout.MissingGlyphs();
    if (layout.Empty()) return TextImage(nullptr, metrics);

    const int basePx = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, kMaxPixelSize);
    // A minimum above the base size is lowered to it, so such a text is never enlarged: sizes 10
    // and 12 at scale 2 give 20 for both.
    const int minPx = std::clamp(static_cast<int>(std::lround(request.minFontSize * scale)), 1, basePx);
    const FontSizing sizing(layout, request, fontSize, scale);
    const FittedLayout fitted = sizing.Fit(basePx, minPx);
    const LayoutResult& result = fitted.result;
    const int px = fitted.pixelSize;

    metrics.textWidth = result.width;
    metrics.textHeight = result.height;
    metrics.lineCount = static_cast<int>(result.lines.size());
    metrics.leftover = result.leftover;
    metrics.cutWords = result.cutWords;
    metrics.pixelFontSize = px;
    // An unshrunk text reports the requested size, not the rounded one: 36 at scale 1.3 is drawn
    // at 47 px, which would convert back to about 36.15.
    metrics.fontSize = px == basePx ? fontSize : static_cast<float>(px / scale);
    metrics.fits = sizing.FitsBox(result);

    // A bounded side takes the box's size even if the text overflows it, and the excess is clipped
    // while drawing.
    const ImageSize size = ClampedImageSize(sizing.boxW > 0 ? sizing.boxW : result.width, sizing.boxH > 0 ? sizing.boxH : result.height);
    if (size.width <= 0 || size.height <= 0) return TextImage(nullptr, metrics);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("Text: cannot create a {}x{} surface: {}", size.width, size.height, SDL_GetError());
        return TextImage(nullptr, metrics);
    }
    SDL_FillRect(surface, nullptr, 0);
    DrawLines(surface, result, request);
    // Must follow DrawLines and precede the TextImage, which is given the finished metrics.
    FindInk(surface, metrics);
    TextImage image(surface, metrics);
    // The ratio has to equal the one FontSizing::Lay used for this px, or the stops would not
    // match the drawn letters.
    if (request.typing) image.SetReveal(RevealLines(layout, result, px / static_cast<double>(fontSize), *surface, request));
    return image;
}

std::vector<RevealLine> TextRasterizer::RevealLines(TextLayout& layout, const LayoutResult& result, double pxPerRef,
                                                    const SDL_Surface& surface, const TextRequest& request) {
    std::vector<RevealLine> lines;
    for (size_t i = 0; i < result.lines.size(); ++i) {
        const LayoutLine& line = result.lines[i];
        const LineOrigin origin = OriginOf(surface, result, line, request);
        RevealLine reveal;
        // The lines share out all rows without gaps: the first starts at 0, each ends where the
        // next begins, and the last reaches the bottom. Two 30 px lines centred in 100 px get rows
        // 0 to 50 and 50 to 100.
        reveal.top = i == 0 ? 0 : std::clamp(origin.y + line.top, 0, surface.h);
        reveal.bottom = i + 1 < result.lines.size() ? std::clamp(origin.y + result.lines[i + 1].top, reveal.top, surface.h) : surface.h;
        reveal.left = origin.x;
        for (const RevealStop& stop : layout.RevealStops(line, pxPerRef))
            reveal.stops.push_back({stop.chars, std::clamp(origin.x + stop.x, 0, surface.w)});
        lines.push_back(std::move(reveal));
    }
    return lines;
}

// Used for both drawing and reveal stops, so the two agree. Left and Top keep 0. Text larger than
// the surface gets a negative origin: a centred 140 px line in 100 px starts at -20 and loses 20
// px on each side.
TextRasterizer::LineOrigin TextRasterizer::OriginOf(const SDL_Surface& surface, const LayoutResult& result,
                                                    const LayoutLine& line, const TextRequest& request) {
    LineOrigin o;
    if (request.vertical == VerticalAlign::Middle) o.y = (surface.h - result.height) / 2;
    if (request.vertical == VerticalAlign::Bottom) o.y = surface.h - result.height;
    if (request.horizontal == HorizontalAlign::Center) o.x = (surface.w - line.width) / 2;
    if (request.horizontal == HorizontalAlign::Right) o.x = surface.w - line.width;
    return o;
}

void TextRasterizer::DrawLines(SDL_Surface* surface, const LayoutResult& result, const TextRequest& request) {
    for (const LayoutLine& line : result.lines) {
        const LineOrigin origin = OriginOf(*surface, result, line, request);
        const int offsetX = origin.x, offsetY = origin.y;
        for (const LayoutRun& run : line.runs) {
            if (run.color.a == 0) continue;  // SDL_ttf would draw alpha 0 as opaque
            TTF_Font* font = fonts_->Get(run.face, run.bold, run.pixelSize);
            if (!font) continue;
            // Set for every run before rendering, because runs with the same face, weight and size
            // may differ in script.
            TTF_SetFontScriptName(font, run.script);
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.utf8.c_str(), run.color);
            if (!glyphs) continue;  // only spaces: "Text has zero width"
            // Every run hangs from the line's common baseline by its own font's ascent.
            const int x = offsetX + run.x - run.xStart;
            // With the baseline at 40, an ascent of 30 and 4 px of overflow, the surface starts at
            // row 6, leaving room for ink above the ascent.
            const int y = offsetY + line.baseline - run.ascent - run.topOverflow;
            // BlendOver needs ARGB8888. If the conversion fails, the run is skipped, and its glyph
            // surface is still freed below.
            if (glyphs->format->format == SDL_PIXELFORMAT_ARGB8888) {
                BlendOver(surface, glyphs, x, y);
            } else if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0)) {
                BlendOver(surface, converted, x, y);
                SDL_FreeSurface(converted);
            }
            SDL_FreeSurface(glyphs);
        }
    }
}

}  // namespace engine
