#pragma once
// The diary catalogue (assets/data/diary.json) as the designer tools see it: read through
// the game's own reader, searched by picture, and checked against the structure catalogue
// and the island scenes of the asset index.
#include <memory>
#include <string>
#include <vector>

#include "game/structures/StructureData.h"
#include "game/diary/DiaryData.h"

namespace catalogue {

struct DiaryReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Reads a diary file; read problems go to errors. Nullptr when nothing could be read.
std::shared_ptr<game::DiaryData> ReadDiary(const std::string& path, std::vector<std::string>& errors);

// Quests that could never be met, or met by nothing, are errors; texts missing in a
// language and pictures used twice are warnings. structures may be null (numbers unchecked).
DiaryReport CheckDiary(const game::DiaryData& diary, const game::StructureData* structures);

}  // namespace catalogue
