/*
 * Checks the island's random events from the draw to the payout: which candidates spawn and where,
 * what is kept in the record, which side of an event comes up and what it gives, and when timers
 * bring events and the fishing button back. Tests either run a catalogue entry directly through
 * RunEvent or let the controller spawn an object and use its pop-up. Start puts the wanted event
 * list into the scene, stores the save and loads the game, so it comes before both. Results are
 * read from SaveManager::data, the controller's spawn points and the result panel, with a fixed
 * seed and a pinned clock.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/events/EventData.h"
#include "game/events/EventPopUp.h"
#include "game/events/InteractableObject.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "engine/runtime/Time.h"
#include "engine/services/RewardedAds.h"
#include "support/GameFixture.h"

using namespace engine;
using game::EventData;
using game::EventPopUp;
using game::GameManager;
using game::InteractableObject;
using game::IslandController;
using game::SaveManager;

namespace {

// Runs an event as the island's pop-up would, with the main scene's services.
void RunEvent(const game::EventData& events, int eventNum) {
    // Needs a loaded game: the record, the island's progress, the island on screen and the scene's
    // parts are all taken from the current GameManager at the time of the call.
    const game::GameServices& s = game::GameManager::instance->Services();
    events.RunEvent(eventNum, s.Get<game::SavedRecord>(), s.Get<game::IslandProgress>(), s.Get<game::IslandOnScreen>(),
                    s.Get<game::SceneParts>());
}

const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "eventData": "ev", "islandScenes": ["Isle"],
     "islandRating": {"RatingRequirement": [3, 5, 8]},
     "ui": {"happinessTMP": {"ref": 3}, "happinessPopUp": "PopUp", "eventPopUp": "EventPop",
            "eventImagePop": {"ref": 4}, "eventImage": {"ref": 5}, "eventText": {"ref": 6},
            "happinessQtyObj": {"ref": 7}, "eventQtyText": {"ref": 8}, "foodTMP": {"ref": 9},
            "newFluffyPopUp": {"ref": 10}, "fluffyLeftPopUp": {"ref": 11}, "fishingButton": {"ref": 12},
            "fishingPopUpTutorial": {"ref": 13}}}]},
  {"name": "Ads", "components": [{"type": "TapOnScript"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 3}]},
    {"name": "Food", "components": [{"type": "Label", "id": 9}]},
    {"id": 10, "name": "NewFluffies", "active": false},
    {"id": 11, "name": "FluffiesLeft", "active": false},
    {"id": 12, "name": "FishingButton", "active": false},
    {"id": 13, "name": "FishingHint", "active": false},
    {"id": 4, "name": "Result", "active": false, "children": [
      {"name": "Picture", "components": [{"type": "Image", "id": 5}]},
      {"name": "Text", "components": [{"type": "Label", "id": 6}]},
      {"id": 7, "name": "Amount", "children": [{"name": "Value", "components": [{"type": "Label", "id": 8}]}]}]}]}]})";

// The English text doubles as a marker: each side has its own word, so ResultText() tells which
// one came up. Nothing is escaped, so the arguments must be free of quotes and backslashes.
std::string Outcome(const char* picture, const char* text) {
    return std::string(R"({"actionSprite": ")") + picture + R"(", "description": {"ID": "x", "EN": ")" + text + R"("}})";
}

// 0 happiness 3..6, 1 happiness or nothing, 2 fluffy or one less, 3 only bad, 4 one more fluffy.
std::string Catalogue() {
    // An entry's position in this list is the eventNum used everywhere else, so new entries belong
    // at the end. A missing goodInteraction or badInteraction is part of the set-up: entry 3 has
    // only a bad side, entries 0, 4 and 5 only a good one.
    return R"({"data": [
      {"eventType": "GainHappiness", "min": 3, "max": 6, "goodInteraction": )" + Outcome("a_good", "Found") + R"(},
      {"eventType": "GainOrLoseHappiness", "min": 1, "max": 2, "goodInteraction": )" + Outcome("b_good", "Kind") +
           R"(, "badInteraction": )" + Outcome("b_bad", "Empty") + R"(},
      {"eventType": "GainOrLoseFluffy", "min": 1, "max": 2, "goodInteraction": )" + Outcome("c_good", "Stays") +
           R"(, "badInteraction": )" + Outcome("c_bad", "Leaves") + R"(},
      {"eventType": "LoseHappinness", "min": 1, "max": 2, "badInteraction": )" + Outcome("d_bad", "Rain") + R"(},
      {"eventType": "GainFluffy", "min": 1, "max": 2, "goodInteraction": )" + Outcome("e_good", "Hatched") + R"(},
      {"eventType": "WatchAdsForHappiness", "min": 2, "max": 3, "goodInteraction": )" + Outcome("f_good", "Thanks") + R"(}]})";
}

// Three spawn points, four free fluffy places; the events of the island's list.
std::string Isle(const std::string& events) {
    // The 1000 seconds between attempts are longer than any of these tests runs, so nothing spawns
    // by itself; tests call RandomEvent directly or set a shorter interval. With no slots on the
    // island there are no structures, and the food is 0.
    return R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController", "eventSpawnSeconds": 1000,
     "islandFluffies": [{"ref": 20}, {"ref": 21}, {"ref": 22}, {"ref": 23}],
     "spawns": [{"spawnTransform": {"ref": 30}}, {"spawnTransform": {"ref": 31}}, {"spawnTransform": {"ref": 32}}],
     "events": )" + events + R"(}]},
  {"id": 20, "name": "Free 0", "active": false}, {"id": 21, "name": "Free 1", "active": false},
  {"id": 22, "name": "Free 2", "active": false}, {"id": 23, "name": "Free 3", "active": false},
  {"id": 30, "name": "Spawn 0", "position": [-2, 0]}, {"id": 31, "name": "Spawn 1", "position": [0, 0]},
  {"id": 32, "name": "Spawn 2", "position": [2, 0]}]})";
}

std::string EventObject(int eventNum, bool repeatable = false, int interval = 0) {
    return R"({"name": "Event", "components": [{"type": "InteractableObject", "eventIcon": "icon", "eventNum": )" +
           std::to_string(eventNum) + R"(, "repeatable": )" + (repeatable ? "true" : "false") + R"(, "interval": )" +
           std::to_string(interval) + "}]}";
}

// Each template from E0 to E5 carries its own number as eventNum, so a spawned object shows which
// candidate was picked. Berries shares entry 0 but is repeatable, with an interval of 20 seconds.
class IslandEventsTest : public test::GameTest {
protected:
    IslandEventsTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "ev", Catalogue());
        AddTemplate("PopUp", R"({"name": "PopUp", "tag": "HappinessPopUp", "components": [{"type": "HappinessPopUp"}]})");
        AddTemplate("EventPop", R"({"name": "EventPop", "tag": "EventPopUp", "components": [
            {"type": "EventPopUp", "iconSprite": {"ref": 2}}, {"type": "CircleCollider", "radius": 0.3}],
            "children": [{"name": "Icon", "components": [{"type": "SpriteRenderer", "id": 2}]}]})");
        for (int i = 0; i < 6; ++i) AddTemplate("E" + std::to_string(i), EventObject(i));
        AddTemplate("Berries", EventObject(0, true, 20));
        // Makes the draws the same on each run, so the checks on counts and ratios do not come and
        // go.
        Random::Seed(7);
    }
    // The game with island "Isle", whose record has these members, and these event entries.
    // (The map tutorial done makes resets wait two hours, so a recent reset is not redone.)
    void Start(const std::string& events, const std::string& island,
               const std::string& more = R"("tutorialPart2Completed": true, "mapTutorial": true)") {
        // The island scene is registered here and not in the constructor, because its event list
        // differs from test to test. It has to be there before the main scene loads it.
        AddScene("Isle", Isle(events));
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", )" + island + "}], " + more + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        island_ = IslandController::instance;
        ASSERT_NE(island_, nullptr);
        catalogue = GameManager::instance->eventData.Get();
        ASSERT_NE(catalogue, nullptr);
    }
    SaveManager::IslandSave& Record() { return *SaveManager::GetIsland(*SaveManager::data, "Isle"); }
    // Counts the spawn points whose reference still leads to an object; a point whose object is
    // gone counts as free.
    int Spawned() const {
        int n = 0;
        for (auto& s : island_->spawns) n += s.spawnedObject ? 1 : 0;
        return n;
    }
    std::string ResultText() { return Get<Label>("Canvas/Result/Text")->text; }
    // The seconds of frame time, from now, at the frames where `step` returns true.
    template <typename F>
    std::vector<double> TimesWhen(double limit, F step) {
        // Runs one frame, then asks `step`, until the limit in seconds is reached. `step` is
        // called once per frame and may change the game, for example hide a button again so that
        // its next showing can be seen.
        std::vector<double> at;
        double t0 = Time::SinceStart();
        while (Time::SinceStart() - t0 < limit) {
            Frames(1);
            if (step()) at.push_back(Time::SinceStart() - t0);
        }
        return at;
    }

    IslandController* island_ = nullptr;
    // Points into the asset held by the GameManager and is fetched anew by each Start.
    EventData* catalogue = nullptr;
};

const char* kRecent = R"("fluffyCount": 2, "lastResetOA": 46379.41, "lastUpgradeOA": 46379.41)";  // ten minutes ago
// Same population as kRecent, but last reset 79 days earlier, so the first set-up resets the
// island.
const char* kDue = R"("fluffyCount": 2, "lastResetOA": 46300.0, "lastUpgradeOA": 46300.0)";

}  // namespace

TEST_F(IslandEventsTest, TheFirstFiveEventsAreGoodExceptWhereThereIsOnlyABadSide) {
    Start(R"([])", kRecent);
    // The record starts without events. Entry 1 has both sides, so five times "Kind" in a row
    // shows that the side is not drawn yet.
    for (int i = 0; i < 5; ++i) {
        RunEvent(*catalogue, 1);
        EXPECT_EQ(ResultText(), "Kind") << i;
    }
    EXPECT_EQ(SaveManager::data->eventsNum, 5);
    RunEvent(*catalogue, 3);  // only a bad side
    EXPECT_EQ(ResultText(), "Rain");
    // The bad side gives nothing, so the amount is hidden and does not show a zero.
    EXPECT_FALSE(Shown("Canvas/Result/Amount"));
    // Six runs leave two cards, one for each different event, in the order they were first met.
    ASSERT_EQ(SaveManager::data->eventsCollected.size(), 2u);
    EXPECT_TRUE(SaveManager::data->eventsCollected[0].goodInteractionCollected);
    EXPECT_FALSE(SaveManager::data->eventsCollected[0].badInteractionCollected);
    EXPECT_TRUE(SaveManager::data->eventsCollected[1].badInteractionCollected);
    // With min 1 and max 2 the draw can only give 1, because max is left out: 10 each time, 50
    // after five. The run of entry 3 took nothing.
    EXPECT_EQ(SaveManager::data->happiness, 5 * 10) << "five times 10 × [1, 2)";

    // From the sixth on the side is drawn; both come up, and the bad one takes nothing.
    std::map<std::string, int> seen;
    for (int i = 0; i < 40; ++i) {
        int before = SaveManager::data->happiness;
        RunEvent(*catalogue, 1);
        // Counts by result text, which names the side that was drawn.
        seen[ResultText()]++;
        EXPECT_EQ(SaveManager::data->happiness - before, ResultText() == "Kind" ? 10 : 0);
    }
    EXPECT_GT(seen["Kind"], 5);
    EXPECT_GT(seen["Empty"], 5);
    EXPECT_TRUE(SaveManager::data->eventsCollected[0].badInteractionCollected) << "both sides on the card now";
    EXPECT_TRUE(SaveManager::data->eventsCollected[0].goodInteractionCollected) << "flags only turn on";
}

TEST_F(IslandEventsTest, AmountsAreTensFromMinUpToButNotIncludingMax) {
    Start(R"([])", kRecent);
    // Min 3 and max 6 allow 3, 4 and 5, so 30, 40 and 50. Exactly three different amounts in the
    // map also rules out 60.
    std::map<int, int> amounts;
    for (int i = 0; i < 60; ++i) {
        int before = SaveManager::data->happiness;
        RunEvent(*catalogue, 0);
        int got = SaveManager::data->happiness - before;
        amounts[got]++;
        // The amount on the panel is compared with what the record really gained, so the two
        // cannot drift apart.
        EXPECT_EQ(Text("Canvas/Result/Amount/Value"), std::to_string(got));
    }
    EXPECT_EQ(amounts.size(), 3u);
    EXPECT_GT(amounts[30], 0);
    EXPECT_GT(amounts[40], 0);
    EXPECT_GT(amounts[50], 0);
}

TEST_F(IslandEventsTest, FluffyEventsAddOrTakeAFluffyAndAnEmptyIslandAlwaysGains) {
    // eventsNum 5 puts the first five, always good, events behind, so what holds here comes from
    // the empty island and not from that rule.
    Start(R"([])", R"("fluffyCount": 0, "lastResetOA": 46379.41, "lastUpgradeOA": 46379.41)",
          R"("tutorialPart2Completed": true, "mapTutorial": true, "eventsNum": 5)");
    // With nobody on the island the two-sided event always brings one.
    for (int i = 0; i < 20; ++i) {
        RunEvent(*catalogue, 2);
        if (Record().fluffyCount == 1) {
            EXPECT_EQ(ResultText(), "Stays");
            EXPECT_EQ(Record().activeFluffies.size(), 1u) << "placed at a free spot";
        } else {
            // Its bad side took the one placed fluffy away again.
            EXPECT_EQ(Record().fluffyCount, 0);
            EXPECT_EQ(ResultText(), "Leaves");
            EXPECT_TRUE(Record().activeFluffies.empty());
            RunEvent(*catalogue, 2);
            EXPECT_EQ(Record().fluffyCount, 1) << "from nobody, always a gain";
        }
        // Back to an empty island for the next round.
        while (Record().fluffyCount > 0) RunEvent(*catalogue, 2);
    }
    // Entry 4 has only the gaining side, so it takes the emptied island to exactly one fluffy,
    // which gets a place and a pop-up.
    RunEvent(*catalogue, 4);
    EXPECT_EQ(Record().fluffyCount, 1);
    EXPECT_EQ(Record().activeFluffies.size(), 1u);
    EXPECT_EQ(island_->happinessPopUps.size(), 1u);
    // There are no structures, so the food is 0, and a gain from an event is not held back by it.
    EXPECT_EQ(Text("Canvas/Food"), "1 / 0") << "over the food";
}

// Weights 100 and 50 should give about 2000 and 1000 of 3000 draws. The ratio then scatters by
// roughly 0.08, so a tolerance of 0.3 leaves room for chance but not for equal weights.
TEST_F(IslandEventsTest, CandidatesSpawnInProportionToTheirPercentages) {
    Start(R"([{"eventObject": "E0", "percentage": 100}, {"eventObject": "E1", "percentage": 50}])", kRecent);
    int counts[2] = {0, 0};
    for (int i = 0; i < 3000; ++i) {
        island_->RandomEvent(false);
        for (auto& s : island_->spawns)
            if (GameObject* o = s.spawnedObject.Get()) {
                counts[o->GetComponent<InteractableObject>()->eventNum]++;
                // Destroyed on the spot, as no frame runs in this loop that could do it later; the
                // point has to be free for the next attempt.
                DestroyNow(o);
            }
        // Each spawn also writes an entry into the record, so the entries are cleared along with
        // the objects.
        Record().islandEvents.clear();
    }
    EXPECT_EQ(counts[0] + counts[1], 3000) << "each attempt spawns one";
    double ratio = static_cast<double>(counts[0]) / counts[1];
    EXPECT_NEAR(ratio, 2.0, 0.3);
}

TEST_F(IslandEventsTest, NoCandidateThatCanSpawnAndNoFreePointMeanNoEvent) {
    // Percentages of 0 leave nothing that a draw could accept. The attempt has to notice this and
    // return, not draw again without end.
    Start(R"([{"eventObject": "E0", "percentage": 0}, {"eventObject": "E1", "percentage": 0}])", kRecent);
    island_->RandomEvent(false);  // ends, though nothing can ever be accepted
    EXPECT_EQ(Spawned(), 0);
    EXPECT_TRUE(Record().islandEvents.empty());
}

TEST_F(IslandEventsTest, SavedEventsComeBackAtTheirPointsUntilTheNextReset) {
    Start(R"([{"eventObject": "E0", "percentage": 100}, {"eventObject": "E1", "percentage": 100}])", kRecent);
    island_->RandomEvent(false);
    island_->RandomEvent(false);
    ASSERT_EQ(Spawned(), 2);
    ASSERT_EQ(Record().islandEvents.size(), 2u);
    // Notes which event stands where before the restart, so the same pairs can be looked for after
    // it.
    std::map<int, int> where;  // spawn point -> event entry
    for (size_t k = 0; k < island_->spawns.size(); ++k)
        if (GameObject* o = island_->spawns[k].spawnedObject.Get()) {
            // Each object knows the index of its spawn point.
            EXPECT_EQ(o->GetComponent<InteractableObject>()->islandSLotNumber, static_cast<int>(k));
            where[static_cast<int>(k)] = o->GetComponent<InteractableObject>()->eventNum;
        }

    // The app restarts before the next reset: both are back where they stood.
    app->Scenes().LoadNow("GameManager", false);
    Frames(2);
    // The restart built a new controller, so the old pointer must not be used any more.
    island_ = IslandController::instance;
    EXPECT_EQ(Spawned(), 2);
    for (auto [k, eventNum] : where) {
        GameObject* o = island_->spawns[static_cast<size_t>(k)].spawnedObject.Get();
        ASSERT_NE(o, nullptr) << k;
        EXPECT_EQ(o->GetComponent<InteractableObject>()->eventNum, eventNum);
        EXPECT_EQ(o->GetComponent<InteractableObject>()->islandSLotNumber, k);
        ASSERT_TRUE(o->GetComponent<InteractableObject>()->popUp) << "each offers its pop-up";
    }

    // Tapping one runs it, frees its point and drops its entry.
    GameObject* first = island_->spawns[static_cast<size_t>(where.begin()->first)].spawnedObject.Get();
    first->GetComponent<InteractableObject>()->popUp->GetComponent<EventPopUp>()->Interacted();
    // The object goes while this frame runs, and only then does its point count as free.
    Frames(1);
    EXPECT_EQ(Spawned(), 1);
    EXPECT_EQ(Record().islandEvents.size(), 1u);
    EXPECT_TRUE(log.Contains("removed event save"));
    EXPECT_TRUE(Shown("Canvas/Result"));
}

TEST_F(IslandEventsTest, TheResetOffersAFluffyEventOnlyWhenThereIsFoodToSpare) {
    // No structures: food 0, population 2 → 0 at the reset; the fluffy event is not offered.
    Start(R"([{"eventObject": "E2", "percentage": 100, "initialSpawnOnly": true}])", kDue);
    // Both conditions of the reset are covered by the set-up: the entry is meant for the reset,
    // and the food of 0 leaves nothing to spare for another fluffy.
    EXPECT_EQ(Spawned(), 0);
    // Later attempts offer it regardless of food, but only entries not kept for the reset.
    island_->RandomEvent(false);
    EXPECT_EQ(Spawned(), 0);
}

TEST_F(IslandEventsTest, BeforeTheTutorialEndsTheFirstEntrySpawnsAndIsNotKept) {
    // The percentages are chosen against the expected result: a normal draw could only pick E1,
    // since E3 has 0. Seeing event 3 therefore shows that the first entry was taken without a
    // draw.
    Start(R"([{"eventObject": "E3", "percentage": 0}, {"eventObject": "E1", "percentage": 100}])", kRecent,
          R"("tutorialPart2Completed": false, "tutorialPart1Completed": true, "mapTutorial": true)");
    island_->RandomEvent(false);
    EXPECT_EQ(Spawned(), 1);
    bool isFirst = false;
    for (auto& s : island_->spawns)
        if (GameObject* o = s.spawnedObject.Get()) isFirst = o->GetComponent<InteractableObject>()->eventNum == 3;
    EXPECT_TRUE(isFirst);
    // The object stands on the island, but nothing is written for it, so a restart would not bring
    // it back.
    EXPECT_TRUE(Record().islandEvents.empty());
}

TEST_F(IslandEventsTest, ARepeatableEventStaysAndOffersANewPopUpAtItsNextInterval) {
    Start(R"([{"eventObject": "Berries", "percentage": 100}])", kRecent);
    // 100 is the only weight in the list, so one attempt is sure to place the bush.
    island_->RandomEvent(false);
    GameObject* bush = nullptr;
    for (auto& s : island_->spawns)
        if (s.spawnedObject) bush = s.spawnedObject.Get();
    ASSERT_NE(bush, nullptr);
    // The pop-up is made once the object has had its first frame.
    Frames(1);
    auto* object = bush->GetComponent<InteractableObject>();
    ASSERT_TRUE(object->popUp);
    Frames(5 * 60);  // 5 s into the 20 s interval
    int before = SaveManager::data->happiness;
    object->popUp->GetComponent<EventPopUp>()->Interacted();
    // The used pop-up goes in this frame; the bush and its entry stay.
    Frames(1);
    EXPECT_GT(SaveManager::data->happiness, before);
    EXPECT_FALSE(object->popUp) << "used";
    EXPECT_EQ(Record().islandEvents.size(), 1u) << "a repeatable object keeps its entry";
    // 1 + 300 + 1 + 838 = 1140 frames, which at 60 a second is 19 s since the bush appeared.
    Frames(838);  // 19 s on its clock
    EXPECT_FALSE(object->popUp);
    // 1.5 s more pass the 20 s mark. An interval counted from the tap at 5 s would only end at 25
    // s, so a pop-up now shows that the bush keeps its own rhythm.
    Frames(90);
    EXPECT_TRUE(object->popUp) << "back at the 20 s mark of its own clock";
}

namespace {

// Both fishing flags are needed on top of the other three before timed attempts begin, and the
// fishing test below tells its cases apart by this very text.
const char* kAllTutorials = R"("tutorialPart1Completed": true, "tutorialPart2Completed": true, "mapTutorial": true,
                                "fishingTutorialPart01Completed": true, "fishingTutorialPart02Completed": true)";

}  // namespace

TEST_F(IslandEventsTest, AttemptsComeAtTheIntervalGrowingByFiveOnlyOnceTheTutorialsAreDone) {
    for (bool done : {true, false}) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start(R"([{"eventObject": "E0", "percentage": 100}])", kRecent,
              done ? kAllTutorials : R"("tutorialPart1Completed": true, "tutorialPart2Completed": true, "mapTutorial": true)");
        // Set after Start, in place of the scene's 1000 seconds. The timer is put back to 0 so
        // that the frames run while loading do not count.
        island_->eventSpawnSeconds = 30;
        island_->timer = 0;
        int interval = island_->eventSpawnSeconds;
        // An attempt makes the interval grow, so each change of eventSpawnSeconds marks the frame
        // in which one took place.
        std::vector<double> attempts = TimesWhen(110, [&] {
            bool grew = island_->eventSpawnSeconds != interval;
            interval = island_->eventSpawnSeconds;
            return grew;
        });
        if (done) {
            ASSERT_EQ(attempts.size(), 3u);
            // The interval goes 30, 35, 40, which adds up to 30, 65 and 105. The next would come
            // at 150, past the 110 s that are watched.
            const double expected[] = {30, 65, 105};
            // (a float accumulator of 1/60 s steps may take a frame more per interval)
            for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(attempts[i], expected[i], 3.5 / 60) << i;
            EXPECT_EQ(Spawned(), 3) << "each attempt spawned its event";
        } else {
            EXPECT_TRUE(attempts.empty());
            EXPECT_EQ(island_->eventSpawnSeconds, 30);
            // After 110 s an accumulator that restarts at 30, 60 and 90 stands near 20; one that
            // ran on would be far above 30.
            EXPECT_LT(island_->timer, 30.0f) << "the accumulator still restarts";
            EXPECT_EQ(Spawned(), 0);
        }
    }
}

TEST_F(IslandEventsTest, TheFishingButtonComesBackAfterFifteenSecondsAFishOutsideFishing) {
    struct Case {
        int caught;
        const char* tutorials;
        // Three fish give 3 × 15 = 45 s, and again 45 s later at 90. No fish still means a wait of
        // 15 s. With the fishing tutorial not begun, the button first shows after 5 s.
        std::vector<double> shown;  // when the button is shown again, hidden by the test each time
    } cases[] = {
        {3, kAllTutorials, {45, 90}},
        {0, kAllTutorials, {15}},  // then at every frame: the accumulator is not reset
        {0, R"("tutorialPart2Completed": true, "mapTutorial": true)", {5}},  // the first reveal, with its hint
    };
    for (const Case& c : cases) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start("[]", std::string(kRecent) + R"(, "fishCaughtCount": )" + std::to_string(c.caught), c.tutorials);
        GameObject* button = Find("Canvas/FishingButton");
        // Watches until one second after the last expected time, long enough to see an extra
        // showing soon after it.
        std::vector<double> shown = TimesWhen(c.shown.back() + 1, [&] {
            if (!button->ActiveSelf()) return false;
            // Hidden at once, as nothing else here does it, so that the next showing can be told
            // from this one.
            button->SetActive(false);
            return true;
        });
        SCOPED_TRACE(c.caught);
        ASSERT_GE(shown.size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_NEAR(shown[i], c.shown[i], 1.5 / 60) << i;
        if (c.caught == 3) {
            EXPECT_EQ(shown.size(), 2u);
        }
        if (c.caught == 0 && std::string(c.tutorials) == kAllTutorials) {
            // After 15 s the button returns in each frame of the remaining second, about 60 times,
            // so more than 10 is a low bar.
            EXPECT_GT(shown.size(), 10u) << "every frame after";
        }
        if (std::string(c.tutorials) != kAllTutorials) {
            // The short wait belongs to the first reveal alone, which also shows the hint and
            // marks the first part of the fishing tutorial as done.
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_TRUE(Shown("Canvas/FishingHint"));
            EXPECT_TRUE(SaveManager::data->fishingTutorialPart01Completed);
        }
    }
    // While fishing is open the cool-down stands still.
    app->Scenes().UnloadAll();
    SaveManager::data.reset();
    Start("[]", std::string(kRecent) + R"(, "fishCaughtCount": 1)", kAllTutorials);
    GameManager::instance->FishingOpened = true;
    // 20 s would be more than enough for the 15 s that one fish costs, so a hidden button means
    // that the time spent fishing did not count.
    Frames(60 * 20);
    EXPECT_FALSE(Shown("Canvas/FishingButton"));
    GameManager::instance->FishingOpened = false;
    // The full 15 s are run after fishing closes, plus two frames for rounding in the timer.
    Frames(60 * 15 + 2);
    EXPECT_TRUE(Shown("Canvas/FishingButton"));
}

TEST_F(IslandEventsTest, TheVideoEventIsOfferedOnlyWhenAVideoIsReady) {
    TestAds ads;
    // Loading stays pending until FinishLoad is called, so the test decides when a video is ready.
    // The service is in place before Start so that the game finds it from the beginning.
    ads.deferLoads = true;
    RewardedAdService::SetCurrent(&ads);
    Start(R"([{"eventObject": "E5", "percentage": 100}])", kRecent, kAllTutorials);
    // One empty attempt could be chance; with a single candidate at 100, twenty in a row show that
    // it is left out of the draw.
    for (int i = 0; i < 20; ++i) island_->RandomEvent(false);
    EXPECT_EQ(Spawned(), 0) << "no video loaded: nothing to offer";
    ads.FinishLoad();
    island_->RandomEvent(false);
    EXPECT_EQ(Spawned(), 1);
    // `ads` is local to the test, so the global pointer is cleared before it is destroyed.
    RewardedAdService::SetCurrent(nullptr);
}
