/*
 * Maps the fish catalogue's records to named fields and hands reading and caching to the shared
 * data asset helpers. Two tools work on the loaded list: Calculate tallies fish by island and
 * rarity, and SearchIcon finds a fish number by picture. Both write their results into the
 * catalogue object itself.
 */
#include "game/fishing/FishData.h"

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/DataAsset.h"

namespace game {
using namespace engine;

void FishData::Data::Describe(RecordBuilder<Data>& r) {
    r.Field("fishIcon", &Data::fishIcon);
    r.Field("fishName", &Data::fishName);
    r.Field("fishDesc", &Data::fishDesc);
    r.Field("fishLocation", &Data::fishLocation);
    r.Field("rarity", &Data::rarity);
}

void FishData::Balance::Groups::Describe(RecordBuilder<Groups>& r) {
    r.Field("location", &Groups::location);
    r.Field("Common", &Groups::Common);
    r.Field("Uncommon", &Groups::Uncommon);
    r.Field("Rare", &Groups::Rare);
    r.Field("Legendary", &Groups::Legendary);
}

void FishData::Balance::Describe(RecordBuilder<Balance>& r) { r.Field("locations", &Balance::locations); }

void FishData::ItemToSearchFor::Describe(RecordBuilder<ItemToSearchFor>& r) {
    r.Field("fishIcon", &ItemToSearchFor::fishIcon);
    r.Field("fishNum", &ItemToSearchFor::fishNum);
}

void FishData::Describe(RecordBuilder<FishData>& r) {
    r.Field("data", &FishData::data);
    r.Field("Fishes", &FishData::Fishes);
    r.Field("itemToSearch", &FishData::itemToSearch);
}

// The group starts with the fish that opened it already counted, so Calculate must not count that
// fish again.
FishData::Balance::Groups::Groups(IslandLocation newLocation, Data::Rarity rarityOfFish) : location(newLocation) {
    CountOf(rarityOfFish) = 1;
}

// Returns a reference so that callers can raise the count in place. A value outside the enum ends
// up with Common as well.
int& FishData::Balance::Groups::CountOf(Data::Rarity rarity) {
    switch (rarity) {
        case Data::Rarity::Uncommon: return Uncommon;
        case Data::Rarity::Rare: return Rare;
        case Data::Rarity::Legendary: return Legendary;
        case Data::Rarity::Common: break;
    }
    return Common;
}

// Clearing first makes a repeated run give the same totals. Two common fish on one island and a
// rare one on another give two groups, with Common 2 and Rare 1.
void FishData::Calculate() {
    Fishes.locations.clear();
    for (const Data& fish : data) {
        bool matched = false;
        for (Balance::Groups& g : Fishes.locations)
            if (g.location == fish.fishLocation) {
                ++g.CountOf(fish.rarity);
                matched = true;
            }
        if (!matched) Fishes.locations.emplace_back(fish.fishLocation, fish.rarity);
    }
}

// Pictures are matched by name. When none matches, fishNum keeps its earlier value.
void FishData::SearchIcon() {
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].fishIcon.Name() == itemToSearch.fishIcon.Name()) {
            itemToSearch.fishNum = static_cast<int>(i);
            return;
        }
}

std::shared_ptr<FishData> FishData::FromText(const std::string& text, ReadContext& ctx) {
    return ReadDataAsset<FishData>(text, ctx, "fish catalogue");
}

std::shared_ptr<FishData> FishData::Load(const std::string& name) { return LoadDataAsset<FishData>(name, "fish catalogue"); }

// Whoever still holds a shared_ptr to a catalogue keeps that object alive after the cache lets go.
void FishData::ClearCache() { DataAssetCache<FishData>().clear(); }

}  // namespace game
