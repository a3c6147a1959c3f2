/*
 * Keeps a tappable bubble on offer over an island event. SpawnPopUp copies the scene's template,
 * hangs it on the object and links the two both ways, so the bubble knows its event and the object
 * knows its bubble. The first run spawns one at once; after that OnFrame spawns for repeatable
 * events, and popUp being set is what holds back a second bubble.
 */
#include "game/events/InteractableObject.h"

#include "game/core/MainScreen.h"
#include "engine/core/Codecs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Instantiate.h"
#include "game/events/EventPopUp.h"

namespace game {
using namespace engine;

void InteractableObject::Describe(ClassBuilder<InteractableObject>& c) {
    c.Field("eventIcon", &InteractableObject::eventIcon);
    c.Field("eventNum", &InteractableObject::eventNum);
    c.Field("islandSLotNumber", &InteractableObject::islandSLotNumber);
    c.Field("popUp", &InteractableObject::popUp);
    c.Field("repeatable", &InteractableObject::repeatable);
    c.Field("interval", &InteractableObject::interval);
}
TINY_CLASS(InteractableObject);

void InteractableObject::SpawnPopUp() {
    if (!uses_ || !uses_.Get<SceneParts>().Screen().eventPopUp.IsSet()) return;
    // In front of the object (nearer the camera), then carried along with it.
    Vec3 at = gameObject()->transform.Position() - Vec3{0, 0, 5};
    GameObject* made = Instantiate(uses_.Get<SceneParts>().Screen().eventPopUp, at, 0.0f);
    if (!made) return;
    made->SetParent(gameObject(), true);
    if (auto* p = made->GetComponent<EventPopUp>()) {
        p->eventNum = eventNum;
        if (SpriteRenderer* icon = p->iconSprite.Get()) icon->sprite = eventIcon;
        p->interactableObject.Reset(this);
    }
    popUp.Reset(made);
}

void InteractableObject::OnFrame() {
    if (!repeatable) return;
    timer += Time::DeltaTime();
    if (timer >= static_cast<float>(interval)) {
        // The count restarts even while a bubble still stands, so the wait after a tap is what is
        // left of the running interval: with 30 seconds, a bubble gone at second 20 is replaced 10
        // seconds later.
        timer = 0;
        if (!popUp) SpawnPopUp();
    }
}

}  // namespace game
