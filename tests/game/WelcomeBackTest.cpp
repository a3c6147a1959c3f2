/*
 * Plays the return to the game without a window. Scenes, island, catalogue and save record are
 * JSON texts built below and loaded through the real GameManager, with the clock and the random
 * seed fixed so that the numbers on the card are exact. The fixture registers the texts, Start
 * stores a record and then loads the main scene, and the tests step frames and read objects by
 * path. Two tests also call WelcomeBack::WhileAway directly, on records built in code. Reset
 * belongs between two Starts, so that no scene or record of the last run lives on.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "game/core/GameManager.h"
#include "game/core/WelcomeBack.h"
#include "game/fishing/CountDownTimer.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandController;
using game::SaveManager;
using game::WelcomeBack;

namespace {

// These names serve as the card's field names, as the names of its row objects and as the words in
// what Lines() returns. Their order is therefore the order of the expected strings, and upgrades
// must stay at index 6, where Card() adds its extra texts.
const char* kRows[] = {"arrived", "left", "hearts", "events", "bait", "islands", "upgrades"};

// The card: one line per field, each with a number label; ids from 40 on.
std::string Card() {
    // Braces are doubled only in the texts fmt parses. What is appended or passed in as an
    // argument keeps single ones, which is also how {n} in upgradesNeed reaches the component
    // unfilled.
    std::string fields, lines;
    for (int i = 0; i < 7; ++i) {
        // Rows take the odd ids 41 to 53 and their labels the even ids 42 to 54: hearts, with i =
        // 2, is row 45 and label 46. That keeps them clear of 39 and 40 for the panel and card,
        // and of 60 and 61 for the upgrades texts.
        int row = 41 + 2 * i, value = row + 1;
        fields += fmt::format(R"(, "{}": {{"row": {{"ref": {}}}, "value": {{"ref": {}}}}})", kRows[i], row, value);
        // the upgrades line's words, and the line that takes their place
        std::string words = i == 6 ? R"(, {"id": 60, "name": "Text"}, {"name": "Need", "active": false,
            "components": [{"type": "Label", "id": 61}]})" : "";
        // The rows get an anchor at the panel's top centre but no position of their own, so the
        // places the layout test reads come from the component.
        lines += fmt::format(R"({}{{"id": {}, "name": "{}", "components": [{{"type": "RectTransform", "anchorMin": [0.5, 1],
            "anchorMax": [0.5, 1]}}], "children": [{{"name": "Value", "components": [{{"type": "Label", "id": {}}}]}}{}]}})",
                             i ? ", " : "", row, kRows[i], value, words);
    }
    fields += R"(, "upgradesReady": {"ref": 60}, "upgradesNeedText": {"ref": 61},
        "upgradesNeed": {"ID": "need", "EN": "Ready: {n} more", "JPN": "あと{n}"})";
    // The card starts inactive, so a test that finds it shown knows the game opened it. The text
    // in fields begins with a comma because it continues the component's members after baseHeight.
    return fmt::format(R"({{"id": 40, "name": "Welcome", "active": false, "children": [{{"name": "Panel", "components": [
        {{"type": "RectTransform", "id": 39, "sizeDelta": [800, 900]}}], "children": [{}]}}],
        "components": [{{"type": "WelcomeBack", "panel": {{"ref": 39}}, "firstRowY": -240, "rowStep": 130,
        "baseHeight": 400{}}}]}})",
                       lines, fields);
}

// The main scene, with the card or without it (the game as the Parts describe it).
std::string Main(bool withCard) {
    // The card enters in three places that must change together: the ui reference, the panels list
    // and the canvas child with id 40. Without it an empty object takes the child's place, which
    // keeps the list valid after the comma behind Shop. Ids count within one text only: 10 is Shop
    // here and Slot 0 in the island.
    return fmt::format(R"({{"objects": [
  {{"name": "Camera", "components": [{{"type": "Camera"}}]}},
  {{"name": "GM", "components": [{{"type": "GameManager", "structureData": "cat", "happinessCollectAmount": 3,
     "islandScenes": ["Isle", "Other"], "islandRating": {{"RatingRequirement": [3, 5, 8]}},
     "ui": {{"canvas": {{"ref": 1}}, "happinessPopUp": "PopUp", "newFluffyPopUp": {{"ref": 5}}, "newFluffyQty": {{"ref": 6}},
            "fluffyLeftPopUp": {{"ref": 7}}, "lessFluffyQty": {{"ref": 8}}, "upgradeTutorial": {{"ref": 9}}{}}},
     "panels": [{{"ref": 10}}{}]}}]}},
  {{"name": "Canvas", "components": [{{"type": "Canvas", "id": 1}}], "children": [
    {{"id": 5, "name": "NewFluffies", "active": false, "children": [{{"name": "Qty", "components": [{{"type": "Label", "id": 6}}]}}]}},
    {{"id": 7, "name": "FluffiesLeft", "active": false, "children": [{{"name": "Qty", "components": [{{"type": "Label", "id": 8}}]}}]}},
    {{"id": 9, "name": "UpgradeTutorial", "active": false}},
    {{"id": 10, "name": "Shop", "active": false}},
    {}]}}]}})",
                       withCard ? R"(, "welcomeBack": {"ref": 40})" : "", withCard ? R"(, {"ref": 40})" : "",
                       withCard ? Card() : std::string(R"({"name": "Nothing"})"));
}

// One entry, so 0 is the only valid index in islandSlotStructure; -1 there stands for an empty
// slot.
const char* kCatalogue = R"({"structureData": [{"price": 100, "food": 3, "structurePrefab": "Hut"}]})";
const char* kHut = R"({"name": "Hut", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}]}],
  "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "active": false}]})";

// Two slots, two free fluffies, one upgrade.
const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController",
     "islandFluffies": [{"ref": 20}, {"ref": 21}],
     "islandSlots": [{"structureTransform": {"ref": 10}}, {"structureTransform": {"ref": 11}}],
     "islandUpgrades": [{"cost": 100, "rating": 1, "buyObject": {"ref": 30}}]}]},
  {"id": 10, "name": "Slot 0"}, {"id": 11, "name": "Slot 1"},
  {"id": 20, "name": "Free 0", "active": false}, {"id": 21, "name": "Free 1", "active": false},
  {"id": 30, "name": "Offer", "active": false}]})";

// 2026-12-23: 06:00 (left), 09:50 and long before; the tests' clock is 10:00.
const char* kAway = R"("awayOA": 46379.25)";
// The whole part of these numbers is the day, 46379 being 2026-12-23, and the fraction the time:
// .4 of 24 hours is 09:36. The hearts' time lies 79 days back and is long due, while an upgrade
// bought at 09:36 is due only a day later, so no upgrades line appears.
const char* kDue = R"("lastResetOA": 46300.0, "lastUpgradeOA": 46379.4)";
// .41 of a day is a little past 09:50, some ten minutes before the tests' clock, too short for
// hearts or an upgrade to come due.
const char* kRecent = R"("lastResetOA": 46379.41, "lastUpgradeOA": 46379.41)";
// A record without tutorialPart2Completed gets no card, and one without islandUpgradeTutorial can
// still bring up the upgrade tutorial. Tests that need either case write their own flags instead
// of using this text.
const char* kDone = R"("tutorialPart1Completed": true, "tutorialPart2Completed": true, "mapTutorial": true,
    "islandUpgradeTutorial": true)";

class WelcomeBackTest : public test::GameTest {
protected:
    // The clock is set here as well as in Start, because two tests load the main scene themselves
    // and would otherwise run at another time.
    WelcomeBackTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", Main(true));
        AddScene("Isle", kIsle);
        // The key must match structureData in the main scene's GameManager, as the template names
        // Hut and PopUp must match the texts that ask for them.
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        AddTemplate("Hut", kHut);
        AddTemplate("PopUp", R"({"name": "PopUp", "components": [{"type": "HappinessPopUp"}]})");
    }
    // Starts the game with "Isle" (and any other islands after it) and the record's members.
    void Start(const std::string& isle, const std::string& more, const std::string& others = "") {
        // Seeding and setting the clock on every start makes a case independent of the draws and
        // frames of the one before it in a table.
        Random::Seed(5);
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        // The pieces are joined as raw text: isle follows a comma inside the island's object and
        // more follows one after the list, so neither may be empty or end in a comma. A non-empty
        // others must bring its own leading comma.
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", )" + isle + "}" + others + "], " + more + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        // A failed ASSERT in a helper leaves only the helper, so the calling test would still go
        // on to its next line.
        ASSERT_NE(IslandController::instance, nullptr);
    }
    // Scenes go first, so that hooks run by the unloading still find a record; the fixture's
    // destructor keeps the same order. The registered scene texts stay, ready for the next Start.
    void Reset() {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
    }
    // Inside the tests this name hides the free function that builds the card's JSON. The result
    // is null when the scene was built without the card, so check for the card before calling
    // Close on it.
    WelcomeBack* Card() { return Get<WelcomeBack>("Canvas/Welcome"); }
    // The lines the card shows, with their numbers.
    std::string Lines() {
        std::string out;
        // A row counts only if it and its parents are active, so a closed card gives an empty
        // string even if its rows are still switched on.
        for (const char* row : kRows)
            if (Shown(std::string("Canvas/Welcome/Panel/") + row))
                out += std::string(out.empty() ? "" : ", ") + row + " " + Text(std::string("Canvas/Welcome/Panel/") + row + "/Value");
        return out;
    }
};

}  // namespace

// The cases vary the fluffy count, the times and the flags of one island. The last two show the
// conditions for a card: with the tutorial unfinished, or with no leaving time in the record, the
// usual pop-up comes instead.
TEST_F(WelcomeBackTest, ComingBackOneCardTellsOfTheFluffiesInPlaceOfTheirPopUps) {
    struct Case {
        const char* name;
        std::string isle, more;
        // The hearts fit three for each fluffy present after the move: 1 and 1 arrived make 2, so
        // 6; 5 less 2 that left make 3, so 9.
        const char* lines;  // nullptr: no card, the Parts' own pop-up if any
        const char* popUp;
    } cases[] = {
        {"fluffies moved in", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kDue,
         std::string(kDone) + ", " + kAway, "arrived 1, hearts 6", nullptr},
        {"fluffies left", std::string(R"("fluffyCount": 5, "islandSlotStructure": [0, -1], )") + kDue,
         std::string(kDone) + ", " + kAway, "left 2, hearts 9", nullptr},
        {"hearts back, none moved", std::string(R"("fluffyCount": 3, "islandSlotStructure": [0, -1], )") + kDue,
         std::string(kDone) + ", " + kAway, "hearts 9", nullptr},
        {"nothing happened", std::string(R"("fluffyCount": 3, "islandSlotStructure": [0, -1], )") + kRecent,
         std::string(kDone) + ", " + kAway, nullptr, nullptr},
        {"in the tutorial", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kDue,
         std::string(R"("tutorialPart1Completed": true, "mapTutorial": true, )") + kAway, nullptr, "NewFluffies"},
        {"never away", std::string(R"("fluffyCount": 5, "islandSlotStructure": [0, -1], )") + kDue, kDone, nullptr,
         "FluffiesLeft"},
    };
    for (const Case& c : cases) {
        Reset();
        Start(c.isle, c.more);
        // Start has already run two frames; this third one gives the card or pop-up time to open
        // before the checks.
        Frames(1);
        if (c.lines) {
            EXPECT_TRUE(Shown("Canvas/Welcome")) << c.name;
            EXPECT_EQ(Lines(), c.lines) << c.name;
            EXPECT_TRUE(GameManager::instance->Wait) << c.name << ": it holds the screen as the pop-ups do";
        } else {
            EXPECT_FALSE(Shown("Canvas/Welcome")) << c.name;
        }
        // Both pop-ups are checked in each case. A null popUp makes both expectations false, so a
        // card with a pop-up beside it fails too.
        EXPECT_EQ(Shown("Canvas/NewFluffies"), c.popUp && std::string(c.popUp) == "NewFluffies") << c.name;
        EXPECT_EQ(Shown("Canvas/FluffiesLeft"), c.popUp && std::string(c.popUp) == "FluffiesLeft") << c.name;
        if (c.lines) {
            // The frames after Close matter: a pop-up that was only delayed by the card would turn
            // up in them, and the hold on the screen must be gone by then.
            Card()->Close();
            Frames(2);
            EXPECT_FALSE(Shown("Canvas/Welcome")) << c.name;
            EXPECT_FALSE(GameManager::instance->Wait) << c.name;
            EXPECT_FALSE(Shown("Canvas/NewFluffies") || Shown("Canvas/FluffiesLeft")) << c.name << ": told once";
        }
    }
}

TEST_F(WelcomeBackTest, TheCardSizesItselfToItsLines) {
    Start(std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kDue, std::string(kDone) + ", " + kAway);
    Frames(1);
    ASSERT_EQ(Lines(), "arrived 1, hearts 6");
    auto y = [this](const char* row) { return Get<RectTransform>(std::string("Canvas/Welcome/Panel/") + row)->AnchoredPosition().y; };
    // The first shown row sits at firstRowY and the next one rowStep lower: -240 - 130 = -370,
    // although left stands between them in kRows.
    EXPECT_FLOAT_EQ(y("arrived"), -240);
    EXPECT_FLOAT_EQ(y("hearts"), -370) << "the hidden line between leaves no gap";
    // The height is baseHeight plus one rowStep for each shown row, here 400 + 2 * 130 = 660 in
    // place of the 900 in the scene.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Welcome/Panel")->sizeDelta.y, 400 + 2 * 130);
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Welcome/Panel")->sizeDelta.x, 800) << "only its height changes";
}

// Runs the same record twice, with and without the card, and compares the saved JSON. Start
// repeats the seed and clock, and both runs step the same number of frames, so a difference can
// only come from the card.
TEST_F(WelcomeBackTest, TheRecordIsTheSameWithOrWithoutTheCard) {
    std::string isle = std::string(R"("fluffyCount": 1, "islandSlotStructure": [0, -1], )") + kDue;
    std::string more = std::string(kDone) + ", " + kAway + R"(, "fishingTutorialPart02Completed": true, "baitAmt": 1)";
    Start(isle, more);
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/Welcome"));
    Card()->Close();
    Frames(2);
    // Both values have to be copied out now, because Reset drops the record and the scene they
    // come from.
    std::string withCard = SaveManager::ToJson(*SaveManager::data);
    // The pop-up is not on screen in this run, but its label can still be read, and the second run
    // must show the same text.
    std::string qty = Text("Canvas/NewFluffies/Qty");

    Reset();
    // Registering under the same name again makes the next load use the scene without the card.
    AddScene("GameManager", Main(false));
    Start(isle, more);
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/NewFluffies")) << "without the card, the pop-up of its own";
    EXPECT_EQ(Text("Canvas/NewFluffies/Qty"), qty);
    EXPECT_TRUE(GameManager::instance->Wait);
    // Does by hand what closing the pop-up would do, so that the last two frames run with the
    // screen released, as they did after the card's Close.
    GameManager::instance->Wait = false;  // its OK
    Find("Canvas/NewFluffies")->SetActive(false);
    Frames(2);
    EXPECT_EQ(SaveManager::ToJson(*SaveManager::data), withCard);
}

// The record leaves out islandUpgradeTutorial, so the tutorial is still to be shown. Its upgrade
// time, 46378.3, is 07:12 the day before, which puts the offer a day later, between leaving at
// 06:00 and the return at 10:00.
TEST_F(WelcomeBackTest, WhatWaitsForTheScreenComesAfterTheCard) {
    // The first upgrade offer's tutorial waits for the card, as for the pop-ups it stands in
    // for, also while the card itself waits behind a panel open as the island comes.
    store.SetString("save", std::string(R"({"islandSaves": [{"islandName": "Isle", "fluffyCount": 3,
        "islandSlotStructure": [0, -1], "lastResetOA": 46300.0, "lastUpgradeOA": 46378.3}],
        "tutorialPart1Completed": true, "tutorialPart2Completed": true, "mapTutorial": true, )") + kAway + "}");
    // Start is not used because it runs frames at once, and the shop has to be open before the
    // first of them.
    app->Scenes().LoadNow("GameManager", false);
    Find("Canvas/Shop")->SetActive(true);
    // After the card closes, 70 frames are enough for the tutorial to appear, so 150 without it
    // show that it is held back and not merely slow.
    Frames(150);
    EXPECT_FALSE(Shown("Canvas/Welcome"));
    EXPECT_FALSE(Shown("Canvas/UpgradeTutorial")) << "the card is still to come";
    Find("Canvas/Shop")->SetActive(false);
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/Welcome"));
    EXPECT_EQ(Lines(), "hearts 9, upgrades 1") << "the offer came due at 07:12, while away";
    EXPECT_TRUE(Shown("Offer"));
    Frames(150);
    EXPECT_FALSE(Shown("Canvas/UpgradeTutorial")) << "not over the card";
    Card()->Close();
    Frames(70);
    EXPECT_TRUE(Shown("Canvas/UpgradeTutorial"));
}

TEST_F(WelcomeBackTest, TheCardWaitsForTheIslandScreenAndOnlyTheFirstSetUpIsGathered) {
    // This test loads the scene itself, so it must seed the draws as Start does.
    Random::Seed(5);
    store.SetString("save", std::string(R"({"islandSaves": [{"islandName": "Isle", "fluffyCount": 1, "islandSlotStructure": [0, 0], )") +
                                kDue + "}], " + kDone + ", " + kAway + "}");
    app->Scenes().LoadNow("GameManager", false);
    Find("Canvas/Shop")->SetActive(true);  // a panel open as the island comes
    Frames(3);
    EXPECT_FALSE(Shown("Canvas/Welcome"));
    EXPECT_TRUE(GameManager::instance->Wait) << "held for the card meanwhile";
    Find("Canvas/Shop")->SetActive(false);
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/Welcome"));
    Card()->Close();

    // Travelling on later is no return: its fluffies come with the Parts' own pop-up.
    app->GetClock().Set(*CivilTime::Parse("2026-12-23T13:00:00"));
    // The target has to be named before LoadIsland is called. The clock now stands three hours on,
    // which gives the island new fluffies to report, and the 90 frames below leave time for the
    // journey.
    GameManager::instance->islandToBeLoaded = "Isle";
    GameManager::instance->LoadIsland();
    Frames(90);
    EXPECT_FALSE(Shown("Canvas/Welcome"));
    EXPECT_TRUE(Shown("Canvas/NewFluffies"));
}

// Each case changes a neutral record in one respect and compares the three counts. WhileAway takes
// the record, catalogue, island on screen, price list, bait timer and present time as arguments,
// so no scene has to be replayed per case.
TEST_F(WelcomeBackTest, WhileAwayCountsWhatCameBetweenLeavingAndNow) {
    // Isle is the island on screen; Other holds a hut (food 3). Left at 06:00, back at 10:00.
    LocalMs now = *CivilTime::Parse("2026-12-23T10:00:00");
    auto oa = [](const char* when) { return OADate::FromLocal(*CivilTime::Parse(when)); };
    game::CountDownTimer bait;  // one bait every 30 minutes, up to 5
    struct Case {
        const char* name;
        std::function<void(SaveManager::Data&)> set;
        int bait, islands, upgrades;
    } cases[] = {
        {"bait: 2 due at leaving, 4 (the cap) now", [&](SaveManager::Data& d) {
             // From 04:50 to 06:00 are 70 minutes, two whole steps of 30. By 10:00 ten steps have
             // passed, but with 1 in hand only 4 fit under the cap of 5. The news is the
             // difference, 4 - 2 = 2.
             d.baitAmt = 1;
             d.baitOA = oa("2026-12-23T04:50:00");
         }, 2, 0, 0},
        {"bait full already", [&](SaveManager::Data& d) {
             d.baitAmt = 5;
             d.baitOA = oa("2026-12-23T04:50:00");
         }, 0, 0, 0},
        {"bait before the fishing lesson", [&](SaveManager::Data& d) {
             d.fishingTutorialPart02Completed = false;
             d.baitAmt = 1;
             d.baitOA = oa("2026-12-23T04:50:00");
         }, 0, 0, 0},
        {"bait clock set back", [&](SaveManager::Data& d) {
             d.baitAmt = 1;
             d.baitOA = oa("2026-12-23T11:00:00");
         }, 0, 0, 0},
        {"left after now (clock set back)", [&](SaveManager::Data& d) {
             d.awayOA = oa("2026-12-23T12:00:00");
             d.baitAmt = 1;
             d.baitOA = oa("2026-12-23T04:50:00");
             d.islandSaves[1].lastResetOA = oa("2026-12-23T05:00:00");
         }, 0, 0, 0},
        {"other island's hearts came back at 08:00", [&](SaveManager::Data& d) {
             // Hearts return two hours after the reset here. A reset at 06:00 gives 08:00, inside
             // the absence; 03:00 gives 05:00, before leaving; 08:30 gives 10:30, still to come.
             // Only the first counts.
             d.islandSaves[1].lastResetOA = oa("2026-12-23T06:00:00");
         }, 0, 1, 0},
        {"other island's hearts were back before leaving", [&](SaveManager::Data& d) {
             d.islandSaves[1].lastResetOA = oa("2026-12-23T03:00:00");
         }, 0, 0, 0},
        {"other island's hearts not back yet", [&](SaveManager::Data& d) {
             d.islandSaves[1].lastResetOA = oa("2026-12-23T08:30:00");
         }, 0, 0, 0},
        {"other island without food", [&](SaveManager::Data& d) {
             d.islandSaves[1].lastResetOA = oa("2026-12-23T06:00:00");
             d.islandSaves[1].islandSlotStructure = {-1, -1};
         }, 0, 0, 0},
        {"the island on screen is its own set-up's", [&](SaveManager::Data& d) {
             // Isle is passed as the island on screen, so its hearts are left out of this count.
             // Its upgrades are not, as the next case shows.
             d.islandSaves[0].lastResetOA = oa("2026-12-23T06:00:00");
             d.islandSaves[0].islandSlotStructure = {0, -1};
         }, 0, 0, 0},
        {"upgrades came due on both", [&](SaveManager::Data& d) {
             // An upgrade comes due one day after the last purchase: at 07:00 for Isle and at
             // 09:59 for Other, one minute before the return.
             d.islandSaves[0].lastUpgradeOA = oa("2026-12-22T07:00:00");
             d.islandSaves[1].lastUpgradeOA = oa("2026-12-22T09:59:00");
         }, 0, 0, 2},
        {"upgrade due before leaving, and all bought", [&](SaveManager::Data& d) {
             // Isle's offer dates from 05:00, before leaving. Other's time falls within the
             // absence, but at level 2 both of its two prices are used up.
             d.islandSaves[0].lastUpgradeOA = oa("2026-12-22T05:00:00");
             d.islandSaves[1].lastUpgradeOA = oa("2026-12-22T07:00:00");
             d.islandSaves[1].upgradeLevel = 2;
         }, 0, 0, 0},
        {"upgrades before the tutorial's end", [&](SaveManager::Data& d) {
             d.tutorialPart2Completed = false;
             d.islandSaves[0].lastUpgradeOA = oa("2026-12-22T07:00:00");
         }, 0, 0, 0},
    };
    // The game is started only for the catalogue that GameManager holds; the records under test
    // are separate from the live one.
    Start(std::string(R"("islandSlotStructure": [0, -1], )") + kRecent, kDone);
    for (const Case& c : cases) {
        SaveManager::Data d;
        d.tutorialPart2Completed = true;
        d.mapTutorial = true;
        d.fishingTutorialPart02Completed = true;
        d.awayOA = oa("2026-12-23T06:00:00");
        d.islandSaves = {SaveManager::IslandSave("Isle", 2), SaveManager::IslandSave("Other", 2)};
        // With 09:00 for both times nothing is due by 10:00, so a count above zero comes from what
        // the case itself sets.
        for (auto& island : d.islandSaves) island.lastResetOA = island.lastUpgradeOA = oa("2026-12-23T09:00:00");
        d.islandSaves[1].islandSlotStructure = {0, -1};
        c.set(d);
        // Taken after the case's changes, so a later difference can only be WhileAway writing to
        // the record.
        std::string before = SaveManager::ToJson(d);
        WelcomeBack::News n = WelcomeBack::WhileAway(
            d, GameManager::instance->structureData.Get(), "Isle",
            [](const std::string& name) { return name == "Isle" ? std::vector<int>{100} : std::vector<int>{100, 200}; },
            &bait, now);
        EXPECT_EQ(n.bait, c.bait) << c.name;
        EXPECT_EQ(n.islands, c.islands) << c.name;
        EXPECT_EQ(n.upgrades, c.upgrades) << c.name;
        EXPECT_EQ(SaveManager::ToJson(d), before) << c.name << ": read only";
    }
}

TEST_F(WelcomeBackTest, TheUpgradesLineSaysWhatTheCheapestOnOfferStillNeeds) {
    // Isle's upgrade costs 100; Other's two cost 100 and 200. Left at 06:00, back at 10:00.
    LocalMs now = *CivilTime::Parse("2026-12-23T10:00:00");
    auto oa = [](const char* when) { return OADate::FromLocal(*CivilTime::Parse(when)); };
    auto prices = [](const std::string& name) {
        return name == "Isle" ? std::vector<int>{100} : std::vector<int>{100, 200};
    };
    struct Case {
        const char* name;
        int happiness;
        const char* isleUpgrade;   // when Isle's last upgrade was bought (due a day later)
        const char* otherUpgrade;
        // The level picks the next price: at 0 Other offers 100, at 1 it offers 200.
        int otherLevel;
        // The count covers offers that came due while away, but the shortfall is measured against
        // the cheapest of all on offer. In the third case Other's 200 came due, yet Isle's 100 was
        // already there, so 100 - 40 = 60. Enough happiness gives 0, no new offer also gives 0,
        // and happiness below zero counts as zero: 100, not 105.
        int upgrades, upgradeShort;
    } cases[] = {
        {"one due, short of it", 40, "2026-12-22T07:00:00", "2026-12-23T09:00:00", 0, 1, 60},
        {"one due, just affordable", 100, "2026-12-22T07:00:00", "2026-12-23T09:00:00", 0, 1, 0},
        {"the dearer came due, the cheaper was on offer before", 40, "2026-12-22T05:00:00", "2026-12-22T07:00:00", 1,
         1, 60},
        {"only the dearer on offer", 40, "2026-12-23T09:00:00", "2026-12-22T07:00:00", 1, 1, 160},
        {"nothing came due: nothing to say", 40, "2026-12-22T05:00:00", "2026-12-23T09:00:00", 0, 0, 0},
        {"happiness below zero in an old record", -5, "2026-12-22T07:00:00", "2026-12-23T09:00:00", 0, 1, 100},
    };
    for (const Case& c : cases) {
        SaveManager::Data d;
        d.tutorialPart2Completed = true;
        d.happiness = c.happiness;
        d.awayOA = oa("2026-12-23T06:00:00");
        d.islandSaves = {SaveManager::IslandSave("Isle", 2), SaveManager::IslandSave("Other", 2)};
        for (auto& island : d.islandSaves) island.lastResetOA = oa("2026-12-23T09:00:00");
        d.islandSaves[0].lastUpgradeOA = oa(c.isleUpgrade);
        d.islandSaves[1].lastUpgradeOA = oa(c.otherUpgrade);
        d.islandSaves[1].upgradeLevel = c.otherLevel;
        // Upgrades need neither the catalogue nor the bait timer, so both are passed as null.
        WelcomeBack::News n = WelcomeBack::WhileAway(d, nullptr, "Isle", prices, nullptr, now);
        EXPECT_EQ(n.upgrades, c.upgrades) << c.name;
        EXPECT_EQ(n.upgradeShort, c.upgradeShort) << c.name;
    }

    // On the card: the words give way to what is missing, and come back when one is affordable.
    for (int happiness : {30, 500}) {
        Reset();
        // The reset at 46379.41 keeps hearts off the card, and the purchase at 46378.3 puts the
        // offer at 07:12, while away. That leaves upgrades as the only line.
        Start(R"("fluffyCount": 3, "islandSlotStructure": [0, -1], "lastResetOA": 46379.41, "lastUpgradeOA": 46378.3)",
              std::string(kDone) + ", " + kAway + R"(, "happiness": )" + std::to_string(happiness));
        Frames(1);
        ASSERT_EQ(Lines(), "upgrades 1") << happiness;
        bool isShort = happiness < 100;
        // Need and Text share the row, and exactly one of them may show. The limit is the 100 that
        // Isle's upgrade costs: 30 falls short by 70, 500 does not.
        EXPECT_EQ(Shown("Canvas/Welcome/Panel/upgrades/Need"), isShort) << happiness;
        EXPECT_EQ(Shown("Canvas/Welcome/Panel/upgrades/Text"), !isShort) << happiness;
        if (isShort) {
            EXPECT_EQ(Text("Canvas/Welcome/Panel/upgrades/Need"), "Ready: 70 more");
        }
    }
}
