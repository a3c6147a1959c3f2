#pragma once
// The island event catalogue: what each event does when its pop-up is tapped. An event is
// known by its index in `data` (its event number; event cards and event objects hold it), so
// entries are only ever appended. Read once from assets/data/<name>.json.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetIndex.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class EventData {
public:
    enum class EventType {
        GainHappiness = 0,
        GainOrLoseHappiness = 1,
        GainFluffy = 2,
        GainOrLoseFluffy = 3,
        WatchAdsForHappiness = 4,
        LoseHappinness = 5,
    };
    // One outcome: its picture (empty when the event has no such outcome) and its text.
    struct Interaction {
        engine::SpriteRef actionSprite;
        StringT description;
        static void Describe(engine::RecordBuilder<Interaction>& r);
    };
    struct Data {
        engine::SpriteRef eventSprite;
        EventType eventType = EventType::GainHappiness;
        int min = 0;  // the amount, in tens of happiness, from min up to max (exclusive)
        int max = 0;
        Interaction goodInteraction;
        Interaction badInteraction;
        static void Describe(engine::RecordBuilder<Data>& r);
    };

    static constexpr engine::AssetKind kKind = engine::AssetKind::Data;

    std::vector<Data> data;
    int dataToBeFound = 0;         // output of FindObject
    engine::SpriteRef imageToFind;  // input of FindObject

    // Runs event eventNum: draws the side, shows the result panel, applies the outcome and
    // records the event card, with the services of the one who runs it: the record, progress,
    // the island on screen, and the scene's result panel and ads. A number outside the
    // catalogue does nothing (logged).
    void RunEvent(int eventNum, SavedRecord& saved, IslandProgress& progress, IslandOnScreen& here,
                  const SceneParts& parts) const;
    // Sets dataToBeFound to the last entry whose good or bad picture is imageToFind; true
    // when one matched (dataToBeFound unchanged otherwise).
    bool FindObject();

    static std::shared_ptr<EventData> Load(const std::string& name);
    static std::shared_ptr<EventData> FromText(const std::string& text, engine::ReadContext& ctx);
    static void ClearCache();

    static void Describe(engine::RecordBuilder<EventData>& r);

private:
    // The side and amount drawn for one run; the first five events a game runs are good.
    static bool DrawGoodSide(SavedRecord& saved);
};

}  // namespace game

TINY_ENUM(game::EventData::EventType, {"GainHappiness", 0}, {"GainOrLoseHappiness", 1}, {"GainFluffy", 2},
          {"GainOrLoseFluffy", 3}, {"WatchAdsForHappiness", 4}, {"LoseHappinness", 5});
