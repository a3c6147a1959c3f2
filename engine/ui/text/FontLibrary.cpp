/*
 * Picks a font face for each piece of text and keeps the SDL_ttf fonts open that draw it. The
 * constructor matches a chain of families through the finder into faces_, with faceFiles_ parallel
 * to it, and derives one fallback order per CJK language. ChooseFace walks such an order with
 * small probe fonts, and asks the finder for an extra face when the chain has no answer. GetEntry
 * opens sized fonts into cache_, where the generation counter protects those used since the last
 * BeginRequest from eviction. Faces and files are referred to by index, so the indices must stay
 * stable while the lists grow.
 */
#include "engine/ui/text/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/runtime/Log.h"
#include "engine/scene/Arrivals.h"
#include "engine/ui/text/Unicode.h"

namespace engine {
namespace {

// Probes only ask "is there a glyph", so any size will do.
constexpr int kProbeSize = 16;
// A text full of characters no font knows must not turn into hundreds of font searches.
constexpr size_t kMaxExtraLookups = 256;
// At this many extra faces ExtraFaceFor stops searching for new characters, but ChooseFace still
// tries the extra faces already found.
constexpr size_t kMaxExtraFaces = 8;

// First row that is opaque across the whole surface: where SDL_ttf drew the underline.
int FirstOpaqueRow(const SDL_Surface* s) {
    // The scan reads 32-bit pixels with alpha in the top byte, so another format is refused. A
    // null surface gives -1 too, so callers can pass on a failed render unchecked.
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || s->w <= 0) return -1;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped in bytes by pitch, which may be larger than four times the width.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        bool opaque = true;
        for (int x = 0; x < s->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
        if (opaque) return y;
    }
    return -1;
}

// Packs what makes an open font distinct: pixel size in bits 0 to 17, underline in bit 18,
// synthetic bold in bit 19, and the file index above. File 3 at 24 px with synthetic bold gives
// 3145728 + 524288 + 24 = 3670040. The key holds the file and not the face, so faces that share a
// file share its open fonts. Sizes stay distinct up to 262143.
uint64_t CacheKey(int file, bool syntheticBold, bool underline, int pixelSize) {
    return (static_cast<uint64_t>(file) << 20) | (static_cast<uint64_t>(syntheticBold) << 19) |
           (static_cast<uint64_t>(underline) << 18) | static_cast<uint64_t>(pixelSize & 0x3FFFF);
}

bool IsCjk(FontRole role) {
    return role == FontRole::Japanese || role == FontRole::Korean || role == FontRole::Chinese ||
           role == FontRole::TraditionalChinese;
}

}  // namespace

const char* FontRoleName(FontRole role) {
    switch (role) {
        case FontRole::Rounded: return "rounded";
        case FontRole::Sans: return "sans";
        case FontRole::Thai: return "Thai";
        case FontRole::Japanese: return "Japanese";
        case FontRole::Korean: return "Korean";
        case FontRole::Chinese: return "Chinese";
        case FontRole::TraditionalChinese: return "Traditional Chinese";
        case FontRole::LastResort: return "last resort";
        case FontRole::Extra: return "extra";
    }
    return "extra";
}

// Slot order becomes fallback order: a character found in both Comfortaa and Noto Sans is drawn
// with Comfortaa. Families within a slot are alternatives, and only the first match is used.
std::vector<FontFamilySlot> FontLibrary::DefaultChain() {
    return {
        {FontRole::Rounded, {"Comfortaa"}},
        {FontRole::Sans, {"Noto Sans"}},
        // Loopless first: it reads as friendlier in UI, and HarfBuzz stacks its marks well.
        {FontRole::Thai, {"Noto Sans Thai", "Noto Sans Thai Looped", "Noto Looped Thai"}},
        {FontRole::Japanese, {"Noto Sans CJK JP"}},
        {FontRole::Korean, {"Noto Sans CJK KR"}},
        {FontRole::Chinese, {"Noto Sans CJK SC"}},
        {FontRole::TraditionalChinese, {"Noto Sans CJK TC", "Noto Sans CJK HK"}},
        {FontRole::LastResort, {"DejaVu Sans"}},
    };
}

