/*
 * Collects every non-empty text of one language from the JSON files under three asset folders.
 * ShippedTexts parses each file and hands it to Walk, which descends through objects and arrays
 * and appends to one shared list. Directory order is unspecified, so callers should not rely on
 * the order of the result.
 */
#include "game/ShippedTexts.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace testing_texts {
namespace {

void Walk(const nlohmann::json& node, const std::string& file, const std::string& language,
          std::vector<ShippedText>& out) {
    if (node.is_object()) {
        // A localized record holds the English text beside the other languages.
        if (node.contains("EN") && node.contains(language) && node[language].is_string()) {
            const std::string text = node[language].get<std::string>();
            const std::string id = node.contains("ID") && node["ID"].is_string() ? node["ID"].get<std::string>() : "";
            if (!text.empty()) out.push_back({file + (id.empty() ? "" : " " + id), text});
        }
        // Descends into a localized record as well, so records nested inside it are found; plain
        // strings and numbers end the walk.
        for (const auto& [key, value] : node.items()) Walk(value, file, language, out);
    } else if (node.is_array()) {
        for (const auto& value : node) Walk(value, file, language, out);
    }
}

}  // namespace

std::vector<ShippedText> ShippedTexts(const std::string& language) {
    std::vector<ShippedText> out;
    const std::filesystem::path root = TEST_ASSETS_DIR;
    for (const char* folder : {"scenes", "templates", "data"}) {
        // The directory iterator would throw on a missing folder.
        if (!std::filesystem::exists(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            // With exceptions off, malformed JSON comes back as a discarded value and the file is
            // passed over.
            const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
            if (doc.is_discarded()) continue;
            Walk(doc, entry.path().filename().string(), language, out);
        }
    }
    return out;
}

}  // namespace testing_texts
