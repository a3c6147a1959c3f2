#include "game/core/GameManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/services/Analytics.h"
#include "game/books/EventLogBook.h"
#include "game/structures/ShopPage.h"
#include "game/core/HappinessPopUp.h"
#include "game/core/LevelUpUnlocks.h"
#include "game/core/Show.h"
#include "game/core/WelcomeBack.h"
#include "game/diary/DiaryData.h"
#include "game/events/EventPopUp.h"
#include "game/fishing/FishData.h"
#include "game/fishing/Fishing.h"
#include "game/island/IslandController.h"
#include "game/services/AdsController.h"
#include "game/services/CashShop.h"
#include "game/services/NotificationManager.h"
#include "game/save/SaveManager.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/Button.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void GameManager::UI::Describe(RecordBuilder<UI>& r) {
    r.Field("canvas", &UI::canvas);
    r.Field("shopPage", &UI::shopPage);
    r.Field("fadeObject", &UI::fadeObject);
    r.Field("happinessPopUp", &UI::happinessPopUp);
    r.Field("buildIcon", &UI::buildIcon);
    r.Field("FoodObject", &UI::FoodObject);
    r.Field("foodTMP", &UI::foodTMP);
    r.Field("happinessTMP", &UI::happinessTMP);
    r.Field("happinessTMP2", &UI::happinessTMP2);
    r.Field("heartTarget", &UI::heartTarget);
    r.Field("homePageUI", &UI::homePageUI);
    r.Field("backToShopBtn", &UI::backToShopBtn);
    r.Field("confirmationPopUp", &UI::confirmationPopUp);
    r.Field("heart", &UI::heart);
    r.Field("_star", &UI::_star);
    r.Field("contruction", &UI::contruction);
    r.Field("newFluffyPopUp", &UI::newFluffyPopUp);
    r.Field("newFluffyQty", &UI::newFluffyQty);
    r.Field("fluffyLeftPopUp", &UI::fluffyLeftPopUp);
    r.Field("lessFluffyQty", &UI::lessFluffyQty);
    r.Field("diaryPopUp", &UI::diaryPopUp);
    r.Field("eventLogBook", &UI::eventLogBook);
    r.Field("CashShop", &UI::CashShop);
    r.Field("fireWorks", &UI::fireWorks);
    r.Field("Map", &UI::Map);
    r.Field("clouds", &UI::clouds);
    r.Field("eventPopUp", &UI::eventPopUp);
    r.Field("eventImagePop", &UI::eventImagePop);
    r.Field("eventImage", &UI::eventImage);
    r.Field("happinessQtyObj", &UI::happinessQtyObj);
    r.Field("eventText", &UI::eventText);
    r.Field("eventQtyText", &UI::eventQtyText);
    r.Field("Tutorial", &UI::Tutorial);
    r.Field("mapTutorial", &UI::mapTutorial);
    r.Field("upgradeTutorial", &UI::upgradeTutorial);
    r.Field("requirementLocked", &UI::requirementLocked);
    r.Field("IslandLevelUP", &UI::IslandLevelUP);
    r.Field("nextLvl", &UI::nextLvl);
    r.Field("islandLevelUpTutorial", &UI::islandLevelUpTutorial);
    r.Field("fishingStage", &UI::fishingStage);
    r.Field("fishingButton", &UI::fishingButton);
    r.Field("fishingTutorial", &UI::fishingTutorial);
    r.Field("fishingPopUpTutorial", &UI::fishingPopUpTutorial);
    r.Field("baitQTYTmp2", &UI::baitQTYTmp2);
    r.Field("fishingUpdateTutorial", &UI::fishingUpdateTutorial);
    r.Field("shortOfHappiness", &UI::shortOfHappiness);
    r.Field("welcomeBack", &UI::welcomeBack);
}

namespace {

// The points each level needs, level by level: progress needs at least one level, a level
// of 0 points would be passed without a star, and a later level never needs fewer.
std::string LevelTableRule(const std::vector<int>& table) {
    if (table.empty()) return "the level table is empty; it needs at least one level";
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] < 1)
            return fmt::format("entry {} (level {}) needs {} points; every level needs at least 1", i, i + 1, table[i]);
        if (i > 0 && table[i] < table[i - 1])
            return fmt::format("entry {} (level {}) needs {} points, fewer than the {} of the level before; the table "
                               "cannot fall",
                               i, i + 1, table[i], table[i - 1]);
    }
    return {};
}

}  // namespace