FontLibrary::FontLibrary() : FontLibrary(DefaultChain()) {}

FontLibrary::FontLibrary(std::vector<FontFamilySlot> chain) : FontLibrary(std::move(chain), FontFinder::ForSystem()) {}

FontLibrary::FontLibrary(std::vector<FontFamilySlot> chain, std::unique_ptr<FontFinder> finder)
    : finder_(std::move(finder)) {
    // If this fails, the chain is still matched below, but OpenFile refuses to open anything and
    // HasFonts stays false.
    if (TTF_Init() == 0) {
        ttfReady_ = true;
        int major = 0, minor = 0, patch = 0;
        TTF_GetHarfBuzzVersion(&major, &minor, &patch);
        if (major == 0 && minor == 0 && patch == 0)
            Log::Warning("Text: SDL_ttf was built without HarfBuzz; Thai and stacked accents may be misplaced");
    } else {
        Log::Error("Text: SDL_ttf failed to start: {}", TTF_GetError());
    }
    Discover(chain);
    BuildOrders();
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit, which shuts down the library they belong to.
    for (auto& [key, entry] : cache_) TTF_CloseFont(entry.font);
    cache_.clear();
    for (FontFile& file : files_) {
        if (file.probe) TTF_CloseFont(file.probe);
        file.probe = nullptr;
    }
    // Initialisation is counted, so only a successful TTF_Init may be paired with a quit.
    if (ttfReady_) TTF_Quit();
}

// Turns each slot into at most one face. faces_, faceFiles_ and the local matched list grow
// together, so one index fits all three; the coverage report below relies on that, and it holds
// because no extra face has been added yet.
void FontLibrary::Discover(const std::vector<FontFamilySlot>& chain) {
    if (!finder_ || !finder_->Ready()) return;  // the finder said why
    std::vector<FoundFont> matched;
    std::vector<std::string> missing;
    for (const FontFamilySlot& slot : chain) {
        bool found = false;
        for (const std::string& family : slot.families) {
            auto regular = finder_->Match(family, false);
            if (!regular) continue;
            FontFace face;
            face.family = regular->family;
            face.role = slot.role;
            face.file = regular->file;
            face.index = regular->index;
            FaceFiles files;
            files.regular = AddFile(face.file, face.index);
            // Noto Sans Thai's bold is much heavier than the rounded face's: Thai bold is the
            // regular face emboldened a little, so a Thai word weighs what its neighbours do.
            if (auto bold = slot.role == FontRole::Thai ? std::nullopt : finder_->Match(family, true)) {
                // A finder may answer a bold request with the regular face itself. That counts as
                // having no bold file: files.bold stays -1 and bold is synthesised.
                if (bold->file != face.file || bold->index != face.index) {
                    face.hasBoldFile = true;
                    face.boldFile = bold->file;
                    face.boldIndex = bold->index;
                    files.bold = AddFile(face.boldFile, face.boldIndex);
                }
            }
            faces_.push_back(std::move(face));
            faceFiles_.push_back(files);
            matched.push_back(*regular);
            found = true;
            break;
        }
        if (!found && !slot.families.empty()) missing.push_back(slot.families.front());
    }
    // While files are on their way the library is made again when fonts arrive, and says
    // then what is still missing.
    const bool arriving = Arrivals::Pending();
    for (const std::string& family : missing) {
        if (arriving) Log::Info("Text: font family '{}' is not here yet", family);
        else Log::Warning("Text: font family '{}' is not installed", family);
    }
    if (faces_.empty()) {
        Log::Error("Text: no fonts found through {}; labels will be empty", finder_->Name());
        return;
    }
    std::string names;
    for (const FontFace& face : faces_) {
        if (!names.empty()) names += ", ";
        names += face.family + (face.hasBoldFile ? "" : " (synthetic bold)");
    }
    Log::Info("Text: fonts {}", names);

    // Say once which scripts will not get the face meant for them, from the finder's
    // coverage data where it has some, so nothing has to be opened yet.
    BuildOrders();
    if (arriving) return;
    struct Sample {
        const char* script;
        char32_t cp;
        FontRole intended;
        const char* language;
    };
    // One character stands for each script, together with the role that should draw it and the
    // language whose fallback order applies.
    const Sample samples[] = {
        {"Latin", U'a', FontRole::Rounded, ""},
        {"Cyrillic", U'\u0414', FontRole::Rounded, ""},
        {"Vietnamese", U'\u1EF1', FontRole::Rounded, ""},
        {"Thai", U'\u0E01', FontRole::Thai, ""},
        {"Japanese", U'\u3042', FontRole::Japanese, "JP"},
        {"Korean", U'\uD55C', FontRole::Korean, "KO"},
        {"Chinese", U'\u6C49', FontRole::Chinese, "CN"},
        {"Traditional Chinese", U'\u6F22', FontRole::TraditionalChinese, "TW"},
    };
    for (const Sample& sample : samples) {
        int covering = -1;
        for (int face : FaceOrder(sample.language)) {
            // A finder that cannot tell returns nothing, as the bundled one does; then Provides
            // opens a probe of the face's regular file. The first covering face in the order wins,
            // as it would in ChooseFace. Without the rounded face, for example, Latin may land on
            // the sans face and is reported as falling back.
            const std::optional<bool> known = finder_->Covers(matched[static_cast<size_t>(face)], sample.cp);
            if (known ? *known : Provides(face, false, sample.cp)) {
                covering = face;
                break;
            }
        }
        if (covering < 0) {
            Log::Warning(
                "Text: none of the text fonts has {} glyphs; other installed fonts are searched per "
                "character, else {} text shows as boxes",
                sample.script, sample.script);
        } else if (faces_[static_cast<size_t>(covering)].role != sample.intended) {
            Log::Warning("Text: {} text falls back to {}", sample.script, faces_[static_cast<size_t>(covering)].family);
        }
    }
}

