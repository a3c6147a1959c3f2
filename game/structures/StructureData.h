#pragma once
// The structure catalogue: every structure an island slot can hold. A structure is known
// everywhere by its index in structureData (its structure number; -1 is an empty slot), and
// saves hold those numbers, so entries are only ever appended. The catalogue is read once
// from assets/data/<name>.json and never changes while the game runs; FindObject and
// Balance are designer tools run on the file (tools/catalogue), not by the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Template.h"
#include "game/text/StringT.h"

namespace game {

class StructureData {
public:
    struct Data {
        // The shop tab that lists the structure.
        enum class BuildingType { Monument = 0, Residential = 1, Relaxation = 2, Entertainment = 3 };
        // The season an event item belongs to; nothing in the game reads it yet.
        enum class EventType { Christmas = 0, Holloween = 1, CNY = 2 };

        StringT _name;
        engine::SpriteRef _icon;
        int price = 0;
        int food = 0;
        engine::TemplateRef structurePrefab;
        BuildingType buildingType = BuildingType::Monument;
        int structureRating = 0;
        int ratingRequirement = 0;  // the player level (not rating points) from which the shop offers it
        bool eventItem = false;     // seasonal: never in the shop, never in a tier
        EventType eventType = EventType::Christmas;

        static void Describe(engine::RecordBuilder<Data>& r);
    };

    // The structure numbers the shop offers from one level on.
    struct Tier {
        std::vector<int> structures;
        static void Describe(engine::RecordBuilder<Tier>& r);
    };

    static constexpr engine::AssetKind kKind = engine::AssetKind::Data;

    std::vector<Data> structureData;
    engine::SpriteRef objectToBeFound;  // input of FindObject
    int structureNum = 0;               // output of FindObject
    std::vector<Tier> tiers;            // output of Balance; the game never reads it

    // Loads (once) and caches by name. Errors are logged with the file name and JSON path and
    // what could be read is kept; nullptr (logged) when the asset is unknown or not JSON.
    static std::shared_ptr<StructureData> Load(const std::string& name);
    static void ClearCache();
    // Reads a catalogue from JSON text, collecting errors in ctx; nullptr when the text is
    // not a JSON object at all.
    static std::shared_ptr<StructureData> FromText(const std::string& text, engine::ReadContext& ctx);

    // Sets structureNum to the index of the last entry whose icon is objectToBeFound; with
    // no match (or nothing to find) structureNum keeps its value. True when one matched.
    bool FindObject();
    // Refills every tier with the non-event structures of its level, in catalogue order.
    // tiers keeps its length; a structure whose level has no tier is left out and logged.
    // Returns how many structures were left out that way.
    int Balance();

    static void Describe(engine::RecordBuilder<StructureData>& r);
};

}  // namespace game

// In the header: every reader and writer of the enums must see their names.
TINY_ENUM(game::StructureData::Data::BuildingType, {"Monument", 0}, {"Residential", 1}, {"Relaxation", 2},
          {"Entertainment", 3});
TINY_ENUM(game::StructureData::Data::EventType, {"Christmas", 0}, {"Holloween", 1}, {"CNY", 2});
