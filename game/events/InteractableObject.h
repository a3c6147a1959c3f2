#pragma once
// An island event standing at a spawn point: it offers a tappable pop-up with its icon. A
// repeatable one stays when used and offers a new pop-up every `interval` seconds; any other
// is used up by one tap.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "game/core/GameServices.h"

namespace game {

class InteractableObject : public engine::Behaviour {
public:
    engine::SpriteRef eventIcon;
    int eventNum = 0;         // in the event catalogue; negative: a pop-up that ignores taps
    int islandSLotNumber = 0;  // the spawn point it stands at
    engine::Ref<engine::GameObject> popUp;
    bool repeatable = false;
    int interval = 0;  // seconds between pop-ups of a repeatable object
    float timer = 0;

    // Makes the pop-up above the object.
    void SpawnPopUp();

    void OnFirstRun() override { SpawnPopUp(); }
    void OnFrame() override;

    static void Describe(engine::ClassBuilder<InteractableObject>& c);
private:
    // The event pop-up template it shows.
    Uses<SceneParts> uses_;
};

}  // namespace game