// Builds the four fallback orders, which differ only in how the CJK faces are arranged. Han
// characters share code points across languages but differ in shape, so the face of the text's own
// language has to come first.
void FontLibrary::BuildOrders() {
    auto build = [&](FontRole primary) {
        std::vector<int> order;
        bool cjkEmitted = false;
        for (int i = 0; i < static_cast<int>(faces_.size()); ++i) {
            const FontRole role = faces_[static_cast<size_t>(i)].role;
            if (role == FontRole::Extra) continue;
            if (!IsCjk(role)) {
                order.push_back(i);
                continue;
            }
            // The whole CJK group goes in at the position of the first CJK face, the primary role
            // first and the others in chain order. With rounded 0, sans 1, Thai 2, Japanese 3,
            // Korean 4, Chinese 5, Traditional 6 and last resort 7, the Korean order is 0, 1, 2,
            // 4, 3, 5, 6, 7.
            if (cjkEmitted) continue;
            cjkEmitted = true;
            for (int j = 0; j < static_cast<int>(faces_.size()); ++j)
                if (faces_[static_cast<size_t>(j)].role == primary) order.push_back(j);
            for (int j = 0; j < static_cast<int>(faces_.size()); ++j) {
                const FontRole r = faces_[static_cast<size_t>(j)].role;
                if (IsCjk(r) && r != primary) order.push_back(j);
            }
        }
        return order;
    };
    orderJapanese_ = build(FontRole::Japanese);
    orderKorean_ = build(FontRole::Korean);
    orderChinese_ = build(FontRole::Chinese);
    orderTraditional_ = build(FontRole::TraditionalChinese);
}

