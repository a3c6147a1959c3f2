/*
 * Runs the fishing minigame from cast to catch. Tap picks the action from the flags fishing and
 * fishCaught, OnFrame rolls for bites while a line is out, and CatchFish settles the result,
 * spending bait and drawing a fish when fishHooked is set. FishingController, called from the
 * rod's animations, changes the same flags, so control passes back and forth between code and
 * animation. OnShow must run before a cast, since it builds the island's fish list that the draw
 * uses. Bait and catches live in the saved record, which is saved after each change made here.
 */
#include "game/fishing/Fishing.h"

#include "game/core/MainScreen.h"
#include "engine/core/Codecs.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;
using Rarity = FishData::Data::Rarity;

void Fishing::Describe(ClassBuilder<Fishing>& c) {
    c.Field("baitArray", &Fishing::baitArray);
    c.Field("baitQty", &Fishing::baitQty);
    c.Field("baits", &Fishing::baits);
    c.Field("baitQTYTmp", &Fishing::baitQTYTmp);
    c.Field("countDownTimer", &Fishing::countDownTimer);
    c.Field("newFishPopUp", &Fishing::newFishPopUp);
    c.Field("fishCaughtImg", &Fishing::fishCaughtImg);
    c.Field("fishingRodAnim", &Fishing::fishingRodAnim);
    c.Field("ripple", &Fishing::ripple);
    c.Field("fishPercentage", &Fishing::fishPercentage);
    c.Field("fishDetails", &Fishing::fishDetails);
    c.Field("fishName", &Fishing::fishName);
    c.Field("fishDescription", &Fishing::fishDescription);
    c.Field("castHint", &Fishing::castHint);
    c.Field("noBaitHint", &Fishing::noBaitHint);
    c.Operation("Tap", &Fishing::Tap);
    c.Operation("StartFishing", &Fishing::StartFishing);
    c.Operation("FishHooked", &Fishing::FishHooked);
    c.Operation("FishUnHooked", &Fishing::FishUnHooked);
    c.Operation("CatchFish", &Fishing::CatchFish);
    c.Operation("RandomFish", &Fishing::RandomFish);
    c.Operation("AddBait", &Fishing::AddBait);
    c.Operation("RefreshBait", &Fishing::RefreshBait);
    c.Operation("SetupFishes", &Fishing::SetupFishes);
    c.Operation("SpawnRipple", &Fishing::SpawnRipple);
}
TINY_CLASS(Fishing);

SaveManager::Data* Fishing::Saved() const { return uses_ ? &uses_.Get<SavedRecord>().Record() : nullptr; }

const FishData* Fishing::Catalogue() const { return uses_ ? uses_.Get<SceneParts>().Fish() : nullptr; }

void Fishing::RodFlag(bool out) {
    if (Animator* rod = fishingRodAnim.Get()) rod->SetBool("StartFishing", out);
}

void Fishing::RodState(const std::string& state) {
    if (Animator* rod = fishingRodAnim.Get()) rod->Play(state);
}

// Clears what the last visit left. This is the one place in the class that resets fishCaught, so
// after a landed fish taps lead out until the screen is shown again. The timer and bite chance are
// left to StartFishing.
void Fishing::OnShow() {
    fishHooked = fishCaught = fishing = false;
    Show(newFishPopUp, false);
    Show(fishDetails, false);
    RodFlag(false);
    RodState("Empty");
    SetupFishes();
    RefreshBait();
}

// The order of the tests matters: a landed fish comes first, because bait may remain and the tap
// would otherwise cast again. With no line out and no bait, the tap does nothing.
void Fishing::Tap() {
    if (fishCaught) {
        if (uses_) uses_.Get<Travel>().ExitFishing();
    } else if (fishing) {
        CatchFish();
    } else if (Saved() && Saved()->baitAmt > 0) {
        StartFishing();
    }
}

void Fishing::StartFishing() {
    // The catch panel of the last fish goes as the new line goes out.
    Show(fishDetails, false);
    Show(newFishPopUp, false);
    RodFlag(true);
    timer = 0;
    fishPercentage = 10;
    fishing = true;
    RefreshBait();
}

