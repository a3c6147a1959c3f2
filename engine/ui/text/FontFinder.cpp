/*
 * Finds font files by family name, through fontconfig where a finder can be created and otherwise
 * from a folder's fonts.json. The bundled finder reads its list once, in the constructor: entries
 * whose file exists go to fonts_, which Match and Candidates search in list order. Entries whose
 * file is missing while arrivals are pending go to absent_, which HasNewFiles checks again later.
 * Nothing moves from absent_ to fonts_ afterwards, so using a late file takes a new finder.
 */
#include "engine/ui/text/FontFinder.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/runtime/Log.h"
#include "engine/scene/Arrivals.h"

namespace engine {
bool SameFamily(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which non-ASCII bytes are
    // where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::unique_ptr<FontFinder> FontFinder::ForSystem() {
    if (auto fontconfig = CreateFontconfigFinder()) return fontconfig;
    return std::make_unique<BundledFontFinder>(BundledFontFinder::DefaultFolder());
}

std::string BundledFontFinder::DefaultFolder() {
    // An empty variable counts as unset; otherwise the list would be looked for at /fonts.json.
    if (const char* folder = std::getenv("TINY_ISLES_FONTS"); folder && *folder) return folder;
    char* base = SDL_GetBasePath();
    // SDL's base path ends in a separator, so "fonts" is appended directly. When SDL gives no
    // path, the folder is relative to the working directory.
    std::string folder = base ? std::string(base) + "fonts" : std::string("fonts");
    SDL_free(base);
    return folder;
}

BundledFontFinder::BundledFontFinder(std::string folder) {
    const std::string listFile = folder + "/fonts.json";
    std::ifstream in(listFile, std::ios::binary);
    if (!in) {
        Log::Error("Text: no font list {}; labels will be empty", listFile);
        return;
    }
    // With exceptions turned off here, malformed JSON comes back as a discarded value, which the
    // next check catches.
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    if (list.is_discarded() || !list.is_object() || !list.contains("fonts") || !list["fonts"].is_array()) {
        Log::Error("Text: the font list {} is not a {{\"fonts\": [...]}} object; labels will be empty", listFile);
        return;
    }
    for (const nlohmann::json& entry : list["fonts"]) {
        const bool valid = entry.is_object() && entry.contains("family") && entry["family"].is_string() &&
                           entry.contains("file") && entry["file"].is_string() &&
                           (!entry.contains("bold") || entry["bold"].is_boolean()) &&
                           (!entry.contains("index") || entry["index"].is_number_unsigned());
        // The name is read only from a valid entry, because get would throw on another JSON type.
        const std::string file = valid ? entry["file"].get<std::string>() : std::string();
        // Names only, inside the folder.
        if (!valid || file.empty() || file.find("..") != std::string::npos || file.front() == '/') {
            Log::Warning("Text: {} lists a font it does not describe properly: {}", listFile, entry.dump());
            continue;
        }
        Listed listed;
        listed.font.family = entry["family"].get<std::string>();
        listed.font.file = folder + "/" + file;
        listed.font.index = entry.value("index", 0);
        listed.bold = entry.value("bold", false);
        std::error_code error;
        // The error_code overload does not throw; a path that cannot be queried counts as not
        // there.
        if (std::filesystem::exists(listed.font.file, error)) fonts_.push_back(std::move(listed));
        else if (Arrivals::Pending()) absent_.push_back(listed.font.file);
        else Log::Warning("Text: {} lists {}, which is not there", listFile, file);
    }
    // Ready means that the list was readable, not that a font was found: fonts_ may still be empty
    // while files are on their way.
    ready_ = true;
}

bool BundledFontFinder::HasNewFiles() const {
    std::error_code error;
    for (const std::string& file : absent_)
        if (std::filesystem::exists(file, error)) return true;
    return false;
}

std::optional<FoundFont> BundledFontFinder::Match(const std::string& family, bool bold) {
    for (const Listed& listed : fonts_)
        if (listed.bold == bold && SameFamily(listed.font.family, family)) return listed.font;
    return std::nullopt;
}

std::vector<FoundFont> BundledFontFinder::Candidates(char32_t) {
    std::vector<FoundFont> found;
    for (const Listed& listed : fonts_)
        if (!listed.bold) found.push_back(listed.font);
    return found;
}

}  // namespace engine