// Splits the tag at '-' or '_', upper-cases it and decides by the first part; later parts matter
// only for Chinese. "zh-Hant-TW" becomes ZH, HANT, TW and gives Traditional Chinese. An empty tag
// still has one empty part, so it falls through to Japanese.
FontRole FontLibrary::CjkRoleFor(std::string_view language) {
    // "zh-Hant-TW", "ko_KR": the language part, then a script or region that says which Chinese.
    std::vector<std::string> parts(1);
    for (char c : language) {
        if (c == '_' || c == '-') {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    const std::string& code = parts.front();
    if (code == "KO" || code == "KR" || code == "KOR") return FontRole::Korean;
    if (code == "TW" || code == "TC" || code == "HK" || code == "CHT") return FontRole::TraditionalChinese;
    if (code == "CN" || code == "SC" || code == "CHS") return FontRole::Chinese;
    if (code == "ZH" || code == "ZHO") {
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "HANT" || parts[i] == "TW" || parts[i] == "HK" || parts[i] == "MO")
                return FontRole::TraditionalChinese;
            // An explicit simplified script outranks a region after it: "zh-Hans-HK" gives
            // Chinese, while "zh-HK" gives Traditional Chinese.
            if (parts[i] == "HANS") break;
        }
        return FontRole::Chinese;
    }
    return FontRole::Japanese;
}

// The reference is to a member that finding extra faces does not touch, so it stays usable
// throughout ChooseFace.
const std::vector<int>& FontLibrary::FaceOrder(std::string_view language) const {
    switch (CjkRoleFor(language)) {
        case FontRole::Korean: return orderKorean_;
        case FontRole::Chinese: return orderChinese_;
        case FontRole::TraditionalChinese: return orderTraditional_;
        default: return orderJapanese_;
    }
}

const FontFace* FontLibrary::FaceForRole(FontRole role) const {
    for (const FontFace& face : faces_)
        if (face.role == role) return &face;
    return nullptr;
}

// Returns the existing index for a path and face index already listed, so users of one file share
// its probe and its failed flag. Two faces of one collection file differ in index and get separate
// entries. Callers keep the index, because a pointer into files_ could dangle after push_back.
int FontLibrary::AddFile(const std::string& path, int index) {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path && files_[i].index == index) return static_cast<int>(i);
    files_.push_back(FontFile{path, index});
    return static_cast<int>(files_.size() - 1);
}

// A bold request without a bold file gets the regular file; GetEntry then adds the synthetic bold
// style.
int FontLibrary::FileFor(int face, bool bold) const {
    const FaceFiles& files = faceFiles_[static_cast<size_t>(face)];
    return bold && files.bold >= 0 ? files.bold : files.regular;
}

TTF_Font* FontLibrary::OpenFile(int file, int pixelSize) {
    FontFile& f = files_[static_cast<size_t>(file)];
    // A failure is remembered for the file at every size, so it is logged once and not retried.
    if (f.failed || !ttfReady_) return nullptr;
    SDL_RWops* rw = SDL_RWFromFile(f.path.c_str(), "rb");
    // The argument 1 hands the stream over to SDL_ttf, which closes it, also when opening fails.
    TTF_Font* font = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, f.index) : nullptr;
    if (!font) {
        f.failed = true;
        Log::Warning("Text: cannot open font {} (face {}): {}; using the next font instead", f.path, f.index,
                     TTF_GetError());
        return nullptr;
    }
    // Light hinting keeps the rounded shapes round at small sizes.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return font;
}

// The probe stays open until the library is destroyed. It is outside cache_, so it neither counts
// towards the capacity nor gets evicted between requests.
TTF_Font* FontLibrary::Probe(int file) {
    FontFile& f = files_[static_cast<size_t>(file)];
    if (!f.probe && !f.failed) f.probe = OpenFile(file, kProbeSize);
    return f.probe;
}

bool FontLibrary::Provides(int face, bool bold, char32_t cp) {
    if (face < 0 || face >= static_cast<int>(faces_.size())) return false;
    TTF_Font* probe = Probe(FileFor(face, bold));
    return probe && TTF_GlyphIsProvided32(probe, cp) != 0;
}

