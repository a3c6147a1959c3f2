#include "game/core/PanelsAndTravel.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/Show.h"
#include "game/fishing/Fishing.h"
#include "game/island/IslandButton.h"
#include "game/island/IslandController.h"
#include "game/structures/ShopPage.h"

namespace game {
using namespace engine;

namespace {

bool Shown(const Ref<GameObject>& o) { return o && o->ActiveInHierarchy(); }

void PlayState(const Ref<GameObject>& o, const std::string& state) {
    if (GameObject* g = o.Get())
        if (auto* animator = g->GetComponent<Animator>()) animator->Play(state);
}

// The cloud cover takes taps only while it hides the island; once it parts, the island
// under it answers at once.
void CloudsTakeTaps(const Ref<GameObject>& clouds, bool take) {
    if (GameObject* g = clouds.Get())
        if (GameObject* backdrop = g->Find("Backdrop"))
            if (auto* image = backdrop->GetComponent<Image>()) image->raycastTarget = take;
}

bool CloudsCover(const Ref<GameObject>& clouds) {
    GameObject* g = clouds.Get();
    GameObject* backdrop = g && g->ActiveInHierarchy() ? g->Find("Backdrop") : nullptr;
    auto* image = backdrop ? backdrop->GetComponent<Image>() : nullptr;
    return g && g->ActiveInHierarchy() && (!image || image->raycastTarget);
}

// The close, OK or No button of a shown panel or pop-up, if it has one.
Button* CloseButtonOf(GameObject* o) {
    if (!o->ActiveSelf()) return nullptr;
    if (o->name == "Close" || o->name == "OK" || o->name == "No")
        if (auto* b = o->GetComponent<Button>()) return b;
    for (auto& child : o->Children())
        if (Button* b = CloseButtonOf(child.get())) return b;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the island switch

void PanelsAndTravel::PartOpeningClouds() {
    Show(hub_.ui.clouds, true);
    PlayState(hub_.ui.clouds, "CloudOut");
    CloudsTakeTaps(hub_.ui.clouds, false);
}

void PanelsAndTravel::TravelTo(const std::string& islandScene) {
    hub_.islandToBeLoaded = islandScene;
    LoadIsland();
}

void PanelsAndTravel::LoadIsland() {
    // One trip at a time: a second tap on the map while the clouds come in travels nowhere.
    if (switching_) return;
    switching_ = true;
    hub_.StartRoutine(LoadScene());
}

Routine PanelsAndTravel::LoadScene() {
    switching_ = true;
    const MainScreen& ui = hub_.ui;
    // Nothing of the island outlives it: its pop-ups go before the clouds, so none can be
    // collected again on the next island (or on the same one, loaded anew).
    if (IslandController* island = island_.Island()) {
        for (const Ref<GameObject>& popUp : island->happinessPopUps)
            if (GameObject* o = popUp.Get()) Destroy(o);
        island->happinessPopUps.clear();
    }
    Show(ui.clouds, true);
    CloudsTakeTaps(ui.clouds, true);
    co_await Seconds(0.5);
    std::string destination = hub_.islandToBeLoaded;
    SceneLoadHandle load = SceneManager::Current().LoadSceneAdditive(destination);
    if (load.IsDone() && load.Failed()) {
        // No such island: stay where we are rather than unload the one on screen.
        Log::Error("cannot travel to \"{}\"; staying on {}", destination, hub_.currentIsland);
        PlayState(ui.clouds, "CloudOut");
        CloudsTakeTaps(ui.clouds, false);
        switching_ = false;
        co_return;
    }
    if (!hub_.currentIsland.empty()) SceneManager::Current().UnloadScene(hub_.currentIsland);
    co_await Seconds(0.5);
    while (!load.IsDone()) co_await NextFrame();
    PlayState(ui.clouds, "CloudOut");
    CloudsTakeTaps(ui.clouds, false);
    Show(ui.Map, false);
    switching_ = false;
}

// ---------------------------------------------------------------- the fade

Routine PanelsAndTravel::Transit(std::function<void()> onFadeOutEnd) {
    Ref<Image> fade = hub_.ui.fadeObject;
    auto paint = [&fade](float alpha) {
        if (Image* image = fade.Get()) image->color = Color(0, 0, 0, alpha);
    };
    if (fade) {
        fade->gameObject()->SetActive(true);
        fade->gameObject()->SetAsLastSibling();
    }
    float t = 0;
    do {
        t += 2 * Time::DeltaTime();
        paint(Lerp(0, 1, Clamp01(t)));
        co_await NextFrame();
    } while (t < 1);
    if (onFadeOutEnd) onFadeOutEnd();
    co_await Seconds(0.2);
    t = 0;
    do {
        t += 2 * Time::DeltaTime();
        paint(Lerp(1, 0, Clamp01(t)));
        co_await NextFrame();
    } while (t < 1);
    if (fade) fade->gameObject()->SetActive(false);
}

void PanelsAndTravel::StartTransit(void (PanelsAndTravel::*action)()) {
    hub_.StartRoutine(Transit([this, action] { (this->*action)(); }));
}

// ---------------------------------------------------------------- panels

void PanelsAndTravel::EnterShop() { StartTransit(&PanelsAndTravel::SetActiveShop); }
void PanelsAndTravel::SetActiveShop() { Show(hub_.ui.shopPage, true); }
void PanelsAndTravel::ExitShop() { StartTransit(&PanelsAndTravel::SetUnActiveShop); }
void PanelsAndTravel::SetUnActiveShop() { Show(hub_.ui.shopPage, false); }

void PanelsAndTravel::OpenFish() {
    hub_.FishingOpened = true;
    if (!record_.Record().fishingTutorialPart02Completed) OpenFishingTutorial();
    else StartTransit(&PanelsAndTravel::Fishing);
}
void PanelsAndTravel::OpenFishingTutorial() { StartTransit(&PanelsAndTravel::OpenFishTutorial); }
void PanelsAndTravel::OpenFishTutorial() { Show(hub_.ui.fishingTutorial, true); }
void PanelsAndTravel::ExitFishingTutorial() {
    // Left early or finished, fishing can be started again.
    hub_.FishingOpened = false;
    StartTransit(&PanelsAndTravel::CloseFishTutorial);
}
void PanelsAndTravel::CloseFishTutorial() {
    Show(hub_.ui.fishingTutorial, false);
    // The bait page follows a finished lesson only; one left early is taken again next time.
    if (record_.Record().fishingTutorialPart02Completed) Show(hub_.ui.fishingUpdateTutorial, true);
}
void PanelsAndTravel::Fishing() { Show(hub_.ui.fishingStage, true); }
void PanelsAndTravel::ExitFishing() {
    hub_.FishingOpened = false;
    StartTransit(&PanelsAndTravel::CloseFishing);
}
void PanelsAndTravel::CloseFishing() { Show(hub_.ui.fishingStage, false); }

void PanelsAndTravel::OpenDiary() { StartTransit(&PanelsAndTravel::ActiveDiary); }
void PanelsAndTravel::ActiveDiary() { Show(hub_.ui.eventLogBook, true); }
void PanelsAndTravel::CloseDiary() { StartTransit(&PanelsAndTravel::InActiveDiary); }
void PanelsAndTravel::InActiveDiary() { Show(hub_.ui.eventLogBook, false); }

void PanelsAndTravel::OpenMap() {
    record_.Save();
    StartTransit(&PanelsAndTravel::ActiveMap);
}
void PanelsAndTravel::ActiveMap() {
    Show(hub_.ui.Map, true);
    for (const Ref<IslandButton>& button : hub_.islandButtons)
        if (IslandButton* b = button.Get()) b->CheckActive();
    SaveManager::Data& d = record_.Record();
    if (!d.mapTutorial) {
        Show(hub_.ui.mapTutorial, true);
        d.mapTutorial = true;
        record_.Save();
    }
}
void PanelsAndTravel::CloseMap() { StartTransit(&PanelsAndTravel::InActiveMap); }
void PanelsAndTravel::InActiveMap() { Show(hub_.ui.Map, false); }

void PanelsAndTravel::EnterCashShop() { StartTransit(&PanelsAndTravel::OpenCashShop); }
void PanelsAndTravel::OpenCashShop() {
    if (game::Fishing* f = hub_.fishing.Get()) f->RefreshBait();
    Show(hub_.ui.CashShop, true);
}
void PanelsAndTravel::ExitCashShop() { StartTransit(&PanelsAndTravel::CloseCashShop); }
void PanelsAndTravel::CloseCashShop() { Show(hub_.ui.CashShop, false); }

void PanelsAndTravel::CollectDiary() { hub_.CollectDiary(); }

void PanelsAndTravel::HoldIsland(bool hold) { hub_.Wait = hold; }
bool PanelsAndTravel::IslandHeld() const { return hub_.Wait; }
void PanelsAndTravel::SetFishingOpen(bool open) { hub_.FishingOpened = open; }
bool PanelsAndTravel::FishingOpen() const { return hub_.FishingOpened; }

// ---------------------------------------------------------------- the island screen

bool PanelsAndTravel::IslandScreenFree() const {
    const MainScreen& ui = hub_.ui;
    if (ui.fadeObject && ui.fadeObject->gameObject()->ActiveInHierarchy()) return false;
    if (Shown(ui.clouds) || Shown(ui.backToShopBtn)) return false;
    return std::none_of(hub_.panels.begin(), hub_.panels.end(), [](const Ref<GameObject>& p) { return Shown(p); });
}

bool PanelsAndTravel::CloudsShown() const { return Shown(hub_.ui.clouds); }

void PanelsAndTravel::WhenIslandScreenFree(std::function<void()> action) {
    if (IslandScreenFree()) action();
    else hub_.StartRoutine(WaitForIslandScreen(std::move(action)));
}

Routine PanelsAndTravel::WaitForIslandScreen(std::function<void()> action) {
    while (!IslandScreenFree()) co_await NextFrame();
    action();
}

void PanelsAndTravel::ShowWhenIslandScreenFree(Ref<GameObject> popUp) {
    WhenIslandScreenFree([popUp] { Show(popUp, true); });
}

void PanelsAndTravel::ShowLevelUp(bool first) {
    WhenIslandScreenFree([this, first] {
        Show(hub_.ui.IslandLevelUP, true);
        // The lesson about levels waits for the pop-up to close, so it never covers what
        // the level unlocked.
        if (first) hub_.StartRoutine(ShowAfterLevelUpPopUp(hub_.ui.islandLevelUpTutorial));
    });
}

Routine PanelsAndTravel::ShowAfterLevelUpPopUp(Ref<GameObject> popUp) {
    while (Shown(hub_.ui.IslandLevelUP) || !IslandScreenFree()) co_await NextFrame();
    Show(popUp, true);
}

// ---------------------------------------------------------------- back

void PanelsAndTravel::Back() {
    const MainScreen& ui = hub_.ui;
    // Nothing while the screen is fading or covered by the clouds.
    if (ui.fadeObject && ui.fadeObject->gameObject()->ActiveInHierarchy()) return;
    if (CloudsCover(ui.clouds)) return;
    // The first part of the tutorial leads the player through the shop step by step: closing
    // a panel under its pointer would leave the pointer on nothing.
    if (Shown(ui.Tutorial) && !record_.Record().tutorialPart1Completed) return;
    // The panel or pop-up drawn on top closes first, the way its close button would.
    if (Canvas* canvas = ui.canvas.Get()) {
        const auto& layers = canvas->gameObject()->Children();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            GameObject* layer = it->get();
            if (!layer->ActiveSelf() || layer == ui.homePageUI.Get()) continue;
            if (Button* close = CloseButtonOf(layer)) {
                close->Click();
                return;
            }
        }
    }
    if (Shown(ui.CashShop)) ExitCashShop();
    else if (Shown(ui.Map)) CloseMap();
    else if (Shown(ui.eventLogBook)) CloseDiary();
    else if (Shown(ui.fishingTutorial)) ExitFishingTutorial();
    else if (Shown(ui.shopPage)) ExitShop();
    else if (Shown(ui.backToShopBtn)) {
        if (auto* shop = ui.shopPage ? ui.shopPage->GetComponent<ShopPage>() : nullptr) shop->ExitBuildMode();
    }
}

}  // namespace game
