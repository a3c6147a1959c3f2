#pragma once
// The fishing minigame on its own screen: one tap casts, a bite is rolled every 3 seconds
// with a chance that grows after each miss, a tap on a bite lands a fish drawn by rarity from
// the island's fish and spends one bait, and the next tap leaves. The rod's animations report
// their moments through FishingController.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"
#include "game/fishing/FishData.h"

namespace game {

class Fishing : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> baitArray;
    engine::Ref<engine::GameObject> baitQty;
    std::vector<engine::Ref<engine::GameObject>> baits;
    engine::Ref<engine::Label> baitQTYTmp;
    engine::Ref<engine::GameObject> countDownTimer;
    engine::Ref<engine::GameObject> newFishPopUp;
    engine::Ref<engine::Image> fishCaughtImg;
    engine::Ref<engine::Animator> fishingRodAnim;
    engine::Ref<engine::GameObject> ripple;
    bool fishing = false;
    float timer = 0;
    bool fishHooked = false;
    bool fishCaught = false;
    std::vector<int> fishes;
    int CurrentFishCaught = 0;
    int fishPercentage = 10;
    engine::Ref<engine::GameObject> fishDetails;
    engine::Ref<engine::Label> fishName;
    engine::Ref<engine::Label> fishDescription;
    // The ready hint: how to cast, or, with no bait, that there is nothing to cast.
    engine::Ref<engine::GameObject> castHint;
    engine::Ref<engine::GameObject> noBaitHint;

    void Tap();
    void StartFishing();
    void FishHooked();
    void FishUnHooked();
    void CatchFish();
    void RandomFish();
    void GetFish(FishData::Data::Rarity rarity);
    // The rarity of a roll from 0 to 99: 1 legendary, 10 rare, 20 uncommon, 69 common in 100.
    static FishData::Data::Rarity RarityOf(int roll);
    std::vector<int> GetRarity(FishData::Data::Rarity rarity) const;
    void AddBait(int amount);
    void RefreshBait();
    void SetupFishes();
    void SpawnRipple();

    void OnShow() override;
    void OnFrame() override;

    static void Describe(engine::ClassBuilder<Fishing>& c);

private:
    void RodFlag(bool out);
    void RodState(const std::string& state);
    // The record's bait and fish; null without the main scene.
    SaveManager::Data* Saved() const;
    const FishData* Catalogue() const;
    // The record, the way out of the stage, the island fished at, the catalogue and bait counter.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
};

// On the rod's animated object: the animation events' way back to the minigame.
class FishingController : public engine::Behaviour {
public:
    void UnHooked();
    void NotFishing();
    void CaughtFish();
    void Ripple();
    static void Describe(engine::ClassBuilder<FishingController>& c);

private:
    Fishing* Minigame() const;
    // The fishing stage it drives.
    Uses<SceneParts> uses_;
};

}  // namespace game
