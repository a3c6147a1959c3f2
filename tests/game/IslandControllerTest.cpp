/*
 * Checks what an island does when it is set up: whether a reset is due, how population, fluffies
 * and pop-ups follow from the saved record and the food of its structures, and how collected
 * happiness reaches the record, the store and the counter. Start stores a save for the island
 * "Isle", loads the main scene and keeps the IslandController that comes up with it. The tests
 * then compare three views of one state: SaveManager::data, the controller's lists and the objects
 * on screen. The clock is pinned and the random numbers are seeded, so due times can be worked out
 * exactly.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/runtime/Clock.h"
#include "engine/services/Notifications.h"
#include "engine/runtime/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Label.h"
#include "game/structures/StructureData.h"
#include "game/core/GameManager.h"
#include "game/core/HappinessPopUp.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandController;
using game::SaveManager;

namespace {

// "cat", "PopUp" and "Heart" are names that the fixture's constructor registers, so they must
// match there. happinessCollectAmount 3 stands behind the three hearts of the collecting tests,
// which at five each make 15. The NewFluffies and FluffiesLeft panels start inactive, so seeing
// one means that a set-up opened it.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "structureData": "cat", "happinessCollectAmount": 3,
     "islandScenes": ["Isle"],
     "islandRating": {"RatingRequirement": [3, 5, 8]},
     "ui": {"canvas": {"ref": 1}, "happinessTMP": {"ref": 3}, "happinessPopUp": "PopUp", "heart": "Heart",
            "newFluffyPopUp": {"ref": 5}, "newFluffyQty": {"ref": 6}, "fluffyLeftPopUp": {"ref": 7}, "lessFluffyQty": {"ref": 8},
            "foodTMP": {"ref": 9}}, "notificationManager": {"ref": 30}}]},
  {"name": "Reminders", "components": [{"type": "UIText", "id": 31, "Texts": [{"text": {"ID": "r", "EN": "Come back!"}}]},
     {"type": "NotificationManager", "id": 30, "notifText": {"ref": 31}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "id": 1}], "children": [
    {"name": "Counter", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [200, -80]}],
     "children": [{"name": "Happiness", "components": [{"type": "Label", "id": 3}]}]},
    {"id": 5, "name": "NewFluffies", "active": false, "children": [{"name": "Qty", "components": [{"type": "Label", "id": 6}]}]},
    {"id": 7, "name": "FluffiesLeft", "active": false, "children": [{"name": "Qty", "components": [{"type": "Label", "id": 8}]}]},
    {"name": "Food", "components": [{"type": "Label", "id": 9}]}]}]})";

// Food 3 and 2; the hut has two spots for fluffies.
const char* kCatalogue = R"({"structureData": [
  {"price": 100, "food": 3, "structurePrefab": "Hut"},
  {"price": 50, "food": 2, "structurePrefab": "Hut"}]})";

// Both catalogue entries use this hut, so they differ only in price and food. The spots start
// inactive, which makes an active one proof that a fluffy was placed there.
const char* kHut = R"({"name": "Hut", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}]}],
  "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "active": false}]})";

// Two slots, two free fluffies.
const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController", "location": "PirateIsle",
     "islandFluffies": [{"ref": 20}, {"ref": 21}], "emptySlotFluffies": ["EmptyFluffy"],
     "islandSlots": [{"structureTransform": {"ref": 10}}, {"structureTransform": {"ref": 11}}]}]},
  {"id": 10, "name": "Slot 0", "position": [-1, 0]},
  {"id": 11, "name": "Slot 1", "position": [1, 0]},
  {"id": 20, "name": "Free 0", "position": [0, 2], "active": false},
  {"id": 21, "name": "Free 1", "position": [0, -2], "active": false}]})";

// Holds everything an island needs to load: scenes, the catalogue and the templates that are named
// in them. The pinned 10:00 is the moment that kDue and kRecent are measured against, so moving
// the clock means changing both.
class IslandTest : public test::GameTest {
protected:
    IslandTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AddScene("Isle", kIsle);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        AddTemplate("Hut", kHut);
        AddTemplate("EmptyFluffy", R"({"name": "EmptyFluffy"})");
        AddTemplate("PopUp", R"({"name": "PopUp", "tag": "HappinessPopUp", "components": [
            {"type": "HappinessPopUp"}, {"type": "CircleCollider", "radius": 0.3}]})");
        AddTemplate("Heart", R"({"name": "Heart", "components": [{"type": "RectTransform"}, {"type": "Heart"}]})");
        Random::Seed(3);
    }
    // Starts the game with a record whose island "Isle" has these members.
    void Start(const std::string& island, const std::string& more = "\"mapTutorial\": true") {
        // `island` and `more` are bare member lists without braces, pasted into the JSON. `more`
        // replaces the default members as a whole, so a caller that passes it has to repeat
        // mapTutorial if it wants it set.
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", )" + island + "}], " + more + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        island_ = IslandController::instance;
        // A failed ASSERT returns only from Start, not from the test that called it.
        ASSERT_NE(island_, nullptr);
    }
    // Dereferences the lookup without a check, so the record for "Isle" must exist. The reference
    // lives no longer than the loaded data: after a reset or reload it has to be fetched again.
    SaveManager::IslandSave& Record() { return *SaveManager::GetIsland(*SaveManager::data, "Isle"); }

    // Not owned: the controller goes away with its scene, so a test that reloads takes the pointer
    // from IslandController::instance again before using it.
    IslandController* island_ = nullptr;
};

// Day numbers with the time as a fraction. 46300 lies 79 days before the day of the pinned clock,
// far past any two-hour wait.
const char* kDue = R"("lastResetOA": 46300.0, "lastUpgradeOA": 46300.0)";  // long ago
// The fraction .41 is 0.41 × 24 = 9.84 hours, about ten minutes before the pinned 10:00 and so
// well inside the two hours.
const char* kRecent = R"("lastResetOA": 46379.41, "lastUpgradeOA": 46379.41)";  // 2026-12-23 09:50

}  // namespace

// Slots [0, 1] feed 3 + 2 = 5 and [1, -1] feeds 2, as -1 is an empty slot. A population of 4 is
// under 5 and grows to 5 or 6, 3 is over 2 and drops to 2, and 5 equals its food and stays.
TEST_F(IslandTest, ADueResetMovesThePopulationTowardTheFood) {
    struct Case {
        int population;
        const char* slots;
        int food;
        int minAfter, maxAfter;
        const char* popUp;
    } cases[] = {
        {4, "[0, 1]", 5, 5, 6, "NewFluffies"},   // fewer: one or two arrive
        {3, "[1, -1]", 2, 2, 2, "FluffiesLeft"},  // more: down to the food at once
        {5, "[0, 1]", 5, 5, 5, nullptr},          // equal: no pop-up
    };
    for (const Case& c : cases) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        // The record starts with leftovers that a reset has to clear: a collected fluffy, an event
        // and four caught fish. Without them the checks below would pass even if nothing had been
        // reset.
        Start(std::string(R"("fluffyCount": )") + std::to_string(c.population) + R"(, "islandSlotStructure": )" + c.slots +
              ", " + kDue + R"(, "activeFluffies": [{"slotNum": -1, "structureNum": -1, "fluffyNum": 0, "happinessCollected": true}],
                 "islandEvents": [{"islandSlotNum": 0, "eventNum": 1}], "fishCaughtCount": 4)");
        SaveManager::IslandSave& r = Record();
        EXPECT_GE(r.fluffyCount, c.minAfter) << c.population;
        EXPECT_LE(r.fluffyCount, c.maxAfter) << c.population;
        EXPECT_EQ(island_->totalFood, c.food);
        // popUp is tested for null first, since building a std::string from a null pointer is
        // undefined; the null case expects both panels hidden.
        EXPECT_EQ(Shown("Canvas/NewFluffies"), c.popUp && std::string(c.popUp) == "NewFluffies");
        EXPECT_EQ(Shown("Canvas/FluffiesLeft"), c.popUp && std::string(c.popUp) == "FluffiesLeft");
        if (c.popUp) {
            EXPECT_TRUE(GameManager::instance->Wait);
        }
        EXPECT_EQ(r.fishCaughtCount, 0);
        EXPECT_TRUE(r.islandEvents.empty());
        // The values are in days, so 1.0 / 86400 allows one second.
        EXPECT_NEAR(r.lastResetOA, app->GetClock().NowOA(), 1.0 / 86400) << "the reset is stamped now";
        // Every fluffy placed anew with its pop-up; never more than the island has places.
        int places = 2 /* free */ + 2 * 2 /* hut spots */;
        // With one hut and one empty slot the places are 2 free figures, 2 hut spots and 1 figure
        // on the empty slot, 5 in all. In these cases the places never cut the number down: at
        // most 6 fluffies meet 6 places, and 2 meet 5.
        if (std::string(c.slots) == "[1, -1]") places = 2 + 2 + 1;
        EXPECT_EQ(static_cast<int>(r.activeFluffies.size()), std::min(r.fluffyCount, places));
        EXPECT_EQ(island_->happinessPopUps.size(), r.activeFluffies.size());
        EXPECT_EQ(island_->activeFluffy.size(), r.activeFluffies.size());
        for (auto& f : r.activeFluffies) EXPECT_FALSE(f.happinessCollected);
        // The label reads population first, then food, for example "2 / 2" in the second case.
        EXPECT_EQ(Text("Canvas/Food"), std::to_string(r.fluffyCount) + " / " + std::to_string(c.food));
    }
}

