#include "game/core/IslandLife.h"

#include <algorithm>

#include "game/diary/DiaryData.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Instantiate.h"
#include "game/books/EventLogBook.h"
#include "game/core/GameManager.h"
#include "game/core/HappinessPopUp.h"
#include "game/core/PanelsAndTravel.h"
#include "game/core/Show.h"
#include "game/core/WelcomeBack.h"
#include "game/events/EventPopUp.h"
#include "game/island/IslandController.h"
#include "game/services/CashShop.h"
#include "game/structures/ShopPage.h"

namespace game {
using namespace engine;

// ---------------------------------------------------------------- the island on screen

IslandController* IslandLife::Island() const { return IslandController::instance; }
const std::string& IslandLife::CurrentIsland() const { return hub_.currentIsland; }
IslandLocation IslandLife::Location() const { return hub_.currectionLocation; }
int IslandLife::HappinessPerPopUp() const { return std::max(0, hub_.happinessCollectAmount); }

void IslandLife::IslandArrived(const std::string& sceneName, IslandLocation location, float resetHours) {
    hub_.currentIsland = sceneName;
    hub_.currectionLocation = location;
    // Kept as the scenes carry it; the island's waits work it out each time they need it.
    hub_.resetHours = resetHours;
}

bool IslandLife::WorldTookTap() const { return worldTapFrame_ == Time::FrameCount() && worldTapFrame_ != 0; }

// ---------------------------------------------------------------- start-up

std::string IslandLife::IslandToOpen() const {
    const auto& saves = record_.Record().islandSaves;
    const auto& scenes = hub_.islandScenes;
    // The last island of the list, the one acquired last, that the game has.
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
        const std::string& name = it->islandName;
        bool known = std::find(scenes.begin(), scenes.end(), name) != scenes.end() &&
                     AssetIndex::Current().Has(AssetKind::Scene, name);
        if (known) return name;
        Log::Warning("the save names an island \"{}\" that this game does not have; it is left in the record", name);
    }
    std::string fallback = scenes.empty() ? std::string("Greenland") : scenes.front();
    Log::Warning("no island of the save can be opened; opening {}", fallback);
    return fallback;
}

void IslandLife::StartUp() {
    SaveManager::LoadGame(hub_.islandRating.RatingRequirement);
    const SaveManager::Data& d = record_.Record();
    // A player coming back to their save, past the tutorial, is told what happened meanwhile.
    // Going away stamps awayOA; a record without it gives no time to tell of.
    if (auto* welcome = hub_.ui.welcomeBack ? hub_.ui.welcomeBack->GetComponent<WelcomeBack>() : nullptr) {
        bool saved = SaveManager::lastLoad == SaveManager::LoadOutcome::Loaded ||
                     SaveManager::lastLoad == SaveManager::LoadOutcome::Approximated;
        welcome->Expect(saved && d.tutorialPart2Completed && d.awayOA > 0);
    }
    loading_ = SceneManager::Current().LoadSceneAdditive(IslandToOpen());
    travel_.PartOpeningClouds();
    if (!d.tutorialPart2Completed) Show(hub_.ui.Tutorial, true);
}

void IslandLife::FirstRun() {
    progress_.AddHappiness(0);
    if (DiaryData* diary = hub_.diaryData.Get()) EventLogBook::SetupQuest(*diary, record_.Record());
    progress_.CatchUpLevels();
    // The store is asked at start, before the shop is ever opened.
    if (GameObject* panel = hub_.ui.CashShop.Get())
        if (auto* shop = panel->GetComponent<CashShop>()) shop->InitializePurchasing();
}

// ---------------------------------------------------------------- away

void IslandLife::Notice(engine::Notice notice) {
    SaveManager::Data& d = record_.Record();
    if (notice == Notice::ToBackground) {
        d.awayOA = Clock::Current().NowOA();
        record_.Save();
    } else if (notice == Notice::ToForeground) {
        double minutes = static_cast<double>(Clock::Current().Now() - OADate::ToLocal(d.awayOA)) / 60000.0;
        bool betweenTutorialParts = d.tutorialPart1Completed && !d.tutorialPart2Completed;
        if (betweenTutorialParts || minutes >= kAwayMinutes) SceneManager::Current().LoadScene(GameManager::kMainScene);
    }
}

// ---------------------------------------------------------------- taps on the world

void IslandLife::TapWorld() {
    if (!Input::PointerBegan() || Input::PointerOverUI()) return;
    Camera* camera = Camera::Main();
    if (!camera) return;
    Vec3 world = camera->ScreenToWorldPoint(Input::PointerPosition());
    Collider* hit = Physics::OverlapCircle({world.x, world.y}, kTapRadius);
    if (!hit) return;
    GameObject* tapped = hit->gameObject();
    const std::string& tag = tapped->tag;
    const MainScreen& ui = hub_.ui;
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

// ---------------------------------------------------------------- hearts and stars

void IslandLife::SpawnHearts(int count, Vec2 screen) {
    int carried = 0;
    for (int i = 0; i < count; ++i) {
        GameObject* heart = SpawnFlyer(hub_.ui.heart, screen);
        Flyer* flyer = heart ? heart->GetComponent<Flyer>() : nullptr;
        if (flyer) {
            carried += kHeartValue;
            flyer->Carry(kHeartValue);
        } else if (heart) {
            Destroy(heart);
        }
    }
    progress_.EarnHappiness(std::max(0, count) * kHeartValue, carried);
}

void IslandLife::SpawnStar(int qty, GameObject* spawnLocation) {
    // The stars exist from the purchase on and wait half a second unseen before they fly; the
    // points are in the record from now, in the same save as the purchase.
    Camera* camera = Camera::Main();
    Vec2 at = camera && spawnLocation ? camera->WorldToScreenPoint(spawnLocation->transform.Position()) : Vec2{};
    for (int i = 0; i < qty; ++i) {
        GameObject* star = SpawnFlyer(hub_.ui._star, at);
        Flyer* flyer = star ? star->GetComponent<Flyer>() : nullptr;
        if (star && !flyer) Destroy(star);
        // No star to carry the point: counted at once.
        bool credited = progress_.CreditStar(flyer != nullptr);
        if (flyer) {
            flyer->Carry(credited ? 1 : 0);
            flyer->HoldFor(kStarDelay);
        }
    }
}

GameObject* IslandLife::SpawnFlyer(const TemplateRef& flyer, Vec2 screen) {
    Canvas* canvas = hub_.ui.canvas.Get();
    if (!canvas) return nullptr;
    GameObject* o = Instantiate(flyer, canvas->gameObject());
    if (o) o->transform.SetPosition({screen.x, screen.y, 0});
    return o;
}

}  // namespace game