void Fishing::FishHooked() {
    fishHooked = true;
    RodState("FishHooked");
}

void Fishing::FishUnHooked() { fishHooked = false; }

void Fishing::OnFrame() {
    if (!fishing) return;
    timer += Time::DeltaTime();
    if (timer < 3.0f) return;
    timer = 0;
    int r = Random::Range(0, 100);
    // The roll runs from 0 to 99 and the comparison includes the limit, so 10 means 11 chances in
    // 100, then 21, then 31. After nine misses the limit is 100 and a bite is certain.
    if (r <= fishPercentage) {
        FishHooked();
        fishPercentage = 10;
    } else {
        fishPercentage += 10;
    }
}

void Fishing::CatchFish() {
    RodFlag(false);
    fishing = false;
    if (fishHooked) {
        // A full stock of 5 has no period running and its saved start may be long past, so the
        // period starts now; with the old start the timer would grant bait straight back. This has
        // to come before AddBait changes the count. From 6 or more the stock is still full
        // afterwards, so no start is needed.
        if (SaveManager::Data* d = Saved(); d && d->baitAmt == 5) d->baitOA = Clock::Current().NowOA();
        AddBait(-1);
        RodState("CaughtFish");
        RandomFish();
    } else {
        timer = 0;
        RodState("CaughtAir");
    }
    // Cleared after the branch above has read it, so the next cast begins without a fish on the
    // hook.
    fishHooked = false;
}

Rarity Fishing::RarityOf(int roll) {
    // Tested from rarest to commonest, so each step needs just its upper bound: 10 is still rare,
    // 11 is uncommon, 31 is common.
    return roll == 0 ? Rarity::Legendary : roll <= 10 ? Rarity::Rare : roll <= 30 ? Rarity::Uncommon : Rarity::Common;
}

void Fishing::RandomFish() { GetFish(RarityOf(Random::Range(0, 100))); }

// Returns catalogue indices, not positions in fishes. The range check guards against an index that
// the current catalogue does not hold.
std::vector<int> Fishing::GetRarity(Rarity rarity) const {
    std::vector<int> out;
    const FishData* catalogue = Catalogue();
    if (!catalogue) return out;
    for (int f : fishes)
        if (f >= 0 && f < static_cast<int>(catalogue->data.size()) && catalogue->data[static_cast<size_t>(f)].rarity == rarity)
            out.push_back(f);
    return out;
}

void Fishing::GetFish(Rarity rarity) {
    const FishData* catalogue = Catalogue();
    std::vector<int> candidates = GetRarity(rarity);
    // An island missing a rarity still gives a fish: the commonest one it has.
    for (int fallback = static_cast<int>(rarity) - 1; candidates.empty() && fallback >= 0; --fallback)
        candidates = GetRarity(static_cast<Rarity>(fallback));
    // Still empty when all the island's fish are rarer than the roll: a common roll where just
    // legendary fish live has no lower rarity to try, so it draws from the whole list.
    if (candidates.empty()) candidates = fishes;
    // A catalogue is found only when uses_ is set, and that is also what makes Saved() non-null
    // for the dereferences below.
    if (!catalogue || candidates.empty()) {
        Log::Warning("no fish lives on this island");
        return;
    }
    int fish = candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    // The catch goes into the record here, and AddFish's answer decides whether the new-fish
    // pop-up shows.
    Show(newFishPopUp, SaveManager::AddFish(*Saved(), fish));
    Show(fishDetails, true);
    const FishData::Data& d = catalogue->data[static_cast<size_t>(fish)];
    // One size for every catch, whichever fish it is.
    std::vector<std::string> names, descs;
    for (const FishData::Data& each : catalogue->data) {
        names.push_back(each.fishName.Get());
        descs.push_back(each.fishDesc.Get());
    }
    FitGroupTo(fishName, std::move(names));
    FitGroupTo(fishDescription, std::move(descs));
    SetLabel(fishName, d.fishName.Get());
    SetLabel(fishDescription, d.fishDesc.Get());
    if (Image* picture = fishCaughtImg.Get()) picture->sprite = d.fishIcon;
    CurrentFishCaught = fish;
    if (IslandController* island = uses_.Get<IslandOnScreen>().Island()) {
        ++island->fishCaught;
        // The catch is counted twice, on the island in the scene and in its saved entry, which may
        // be absent. The save below comes last so that it holds the fish and the count together.
        if (SaveManager::IslandSave* record = SaveManager::GetIsland(*Saved(), island->SceneName())) ++record->fishCaughtCount;
    }
    uses_.Get<SavedRecord>().Save();
}