// Tries ever weaker matches in turn. If faces 0 and 2 have the base letter but only face 2 has its
// accent, face 2 is chosen, so that one font can shape both. If no face has both, face 0 is chosen
// for the base alone.
int FontLibrary::ChooseFace(std::u32string_view cluster, bool bold, const std::vector<int>& order) {
    char32_t base = 0;
    bool hasBase = false;
    for (char32_t cp : cluster) {
        if (!unicode::IsDefaultIgnorable(cp)) {
            base = cp;
            hasBase = true;
            break;
        }
    }
    // A cluster of nothing but ignorable characters needs no glyph, so it takes the first face and
    // causes no font search.
    if (!hasBase) return order.empty() ? -1 : order.front();
    auto providesAll = [&](int face) {
        for (char32_t cp : cluster)
            if (!unicode::IsDefaultIgnorable(cp) && !Provides(face, bold, cp)) return false;
        return true;
    };
    for (int face : order)
        if (providesAll(face)) return face;
    for (int face : order)
        if (Provides(face, bold, base)) return face;
    // Extra faces found for earlier characters are tried before a new search, which also keeps
    // them in use once the search limits are reached.
    for (int face : extras_)
        if (Provides(face, bold, base)) return face;
    return ExtraFaceFor(base);
}

const FontFace* FontLibrary::FontFor(char32_t cp, bool bold, std::string_view language) {
    const std::u32string cluster(1, cp);
    const int face = ChooseFace(cluster, bold, FaceOrder(language));
    // The check is needed because ChooseFace gives an ignorable character the first face without
    // asking whether it has a glyph.
    if (face < 0 || !Provides(face, bold, cp)) return nullptr;
    return &faces_[static_cast<size_t>(face)];
}

// Searches the finder's candidates for a character that the chain lacks. The outcome is stored
// even when it is -1, so a character is searched for once. A refusal because of the limits is not
// stored, while results stored earlier are still returned.
int FontLibrary::ExtraFaceFor(char32_t cp) {
    if (auto it = extraLookups_.find(cp); it != extraLookups_.end()) return it->second;
    if (extraLookups_.size() >= kMaxExtraLookups || extras_.size() >= kMaxExtraFaces || !ttfReady_) return -1;

    int result = -1;
    for (const FoundFont& found : finder_ ? finder_->Candidates(cp) : std::vector<FoundFont>()) {
        // A chain face may be the best answer for a glyph only its bold file lacks.
        int chainFace = -1;
        // The loop covers faces_ as a whole, extra faces included, so a font already known is
        // reused and not added as a second face.
        for (int f = 0; f < static_cast<int>(faces_.size()) && chainFace < 0; ++f)
            if (faces_[static_cast<size_t>(f)].file == found.file && faces_[static_cast<size_t>(f)].index == found.index)
                chainFace = f;
        if (chainFace >= 0) {
            if (!Provides(chainFace, false, cp)) continue;
            result = chainFace;
            break;
        }
        FontFace face;
        face.family = found.family;
        face.role = FontRole::Extra;
        face.file = found.file;
        face.index = found.index;
        // The file is registered before its coverage is known. A rejected candidate therefore
        // keeps its open probe, and the next character can be checked against it without opening
        // the file again.
        const int fileId = AddFile(found.file, found.index);
        if (!Probe(fileId) || !TTF_GlyphIsProvided32(Probe(fileId), cp)) continue;
        Log::Info("Text: using {} for U+{:04X}, which no chain font has", face.family, static_cast<uint32_t>(cp));
        // faces_ is a deque, so appending leaves the pointers and references given out by FontFor
        // and Face valid.
        faces_.push_back(std::move(face));
        // The -1 means that an extra face has no bold file, so its bold is synthesised.
        faceFiles_.push_back(FaceFiles{fileId, -1});
        result = static_cast<int>(faces_.size() - 1);
        extras_.push_back(result);
        break;
    }
    extraLookups_[cp] = result;
    return result;
}