TEST_F(IslandTest, NoResetBeforeItIsDueOrWithTheClockSetBack) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": 0, "structureNum": 0, "fluffyNum": 1, "happinessCollected": false}])");
    EXPECT_EQ(Record().fluffyCount, 1);
    ASSERT_EQ(Record().activeFluffies.size(), 1u);
    // The record names slot 0, structure 0 and spot 1. Checking that spot 1 is on and spot 0 off
    // tells a restored place from a newly drawn one.
    EXPECT_TRUE(Find("Slot 0/Hut/Spot 1")->ActiveSelf()) << "the stored place is shown";
    EXPECT_FALSE(Find("Slot 0/Hut/Spot 0")->ActiveSelf());
    EXPECT_EQ(island_->happinessPopUps.size(), 1u);
}

TEST_F(IslandTest, TheResetComesExactlyWhenDueAndASavedTimeAheadOfTheClockCountsFromNow) {
    // Set-ups with resetHours 2, run at the very moment the case names; a reset places the
    // collected fluffy anew, uncollected.
    Start(std::string(R"("fluffyCount": 2, "islandSlotStructure": [1, -1], )") + kRecent);
    // The offsets in the cases are worked out from two hours, so the test stops here if the
    // default changes.
    ASSERT_EQ(GameManager::instance->resetHours, 2.0f);
    // Milliseconds from now, negative in the past: -2 * 3'600'000 is exactly two hours ago and
    // must count as due, while 1000 more is one second too early.
    struct Case {
        int64_t lastResetFromNowMs;
        bool resets;
    } cases[] = {
        {-2 * 3'600'000, true},            // exactly two hours
        {-2 * 3'600'000 + 1000, false},    // a second short
        {24 * 3'600'000, false},           // a day ahead: the clock was set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastResetFromNowMs);
        Record().lastResetOA = OADate::FromLocal(app->GetClock().Now() + c.lastResetFromNowMs);
        // A free figure marked as collected serves as the detector: a reset places fluffies anew
        // and uncollected, so the flag turning false means that a reset took place.
        Record().activeFluffies = {{-1, -1, 0, true}};
        island_->SetupIsland();
        ASSERT_FALSE(Record().activeFluffies.empty());
        EXPECT_EQ(!Record().activeFluffies[0].happinessCollected, c.resets);
        if (c.lastResetFromNowMs > 0) {
            // 1e-6 of a day is under a tenth of a second.
            EXPECT_NEAR(Record().lastResetOA, app->GetClock().NowOA(), 1e-6) << "counted from now, not from the future";
        }
    }
    // Set back a day: the reset comes two hours after the set-up that found the clock behind,
    // not a day and two hours later.
    for (const char* at : {"2026-12-23T11:59:00", "2026-12-23T12:00:01"}) {
        // These rounds go on from the last case above, whose record was stamped at about 10:00 and
        // still holds a collected fluffy. Two hours from there fall at about 12:00:00, so 11:59:00
        // finds nothing due and 12:00:01 finds the reset.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        app->GetClock().Set(*CivilTime::Parse(at));
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        island_ = IslandController::instance;
        EXPECT_EQ(!Record().activeFluffies[0].happinessCollected, std::string(at) == "2026-12-23T12:00:01") << at;
    }
}

