/*
 * Answers font queries through fontconfig: Match finds a named family, Covers tells whether a
 * matched face has a character, and Candidates lists fonts for a character in order of preference.
 * Match also stores the character set of each face it accepts, and Covers reads only that store,
 * so it knows nothing of faces that were never matched. The finders share one fontconfig start
 * through a user count, and the last to go shuts it down.
 */
#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>

#include "engine/runtime/Log.h"
#include "engine/ui/text/FontFinder.h"

namespace engine {
namespace {

// Finders alive that started fontconfig: the last one shuts it down again, which frees
// what FcInit keeps (leak checkers report it otherwise). Nothing else here uses fontconfig.
int fontconfigUsers = 0;

// Stands in as a display name for fonts that carry no family; a path without a slash comes back
// whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class FontconfigFinder : public FontFinder {
public:
    FontconfigFinder() {
        // A finder that failed to start is not counted, and started_ keeps its destructor from
        // lowering a count it never raised.
        if (!FcInit()) {
            Log::Error("Text: fontconfig failed to start; labels will be empty");
            return;
        }
        started_ = true;
        ++fontconfigUsers;
    }
    ~FontconfigFinder() override {
        // The character sets are fontconfig objects, so they are released before FcFini can run.
        for (auto& [key, charset] : charsets_) FcCharSetDestroy(charset);
        if (started_ && --fontconfigUsers == 0) FcFini();
    }
    bool Ready() const override { return started_; }
    const char* Name() const override { return "fontconfig"; }

    // fontconfig always answers with *some* font; only a face of the family asked for counts.
    std::optional<FoundFont> Match(const std::string& family, bool bold) override {
        if (!started_) return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return std::nullopt;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // fontconfig expects both substitutions before a match: first the user's configuration
        // rules, then defaults for properties still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!found) return std::nullopt;

        std::optional<FoundFont> match;
        bool familyMatches = false;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            // A font can list several family names, for example in different languages, and any
            // one of them may be the name asked for.
            if (SameFamily(reinterpret_cast<const char*>(name), family)) familyMatches = true;
        }
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcBool scalable = FcTrue;
        FcPatternGetBool(found, FC_SCALABLE, 0, &scalable);
        FcChar8* file = nullptr;
        // Splits the weights at demibold, so a family with only a bold cut does not pass as
        // regular. When the bold request is refused, FontLibrary synthesises bold from the regular
        // file.
        const bool weightOk = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
        if (familyMatches && weightOk && scalable && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            match.emplace();
            match->family = family;
            // The string belongs to the pattern, so it is copied before FcPatternDestroy below.
            match->file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(found, FC_INDEX, 0, &match->index);
            FcCharSet* charset = nullptr;
            auto key = std::make_pair(match->file, match->index);
            // The set belongs to the pattern as well; FcCharSetCopy takes a reference that the
            // destructor gives back. Checking the key first avoids taking a second reference for a
            // face matched twice, whose overwritten one would leak.
            if (!charsets_.count(key) && FcPatternGetCharSet(found, FC_CHARSET, 0, &charset) == FcResultMatch &&
                charset)
                charsets_[key] = FcCharSetCopy(charset);
        }
        FcPatternDestroy(found);
        return match;
    }

    // No stored set means "unknown", not "no"; FontLibrary then opens the font to find out.
    std::optional<bool> Covers(const FoundFont& font, char32_t cp) override {
        auto it = charsets_.find(std::make_pair(font.file, font.index));
        if (it == charsets_.end()) return std::nullopt;
        return FcCharSetHasChar(it->second, cp) != 0;
    }

    std::vector<FoundFont> Candidates(char32_t cp) override {
        std::vector<FoundFont> found;
        if (!started_) return found;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        if (pattern && wanted) {
            FcCharSetAddChar(wanted, cp);
            FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult res = FcResultNoMatch;
            // Trimming is off because it drops fonts whose characters earlier ones already cover.
            // An earlier font may be rejected below, for colour say, and the trimmed one would
            // then be missed.
            FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &res);
            for (int i = 0; sorted && i < sorted->nfont; ++i) {
                FcPattern* font = sorted->fonts[i];
                FcCharSet* charset = nullptr;
                FcChar8* file = nullptr;
                FcBool scalable = FcFalse;
                FcBool color = FcFalse;
                // The sort only ranks by closeness, so fonts without the character are in the list
                // too and must be filtered out.
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                    !FcCharSetHasChar(charset, cp))
                    continue;
                // A font that does not state whether it scales is refused here, while a missing
                // colour flag below counts as not coloured.
                if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
                // Colour bitmap fonts (emoji) cannot be scaled to arbitrary sizes by SDL_ttf.
                if (FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
                if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
                FoundFont candidate;
                candidate.file = reinterpret_cast<const char*>(file);
                FcPatternGetInteger(font, FC_INDEX, 0, &candidate.index);
                FcChar8* family = nullptr;
                candidate.family = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                                       ? reinterpret_cast<const char*>(family)
                                       : BaseName(candidate.file);
                found.push_back(std::move(candidate));
            }
            // Frees the patterns along with the set; the candidates hold their own copies of the
            // strings by now.
            if (sorted) FcFontSetDestroy(sorted);
        }
        // The pattern took its own reference to the set, so this one is released separately, also
        // when creating the pattern failed.
        if (wanted) FcCharSetDestroy(wanted);
        if (pattern) FcPatternDestroy(pattern);
        return found;
    }

private:
    bool started_ = false;
    std::map<std::pair<std::string, int>, FcCharSet*> charsets_;
};

}  // namespace

// Returns a finder even if fontconfig did not start; callers check Ready first, as
// FontLibrary::Discover does.
std::unique_ptr<FontFinder> CreateFontconfigFinder() { return std::make_unique<FontconfigFinder>(); }

}  // namespace engine
