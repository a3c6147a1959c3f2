#pragma once
// A structure catalogue file as the designer tools see it: the catalogue read through the
// game's own reader, and the file's JSON kept as it was, so writing back changes nothing but
// the tiers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Codecs.h"
#include "game/structures/StructureData.h"

namespace catalogue {

class CatalogueFile {
public:
    // Reads the file; problems are collected as "file: /json/path: message" and what could
    // be read is kept. False when nothing could be read at all.
    bool Read(const std::string& path);

    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    game::StructureData& Data() { return *data_; }
    const game::StructureData& Data() const { return *data_; }

    // True when the tiers differ from those in the file.
    bool TiersChanged() const;
    // Stores the current tiers in the file in place of the old ones (atomically, through a
    // temporary file); every other member keeps its value and position.
    bool WriteTiers(std::string& error) const;

private:
    std::string path_;
    engine::Json json_;
    std::shared_ptr<game::StructureData> data_ = std::make_shared<game::StructureData>();
    std::vector<std::string> errors_;
};

}  // namespace catalogue
