/*
 * Handles the tap on an event bubble: it runs the event through the catalogue, then clears away
 * what the tap used up. A bubble whose owner is not repeatable takes the owner and its saved entry
 * with it, while a repeatable owner stays and loses just the bubble, which lets it offer another
 * later.
 */
#include "game/events/EventPopUp.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Instantiate.h"
#include "game/core/GameManager.h"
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
    if (eventNum < 0) return;
    GameManager* gm = GameManager::instance;
    if (EventData* events = gm ? gm->eventData.Get() : nullptr) events->RunEvent(eventNum);
    InteractableObject* owner = interactableObject.Get();
    if (owner && !owner->repeatable) {
        IslandController* island = IslandController::instance;
        SaveManager::IslandSave* record = island ? SaveManager::GetIsland(island->SceneName()) : nullptr;
        // The saved entry is matched by spawn point, not by event number, since the same event may
        // stand at several points. The first match is erased before the save, so the used event is
        // gone from the stored record as well.
        if (record && !record->islandEvents.empty()) {
            auto& saved = record->islandEvents;
            auto it = std::find_if(saved.begin(), saved.end(), [&](const SaveManager::IslandSave::IslandEvent& e) {
                return e.islandSlotNum == owner->islandSLotNumber;
            });
            if (it != saved.end()) saved.erase(it);
            SaveManager::SaveGame();
            Log::Info("removed event save");
        }
        Destroy(owner->gameObject());
    }
    // The bubble goes in either case, also when it has no owner.
    Destroy(gameObject());
}

void EventPopUp::SetActiveFalse() { gameObject()->SetActive(false); }

}  // namespace game
