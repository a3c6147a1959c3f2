#pragma once
// Panels and travel, the main scene's half that moves the player between screens: the fade
// that every panel change goes through, each panel's open and close, Back() (Esc or the
// phone's back key), the island switch behind the clouds, and what waits for the island
// screen to be free. It is GameManager's part and runs its routines on it; the record and the
// island on screen are handed to it.
//
//   PanelsAndTravel travel(gm, record, island);
//   travel.EnterShop();                     // fades out, shows the shop, fades back in
//   travel.TravelTo("PirateIsle");          // clouds in, the island swapped, clouds part
//   travel.WhenIslandScreenFree([] { ... });  // a level-up waits until no panel covers
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/runtime/Routine.h"
#include "game/core/GameServices.h"

namespace game {

class GameManager;

class PanelsAndTravel final : public Travel {
public:
    PanelsAndTravel(GameManager& hub, SavedRecord& record, IslandOnScreen& island)
        : hub_(hub), record_(record), island_(island) {}

    void EnterShop() override;
    void ExitShop() override;
    void EnterCashShop() override;
    void OpenDiary() override;
    void ExitFishing() override;
    void CollectDiary() override;
    void TravelTo(const std::string& islandScene) override;
    bool Switching() const override { return switching_; }
    bool IslandScreenFree() const override;
    bool CloudsShown() const override;
    void WhenIslandScreenFree(std::function<void()> action) override;
    void ShowWhenIslandScreenFree(engine::Ref<engine::GameObject> popUp) override;
    void HoldIsland(bool hold) override;
    bool IslandHeld() const override;
    void SetFishingOpen(bool open) override;
    bool FishingOpen() const override;

    // The panels' operations, as the scenes' buttons call them; the pairs of a name for the
    // fade and one for what happens behind it.
    void SetActiveShop();
    void SetUnActiveShop();
    void OpenFish();
    void OpenFishingTutorial();
    void OpenFishTutorial();
    void ExitFishingTutorial();
    void CloseFishTutorial();
    void Fishing();
    void CloseFishing();
    void ActiveDiary();
    void CloseDiary();
    void InActiveDiary();
    void OpenMap();
    void ActiveMap();
    void CloseMap();
    void InActiveMap();
    void OpenCashShop();
    void ExitCashShop();
    void CloseCashShop();
    void Back();

    // The trip to the hub's islandToBeLoaded; one at a time.
    void LoadIsland();
    engine::Routine LoadScene();
    engine::Routine Transit(std::function<void()> onFadeOutEnd);
    // The start's clouds part over the first island.
    void PartOpeningClouds();
    // The level-up pop-up opens on a free island screen; the first one's lesson after it closes.
    void ShowLevelUp(bool first);

private:
    void StartTransit(void (PanelsAndTravel::*action)());
    engine::Routine WaitForIslandScreen(std::function<void()> action);
    engine::Routine ShowAfterLevelUpPopUp(engine::Ref<engine::GameObject> popUp);

    GameManager& hub_;
    SavedRecord& record_;
    IslandOnScreen& island_;
    bool switching_ = false;
};

}  // namespace game
