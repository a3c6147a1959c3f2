#pragma once
// The fish catalogue: every fish the player can catch, known everywhere by its index (its
// fish number; saves hold it, so entries are only appended). Fish 0 is the fishing
// lesson's catch. Read once from assets/data/<name>.json; Calculate and SearchIcon are
// designer tools.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetIndex.h"
#include "game/core/IslandLocation.h"
#include "game/text/StringT.h"

namespace game {

class FishData {
public:
    struct Data {
        enum class Rarity { Common = 0, Uncommon = 1, Rare = 2, Legendary = 3 };
        engine::SpriteRef fishIcon;
        StringT fishName;
        StringT fishDesc;
        IslandLocation fishLocation = IslandLocation::GreenIsle;
        Rarity rarity = Rarity::Common;
        static void Describe(engine::RecordBuilder<Data>& r);
    };
    // How many fish of each rarity an island has.
    struct Balance {
        struct Groups {
            IslandLocation location = IslandLocation::GreenIsle;
            int Common = 0, Uncommon = 0, Rare = 0, Legendary = 0;
            Groups() = default;
            Groups(IslandLocation newLocation, Data::Rarity rarityOfFish);
            int& CountOf(Data::Rarity rarity);
            static void Describe(engine::RecordBuilder<Groups>& r);
        };
        std::vector<Groups> locations;
        static void Describe(engine::RecordBuilder<Balance>& r);
    };
    struct ItemToSearchFor {
        engine::SpriteRef fishIcon;
        int fishNum = 0;
        static void Describe(engine::RecordBuilder<ItemToSearchFor>& r);
    };

    static constexpr engine::AssetKind kKind = engine::AssetKind::Data;

    std::vector<Data> data;
    Balance Fishes;
    ItemToSearchFor itemToSearch;

    // Rebuilds Fishes: one group per island with fish, in order of first appearance.
    void Calculate();
    // The lowest fish number whose picture is itemToSearch.fishIcon goes to its fishNum.
    void SearchIcon();

    static std::shared_ptr<FishData> Load(const std::string& name);
    static std::shared_ptr<FishData> FromText(const std::string& text, engine::ReadContext& ctx);
    static void ClearCache();

    static void Describe(engine::RecordBuilder<FishData>& r);
};

}  // namespace game

TINY_ENUM(game::FishData::Data::Rarity, {"Common", 0}, {"Uncommon", 1}, {"Rare", 2}, {"Legendary", 3});
