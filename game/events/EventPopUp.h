#pragma once
// The floating bubble over an island event; the tap dispatch calls Interacted when it is
// tapped (tag "EventPopUp").
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameServices.h"

namespace game {

class InteractableObject;

class EventPopUp : public engine::Behaviour {
public:
    int eventNum = 0;
    engine::Ref<engine::SpriteRenderer> iconSprite;
    engine::Ref<InteractableObject> interactableObject;

    // Runs the event; a used-up event leaves its spawn point and the record.
    void Interacted();
    void SetActiveFalse();

    static void Describe(engine::ClassBuilder<EventPopUp>& c);
private:
    // The record of the island's events and the services the event runs with.
    Uses<SavedRecord, IslandProgress, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