// Returns the cached font for this file, size and style, or opens it. Either way it is stamped
// with the current generation, which keeps Evict from closing it before the next BeginRequest. The
// returned pointer survives later insertions, since an unordered_map does not move its elements.
FontLibrary::Entry* FontLibrary::GetEntry(int face, bool bold, int pixelSize, bool underline) {
    if (face < 0 || face >= static_cast<int>(faces_.size()) || pixelSize <= 0) return nullptr;
    const int file = FileFor(face, bold);
    const bool synthetic = bold && faceFiles_[static_cast<size_t>(face)].bold < 0;
    const uint64_t key = CacheKey(file, synthetic, underline, pixelSize);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUse = generation_;
        return &it->second;
    }
    TTF_Font* font = OpenFile(file, pixelSize);
    if (!font) return nullptr;
    int style = TTF_STYLE_NORMAL;
    if (synthetic) style |= TTF_STYLE_BOLD;
    if (underline) style |= TTF_STYLE_UNDERLINE;
    if (style != TTF_STYLE_NORMAL) TTF_SetFontStyle(font, style);
    // Room is made only after the font has opened, so a failed open costs no cached font, and
    // before the insertion, so the count ends at the capacity where eviction allows.
    Evict();
    Entry& entry = cache_[key];
    entry.font = font;
    entry.lastUse = generation_;
    return &entry;
}

// Closes the least recently used fonts until there is room for one more. Fonts of the current
// generation are spared, so a request that needs more than the capacity lets the cache grow past
// it. With a capacity of 16 and 17 fonts open, the next miss in a later request can close two,
// leaving 15 before the new one goes in.
void FontLibrary::Evict() {
    while (cache_.size() >= capacity_) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->second.lastUse == generation_) continue;  // may still be in use by this request
            if (oldest == cache_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        if (oldest == cache_.end()) return;
        TTF_CloseFont(oldest->second.font);
        cache_.erase(oldest);
    }
}

TTF_Font* FontLibrary::Get(int face, bool bold, int pixelSize) {
    Entry* entry = GetEntry(face, bold, pixelSize, false);
    return entry ? entry->font : nullptr;
}

int FontLibrary::TopOverflow(int face, bool bold, int pixelSize, const std::string& utf8, const char* script,
                             int overflow) {
    if (overflow <= 0) return 0;
    TTF_Font* font = Get(face, bold, pixelSize);
    if (!font) return 0;
    // Glyph boxes explain accented capitals exactly; only marks moved by shaping (Thai
    // stacks) are invisible to them.
    int highest = 0;
    for (char32_t cp : unicode::DecodeUtf8(utf8)) {
        int maxy = 0;
        if (TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, &maxy, nullptr) == 0)
            highest = std::max(highest, maxy);
    }
    // This is the height of the tallest glyph above the ascent line. With an ascent of 20, a glyph
    // top of 23 and an overflow of 5 the estimate is 3, and measuring goes on; with an overflow of
    // 3 the glyph explains all of it and the function returns at once.
    const int estimate = std::clamp(highest - TTF_FontAscent(font), 0, overflow);
    if (estimate == overflow) return estimate;

    // Otherwise ask SDL_ttf itself: render with an underline, which sits at a fixed
    // distance below the ascent line, and see how far down the surface it landed.
    Entry* underlined = GetEntry(face, bold, pixelSize, true);
    if (!underlined) return estimate;
    const SDL_Color white{255, 255, 255, 255};
    // A lone space shows where the underline lands when nothing pushes it down. The row is kept in
    // the entry, so it is measured once for as long as that font stays open.
    if (underlined->underlineRow < 0) {
        SDL_Surface* reference = TTF_RenderUTF8_Blended(underlined->font, " ", white);
        underlined->underlineRow = FirstOpaqueRow(reference);
        if (reference) SDL_FreeSurface(reference);
        if (underlined->underlineRow < 0) return estimate;
    }
    // The probe must be shaped like the real run, or its marks would stack differently. The script
    // stays set on this font afterwards, so a null script means the one set last.
    if (script) TTF_SetFontScriptName(underlined->font, script);
    SDL_Surface* probe = TTF_RenderUTF8_Blended(underlined->font, utf8.c_str(), white);
    const int row = FirstOpaqueRow(probe);
    if (probe) SDL_FreeSurface(probe);
    // Without a fully opaque row, as after a failed render, the glyph estimate is the best answer
    // left.
    if (row < 0) return estimate;
    // The shift of the underline is the growth at the top. With the space at row 22 and the text
    // at row 26, the result is 4; of an overflow of 5 that leaves 1 for the bottom.
    return std::clamp(row - underlined->underlineRow, 0, overflow);
}

}  // namespace engine