TEST_F(IslandTest, EachResetSchedulesTheReminderTwoHoursAheadAndOnlyOneWaits) {
    NotificationService service;
    // Set before Start, because the first set-up already resets and schedules a reminder.
    NotificationService::SetCurrent(&service);
    Start(std::string(R"("fluffyCount": 0, "islandSlotStructure": [0, -1], )") + kDue);
    ASSERT_EQ(service.Entries().size(), 1u);
    // Times are in milliseconds: two hours ahead, give or take a tenth of a second.
    EXPECT_NEAR(static_cast<double>(service.Entries()[0].notification.fireTime - app->GetClock().Now()), 2 * 3'600'000.0, 100);
    EXPECT_EQ(service.Entries()[0].notification.text, "Come back!");
    // A reset not due schedules nothing.
    app->Scenes().LoadScene("GameManager");
    Frames(3);
    EXPECT_EQ(service.Entries().size(), 1u);
    // A new player's every set-up resets (the tutorial's restart among them): the new reminder
    // takes the waiting one's place rather than joining it.
    SaveManager::data->mapTutorial = false;
    // The flag has to be in the store as well, since each restart loads the game again.
    SaveManager::SaveGame();
    for (int restart = 0; restart < 2; ++restart) {
        app->Scenes().LoadScene("GameManager");
        Frames(3);
    }
    ASSERT_EQ(service.Entries().size(), 1u) << "one absence, one reminder";
    // The one entry is the waiting one, not a reminder that has already been shown.
    EXPECT_FALSE(service.Entries()[0].shown);
    // The service is a local variable, so the global pointer to it is cleared before it goes out
    // of scope.
    NotificationService::SetCurrent(nullptr);
}

