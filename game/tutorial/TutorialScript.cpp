#include "game/tutorial/TutorialScript.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/MainScreen.h"
#include "engine/core/Codecs.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Analytics.h"
#include "game/structures/ShopPage.h"
#include "game/core/Show.h"
#include "game/diary/DiaryData.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void TutorialScript::Describe(ClassBuilder<TutorialScript>& c) {
    c.Field("TutorialObject1", &TutorialScript::TutorialObject1);
    c.Field("TutorialObject2", &TutorialScript::TutorialObject2);
    c.Field("TutorialObject3", &TutorialScript::TutorialObject3);
    c.Field("ZoomToStuff", &TutorialScript::ZoomToStuff);
    c.Field("TutorialObject4", &TutorialScript::TutorialObject4);
    c.Field("Note", &TutorialScript::Note);
    c.Field("TutorialObject5", &TutorialScript::TutorialObject5);
    c.Field("TutorialObject6", &TutorialScript::TutorialObject6);
    c.Operation("EnterBuild", &TutorialScript::EnterBuild);
    c.Operation("SelectBuild", &TutorialScript::SelectBuild);
    c.Operation("TutorialPart1Completed", &TutorialScript::TutorialPart1Completed);
    c.Operation("RefreshGame", &TutorialScript::RefreshGame);
    c.Operation("TutorialPart2Completd", &TutorialScript::TutorialPart2Completd);
    c.Operation("SendTutorialEvent", &TutorialScript::SendTutorialEvent);
}
TINY_CLASS(TutorialScript);

void TutorialScript::OnFirstRun() {
    if (!uses_) return;
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    if (d.tutorialPart1Completed) {
        StartRoutine(Part2());
        SendTutorialEvent("4");
        return;
    }
    d.startCounting = true;
    d.gameStartOA = Clock::Current().NowOA();
    // The game stopped after the first structure was placed but before part 1 was marked done:
    // the welcome ("no fluffies yet") and a second purchase would make no sense, so the
    // tutorial goes on from "well done", once the island's own pop-ups are closed.
    bool built = std::any_of(d.islandSaves.begin(), d.islandSaves.end(), [](const SaveManager::IslandSave& island) {
        return std::any_of(island.islandSlotStructure.begin(), island.islandSlotStructure.end(), [](int s) { return s >= 0; });
    });
    resumedAfterBuilding_ = built;
    if (built) StartRoutine(ShowWhenFree(TutorialObject4));
    else Show(TutorialObject1, true);
}

void TutorialScript::EnterBuild() {
    if (uses_) uses_.Get<Travel>().EnterShop();
    StartRoutine(ShowAfter(TutorialObject2, 1.0));
    SendTutorialEvent("1");
}

void TutorialScript::SelectBuild() {
    GameObject* panel = uses_ ? uses_.Get<SceneParts>().Screen().shopPage.Get() : nullptr;
    if (ShopPage* shop = panel ? panel->GetComponent<ShopPage>() : nullptr) {
        shop->SelectSlot(0);
        shop->EnterBuild();
    }
    StartRoutine(ShowAfter(TutorialObject3, 1.0));
    Show(ZoomToStuff, false);
    if (uses_) Show(uses_.Get<SceneParts>().Screen().backToShopBtn, false);
    SendTutorialEvent("2");
}

void TutorialScript::TutorialPart1Completed() {
    SendTutorialEvent("3");
    if (!uses_) return;
    uses_.Get<SavedRecord>().Record().tutorialPart1Completed = true;
    uses_.Get<SavedRecord>().Save();
}

void TutorialScript::RefreshGame() {
    // The fluffies "Well done" brings in came with this start already; the reload brings no more.
    if (resumedAfterBuilding_) IslandController::KeepPopulationAtNextSetUp();
    SceneManager::Current().LoadScene(GameManager::kMainScene);
}

void TutorialScript::TutorialPart2Completd() {
    if (uses_) {
        uses_.Get<SavedRecord>().Record().tutorialPart2Completed = true;
        uses_.Get<SavedRecord>().Save();
    }
    gameObject()->SetActive(false);
    Analytics::Send("tutorial_finish", {{"", ""}});
}

bool TutorialScript::StepShown() const {
    // The first part's boxes; the greeting holds the award through GreetingPending and Wait.
    for (const Ref<GameObject>* step : {&TutorialObject1, &TutorialObject2, &TutorialObject3, &TutorialObject4})
        if (GameObject* o = step->Get(); o && o->ActiveInHierarchy()) return true;
    return false;
}

void TutorialScript::SendTutorialEvent(const std::string& steps) { Analytics::Send("Tutorial", {{"Step", steps}}); }

Routine TutorialScript::ShowAfter(Ref<GameObject> object, double seconds) {
    co_await Seconds(seconds);
    Show(object, true);
}

Routine TutorialScript::ShowWhenFree(Ref<GameObject> object) {
    // A diary award already open keeps the screen until it is folded, so the box never covers it.
    auto held = [this] {
        if (!uses_) return false;
        GameObject* award = uses_.Get<SceneParts>().Screen().diaryPopUp.Get();
        return uses_.Get<Travel>().IslandHeld() || !uses_.Get<IslandOnScreen>().Island() ||
               (award && award->ActiveInHierarchy());
    };
    while (held()) co_await Seconds(1.0);
    Show(object, true);
}

Routine TutorialScript::Part2() {
    greetingPending_ = true;
    if (uses_) uses_.Get<SavedRecord>().Record().diaryCollected.clear();
    // The emptied diary's entries can be earned again in this run, as after a restart.
    if (DiaryData* diary = uses_ ? uses_.Get<SceneParts>().Diary() : nullptr)
        for (DiaryData::Data& entry : diary->data) entry.collected = false;
    // The island comes in behind the clouds a moment after the game starts, and only then
    // says whether its pop-ups hold the screen.
    while (uses_ && (uses_.Get<Travel>().IslandHeld() || !uses_.Get<IslandOnScreen>().Island())) co_await Seconds(1.0);
    if (uses_) uses_.Get<Travel>().HoldIsland(true);
    Show(TutorialObject5, true);
    greetingPending_ = false;
}

}  // namespace game