void GameManager::IslandRating::Describe(RecordBuilder<IslandRating>& r) {
    r.Field("islandRatingTMP", &IslandRating::islandRatingTMP);
    r.Field("islandLevelTMP", &IslandRating::islandLevelTMP);
    r.Field("fill", &IslandRating::fill);
    r.Field("RatingRequirement", &IslandRating::RatingRequirement, LevelTableRule);
}

void GameManager::Describe(ClassBuilder<GameManager>& c) {
    c.Field("structureData", &GameManager::structureData);
    c.Field("audioManager", &GameManager::audioManager);
    c.Field("eventData", &GameManager::eventData);
    c.Field("islandButtons", &GameManager::islandButtons);
    c.Field("fishData", &GameManager::fishData);
    c.Field("diaryData", &GameManager::diaryData);
    c.Field("fishing", &GameManager::fishing);
    c.Field("notificationManager", &GameManager::notificationManager);
    c.Field("adsController", &GameManager::adsController);
    c.Field("happinessCollectAmount", &GameManager::happinessCollectAmount);
    c.Field("resetHours", &GameManager::resetHours);
    c.Field("ui", &GameManager::ui);
    c.Field("currectionLocation", &GameManager::currectionLocation);
    c.Field("islandRating", &GameManager::islandRating);
    c.Field("islandScenes", &GameManager::islandScenes);
    c.Field("panels", &GameManager::panels);
    c.Operation("LoadIsland", &GameManager::LoadIsland);
    c.Operation("AddHappiness", &GameManager::AddHappiness);
    c.Operation("Give10000", &GameManager::Give10000);
    c.Operation("AddRating", &GameManager::AddRating);
    c.Operation("UpdateRating", &GameManager::UpdateRating);
    c.Operation("EnterShop", &GameManager::EnterShop);
    c.Operation("SetActiveShop", &GameManager::SetActiveShop);
    c.Operation("ExitShop", &GameManager::ExitShop);
    c.Operation("SetUnActiveShop", &GameManager::SetUnActiveShop);
    c.Operation("OpenFish", &GameManager::OpenFish);
    c.Operation("OpenFishingTutorial", &GameManager::OpenFishingTutorial);
    c.Operation("OpenFishTutorial", &GameManager::OpenFishTutorial);
    c.Operation("ExitFishingTutorial", &GameManager::ExitFishingTutorial);
    c.Operation("CloseFishTutorial", &GameManager::CloseFishTutorial);
    c.Operation("Fishing", &GameManager::Fishing);
    c.Operation("CloseFishing", &GameManager::CloseFishing);
    c.Operation("ExitFishing", &GameManager::ExitFishing);
    c.Operation("OpenDiary", &GameManager::OpenDiary);
    c.Operation("ActiveDiary", &GameManager::ActiveDiary);
    c.Operation("CloseDiary", &GameManager::CloseDiary);
    c.Operation("InActiveDiary", &GameManager::InActiveDiary);
    c.Operation("OpenMap", &GameManager::OpenMap);
    c.Operation("ActiveMap", &GameManager::ActiveMap);
    c.Operation("CloseMap", &GameManager::CloseMap);
    c.Operation("InActiveMap", &GameManager::InActiveMap);
    c.Operation("EnterCashShop", &GameManager::EnterCashShop);
    c.Operation("OpenCashShop", &GameManager::OpenCashShop);
    c.Operation("ExitCashShop", &GameManager::ExitCashShop);
    c.Operation("CloseCashShop", &GameManager::CloseCashShop);
    c.Operation("DeletePlayerPref", &GameManager::DeletePlayerPref);
    c.Operation("Back", &GameManager::Back);
    c.Operation("CollectDiary", &GameManager::CollectDiary);
}
TINY_CLASS(GameManager);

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

}  // namespace

// ---------------------------------------------------------------- start-up

std::string GameManager::IslandToOpen() const {
    const auto& saves = SaveManager::data->islandSaves;
    // The last island of the list, the one acquired last, that the game has.
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
        const std::string& name = it->islandName;
        bool known = std::find(islandScenes.begin(), islandScenes.end(), name) != islandScenes.end() &&
                     AssetIndex::Current().Has(AssetKind::Scene, name);
        if (known) return name;
        Log::Warning("the save names an island \"{}\" that this game does not have; it is left in the record", name);
    }
    std::string fallback = islandScenes.empty() ? std::string("Greenland") : islandScenes.front();
    Log::Warning("no island of the save can be opened; opening {}", fallback);
    return fallback;
}

