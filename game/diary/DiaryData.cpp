/*
 * The diary catalogue is read from JSON through the two field maps, then checked before the game
 * gets it. Load goes through the shared data asset loader and hands it the rules: the list must
 * have entries and each must pass CheckEntries. CheckStructureNumbers needs the structure
 * catalogue as well, so Load does not run it and a caller holding both catalogues must. Both
 * checks report into the ReadContext, building the JSON path from nested scopes, and go on after
 * an error so that one pass lists them all.
 */
#include "game/diary/DiaryData.h"

#include "engine/core/Codecs.h"
#include "engine/core/ValueRules.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/structures/StructureData.h"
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
    // No NotNegative rule stands here; a negative number in this list is reported by
    // CheckStructureNumbers, for StructureBuilt entries.
    r.Field("StructureBuiltNum", &Data::StructureBuiltNum);
}

void DiaryData::Describe(RecordBuilder<DiaryData>& r) {
    r.Field("data", &DiaryData::data);
    r.Field("iconToBeFound", &DiaryData::iconToBeFound);
    r.Field("diaryNumToBeFound", &DiaryData::diaryNumToBeFound);
}

namespace {

// The scope ends with the call, so the member joins the path the caller has open for this one
// error: data, then 3, then islandName.
void ErrorAt(engine::ReadContext& ctx, const char* member, const std::string& why) {
    ReadContext::Scope s(ctx, member);
    ctx.Error(why);
}

}  // namespace

void DiaryData::CheckEntries(const DiaryData& diary, ReadContext& ctx) {
    using Type = Data::DiaryType;
    ReadContext::Scope s(ctx, "data");
    for (size_t i = 0; i < diary.data.size(); ++i) {
        const Data& e = diary.data[i];
        ReadContext::Scope si(ctx, std::to_string(i));
        if (!e.diaryImage.IsSet()) ErrorAt(ctx, "diaryImage", "no picture");
        if (e.collected) ErrorAt(ctx, "collected", "stored as collected, so it is never tested or awarded");
        // Just these two quest types have their island name looked up, so other entries can leave
        // it empty.
        if ((e.diaryType == Type::IslandUpgradeActivity || e.diaryType == Type::IslandActivity) &&
            !AssetIndex::Current().Has(AssetKind::Scene, e.islandName))
            ErrorAt(ctx, "islandName", fmt::format("there is no island scene \"{}\"", e.islandName));
    }
}

void DiaryData::CheckStructureNumbers(const DiaryData& diary, const StructureData& structures, ReadContext& ctx) {
    using Type = Data::DiaryType;
    // Numbers are indexes: with 12 structures, 0 to 11 pass, while 12 and -1 are unknown.
    auto unknown = [&](int n) { return n < 0 || static_cast<size_t>(n) >= structures.structureData.size(); };
    auto why = [](int n) { return fmt::format("structure {} is not in the structure catalogue", n); };
    ReadContext::Scope s(ctx, "data");
    for (size_t i = 0; i < diary.data.size(); ++i) {
        const Data& e = diary.data[i];
        ReadContext::Scope si(ctx, std::to_string(i));
        if (e.diaryType == Type::StructureActivity && unknown(e.structureNum)) ErrorAt(ctx, "structureNum", why(e.structureNum));
        // Each unknown number gets its own error, all at the same path, so the message has to
        // carry the number.
        if (e.diaryType == Type::StructureBuilt)
            for (int n : e.StructureBuiltNum)
                if (unknown(n)) ErrorAt(ctx, "StructureBuiltNum", why(n));
    }
}

bool DiaryData::LookForData() {
    bool found = false;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].diaryImage.Name() == iconToBeFound.Name()) {
            // The scan does not stop here: with the picture at entries 2 and 5, this is written
            // twice and ends at 5.
            diaryNumToBeFound = static_cast<int>(i);
            found = true;
        }
    return found;
}

// Passes no rules of its own, unlike Load; a caller that wants CheckEntries has to call it.
std::shared_ptr<DiaryData> DiaryData::FromText(const std::string& text, ReadContext& ctx) {
    return ReadDataAsset<DiaryData>(text, ctx, "diary catalogue");
}

std::shared_ptr<DiaryData> DiaryData::Load(const std::string& name) {
    // The diary's pages are its quests: a diary without one leaves the book and its award empty.
    return LoadDataAsset<DiaryData>(name, "diary catalogue", [](const DiaryData& diary, ReadContext& ctx) {
        ListNotEmpty(diary.data, "data", "the diary lists no entries", ctx);
        CheckEntries(diary, ctx);
    });
}

// Catalogues already handed out live on through their shared pointers.
void DiaryData::ClearCache() { DataAssetCache<DiaryData>().clear(); }

}  // namespace game
