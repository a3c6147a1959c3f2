/*
 * Collects a happiness pop-up and flies the hearts and stars that carry rewards to their counters.
 * Collecting marks the fluffy in the island's record, launches hearts from the pop-up's place on
 * screen, takes the pop-up off the island's list and asks for a save. Flyer runs the shared
 * flight, from an optional hold through the glide to the landing, while Heart and Star supply the
 * target and what landing reports. Carry has to be called before the landing, or the flyer lands
 * without reporting anything.
 */
#include "game/core/HappinessPopUp.h"

#include <algorithm>

#include "game/core/MainScreen.h"
#include "game/core/IslandProgress.h"
#include "game/audio/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Instantiate.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void HappinessPopUp::Describe(ClassBuilder<HappinessPopUp>& c) {
    c.Field("fluffyNum", &HappinessPopUp::fluffyNum);
    c.Operation("CollectHappiness", &HappinessPopUp::CollectHappiness);
    c.Operation("SetActiveFalse", &HappinessPopUp::SetActiveFalse);
}
TINY_CLASS(HappinessPopUp);

void HappinessPopUp::CollectHappiness() {
    if (collected_) return;
    // The flag also keeps SetWaiting from switching the colliders back on while the pop-up
    // vanishes.
    collected_ = true;
    // The vanishing pop-up can no longer be hit, so it is never collected twice.
    for (auto& c : gameObject()->Components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->enabled = false;

    // Without services or an island both pointers stay null: nothing is marked, but the pop-up
    // still plays its way out.
    IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    SaveManager::IslandSave* record =
        island ? SaveManager::GetIsland(uses_.Get<SavedRecord>().Record(), island->SceneName()) : nullptr;
    if (record) {
        // fluffyNum is an index into the island's active fluffies: with three of them 0 to 2 are
        // valid, and -1 or 3 only logs a warning. The hearts fly either way.
        if (fluffyNum >= 0 && fluffyNum < static_cast<int>(record->activeFluffies.size()))
            record->activeFluffies[fluffyNum].happinessCollected = true;
        else
            Log::Warning("a happiness pop-up names fluffy {}, which the island does not have", fluffyNum);
    }
    if (auto* animator = gameObject()->GetComponent<Animator>()) animator->Play("HappinessPopAway");
    if (uses_) {
        Camera* camera = Camera::Main();
        Vec2 at = camera ? camera->WorldToScreenPoint(gameObject()->transform.Position()) : Vec2{};
        IslandOnScreen& here = uses_.Get<IslandOnScreen>();
        here.SpawnHearts(here.HappinessPerPopUp(), at);
    }
    if (island) {
        auto& list = island->happinessPopUps;
        // Matches by object, so only this pop-up's entries go and the others keep their order.
        list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<GameObject>& r) { return r.Get() == gameObject(); }),
                   list.end());
    }
    // Asked for last, when the mark and the hearts' happiness are already in the record, so one
    // save holds both.
    if (uses_) uses_.Get<SavedRecord>().Save();
}

// Destroys the object rather than hiding it. CollectHappiness has already dropped it from the
// island's list by the time its animation ends.
void HappinessPopUp::SetActiveFalse() { Destroy(gameObject()); }

void HappinessPopUp::SetWaiting(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    gameObject()->tag = waiting ? "WaitingPopUp" : "HappinessPopUp";
    if (GameObject* bubble = gameObject()->Find("Bubble")) bubble->SetActive(!waiting);
    // A collected pop-up stays out of reach even when its waiting ends.
    for (auto& c : gameObject()->Components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->enabled = !waiting && !collected_;
}

// Carrying 0 differs from carrying nothing: a star given 0 still reports its landing, as not
// credited.
void Flyer::Carry(int amount) {
    carrying_ = true;
    amount_ = amount;
}

void Flyer::OnFirstRun() {
    // With a hold, this first pass only remembers the scale and shrinks the flyer to nothing.
    // OnFrame restores the scale when the hold runs out and calls this method again to set up the
    // flight.
    if (hold_ > 0) {
        scale_ = gameObject()->transform.localScale;
        gameObject()->transform.localScale = {0, 0, 0};
        return;
    }
    Vec3 p = gameObject()->transform.Position();
    p.x += Random::Range(-100.0f, 100.0f);
    p.y += Random::Range(-100.0f, 100.0f);
    p.z = -1;
    gameObject()->transform.SetPosition(p);
    Vec2 speed = SpeedRange();
    // The speed is in flights per second: at 2 the timer would reach 1 after half a second.
    randNum = Random::Range(speed.x, speed.y);
    // Taken after the random shift, so the glide starts from the scattered place.
    startPos = gameObject()->transform.localPosition;
    timer = 0;
    // The counter box's place, in the space of the flyer's parent (the canvas).
    GameObject* target = Target();
    GameObject* parent = gameObject()->Parent();
    // Start and end must share the parent's space because the glide writes localPosition. With no
    // target the flyer stays where it is, yet still lands on time and reports its load.
    if (target && parent) pos = parent->transform.InverseTransformPoint(target->transform.Position());
    else pos = startPos;
    flying_ = true;
}

void Flyer::OnFrame() {
    if (landed_) return;
    // A flight at a quiet screen's rate would stutter.
    if (Application* app = Application::Current()) app->MarkMoving();
    if (hold_ > 0) {
        hold_ -= Time::DeltaTime();
        if (hold_ > 0) return;
        hold_ = 0;
        gameObject()->transform.localScale = scale_;
        OnFirstRun();
        return;
    }
    if (!flying_) return;
    timer += Time::DeltaTime() * randNum;
    if (timer <= 1) gameObject()->transform.localPosition = Vec3::Lerp(startPos, pos, timer);
    // Landing comes at nine tenths of the way, after 0.45 seconds at speed 2. A long frame that
    // takes the timer from 0.85 to 1.05 skips the last move but still lands.
    if (timer >= 0.9f) {
        // Set before Land and Destroy, so that OnDestroyed does not report the same load again.
        landed_ = true;
        Land();
        Destroy(gameObject());
    }
}

// A flyer removed during its hold or in mid-flight still lands, so the counter does not miss what
// it carried.
void Flyer::OnDestroyed() {
    if (landed_) return;
    landed_ = true;
    Land();
}

void Heart::Describe(ClassBuilder<Heart>& c) { c.Field("landSound", &Heart::landSound); }
TINY_CLASS(Heart);

GameObject* Heart::Target() const {
    Label* label = uses_ ? uses_.Get<SceneParts>().Screen().happinessTMP.Get() : nullptr;
    // The flight aims at the label's parent, the box around the counter, not at the text.
    return label ? label->gameObject()->Parent() : nullptr;
}

void Heart::Land() {
    if (!Carrying()) return;
    uses_.Get<IslandProgress>().HappinessLanded(Amount());
    // The sound is optional and comes after the happiness is reported, so a missing audio manager
    // or sound name costs only the sound.
    if (AudioManager* audio = uses_.Get<SceneParts>().Audio(); audio && !landSound.empty()) audio->Play(landSound);
}

void Star::Describe(ClassBuilder<Star>&) {}
TINY_CLASS(Star);

GameObject* Star::Target() const {
    Label* label = uses_ ? uses_.Get<SceneParts>().LevelLabel().Get() : nullptr;
    return label ? label->gameObject()->Parent() : nullptr;
}

void Star::Land() {
    // The amount serves only as a yes or no here: above 0 the star counts as credited.
    if (Carrying()) uses_.Get<IslandProgress>().StarLanded(Amount() > 0);
}

}  // namespace game