TEST_F(IslandTest, TravellingToTheIslandOnScreenShowsEachUncollectedPopUpOnce) {
    Start(std::string(R"("fluffyCount": 2, "islandSlotStructure": [-1, -1], )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": -1, "structureNum": -1, "fluffyNum": 0, "happinessCollected": false},
                                  {"slotNum": -1, "structureNum": -1, "fluffyNum": 1, "happinessCollected": false}])");
    // Two pop-ups are needed: one is collected before the trip, and the other must come back
    // exactly once after it.
    ASSERT_EQ(island_->happinessPopUps.size(), 2u);
    int before = SaveManager::data->happiness;
    // One collected just before the trip: its hearts are still flying as the clouds come in.
    island_->happinessPopUps[1]->GetComponent<game::HappinessPopUp>()->CollectHappiness();
    // Taken after the collecting, which removes its pop-up from the list, so index 0 is the
    // uncollected one.
    Ref<GameObject> old = island_->happinessPopUps[0];
    GameManager::instance->islandToBeLoaded = "Isle";
    GameManager::instance->LoadIsland();
    GameManager::instance->LoadIsland();  // a second tap on the way
    // Destruction is only marked at this point; the object itself goes while the next frame runs,
    // which is why the later check accepts either an empty Ref or a destroyed object.
    EXPECT_TRUE(old->IsPendingDestroy());
    Frames(1);
    EXPECT_TRUE(island_->happinessPopUps.empty());
    EXPECT_TRUE(!old || old->IsDestroyed()) << "the pop-ups go before the clouds";
    Frames(90);
    // Even a trip to the island already on screen builds a new controller. island_ is only
    // compared here, not followed, as its object belonged to the scene left behind.
    ASSERT_NE(IslandController::instance, island_);
    EXPECT_EQ(app->Scenes().Scenes().size(), 2u) << "one island beside the main scene";
    int popUps = 0;
    for (const auto& scene : app->Scenes().Scenes())
        for (const auto& root : scene->Roots()) {
            // Walks each tree with its own stack and looks at inactive objects too, through both
            // scenes, so a pop-up left over anywhere is counted.
            std::vector<GameObject*> stack{root.get()};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (o->tag == "HappinessPopUp") ++popUps;
                for (const auto& child : o->Children()) stack.push_back(child.get());
            }
        }
    EXPECT_EQ(popUps, 1) << "the uncollected fluffy's pop-up, once";
    EXPECT_EQ(SaveManager::data->happiness, before + 15) << "the hearts in flight paid once";
}