void GameManager::OnCreate() {
    instance = this;
    SaveManager::LoadGame(islandRating.RatingRequirement);
    // A player coming back to their save, past the tutorial, is told what happened meanwhile.
    // Going away stamps awayOA; a record without it gives no time to tell of.
    if (auto* welcome = ui.welcomeBack ? ui.welcomeBack->GetComponent<WelcomeBack>() : nullptr) {
        bool saved = SaveManager::lastLoad == SaveManager::LoadOutcome::Loaded ||
                     SaveManager::lastLoad == SaveManager::LoadOutcome::Approximated;
        welcome->Expect(saved && SaveManager::data->tutorialPart2Completed && SaveManager::data->awayOA > 0);
    }
    loading_ = SceneManager::Current().LoadSceneAdditive(IslandToOpen());
    Show(ui.clouds, true);
    PlayState(ui.clouds, "CloudOut");
    CloudsTakeTaps(ui.clouds, false);
    if (!SaveManager::data->tutorialPart2Completed) Show(ui.Tutorial, true);
}

void GameManager::OnFirstRun() {
    AddHappiness(0);
    EventLogBook::SetupQuest();
    progress_.CatchUpLevels();
    // The store is asked at start, before the shop is ever opened.
    if (GameObject* panel = ui.CashShop.Get())
        if (auto* shop = panel->GetComponent<CashShop>()) shop->InitializePurchasing();
}

void GameManager::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnFrame() { RayCaster(); }

void GameManager::OnNotice(Notice notice) {
    if (notice == Notice::Back) {
        Back();
        return;
    }
    if (!SaveManager::data) return;
    if (notice == Notice::ToBackground) {
        SaveManager::data->awayOA = Clock::Current().NowOA();
        SaveManager::SaveGame();
    } else if (notice == Notice::ToForeground) {
        double minutes = static_cast<double>(Clock::Current().Now() - OADate::ToLocal(SaveManager::data->awayOA)) / 60000.0;
        bool betweenTutorialParts = SaveManager::data->tutorialPart1Completed && !SaveManager::data->tutorialPart2Completed;
        if (betweenTutorialParts || minutes >= kAwayMinutes) SceneManager::Current().LoadScene(kMainScene);
    }
}

// ---------------------------------------------------------------- taps on the world

void GameManager::RayCaster() {
    if (!Input::PointerBegan() || Input::PointerOverUI()) return;
    Camera* camera = Camera::Main();
    if (!camera) return;
    Vec3 world = camera->ScreenToWorldPoint(Input::PointerPosition());
    Collider* hit = Physics::OverlapCircle({world.x, world.y}, kTapRadius);
    if (!hit) return;
    GameObject* tapped = hit->gameObject();
    const std::string& tag = tapped->tag;
    if (tag == "HappinessPopUp" || tag == "BuildButton" || tag == "EventPopUp") worldTapFrame_ = Time::FrameCount();
    if (tag == "HappinessPopUp") {
        if (auto* popUp = tapped->GetComponent<HappinessPopUp>()) popUp->CollectHappiness();
    } else if (tag == "BuildButton") {
        // The slot is picked first: the card names what stands there.
        if (auto* shop = ui.shopPage ? ui.shopPage->GetComponent<ShopPage>() : nullptr) {
            for (size_t i = 0; i < shop->buildicons.size(); ++i)
                if (shop->buildicons[i].Get() == tapped) shop->selectedSlot = static_cast<int>(i);
            for (auto& icon : shop->buildicons)
                if (GameObject* o = icon.Get()) o->SetActive(false);
        }
        if (GameObject* confirm = ui.confirmationPopUp.Get()) {
            confirm->SetActive(true);
            confirm->SetAsLastSibling();
        }
    } else if (tag == "EventPopUp") {
        if (auto* popUp = tapped->GetComponent<EventPopUp>()) popUp->Interacted();
    }
}

// ---------------------------------------------------------------- island switch

void GameManager::LoadIsland() {
    // One trip at a time: a second tap on the map while the clouds come in travels nowhere.
    if (switching_) return;
    switching_ = true;
    StartRoutine(LoadScene());
}

Routine GameManager::LoadScene() {
    switching_ = true;
    // Nothing of the island outlives it: its pop-ups go before the clouds, so none can be
    // collected again on the next island (or on the same one, loaded anew).
    if (IslandController* island = IslandController::instance) {
        for (const Ref<GameObject>& popUp : island->happinessPopUps)
            if (GameObject* o = popUp.Get()) Destroy(o);
        island->happinessPopUps.clear();
    }
    Show(ui.clouds, true);
    CloudsTakeTaps(ui.clouds, true);
    co_await Seconds(0.5);
    SceneLoadHandle load = SceneManager::Current().LoadSceneAdditive(islandToBeLoaded);
    if (load.IsDone() && load.Failed()) {
        // No such island: stay where we are rather than unload the one on screen.
        Log::Error("cannot travel to \"{}\"; staying on {}", islandToBeLoaded, currentIsland);
        PlayState(ui.clouds, "CloudOut");
        CloudsTakeTaps(ui.clouds, false);
        switching_ = false;
        co_return;
    }
    if (!currentIsland.empty()) SceneManager::Current().UnloadScene(currentIsland);
    co_await Seconds(0.5);
    while (!load.IsDone()) co_await NextFrame();
    PlayState(ui.clouds, "CloudOut");
    CloudsTakeTaps(ui.clouds, false);
    Show(ui.Map, false);
    switching_ = false;
}

