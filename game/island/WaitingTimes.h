#pragma once
// What the island is waiting for, on the home screen: when the next fluffies (or hearts)
// come, the fishing button's cool-down, and when the island's next upgrade is offered.
// Reads the rules' own state every frame and never changes it.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"
#include "game/text/StringT.h"

namespace game {

class IslandController;

class WaitingTimes : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> fluffyWait;
    engine::Ref<engine::Label> fluffyWaitText;
    engine::Ref<engine::GameObject> fishingWait;
    engine::Ref<engine::Label> fishingWaitTime;

    // "New fluffies in {t}" and the like; {t} is the wait.
    StringT fluffiesIn, heartsIn, fluffiesOnReturn, heartsOnReturn;
    // on an island with no food and no fluffies yet
    StringT buildForFluffies;
    // "{h} h {m} min", "{h} h", "{m} min"
    StringT hoursMinutes, hoursOnly, minutesOnly;
    // the upgrade timer's words: "Upgrade in {t}", and "Upgrade soon" once it is due (it is
    // offered when the island is opened again)
    StringT upgradeIn, upgradeSoon;
    // the line a tap on the upgrade timer opens: what it counts down to, in words
    StringT upgradeNoteIn, upgradeNoteSoon;

    // Seconds until the island brings the fishing button back, or a negative number when it
    // is not counting down.
    static float FishingSecondsLeft(const IslandController& island, const SaveManager::Data& d);

    std::string Wait(int64_t seconds) const;

    void OnFrame() override;
    static void Describe(engine::ClassBuilder<WaitingTimes>& c);

private:
    void ShowFluffyWait(IslandController* island);
    void ShowFishingWait(IslandController* island);
    void ShowUpgradeWait(IslandController* island);
    // The record the waits are read from, the fishing stage's state, the island on screen
    // and the fishing button.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
