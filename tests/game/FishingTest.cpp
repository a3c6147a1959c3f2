/*
 * Plays the fishing stage, its bait countdown and its lesson in a loaded scene, under a clock the
 * tests set and a seeded random source; the catalogue balance and the rarity roll are tested
 * without a scene. The fixture's constructor registers the assets, and Start then stores a save,
 * loads the scene and opens the stage. A catch is a tap to cast, frames until a bite, and a tap to
 * land. Bait, its clock and the catches live in the static SaveManager::data, which tests change
 * directly between steps. Where the rod's animation would report its end, tests call the
 * FishingController themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Time.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/fishing/CountDownTimer.h"
#include "game/fishing/FishData.h"
#include "game/fishing/Fishing.h"
#include "game/fishing/FishingTutorial.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::CountDownTimer;
using game::FishData;
using game::Fishing;
using game::FishingTutorial;
using game::GameManager;
using game::SaveManager;
using Rarity = FishData::Data::Rarity;

namespace {

// Pastes its arguments in without escaping, so they must not contain quotes or backslashes. The
// icon also serves as the English name.
std::string Fish(const char* icon, const char* island, const char* rarity) {
    return std::string(R"({"fishIcon": ")") + icon + R"(", "fishName": {"ID": "n", "EN": ")" + icon +
           R"("}, "fishLocation": ")" + island + R"(", "rarity": ")" + rarity + R"("})";
}

// Greenland has one fish of each rarity (0 to 3), Pirate Isle one common fish (4).
std::string Catalogue() {
    // The position in this list is the fish number, so a new fish goes at the end: tests rely on 0
    // to 3 being the Greenland ones. The island is spelt GreenIsle here but Greenland in the scene
    // and the save.
    return R"({"data": [)" + Fish("a", "GreenIsle", "Common") + ", " + Fish("b", "GreenIsle", "Uncommon") + ", " +
           Fish("c", "GreenIsle", "Rare") + ", " + Fish("d", "GreenIsle", "Legendary") + ", " +
           Fish("e", "PirateIsle", "Common") + "]}";
}

// The text must end with the component's own closing brace, because MainScene cuts off the last
// character to add an id.
std::string Rod() {
    return R"({"type": "Animator", "controller": {"states": [{"name": "Empty"}, {"name": "FishHooked"}, {"name": "CaughtFish"},
        {"name": "CaughtAir"}, {"name": "FishingTutorial01"}, {"name": "FishingTutorial02"}, {"name": "FishingTutorial04"}],
        "parameters": [{"name": "StartFishing", "type": "bool"}]}})";
}

// Not valid JSON until MainScene has replaced ROD and ROD2 with animators. Refs 17 and 56 point to
// ids that appear only then.
const char* kMainTemplate = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "fishData": "fc", "fishing": {"ref": 40}, "islandScenes": ["Greenland"],
     "ui": {"fadeObject": {"ref": 3}, "baitQTYTmp2": {"ref": 4}, "fishingStage": {"ref": 5}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ShopBait", "components": [{"type": "Label", "id": 4}]},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 3}]},
    {"id": 5, "name": "Stage", "active": false, "components": [{"type": "Fishing", "id": 40,
        "baitArray": {"ref": 10}, "baitQty": {"ref": 11}, "baitQTYTmp": {"ref": 12}, "countDownTimer": {"ref": 13},
        "baits": [{"ref": 20}, {"ref": 21}, {"ref": 22}, {"ref": 23}, {"ref": 24}],
        "newFishPopUp": {"ref": 14}, "fishDetails": {"ref": 15}, "fishName": {"ref": 16}, "fishingRodAnim": {"ref": 17},
        "castHint": {"ref": 30}, "noBaitHint": {"ref": 31}}],
     "children": [
      {"id": 10, "name": "BaitArray", "children": [{"id": 20, "name": "B0"}, {"id": 21, "name": "B1"}, {"id": 22, "name": "B2"},
                                                   {"id": 23, "name": "B3"}, {"id": 24, "name": "B4"}]},
      {"id": 11, "name": "BaitQty", "children": [{"name": "Value", "components": [{"type": "Label", "id": 12}]}]},
      {"id": 13, "name": "CountDown", "components": [{"type": "CountDownTimer", "_timerText": {"ref": 18}, "energyMins": 30}],
       "children": [{"name": "Time", "components": [{"type": "Label", "id": 18}]}]},
      {"id": 14, "name": "NewFish"},
      {"id": 30, "name": "Cast"}, {"id": 31, "name": "NoBait", "active": false},
      {"id": 15, "name": "Catch", "children": [{"name": "Name", "components": [{"type": "Label", "id": 16}]}]},
      {"name": "Rod", "components": [ROD, {"type": "FishingController"}]}]},
    {"name": "Lesson", "active": false, "components": [{"type": "FishingTutorial", "throwBaitTutorial": {"ref": 50},
        "LetWaitTutorial": {"ref": 51}, "FishHookedTutorial": {"ref": 52}, "newFishPopUp": {"ref": 53},
        "congratulationTutorial": {"ref": 54}, "fishDetail": {"ref": 55}, "anim": {"ref": 56}}],
     "children": [{"id": 50, "name": "Throw", "active": false}, {"id": 51, "name": "Wait", "active": false},
                  {"id": 52, "name": "Hooked", "active": false}, {"id": 53, "name": "New", "active": false},
                  {"id": 54, "name": "Congrats", "active": false}, {"id": 55, "name": "Detail", "active": false},
                  {"name": "Rod", "components": [ROD2]}]}]}]})";

std::string MainScene() {
    std::string s = kMainTemplate;
    std::string rod = Rod();
    // Searching with the comma finds ROD and not ROD2, and replacing three characters leaves that
    // comma in place. The animator loses its last brace and gets the id and a new brace instead.
    s.replace(s.find("ROD,"), 3, rod.substr(0, rod.size() - 1) + R"(, "id": 17})");
    s.replace(s.find("ROD2"), 4, rod.substr(0, rod.size() - 1) + R"(, "id": 56})");
    return s;
}

class FishingTest : public test::GameTest {
protected:
    FishingTest() {
        // Saved times are days with a fraction. Ten in the morning is 10/24, or 0.41667, so the
        // baitOA that Start writes lies less than a second before this moment.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AssetIndex::Current().AddInMemory(AssetKind::Data, "fc", Catalogue());
        AddScene("GameManager", MainScene());
        AddScene("Greenland", R"({"objects": [{"name": "Isle", "components": [{"type": "IslandController"}]}]})");
        // Makes bites and rolls repeat from run to run. The tests still accept whichever Greenland
        // fish comes up.
        Random::Seed(11);
    }
    ~FishingTest() override { FishData::ClearCache(); }
    // The argument is pasted in after a comma as the last members of the save, so it needs at
    // least one member and no comma at its end. The fishing and rod pointers belong to the scene
    // loaded here and are fetched anew by each call.
    void Start(const std::string& more) {
        // A reset not due, and the bait clock just started (so it grants nothing unasked).
        store.SetString("save", R"({"islandSaves": [{"islandName": "Greenland", "fishCaughtCount": 2, "lastResetOA": 46379.41,
                                    "lastUpgradeOA": 46379.41}], "mapTutorial": true, "baitOA": 46379.41666, )" + more + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        fishing = Get<Fishing>("Canvas/Stage");
        Find("Canvas/Stage")->SetActive(true);
        Frames(1);
        rod = Find("Canvas/Stage/Rod")->GetComponent<Animator>();
    }
    // Casts and waits for the bite; returns the seconds it took.
    double CastAndWaitForBite() {
        // This tap must be a cast, so the previous catch has to be finished first. Without a bite
        // the loop gives up after 60 seconds of game time, so a caller has to check fishHooked or
        // the returned time.
        fishing->Tap();
        double t0 = Time::SinceStart();
        while (!fishing->fishHooked && Time::SinceStart() - t0 < 60) Frames(1);
        return Time::SinceStart() - t0;
    }
    Fishing* fishing = nullptr;
    Animator* rod = nullptr;
};

}  // namespace

TEST(FishDataTest, TheBalanceGroupsIslandsInOrderOfFirstAppearanceAndTheSearchFindsTheLowestNumber) {
    ReadContext ctx("fish");
    // Icon x stands at positions 0 and 2 with different rarities, so one list serves both the
    // grouping and the search for the lowest number.
    auto fish = FishData::FromText(R"({"data": [)" + Fish("x", "PirateIsle", "Rare") + ", " + Fish("y", "GreenIsle", "Common") +
                                       ", " + Fish("x", "PirateIsle", "Common") + "]}",
                                   ctx);
    ASSERT_NE(fish, nullptr);
    for (int run = 0; run < 2; ++run) {  // rebuilt, not added to
        fish->Calculate();
        // Three fish on two islands make two groups. Results kept from the first run would show up
        // in the second as extra groups or doubled counts.
        ASSERT_EQ(fish->Fishes.locations.size(), 2u);
        const auto& b = fish->Fishes.locations[0];
        EXPECT_EQ(b.location, GameManager::Location::PirateIsle);
        EXPECT_EQ(b.Rare, 1);
        EXPECT_EQ(b.Common, 1);
        EXPECT_EQ(fish->Fishes.locations[1].location, GameManager::Location::GreenIsle);
        EXPECT_EQ(fish->Fishes.locations[1].Common, 1);
    }
    fish->itemToSearch.fishIcon = SpriteRef("x");
    fish->SearchIcon();
    EXPECT_EQ(fish->itemToSearch.fishNum, 0);
    fish->itemToSearch.fishIcon = SpriteRef("nothing");
    // The list has only positions 0 to 2, so a 7 afterwards can only be the old value.
    fish->itemToSearch.fishNum = 7;
    fish->SearchIcon();
    EXPECT_EQ(fish->itemToSearch.fishNum, 7) << "no match keeps the last result";
    FishData empty;
    empty.Calculate();
    EXPECT_TRUE(empty.Fishes.locations.empty());
}

TEST_F(FishingTest, NoBaitNoCastOneBaitOneFishAndTheCollectionGrows) {
    Start(R"("baitAmt": 0)");
    fishing->Tap();
    EXPECT_FALSE(fishing->fishing);
    // Written straight into the shared save data; the next tap has to see it without a reload.
    SaveManager::data->baitAmt = 1;
    CastAndWaitForBite();
    ASSERT_TRUE(fishing->fishHooked);
    // Landing is what spends the bait: the next test shows that a cast ending in a strike on
    // nothing leaves the count alone.
    fishing->Tap();
    EXPECT_EQ(SaveManager::data->baitAmt, 0);
    EXPECT_EQ(rod->CurrentState(), "CaughtFish");
    ASSERT_EQ(SaveManager::data->fishesCollected.size(), 1u);
    int fish = SaveManager::data->fishesCollected[0];
    EXPECT_LT(fish, 4) << "a Greenland fish";
    EXPECT_TRUE(Shown("Canvas/Stage/NewFish"));
    EXPECT_TRUE(Shown("Canvas/Stage/Catch"));
    // Start saves a count of 2, so one catch makes 3.
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "Greenland")->fishCaughtCount, 3);
    // This label lies outside the stage and belongs to the manager's ui, yet it has to follow the
    // same count.
    EXPECT_EQ(Text("Canvas/ShopBait"), "0");
    // The animation's end says the catch is done; the next tap leaves.
    Find("Canvas/Stage/Rod")->GetComponent<game::FishingController>()->CaughtFish();
    fishing->Tap();
    // At 60 frames a second this is about 1.3 seconds, time for the stage to close.
    Frames(80);
    EXPECT_FALSE(Shown("Canvas/Stage"));
}

TEST_F(FishingTest, AFishAlwaysBitesByTheTenthCheckAndAStrikeOnNothingCostsNothing) {
    Start(R"("baitAmt": 20)");
    // Fifteen landings use 15 of the 20 baits, so no cast in the loop fails for lack of bait.
    for (int i = 0; i < 15; ++i) {
        double waited = CastAndWaitForBite();
        // Ten checks of three seconds make 30; the extra 0.1 allows for about six frames of
        // overshoot.
        EXPECT_LE(waited, 30.1) << "ten checks, three seconds apart";
        fishing->Tap();
        // Stands in for the end of the rod's animation, so that the next pass can cast again.
        Find("Canvas/Stage/Rod")->GetComponent<game::FishingController>()->NotFishing();
    }
    // A strike before any bite: "CaughtAir", no bait spent, a new cast needed.
    int bait = SaveManager::data->baitAmt;
    // Cleared by hand so that the tap below counts as a cast.
    fishing->fishCaught = false;
    fishing->Tap();
    // Ten frames are a sixth of a second, far short of the first check at three seconds, so
    // nothing can have bitten yet.
    Frames(10);
    // A value a fresh cast would not have, so the 10 expected at the end proves that the chance
    // was reset and not merely left alone.
    fishing->fishPercentage = 70;
    fishing->Tap();
    EXPECT_EQ(rod->CurrentState(), "CaughtAir");
    EXPECT_EQ(SaveManager::data->baitAmt, bait);
    EXPECT_FALSE(fishing->fishing);
    fishing->Tap();
    EXPECT_EQ(fishing->fishPercentage, 10) << "a new cast starts the chance over";
}

TEST_F(FishingTest, LandingAtFullBaitStartsTheRegenerationClock) {
    // The cap is 5. Landing from 5 leaves 4, below the cap, so the clock must start; landing from
    // 6 leaves 5, still full, so it must not.
    for (auto [before, startsClock] : {std::pair{5, true}, {6, false}}) {
        Start(R"("baitAmt": )" + std::to_string(before));
        // More than a year before the test's clock. If landing from 5 kept this start, the next
        // countdown would grant bait for all that time at once.
        SaveManager::data->baitOA = 46000.0;
        CastAndWaitForBite();
        fishing->Tap();
        EXPECT_EQ(SaveManager::data->baitAmt, before - 1);
        // The tolerance is one second, written as a fraction of a day.
        if (startsClock) EXPECT_NEAR(SaveManager::data->baitOA, app->GetClock().NowOA(), 1.0 / 86400);
        else EXPECT_DOUBLE_EQ(SaveManager::data->baitOA, 46000.0) << "not touched above the cap";
        // Both the scene and the static save data have to go, so that the second pass begins from
        // the save its own Start writes.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
    }
}

TEST_F(FishingTest, AFishCaughtBeforeShowsNoBadgeButStillCounts) {
    // All four Greenland fish are already in the collection, so the catch is a known one whichever
    // fish the roll gives.
    Start(R"("baitAmt": 9, "fishesCollected": [0, 1, 2, 3])");
    CastAndWaitForBite();
    fishing->Tap();
    EXPECT_FALSE(Shown("Canvas/Stage/NewFish"));
    EXPECT_EQ(SaveManager::data->fishesCollected.size(), 4u);
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "Greenland")->fishCaughtCount, 3);
}

TEST_F(FishingTest, TheBaitShowsAsIconsUpToFiveAndAsANumberAbove) {
    Start(R"("baitAmt": 0)");
    // Each count reached from a low one (countdown shown) and from a high one (the number shown).
    for (int from : {2, 9}) {
        for (int count = 0; count <= 7; ++count) {
            // The first refresh puts the screen in the earlier state; the second must then switch
            // off whatever that state had on and the new count does not use.
            SaveManager::data->baitAmt = from;
            fishing->RefreshBait();
            SaveManager::data->baitAmt = count;
            fishing->RefreshBait();
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(count));
            // There are three ranges: 0 to 4 shows icons and the countdown, 5 shows the icons
            // alone, and 6 or more shows the number. At 5 neither the number nor the countdown may
            // be left over.
            EXPECT_EQ(Shown("Canvas/Stage/BaitQty"), count >= 6);
            EXPECT_EQ(Find("Canvas/Stage/CountDown")->ActiveSelf(), count <= 4) << "the badge goes with its countdown";
            EXPECT_EQ(Shown("Canvas/Stage/NoBait"), count == 0) << "with no bait the screen says so";
            EXPECT_EQ(Shown("Canvas/Stage/Cast"), count > 0);
            if (count >= 6) {
                EXPECT_EQ(Text("Canvas/Stage/BaitQty/Value"), std::to_string(count));
                continue;
            }
            EXPECT_TRUE(Shown("Canvas/Stage/BaitArray"));
            // With a count of 3, B0 to B2 are on and B3 and B4 are off.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(Find("Canvas/Stage/BaitArray/B" + std::to_string(i))->ActiveSelf(), i < count);
        }
    }
}

TEST_F(FishingTest, BaitComesBackFromTheSavedClockWhateverTheTimeAway) {
    // A new record: no bait, the clock at 1899: filled to the cap at once.
    Start(R"("baitAmt": 0)");
    SaveManager::data->baitAmt = 0;
    SaveManager::data->baitOA = 0;
    // Nothing calls CountDown here: with the stage open, a passing frame must be enough to bring
    // the bait back.
    Frames(1);
    EXPECT_EQ(SaveManager::data->baitAmt, 5);
    EXPECT_NEAR(SaveManager::data->baitOA, app->GetClock().NowOA(), 1.0 / 86400);

    auto* timer = Get<CountDownTimer>("Canvas/Stage/CountDown");
    // A null label marks a case that grants bait, where the restarted clock is checked instead of
    // the text. In the first case 65 minutes hold two periods of 30, so 1 becomes 3 and the 5
    // minutes left over are lost.
    struct Case {
        int bait;
        int minutesAgo;
        int after;
        const char* label;
    } cases[] = {
        {1, 65, 3, nullptr},     // two whole periods: both granted, the rest dropped
        {3, 70, 5, nullptr},     // exactly to the cap: no clamp needed
        {2, 600, 5, nullptr},    // many periods: clamped
        {4, 25, 4, "05: 00"},    // five minutes left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        SaveManager::data->baitAmt = c.bait;
        // The clock counts in milliseconds, 60,000 to the minute; the result is turned into the
        // day format of the save.
        SaveManager::data->baitOA = OADate::FromLocal(Clock::Current().Now() - c.minutesAgo * 60'000LL);
        timer->CountDown();
        EXPECT_EQ(SaveManager::data->baitAmt, c.after);
        if (c.label) EXPECT_EQ(Text("Canvas/Stage/CountDown/Time"), c.label);
        else EXPECT_NEAR(SaveManager::data->baitOA, app->GetClock().NowOA(), 1.0 / 86400) << "the clock restarts now";
    }
    // An hour and four minutes left shows only the minutes and seconds.
    timer->energyMins = 90;
    // 90 minus 26 leaves 64 minutes. No whole period has passed, so the bait stays at 2, and the
    // label leaves out the hour.
    SaveManager::data->baitAmt = 2;
    SaveManager::data->baitOA = OADate::FromLocal(Clock::Current().Now() - 26 * 60'000LL);
    timer->CountDown();
    EXPECT_EQ(Text("Canvas/Stage/CountDown/Time"), "04: 00");
    // At or above the cap nothing moves and the countdown hides, however long ago the clock
    // started: exactly at the cap too.
    timer->energyMins = 30;
    // The 120 minutes set below are four whole periods, so only the cap keeps bait from being
    // granted.
    for (int bait : {5, 8}) {
        // Switched on again in each pass; otherwise the first pass would leave it hidden and the
        // second would prove nothing.
        Find("Canvas/Stage/CountDown/Time")->SetActive(true);
        SaveManager::data->baitAmt = bait;
        double oa = OADate::FromLocal(Clock::Current().Now() - 120 * 60'000LL);
        SaveManager::data->baitOA = oa;
        timer->CountDown();
        EXPECT_EQ(SaveManager::data->baitAmt, bait);
        // Compared without the one-second tolerance, since the saved start must not be rewritten
        // at all.
        EXPECT_DOUBLE_EQ(SaveManager::data->baitOA, oa) << bait;
        EXPECT_FALSE(Find("Canvas/Stage/CountDown/Time")->ActiveSelf()) << bait;
    }
}

TEST(FishRarityTest, RollsOfAHundredSplitOneTenTwentyAndSixtyNine) {
    using R = FishData::Data::Rarity;
    // The rolls sit at the edges of the ranges: 0 alone, 1 to 10, 11 to 30, and 31 to 99.
    struct Case {
        int roll;
        R rarity;
    } cases[] = {{0, R::Legendary}, {1, R::Rare}, {10, R::Rare}, {11, R::Uncommon},
                 {30, R::Uncommon}, {31, R::Common}, {99, R::Common}};
    for (const Case& c : cases) EXPECT_EQ(game::Fishing::RarityOf(c.roll), c.rarity) << c.roll;
    // Indexed by the enum's value, so the four rarities must have the values 0 to 3. Running
    // through all hundred rolls also catches a wrong result between the edges tested above.
    int counts[4] = {};
    for (int roll = 0; roll < 100; ++roll) ++counts[static_cast<int>(game::Fishing::RarityOf(roll))];
    EXPECT_EQ(counts[static_cast<int>(R::Common)], 69);
    EXPECT_EQ(counts[static_cast<int>(R::Uncommon)], 20);
    EXPECT_EQ(counts[static_cast<int>(R::Rare)], 10);
    EXPECT_EQ(counts[static_cast<int>(R::Legendary)], 1);
}

TEST_F(FishingTest, ABaitClockAheadOfTheTimeCountsFromNow) {
    // The clock was set back a day: the next bait comes a period from now, not a day later.
    Start(R"("baitAmt": 2)");
    auto* timer = Get<CountDownTimer>("Canvas/Stage/CountDown");
    // The start lies ahead of now, so the elapsed time is negative. The countdown moves the start
    // to now and grants nothing, which leaves the full 30 minutes on the label.
    SaveManager::data->baitOA = OADate::FromLocal(Clock::Current().Now() + 24 * 3'600'000LL);
    timer->CountDown();
    EXPECT_EQ(SaveManager::data->baitAmt, 2);
    EXPECT_NEAR(SaveManager::data->baitOA, app->GetClock().NowOA(), 1.0 / 86400);
    EXPECT_EQ(Text("Canvas/Stage/CountDown/Time"), "30: 00");
    // One second more than a period, so that rounding in the stored fraction of a day cannot leave
    // it just short.
    app->GetClock().Set(app->GetClock().Now() + 30 * 60'000 + 1000);
    timer->CountDown();
    EXPECT_EQ(SaveManager::data->baitAmt, 3);
}

TEST_F(FishingTest, TheLessonThrowsWaitsBitesAndLandsFishZeroWithoutBait) {
    // Fish 0 is already collected and there is no bait, so the lesson must land its fish without
    // spending bait and without adding a second entry.
    Start(R"("baitAmt": 0, "fishesCollected": [0])");
    Find("Canvas/Stage")->SetActive(false);
    Find("Canvas/Lesson")->SetActive(true);
    auto* lesson = Get<FishingTutorial>("Canvas/Lesson");
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/Lesson/Throw"));
    lesson->NextStage();
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/Lesson/Throw"));
    EXPECT_EQ(Find("Canvas/Lesson/Rod")->GetComponent<Animator>()->CurrentState(), "FishingTutorial01");
    // With the two frames above this makes 122, just past two seconds at 60 frames a second.
    Frames(120);
    EXPECT_TRUE(Shown("Canvas/Lesson/Wait")) << "two seconds after the throw";
    // Two more seconds, after which the waiting hint has to be gone again.
    Frames(121);
    EXPECT_FALSE(Shown("Canvas/Lesson/Wait"));
    // About 3.3 seconds into the four-second wait, so still too early for the bite. The 45 frames
    // that follow bring it to 245, just past the 240 needed.
    Frames(200);
    EXPECT_FALSE(Shown("Canvas/Lesson/Hooked"));
    Frames(45);
    EXPECT_TRUE(Shown("Canvas/Lesson/Hooked")) << "four seconds later the fish bites";
    lesson->NextStage();
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/Lesson/Detail"));
    EXPECT_TRUE(Shown("Canvas/Lesson/New")) << "shown all the same";
    EXPECT_TRUE(Shown("Canvas/Lesson/Congrats"));
    EXPECT_EQ(SaveManager::data->fishesCollected, std::vector<int>{0}) << "not added twice";
    EXPECT_TRUE(SaveManager::data->fishingTutorialPart02Completed);
    EXPECT_EQ(SaveManager::data->baitAmt, 0);
    // Kept at once, not by some later action: a quit now does not bring the lesson back.
    std::string stored = store.GetString("save");
    // The match is on the exact text, so it depends on the save being written without spaces after
    // the colons.
    EXPECT_NE(stored.find(R"("fishingTutorialPart02Completed":true)"), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("fishesCollected":[0])"), std::string::npos) << stored;
}

TEST_F(FishingTest, ALessonLeftWhileWaitingStartsAgainFromTheCastAndTheWaterTakesItsTaps) {
    Start(R"("baitAmt": 0)");
    Find("Canvas/Stage")->SetActive(false);
    Find("Canvas/Lesson")->SetActive(true);
    auto* lesson = Get<FishingTutorial>("Canvas/Lesson");
    Frames(1);
    lesson->TapWater();  // the cast, as the hint under the rod asks
    // Past the two seconds after which the waiting hint appears, but well before the four at which
    // it goes, so the lesson is left in the middle of a step.
    Frames(130);
    EXPECT_TRUE(Shown("Canvas/Lesson/Wait"));
    // Left while waiting for the bite, and opened again.
    Find("Canvas/Lesson")->SetActive(false);
    Frames(1);
    Find("Canvas/Lesson")->SetActive(true);
    Frames(2);
    EXPECT_EQ(lesson->tutorialStage, 0);
    EXPECT_TRUE(Shown("Canvas/Lesson/Throw")) << "the cast is asked for again";
    EXPECT_FALSE(Shown("Canvas/Lesson/Wait"));
    // The rod has to go back too, not only the stage number, or it would still show the earlier
    // cast.
    EXPECT_EQ(Find("Canvas/Lesson/Rod")->GetComponent<Animator>()->CurrentState(), "Empty");
    lesson->TapWater();
    Frames(2);
    EXPECT_EQ(Find("Canvas/Lesson/Rod")->GetComponent<Animator>()->CurrentState(), "FishingTutorial01");
    Frames(460);  // 2 + 2 + a little less than 4 seconds
    // 462 frames after the cast, about 7.7 of the 8 seconds, so the fish has not bitten yet and
    // the tap must not move the lesson on.
    lesson->TapWater();
    Frames(1);
    EXPECT_EQ(lesson->tutorialStage, 4) << "a tap before the bite lands nothing";
    // Brings the count to 503 frames since the cast, past the 480 that make eight seconds. The
    // early tap must not have delayed the bite.
    Frames(40);
    EXPECT_TRUE(Shown("Canvas/Lesson/Hooked"));
    lesson->TapWater();
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/Lesson/Congrats"));
    // This save began with no fish, so here the lesson adds fish 0 itself.
    EXPECT_EQ(SaveManager::data->fishesCollected, std::vector<int>{0});
    // Opened again after the catch: nothing starts over.
    Find("Canvas/Lesson")->SetActive(false);
    Find("Canvas/Lesson")->SetActive(true);
    Frames(1);
    // Only a lesson left midway goes back to stage 0; one whose fish has been landed keeps its
    // stage when opened again.
    EXPECT_EQ(lesson->tutorialStage, 6);
}
