#include "game/diary/DiaryData.h"

#include "engine/core/Codecs.h"
#include "engine/core/ValueRules.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/DataAsset.h"

namespace game {
using namespace engine;

void DiaryData::Data::Describe(RecordBuilder<Data>& r) {
    r.Field("diaryImage", &Data::diaryImage);
    r.Field("_name", &Data::_name);
    r.Field("_description", &Data::_description);
    r.Field("collected", &Data::collected);
    r.Field("diaryType", &Data::diaryType);
    r.Field("TotalFluffyNum", &Data::TotalFluffyNum, engine::NotNegative);
    r.Field("structureNum", &Data::structureNum, engine::NotNegative);
    r.Field("islandName", &Data::islandName);
    r.Field("upgradeNum", &Data::upgradeNum, engine::NotNegative);
    r.Field("fluffyActivityNum", &Data::fluffyActivityNum, engine::NotNegative);
    r.Field("StructureBuiltNum", &Data::StructureBuiltNum);
}

void DiaryData::Describe(RecordBuilder<DiaryData>& r) {
    r.Field("data", &DiaryData::data);
    r.Field("iconToBeFound", &DiaryData::iconToBeFound);
    r.Field("diaryNumToBeFound", &DiaryData::diaryNumToBeFound);
}

bool DiaryData::LookForData() {
    bool found = false;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].diaryImage.Name() == iconToBeFound.Name()) {
            diaryNumToBeFound = static_cast<int>(i);
            found = true;
        }
    return found;
}

std::shared_ptr<DiaryData> DiaryData::FromText(const std::string& text, ReadContext& ctx) {
    return ReadDataAsset<DiaryData>(text, ctx, "diary catalogue");
}

std::shared_ptr<DiaryData> DiaryData::Load(const std::string& name) {
    // The diary's pages are its quests: a diary without one leaves the book and its award empty.
    return LoadDataAsset<DiaryData>(name, "diary catalogue", [](const DiaryData& diary, ReadContext& ctx) {
        ListNotEmpty(diary.data, "data", "the diary lists no entries", ctx);
    });
}

void DiaryData::ClearCache() { DataAssetCache<DiaryData>().clear(); }

}  // namespace game
