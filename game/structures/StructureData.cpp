/*
 * Defines how the structure catalogue is read from data, loads it through the shared data-asset
 * helpers, and offers two tools that work on the loaded list. FindObject looks a structure up by
 * its icon, and Balance sorts the structures into tiers by required level; both write their
 * results into the catalogue itself. A structure's number is its position in structureData, and
 * island records save that number, so reordering the list changes what existing saves refer to.
 */
#include "game/structures/StructureData.h"

#include <map>

#include "engine/core/Codecs.h"
#include "engine/core/ValueRules.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/DataAsset.h"

namespace game {
using engine::Json;
using engine::Log;
using engine::ReadContext;
using engine::RecordBuilder;

namespace {

// Designers read the tools' messages in English, whatever the game's language.
std::string DisplayName(const StructureData::Data& d) { return d._name.EN.empty() ? "(no name)" : d._name.EN; }

}  // namespace

void StructureData::Data::Describe(RecordBuilder<Data>& r) {
    r.Field("_name", &Data::_name);
    r.Field("_icon", &Data::_icon);
    // A negative price would pay the player, since the shop adds the price with its sign turned.
    r.Field("price", &Data::price, engine::NotNegative);
    r.Field("food", &Data::food, engine::NotNegative);
    r.Field("structurePrefab", &Data::structurePrefab);
    r.Field("buildingType", &Data::buildingType);
    r.Field("structureRating", &Data::structureRating, engine::NotNegative);
    r.Field("ratingRequirement", &Data::ratingRequirement, engine::NotNegative);
    r.Field("eventItem", &Data::eventItem);
    r.Field("eventType", &Data::eventType);
}

void StructureData::Tier::Describe(RecordBuilder<Tier>& r) { r.Field("structures", &Tier::structures); }

void StructureData::Describe(RecordBuilder<StructureData>& r) {
    r.Field("structureData", &StructureData::structureData);
    r.Field("objectToBeFound", &StructureData::objectToBeFound);
    r.Field("structureNum", &StructureData::structureNum);
    r.Field("tiers", &StructureData::tiers);
}

// Adds no check for an empty list; that one belongs to Load.
std::shared_ptr<StructureData> StructureData::FromText(const std::string& text, ReadContext& ctx) {
    return ReadDataAsset<StructureData>(text, ctx, "structure catalogue");
}

std::shared_ptr<StructureData> StructureData::Load(const std::string& name) {
    // Islands built from an empty catalogue would lose every structure and fluffy at their next reset.
    return LoadDataAsset<StructureData>(name, "structure catalogue", [](const StructureData& data, ReadContext& ctx) {
        ListNotEmpty(data.structureData, "structureData", "the catalogue lists no structures", ctx);
    });
}

void StructureData::ClearCache() { DataAssetCache<StructureData>().clear(); }

bool StructureData::FindObject() {
    if (!objectToBeFound.IsSet()) {
        Log::Warning("FindObject: objectToBeFound names no sprite; structureNum stays {}", structureNum);
        return false;
    }
    // Icons are compared by sprite name, which is what makes two icons the same sprite.
    bool found = false;
    // The search runs to the end, so the last match wins: icons at 2 and 5 leave 5 in
    // structureNum.
    for (size_t i = 0; i < structureData.size(); ++i) {
        if (structureData[i]._icon.Name() == objectToBeFound.Name()) {
            structureNum = static_cast<int>(i);
            found = true;
        }
    }
    if (!found)
        Log::Info("FindObject: no structure has the icon \"{}\"; structureNum stays {}", objectToBeFound.Name(),
                  structureNum);
    return found;
}

int StructureData::Balance() {
    // Emptied first, so running Balance again does not list a structure twice. The number of tiers
    // stays as the data gave it.
    for (Tier& tier : tiers) tier.structures = {};
    int skipped = 0;
    for (size_t i = 0; i < structureData.size(); ++i) {
        const Data& d = structureData[i];
        // Event items are left out on purpose and do not count as skipped.
        if (d.eventItem) continue;
        // With 3 tiers, levels 0 to 2 have a place, while level 3 is reported and counted.
        if (d.ratingRequirement < 0 || static_cast<size_t>(d.ratingRequirement) >= tiers.size()) {
            Log::Warning("Balance: structure {} \"{}\" needs level {}, which has no tier (tier count {}); left out",
                         i, DisplayName(d), d.ratingRequirement, tiers.size());
            ++skipped;
            continue;
        }
        tiers[static_cast<size_t>(d.ratingRequirement)].structures.push_back(static_cast<int>(i));
    }
    return skipped;
}

}  // namespace game