// The hearts' happiness is in the record as they take off, so a game killed with hearts in
// the air keeps it; the counter shows it as they land.
TEST_F(IslandTest, CollectingAPopUpSendsHeartsThatPayFiveEachAndItCannotBeCollectedTwice) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [-1, -1], )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": -1, "structureNum": -1, "fluffyNum": 1, "happinessCollected": false}])",
          R"("mapTutorial": true, "happiness": 100)");
    ASSERT_EQ(island_->happinessPopUps.size(), 1u);
    GameObject* popUp = island_->happinessPopUps[0].Get();
    // The record puts the fluffy on free figure 1, which stands at (0, -2); half a unit up gives
    // (0, -1.5).
    EXPECT_EQ(popUp->transform.Position(), (Vec3{0, -1.5f, 0})) << "half a unit above its fluffy";
    auto* h = popUp->GetComponent<game::HappinessPopUp>();
    h->CollectHappiness();
    h->CollectHappiness();
    EXPECT_TRUE(Record().activeFluffies[0].happinessCollected);
    EXPECT_TRUE(island_->happinessPopUps.empty());
    // With its collider off, the pop-up takes no more taps while it goes away.
    EXPECT_FALSE(popUp->GetComponent<CircleCollider>()->enabled);
    // 100 + 3 × 5 = 115. The second call above added nothing, or this would read 130.
    EXPECT_EQ(SaveManager::data->happiness, 115) << "in the record before any heart lands";
    Frames(1);
    EXPECT_NE(store.GetString(SaveManager::kKey).find(R"("happiness":115)"), std::string::npos) << "and in the store by the frame's end";
    std::vector<std::string> shown;
    for (int i = 0; i < 120; ++i) {
        // Keeps a text only when it differs from the last one, so 120 frames shrink to the steps
        // of the counter. Two hearts landing in one frame would leave a step out, such as 100
        // straight to 110.
        if (shown.empty() || shown.back() != Text("Canvas/Counter/Happiness")) shown.push_back(Text("Canvas/Counter/Happiness"));
        Frames(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "105", "110", "115"})) << "three hearts, five each, one at a time";
    EXPECT_EQ(SaveManager::data->happiness, 115) << "landing pays nothing more";
}

// Hearts fly by their own code, not an animation: their flight keeps every frame even on a
// screen otherwise quiet.
TEST_F(IslandTest, HeartsInFlightKeepTheFrameRateUpUntilTheyLand) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [-1, -1], )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": -1, "structureNum": -1, "fluffyNum": 1, "happinessCollected": false}])",
          R"("mapTutorial": true, "happiness": 100)");
    // Four seconds at 60 frames each let the movement from starting up die down, so that Busy
    // later speaks for the hearts alone.
    Frames(240);
    ASSERT_FALSE(app->Busy()) << "only ambient motion before the tap";
    island_->happinessPopUps[0]->GetComponent<game::HappinessPopUp>()->CollectHappiness();
    int frames = 0;
    // The limit of 600 frames ends the loop if the counter never gets to 115.
    for (; Text("Canvas/Counter/Happiness") != "115" && frames < 600; ++frames) {
        Frames(1);
        // Asked again after the frame, because the last heart may have landed in it, and from then
        // on the game need not be busy.
        if (Text("Canvas/Counter/Happiness") != "115") {
            ASSERT_TRUE(app->Busy()) << "a heart still flies at frame " << frames;
        }
    }
    Frames(120);
    EXPECT_FALSE(app->Busy()) << "all landed";
}

