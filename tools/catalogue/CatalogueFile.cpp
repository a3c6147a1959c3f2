/*
 * Loads a catalogue twice from the same text, as game data and as plain JSON, and writes it back
 * from the JSON with just the tiers taken from the game data. Read has to succeed before the other
 * two methods mean anything, since they compare or combine the two forms.
 */
#include "CatalogueFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "JsonLayout.h"
#include "engine/core/Codecs.h"
#include "engine/scene/AssetIndex.h"

namespace catalogue {
using engine::Json;

bool CatalogueFile::Read(const std::string& path) {
    path_ = path;
    errors_.clear();
    auto text = engine::ReadFileBytes(path);
    if (!text) {
        errors_.push_back(path + ": cannot read the file");
        return false;
    }
    engine::ReadContext ctx(path);
    ctx.unknownMembersAreErrors = true;
    auto data = game::StructureData::FromText(*text, ctx);
    errors_ = ctx.Errors();
    // On failure the data and JSON of an earlier successful read stay, while the path and errors
    // are already the new ones.
    if (!data) return false;
    data_ = data;
    json_ = Json::parse(*text);  // FromText has already accepted it as a JSON object
    return true;
}

namespace {
Json TiersJson(const game::StructureData& data) {
    engine::WriteContext ctx;
    return engine::Codec<std::vector<game::StructureData::Tier>>::Write(data.tiers, ctx);
}
}  // namespace

// A file without a tiers member counts as changed, even when the current tiers are empty.
bool CatalogueFile::TiersChanged() const {
    auto it = json_.find("tiers");
    return it == json_.end() || *it != TiersJson(*data_);
}

bool CatalogueFile::WriteTiers(std::string& error) const {
    Json out = json_;
    out["tiers"] = TiersJson(*data_);  // replaces in place, or appends when the file had none
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << LayoutJson(out);
        // Closing flushes the buffer, so the test below also catches a write that fails this late,
        // such as on a full disk.
        f.close();
        if (!f) {
            error = "cannot write " + tmp;
            std::filesystem::remove(tmp);
            return false;
        }
    }
    std::error_code ec;
    // The temporary file sits beside the target, hence on the same file system, where a rename can
    // replace it in one step.
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
        error = "cannot replace " + path_ + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace catalogue
