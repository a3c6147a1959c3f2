#pragma once
// Turns a label's text into pixels: markup -> styled spans -> per-character fonts ->
// lines (wrap, shrink-to-fit, alignment) -> one ARGB surface at window resolution.
//
// Callers cache the result and call again only when the text, size, colour or box
// changes; one call is kept cheap by reusing open fonts, never by caching outputs.
#include <memory>
#include <string_view>

#include "engine/ui/text/FontLibrary.h"
#include "engine/ui/text/TextImage.h"
#include "engine/ui/text/TextRequest.h"

namespace engine {

struct LayoutResult;
struct LayoutLine;
class TextLayout;

class TextRasterizer {
public:
    // Owns a FontLibrary with the default chain.
    TextRasterizer();
    // Shares a library (which must outlive the rasterizer).
    explicit TextRasterizer(FontLibrary& fonts);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    TextImage Rasterize(const TextRequest& request);

    // Characters of plain text that would show as boxes (no installed font has them).
    int MissingGlyphs(std::string_view text, bool bold = false, std::string_view language = {});

    FontLibrary& Fonts() { return *fonts_; }
    // Makes its own library again when font files have arrived since it looked, so texts
    // get the faces that came; true when it did. A shared library is left alone.
    bool ReloadFontsIfNew();

    // Images are never larger than this on either side (SDL texture limits), nor in
    // area (64 MB), whatever box or text a designer gives.
    static constexpr int kMaxImageSide = 8192;
    static constexpr int kMaxImagePixels = 4096 * 4096;

private:
    // Draws the laid-out lines onto the cleared surface, placed by the request's alignment.
    void DrawLines(SDL_Surface* surface, const LayoutResult& result, const TextRequest& request);
    // Where a line's pen starts in the picture: the block placed vertically, the line along.
    struct LineOrigin {
        int x = 0, y = 0;
    };
    static LineOrigin OriginOf(const SDL_Surface& surface, const LayoutResult& result, const LayoutLine& line,
                               const TextRequest& request);
    // Each line's rows and where its letters end, for a text shown as it is typed.
    static std::vector<RevealLine> RevealLines(TextLayout& layout, const LayoutResult& result, double pxPerRef,
                                               const SDL_Surface& surface, const TextRequest& request);

    std::unique_ptr<FontLibrary> owned_;
    FontLibrary* fonts_;
    bool loggedNoFonts_ = false;
};

}  // namespace engine