TEST_F(IslandTest, HeartsStillFlyingWhenTheGameRestartsPayOnTheirWayOut) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [-1, -1], )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": -1, "structureNum": -1, "fluffyNum": 0, "happinessCollected": false}])",
          R"("mapTutorial": true, "happiness": 100)");
    island_->happinessPopUps[0]->GetComponent<game::HappinessPopUp>()->CollectHappiness();
    // Two frames put the hearts in the air, long before they can land.
    Frames(2);
    app->Scenes().LoadScene("GameManager");
    Frames(2);
    // Collecting has already put the 15 into the record, so the restart reads 115; 100 would mean
    // the payment was lost and 130 that it was made twice.
    EXPECT_EQ(SaveManager::data->happiness, 115) << "the new game reads the hearts' payments back";
}

// The catalogue has entries 0 and 1 and the island has slots 0 and 1. So the 7 in slot 0 names
// nothing, the 0 in slot 1 gives a hut with food 3, and the 1 in a third slot is not built. Its
// food of 2 is not counted either, which leaves a total of 3.
TEST_F(IslandTest, RecordsThatDoNotFitTheIslandNeverCrashAndAreKept) {
    Start(std::string(R"("fluffyCount": 2, "islandSlotStructure": [7, 0, 1], "upgradeLevel": 5, )") + kRecent +
          R"(, "activeFluffies": [{"slotNum": 9, "structureNum": 0, "fluffyNum": 0},
                                   {"slotNum": -1, "structureNum": -1, "fluffyNum": 1}])");
    EXPECT_TRUE(log.Contains("slot 0 holds structure 7, which the catalogue does not have"));
    EXPECT_TRUE(log.Contains("slot 2, which this island does not have"));
    EXPECT_TRUE(log.Contains("fluffy 0 stands at (9, 0, 0), which names no object here"));
    EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{7, 0, 1})) << "the record keeps what it cannot show";
    EXPECT_EQ(Record().upgradeLevel, 5);
    EXPECT_EQ(island_->totalFood, 3);
    EXPECT_TRUE(Find("Free 1")->ActiveSelf());
    // The entry at slot 9 gets neither a figure nor a pop-up, and the valid one after it is still
    // placed.
    EXPECT_EQ(island_->happinessPopUps.size(), 1u);
}

TEST_F(IslandTest, AFirstVisitMakesTheRecordAndAskingForMoreFluffiesThanPlacesPlacesWhatFits) {
    store.SetString("save", R"({"islandSaves": [{"islandName": "Greenland"}], "islandScenes": 1})");
    SaveManager::LoadGame();
    SaveManager::data->islandSaves.clear();
    // Replaces the loaded islands with a record built in code, whose slots have not yet been
    // fitted to the scene.
    SaveManager::data->islandSaves.emplace_back("Isle", 1);
    SaveManager::SaveGame();
    app->Scenes().LoadNow("GameManager", false);
    Frames(2);
    island_ = IslandController::instance;
    ASSERT_NE(island_, nullptr);
    EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{-1, -1})) << "grown to the island's slots";
    // 50 is far more than the four places. The call only has to stop once they are used up,
    // without looping on or using a place twice.
    island_->RandomFluffy(50, false);
    EXPECT_EQ(Record().activeFluffies.size(), 4u) << "two free figures and two empty slots";
    // RandomFluffy wrote the places into the record; this call puts figures on them, with the
    // EmptyFluffy template standing on an empty slot.
    island_->LoadFluffy();
    EXPECT_EQ(Find("Slot 0")->ChildCount(), 1u);
    EXPECT_EQ(Find("Slot 0")->Child(0)->name, "EmptyFluffy");
    // The location comes from the controller's own field in the scene, "PirateIsle", while the
    // record is found under the scene's name, "Isle".
    EXPECT_EQ(GameManager::instance->currectionLocation, GameManager::Location::PirateIsle);
}

TEST_F(IslandTest, TheIslandSetUpNoLongerStampsTheIslandShown) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kRecent);
    // Saves explicitly so that the stored text comes from the running game and not from the string
    // that Start wrote. The search is for part of a key, so a longer key that begins the same way
    // would be caught too.
    SaveManager::SaveGame();
    EXPECT_EQ(store.GetString("save").find("lastIsland"), std::string::npos) << store.GetString("save");
}