// ---------------------------------------------------------------- the fade

Routine GameManager::Transit(std::function<void()> onFadeOutEnd) {
    Ref<Image> fade = ui.fadeObject;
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

void GameManager::StartTransit(void (GameManager::*action)()) {
    StartRoutine(Transit([this, action] { (this->*action)(); }));
}

// ---------------------------------------------------------------- happiness, rating, level

SaveManager::Data& GameManager::ProgressScreen::Record() { return *SaveManager::data; }

void GameManager::ProgressScreen::Save() { SaveManager::SaveGame(); }

void GameManager::ProgressScreen::ReportProgress(int rating, int level) {
    Analytics::Send("progress", {{"level_sub", std::to_string(rating)}, {"level", std::to_string(level)}});
}

void GameManager::ProgressScreen::ShowHappiness(int shown) {
    std::string text = Readout::Number(shown);
    SetLabel(gm_.ui.happinessTMP, text);
    SetLabel(gm_.ui.happinessTMP2, text);
}

void GameManager::ProgressScreen::ShowRating(int points, int needed, int level) {
    SetLabel(gm_.islandRating.islandRatingTMP, Readout::Counter(points, needed));
    if (Image* fill = gm_.islandRating.fill.Get()) fill->SetFillAmount(static_cast<float>(points) / needed);
    SetLabel(gm_.islandRating.islandLevelTMP, Readout::Number(level));
}

void GameManager::ProgressScreen::LevelGained(int level, bool first) {
    SetLabel(gm_.ui.nextLvl, Readout::Number(level + 1));
    if (auto* unlocks = gm_.ui.IslandLevelUP ? gm_.ui.IslandLevelUP->GetComponent<LevelUpUnlocks>() : nullptr)
        unlocks->Gained(level);
    GameManager& gm = gm_;
    gm.WhenIslandScreenFree([&gm, first] {
        Show(gm.ui.IslandLevelUP, true);
        // The lesson about levels waits for the pop-up to close, so it never covers what
        // the level unlocked.
        if (first) gm.StartRoutine(gm.ShowAfterLevelUpPopUp(gm.ui.islandLevelUpTutorial));
    });
}

void GameManager::SpawnHearts(int count, Vec2 screen) {
    int carried = 0;
    for (int i = 0; i < count; ++i) {
        GameObject* heart = SpawnFlyer(ui.heart, screen);
        Flyer* flyer = heart ? heart->GetComponent<Flyer>() : nullptr;
        if (flyer) {
            carried += kHeartValue;
            flyer->Carry(this, kHeartValue);
        } else if (heart) {
            Destroy(heart);
        }
    }
    progress_.EarnHappiness(std::max(0, count) * kHeartValue, carried);
}

void GameManager::SpawnStar(int qty, GameObject* spawnLocation) {
    // The stars exist from the purchase on and wait half a second unseen before they fly; the
    // points are in the record from now, in the same save as the purchase.
    Camera* camera = Camera::Main();
    Vec2 at = camera && spawnLocation ? camera->WorldToScreenPoint(spawnLocation->transform.Position()) : Vec2{};
    for (int i = 0; i < qty; ++i) {
        GameObject* star = SpawnFlyer(ui._star, at);
        Flyer* flyer = star ? star->GetComponent<Flyer>() : nullptr;
        if (star && !flyer) Destroy(star);
        // No star to carry the point: counted at once.
        bool credited = progress_.CreditStar(flyer != nullptr);
        if (flyer) {
            flyer->Carry(this, credited ? 1 : 0);
            flyer->HoldFor(kStarDelay);
        }
    }
}

GameObject* GameManager::SpawnFlyer(const TemplateRef& flyer, Vec2 screen) {
    Canvas* canvas = ui.canvas.Get();
    if (!canvas) return nullptr;
    GameObject* o = Instantiate(flyer, canvas->gameObject());
    if (o) o->transform.SetPosition({screen.x, screen.y, 0});
    return o;
}

// ---------------------------------------------------------------- panels

void GameManager::EnterShop() { StartTransit(&GameManager::SetActiveShop); }
void GameManager::SetActiveShop() { Show(ui.shopPage, true); }
void GameManager::ExitShop() { StartTransit(&GameManager::SetUnActiveShop); }
void GameManager::SetUnActiveShop() { Show(ui.shopPage, false); }

void GameManager::OpenFish() {
    FishingOpened = true;
    if (!SaveManager::data->fishingTutorialPart02Completed) OpenFishingTutorial();
    else StartTransit(&GameManager::Fishing);
}
void GameManager::OpenFishingTutorial() { StartTransit(&GameManager::OpenFishTutorial); }
void GameManager::OpenFishTutorial() { Show(ui.fishingTutorial, true); }
void GameManager::ExitFishingTutorial() {
    // Left early or finished, fishing can be started again.
    FishingOpened = false;
    StartTransit(&GameManager::CloseFishTutorial);
}
void GameManager::CloseFishTutorial() {
    Show(ui.fishingTutorial, false);
    // The bait page follows a finished lesson only; one left early is taken again next time.
    if (SaveManager::data->fishingTutorialPart02Completed) Show(ui.fishingUpdateTutorial, true);
}
void GameManager::Fishing() { Show(ui.fishingStage, true); }
void GameManager::ExitFishing() {
    FishingOpened = false;
    StartTransit(&GameManager::CloseFishing);
}
void GameManager::CloseFishing() { Show(ui.fishingStage, false); }

void GameManager::OpenDiary() { StartTransit(&GameManager::ActiveDiary); }
void GameManager::ActiveDiary() { Show(ui.eventLogBook, true); }
void GameManager::CloseDiary() { StartTransit(&GameManager::InActiveDiary); }
void GameManager::InActiveDiary() { Show(ui.eventLogBook, false); }

void GameManager::OpenMap() {
    SaveManager::SaveGame();
    StartTransit(&GameManager::ActiveMap);
}
void GameManager::ActiveMap() {
    Show(ui.Map, true);
    for (const Ref<IslandButton>& button : islandButtons)
        if (IslandButton* b = button.Get()) b->CheckActive();
    if (!SaveManager::data->mapTutorial) {
        Show(ui.mapTutorial, true);
        SaveManager::data->mapTutorial = true;
        SaveManager::SaveGame();
    }
}
void GameManager::CloseMap() { StartTransit(&GameManager::InActiveMap); }
void GameManager::InActiveMap() { Show(ui.Map, false); }

void GameManager::EnterCashShop() { StartTransit(&GameManager::OpenCashShop); }
void GameManager::OpenCashShop() {
    if (game::Fishing* f = fishing.Get()) f->RefreshBait();
    Show(ui.CashShop, true);
}
void GameManager::ExitCashShop() { StartTransit(&GameManager::CloseCashShop); }
void GameManager::CloseCashShop() { Show(ui.CashShop, false); }

void GameManager::DeletePlayerPref() { SaveManager::DeletePlayerPref(); }

bool GameManager::IslandScreenFree() const {
    if (ui.fadeObject && ui.fadeObject->gameObject()->ActiveInHierarchy()) return false;
    if (Shown(ui.clouds) || Shown(ui.backToShopBtn)) return false;
    return std::none_of(panels.begin(), panels.end(), [](const Ref<GameObject>& p) { return Shown(p); });
}

bool GameManager::CloudsShown() const { return Shown(ui.clouds); }

void GameManager::WhenIslandScreenFree(std::function<void()> action) {
    if (IslandScreenFree()) action();
    else StartRoutine(WaitForIslandScreen(std::move(action)));
}

Routine GameManager::WaitForIslandScreen(std::function<void()> action) {
    while (!IslandScreenFree()) co_await NextFrame();
    action();
}

Routine GameManager::ShowAfterLevelUpPopUp(Ref<GameObject> popUp) {
    while (Shown(ui.IslandLevelUP) || !IslandScreenFree()) co_await NextFrame();
    Show(popUp, true);
}

void GameManager::ShowWhenIslandScreenFree(Ref<GameObject> popUp) {
    WhenIslandScreenFree([popUp] { Show(popUp, true); });
}

namespace {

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

void GameManager::Back() {
    // Nothing while the screen is fading or covered by the clouds.
    if (ui.fadeObject && ui.fadeObject->gameObject()->ActiveInHierarchy()) return;
    if (CloudsCover(ui.clouds)) return;
    // The first part of the tutorial leads the player through the shop step by step: closing
    // a panel under its pointer would leave the pointer on nothing.
    if (Shown(ui.Tutorial) && SaveManager::data && !SaveManager::data->tutorialPart1Completed) return;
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
