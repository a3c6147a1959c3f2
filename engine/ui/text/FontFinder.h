#pragma once
// Where the font library finds font files: fontconfig on a desktop that has it, else a
// folder of bundled fonts listed in its fonts.json (the browser build).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FoundFont {
    std::string family;
    std::string file;
    int index = 0;  // face in a .ttc collection
};

class FontFinder {
public:
    virtual ~FontFinder() = default;
    // False when the finder could not start (logged); it then finds nothing.
    virtual bool Ready() const = 0;
    // A scalable face of exactly this family, regular or bold; nothing when not installed.
    virtual std::optional<FoundFont> Match(const std::string& family, bool bold) = 0;
    // Scalable, non-colour faces that may have a glyph for cp, best first. The caller
    // still checks the glyph in the file.
    virtual std::vector<FoundFont> Candidates(char32_t cp) = 0;
    // Whether a matched face has cp, when the finder knows without opening the file.
    virtual std::optional<bool> Covers(const FoundFont& font, char32_t cp) { return std::nullopt; }
    // What the finder is called in messages.
    virtual const char* Name() const = 0;
    // Whether font files have arrived since the finder started that it could not use then
    // (a browser fetches some after the first frame); a new finder would match them.
    virtual bool HasNewFiles() const { return false; }

    // fontconfig where the build has it, else the bundled fonts next to the program.
    static std::unique_ptr<FontFinder> ForSystem();
};

// The fonts of a folder, as its fonts.json lists them:
//   {"fonts": [{"family": "Comfortaa", "bold": false, "file": "Comfortaa-Regular.ttf", "index": 0}, ...]}
// Files are relative to the folder. Candidates are the listed regular faces in list order.
// A listed file that is not there (yet) is left out, as if it were not listed.
class BundledFontFinder : public FontFinder {
public:
    explicit BundledFontFinder(std::string folder);
    bool Ready() const override { return ready_; }
    std::optional<FoundFont> Match(const std::string& family, bool bold) override;
    std::vector<FoundFont> Candidates(char32_t cp) override;
    const char* Name() const override { return "the bundled font list"; }
    bool HasNewFiles() const override;

    // The folder the program's bundled fonts are in: $TINY_ISLES_FONTS, else fonts/ next to it.
    static std::string DefaultFolder();

private:
    struct Listed {
        FoundFont font;
        bool bold = false;
    };
    std::vector<Listed> fonts_;
    std::vector<std::string> absent_;  // listed files that were not there at the start
    bool ready_ = false;
};

// Family names compare without regard to ASCII case.
bool SameFamily(std::string_view a, std::string_view b);

// nullptr when the build has no fontconfig.
std::unique_ptr<FontFinder> CreateFontconfigFinder();

}  // namespace engine