// The amount is added without a lower limit, so spending relies on an earlier check, such as the
// one Tap makes before casting.
void Fishing::AddBait(int amount) {
    if (!Saved()) return;
    Saved()->baitAmt += amount;
    uses_.Get<SavedRecord>().Save();
    RefreshBait();
}

// Chooses the bait display by count: 6 or more shows a number, 5 shows the row of icons alone, and
// 4 or fewer adds the countdown. These limits assume a cap of 5, the timer's default
// energyMaxCount, so a different cap means changing them and the 5 in CatchFish.
void Fishing::RefreshBait() {
    if (!Saved()) return;
    int count = Saved()->baitAmt;
    SetLabel(uses_.Get<SceneParts>().Screen().baitQTYTmp2, Readout::Number(count));
    Show(castHint, count > 0);
    Show(noBaitHint, count <= 0);
    if (count >= 6) {
        Show(baitQty, true);
        Show(baitArray, false);
        // Nothing regenerates above the cap: the badge goes with its text.
        Show(countDownTimer, false);
        SetLabel(baitQTYTmp, Readout::Number(count));
        return;
    }
    Show(baitQty, false);
    Show(baitArray, true);
    Show(countDownTimer, count <= 4);
    // With 3 bait, icons 0 to 2 show and the rest are hidden.
    for (size_t i = 0; i < baits.size(); ++i) Show(baits[i], static_cast<int>(i) < count);
}

// Stores indices into the catalogue, which is the form the record takes for a caught fish. The
// list belongs to the island on screen at this moment and must be rebuilt when that changes.
void Fishing::SetupFishes() {
    fishes.clear();
    const FishData* catalogue = Catalogue();
    if (!catalogue) return;
    const IslandLocation here = uses_.Get<IslandOnScreen>().Location();
    for (size_t i = 0; i < catalogue->data.size(); ++i)
        if (catalogue->data[i].fishLocation == here) fishes.push_back(static_cast<int>(i));
}

void Fishing::SpawnRipple() {
    Show(ripple, true);
    // (The lesson's rod calls this too, while the fishing screen itself is hidden.)
    if (GameObject* r = ripple.Get(); r && r->ActiveInHierarchy())
        if (auto* animator = r->GetComponent<Animator>()) animator->Play("Ripple");
}

// ---------------------------------------------------------------- FishingController

void FishingController::Describe(ClassBuilder<FishingController>& c) {
    c.Operation("UnHooked", &FishingController::UnHooked);
    c.Operation("NotFishing", &FishingController::NotFishing);
    c.Operation("CaughtFish", &FishingController::CaughtFish);
    c.Operation("Ripple", &FishingController::Ripple);
}
TINY_CLASS(FishingController);

Fishing* FishingController::Minigame() const { return uses_ ? uses_.Get<SceneParts>().FishingStage() : nullptr; }

void FishingController::UnHooked() {
    if (Fishing* f = Minigame()) f->fishHooked = false;
}
void FishingController::NotFishing() {
    // OnFrame stops rolling for bites, and the next tap counts as a new cast if there is bait.
    if (Fishing* f = Minigame()) f->fishing = false;
}
void FishingController::CaughtFish() {
    // From this moment of the animation on, Tap leaves the stage instead of casting.
    if (Fishing* f = Minigame()) f->fishCaught = true;
}
void FishingController::Ripple() {
    if (Fishing* f = Minigame()) f->SpawnRipple();
}

}  // namespace game
