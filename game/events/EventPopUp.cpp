/*
 * Handles the tap on an event's pop-up: it runs the event, then clears away what offered it.
 * Interacted passes its services to EventData::RunEvent first, and afterwards, for an owner that
 * is not repeatable, drops the saved event of its slot and destroys the owner. The pop-up itself
 * goes last.
 */
#include "game/events/EventPopUp.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Instantiate.h"
#include "game/events/EventData.h"
#include "game/events/InteractableObject.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void EventPopUp::Describe(ClassBuilder<EventPopUp>& c) {
    c.Field("eventNum", &EventPopUp::eventNum);
    c.Field("iconSprite", &EventPopUp::iconSprite);
    c.Field("interactableObject", &EventPopUp::interactableObject);
    c.Operation("Interacted", &EventPopUp::Interacted);
    c.Operation("SetActiveFalse", &EventPopUp::SetActiveFalse);
}
TINY_CLASS(EventPopUp);

void EventPopUp::Interacted() {
    // With no event number set, a tap does nothing and the pop-up stays.
    if (eventNum < 0) return;
    if (const EventData* events = uses_ ? uses_.Get<SceneParts>().Events() : nullptr)
        events->RunEvent(eventNum, uses_.Get<SavedRecord>(), uses_.Get<IslandProgress>(), uses_.Get<IslandOnScreen>(),
                         uses_.Get<SceneParts>());
    InteractableObject* owner = interactableObject.Get();
    // A repeatable owner keeps both its object and its saved event, so it can offer the event
    // again.
    if (owner && !owner->repeatable) {
        IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
        SaveManager::IslandSave* record =
            island ? SaveManager::GetIsland(uses_.Get<SavedRecord>().Record(), island->SceneName()) : nullptr;
        if (record && !record->islandEvents.empty()) {
            auto& saved = record->islandEvents;
            // The slot number links the object to its saved event; the first entry with that slot
            // is the one removed.
            auto it = std::find_if(saved.begin(), saved.end(), [&](const SaveManager::IslandSave::IslandEvent& e) {
                return e.islandSlotNum == owner->islandSLotNumber;
            });
            if (it != saved.end()) saved.erase(it);
            uses_.Get<SavedRecord>().Save();
            Log::Info("removed event save");
        }
        // Outside the record test, so the object goes even when no saved event was found for it.
        Destroy(owner->gameObject());
    }
    Destroy(gameObject());
}

void EventPopUp::SetActiveFalse() { gameObject()->SetActive(false); }

}  // namespace game
