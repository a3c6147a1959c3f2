#pragma once
// The fonts labels draw with, found through a FontFinder (fontconfig, or the bundled
// fonts of the browser build), and the open SDL_ttf fonts.
//
// SDL_ttf has no font fallback, so the library keeps a chain of faces and the layout picks
// one per character: a rounded face for Latin/Cyrillic/Vietnamese, Noto Sans, Noto Sans
// Thai, Noto Sans CJK JP/KR/SC/TC (the language decides which CJK face comes first), DejaVu Sans,
// and finally whatever the finder sorts up for a character none of those has.
//
// Faces open lazily, once per pixel size (and bold), and stay cached with a bounded LRU.
// The library owns SDL_ttf's initialisation (TTF_Init/TTF_Quit are reference counted), so
// it works headless without any SDL video subsystem. Not thread-safe: use one thread.
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/text/FontFinder.h"

namespace engine {

enum class FontRole { Rounded, Sans, Thai, Japanese, Korean, Chinese, TraditionalChinese, LastResort, Extra };

const char* FontRoleName(FontRole role);

// One link of the chain: the first of these families that is installed fills the role.
struct FontFamilySlot {
    FontRole role;
    std::vector<std::string> families;
};

struct FontFace {
    std::string family;
    FontRole role = FontRole::Extra;
    std::string file;
    int index = 0;             // face in a .ttc collection
    bool hasBoldFile = false;  // else bold is synthesised with TTF_STYLE_BOLD
    std::string boldFile;
    int boldIndex = 0;
};

class FontLibrary {
public:
    // The game's chain (see above).
    FontLibrary();
    explicit FontLibrary(std::vector<FontFamilySlot> chain);
    FontLibrary(std::vector<FontFamilySlot> chain, std::unique_ptr<FontFinder> finder);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static std::vector<FontFamilySlot> DefaultChain();

    // False when SDL_ttf failed to start or no face at all was found.
    bool HasFonts() const { return ttfReady_ && !faces_.empty(); }
    // Font files have arrived since this library looked (see FontFinder::HasNewFiles): a
    // new library would find faces this one lacks.
    bool HasNewFiles() const { return finder_ && finder_->HasNewFiles(); }
    // Chain faces first, then extra faces as they are found. References stay valid.
    int FaceCount() const { return static_cast<int>(faces_.size()); }
    const FontFace& Face(int face) const { return faces_[static_cast<size_t>(face)]; }
    const FontFace* FaceForRole(FontRole role) const;

    // Face indices in fallback order for a language: a BCP 47 tag ("ja", "ko", "zh-Hans",
    // "zh-Hant", "zh-TW") or a short hint ("JP", "KO"/"KR", "CN", "TW"); anything else uses
    // the Japanese order. Extra faces are not listed; ChooseFace adds them.
    const std::vector<int>& FaceOrder(std::string_view language) const;
    static FontRole CjkRoleFor(std::string_view language);

    // Whether the face (bold or regular file) has a glyph for cp (TTF_GlyphIsProvided32).
    bool Provides(int face, bool bold, char32_t cp);
    // The first face in order that has every codepoint of the cluster (ignorable ones
    // aside), else the first that has its first codepoint, else an extra face from
    // the finder, else -1.
    int ChooseFace(std::u32string_view cluster, bool bold, const std::vector<int>& order);
    // The face a lone character would be drawn with, or nullptr when no font has it.
    const FontFace* FontFor(char32_t cp, bool bold = false, std::string_view language = {});

    // The open font for a face at a pixel size; nullptr when the file cannot be opened
    // (logged once per file). Valid until the next BeginRequest.
    TTF_Font* Get(int face, bool bold, int pixelSize);
    // How far ink of this run reaches above the font's ascent, in px (SDL_ttf grows the
    // rendered surface upwards by this much). `overflow` is TTF_SizeUTF8's height minus
    // TTF_FontHeight, split between top and bottom here.
    // `script` is the HarfBuzz script tag the run is shaped with (nullptr: leave as is).
    int TopOverflow(int face, bool bold, int pixelSize, const std::string& utf8, const char* script, int overflow);

    // Fonts handed out before this call may be closed when the cache is full.
    void BeginRequest() { ++generation_; }
    // A CJK face costs about 2.5 MB per open size, a Latin one a few hundred KB.
    void SetCacheCapacity(size_t fonts) { capacity_ = fonts < 4 ? 4 : fonts; }
    size_t CacheCapacity() const { return capacity_; }
    size_t OpenFontCount() const { return cache_.size(); }

private:
    struct FontFile {
        std::string path;
        int index = 0;
        TTF_Font* probe = nullptr;  // coverage queries; opened on first need
        bool failed = false;
    };
    struct FaceFiles {
        int regular = -1;
        int bold = -1;  // -1: synthesise
    };
    struct Entry {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
        int underlineRow = -1;  // for the underlined measuring variant
    };

    void Discover(const std::vector<FontFamilySlot>& chain);
    void BuildOrders();
    int AddFile(const std::string& path, int index);
    TTF_Font* OpenFile(int file, int pixelSize);
    TTF_Font* Probe(int file);
    int FileFor(int face, bool bold) const;
    Entry* GetEntry(int face, bool bold, int pixelSize, bool underline);
    void Evict();
    int ExtraFaceFor(char32_t cp);

    bool ttfReady_ = false;
    std::unique_ptr<FontFinder> finder_;
    std::deque<FontFace> faces_;
    std::vector<FaceFiles> faceFiles_;
    std::vector<FontFile> files_;
    std::vector<int> orderJapanese_, orderKorean_, orderChinese_, orderTraditional_;
    std::vector<int> extras_;                         // faces found through the finder's candidates
    std::unordered_map<char32_t, int> extraLookups_;  // cp -> extra face or -1
    std::unordered_map<uint64_t, Entry> cache_;
    uint64_t generation_ = 1;
    size_t capacity_ = 16;
};

}  // namespace engine
