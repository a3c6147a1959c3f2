#pragma once
// The diary catalogue: every diary entry with its picture, texts and the quest that earns
// it, known everywhere by its index (its diary entry number; saves hold it, so entries are
// only appended). Read once from assets/data/<name>.json. LookForData is a designer tool.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetIndex.h"
#include "game/text/StringT.h"

namespace game {

class StructureData;

class DiaryData {
public:
    struct Data {
        enum class DiaryType {
            StructureActivity = 0,
            IslandUpgradeActivity = 1,
            IslandActivity = 2,
            IslandFluffyCount = 3,
            StructureBuilt = 4
        };
        engine::SpriteRef diaryImage;
        StringT _name;
        StringT _description;
        // Awarded in this run (set at start-up from the save and at the award); never tested again.
        bool collected = false;
        DiaryType diaryType = DiaryType::StructureActivity;
        int TotalFluffyNum = 0;
        int structureNum = 0;
        std::string islandName;
        int upgradeNum = 0;
        int fluffyActivityNum = 0;
        std::vector<int> StructureBuiltNum;
        static void Describe(engine::RecordBuilder<Data>& r);
    };

    static constexpr engine::AssetKind kKind = engine::AssetKind::Data;

    std::vector<Data> data;
    engine::SpriteRef iconToBeFound;
    int diaryNumToBeFound = 0;

    // The last entry whose picture is iconToBeFound goes to diaryNumToBeFound; with no
    // match the field keeps its value. Returns whether one matched.
    bool LookForData();

    // The entries that could never be met or shown, each an error at its JSON path: no
    // picture, stored as collected, an island without a scene. Loading checks them; the game
    // refuses such a diary, and so does the designers' tool.
    static void CheckEntries(const DiaryData& diary, engine::ReadContext& ctx);
    // Entries naming a structure number outside the structure catalogue.
    static void CheckStructureNumbers(const DiaryData& diary, const StructureData& structures, engine::ReadContext& ctx);

    static std::shared_ptr<DiaryData> Load(const std::string& name);
    static std::shared_ptr<DiaryData> FromText(const std::string& text, engine::ReadContext& ctx);
    static void ClearCache();

    static void Describe(engine::RecordBuilder<DiaryData>& r);
};

}  // namespace game

TINY_ENUM(game::DiaryData::Data::DiaryType, {"StructureActivity", 0}, {"IslandUpgradeActivity", 1},
          {"IslandActivity", 2}, {"IslandFluffyCount", 3}, {"StructureBuilt", 4});
