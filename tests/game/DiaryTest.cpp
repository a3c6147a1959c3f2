/*
 * Runs the diary's quests, award pop-up and book in a cut-down main scene and island, both written
 * as JSON. Start combines a catalogue of quests with a saved record and loads the game, which
 * tests the quests itself, writes each award into the record and shows it in the pop-up. The tests
 * then advance frame by frame and compare what is shown with what is saved. The catalogue cache
 * and the save record are static and outlive a scene, so a fresh start has to clear both. Wait,
 * the shop panel and the tutorial objects are used to hold the screen against an award.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/books/EventLogBook.h"
#include "game/core/GameManager.h"
#include "game/diary/DiaryData.h"
#include "game/diary/DiaryPopUp.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::DiaryData;
using game::DiaryPopUp;
using game::EventLogBook;
using game::GameManager;
using game::IslandController;
using game::SaveManager;
using Type = DiaryData::Data::DiaryType;

namespace {

// Each display owns a block of ten ids from 100 + 10 * i: entry 1 is object 110, with picture 111,
// name 112, description 113 and date 114. The ids written out in Main stay below 100, so the
// blocks cannot clash with them.
std::string Display(int i) {
    std::string n = std::to_string(i), base = std::to_string(100 + 10 * i);
    auto id = [&](int k) { return std::to_string(100 + 10 * i + k); };
    return R"({"id": )" + base + R"(, "name": "Entry)" + n + R"(", "children": [
        {"name": "Picture", "components": [{"type": "Image", "id": )" + id(1) + R"(}]},
        {"name": "Name", "components": [{"type": "Label", "id": )" + id(2) + R"(}]},
        {"name": "Desc", "components": [{"type": "Label", "id": )" + id(3) + R"(}]},
        {"name": "Date", "components": [{"type": "Label", "id": )" + id(4) + "}]}]}";
}

// Points at the ids Display hands out, with id(0) being the entry object itself. The two functions
// must keep the same numbering, or a slot would be tied to the wrong label.
std::string DisplayRecord(int i) {
    auto id = [&](int k) { return std::to_string(100 + 10 * i + k); };
    return R"({"slotNum": )" + std::to_string(i) + R"(, "diaryObject": {"ref": )" + id(0) + R"(}, "diaryImage": {"ref": )" + id(1) +
           R"(}, "title": {"ref": )" + id(2) + R"(}, "descriptionTMP": {"ref": )" + id(3) + R"(}, "dateTMP": {"ref": )" + id(4) + "}}";
}

// The game manager with the diary book, the award pop-up (its close clip hides it at the end,
// its Close button is what the back key presses) and nothing else of the screen.
std::string Main() {
    // The animator's states name clips that the fixture registers, so those must exist before this
    // scene loads. Shop is the only object listed under panels, which is why showing it counts as
    // covering the island. The tutorial's T4, T5 and T6 are bare objects whose visibility tells
    // the tests which step has been reached.
    return R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "diaryData": "dc", "structureData": "sc", "islandScenes": ["Isle"],
     "ui": {"canvas": {"ref": 1}, "eventLogBook": {"ref": 2}, "diaryPopUp": {"ref": 3}, "Tutorial": {"ref": 4}},
     "panels": [{"ref": 5}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "id": 1}], "children": [
    {"id": 2, "name": "Book", "active": false, "components": [{"type": "EventLogBook", "diaryCollectedTMP": {"ref": 20},
        "nextBtn": {"ref": 21}, "prvBtn": {"ref": 22}, "emptyNote": {"ref": 23},
        "diaryDisplays": [)" + DisplayRecord(0) + ", " + DisplayRecord(1) + ", " + DisplayRecord(2) + R"(]}],
     "children": [{"name": "Count", "components": [{"type": "Label", "id": 20}]}, {"id": 21, "name": "Next"},
                  {"id": 22, "name": "Prev"}, {"id": 23, "name": "Empty"},
                  )" + Display(0) + ", " + Display(1) + ", " + Display(2) + R"(]},
    {"id": 3, "name": "Pop", "active": false, "components": [
        {"type": "DiaryPopUp", "diaryImage": {"ref": 30}, "readButton": {"ref": 31}},
        {"type": "Animator", "controller": {"states": [{"name": "PopIn", "clip": "Idle"},
            {"name": "DiaryShake", "clip": "Shake"}, {"name": "DiaryClose", "clip": "Fold"}], "defaultState": "PopIn"}}],
     "children": [{"name": "Picture", "components": [{"type": "Image", "id": 30}]}, {"id": 31, "name": "Read"},
                  {"name": "Close", "components": [{"type": "Button", "onClick": [{"target": {"ref": 3}, "call": "DiaryPopUp.Close"}]}]}]},
    {"id": 4, "name": "Tutorial", "active": false,
     "components": [{"type": "TutorialScript", "TutorialObject4": {"ref": 42}, "TutorialObject5": {"ref": 40},
                     "TutorialObject6": {"ref": 41}}],
     "children": [{"id": 40, "name": "T5", "active": false}, {"id": 41, "name": "T6", "active": false},
                  {"id": 42, "name": "T4", "active": false}]},
    {"id": 5, "name": "Shop", "active": false}]}]})";
}

// Three slots, two free fluffies, one upgrade structure with two spots.
const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController",
     "islandFluffies": [{"ref": 20}, {"ref": 21}],
     "islandSlots": [{"structureTransform": {"ref": 10}}, {"structureTransform": {"ref": 11}}, {"structureTransform": {"ref": 12}}],
     "islandUpgrades": [{"_upgradeStructure": {"ref": 30}}]}]},
  {"id": 10, "name": "Slot 0"}, {"id": 11, "name": "Slot 1"}, {"id": 12, "name": "Slot 2"},
  {"id": 20, "name": "Free 0", "active": false}, {"id": 21, "name": "Free 1", "active": false},
  {"id": 30, "name": "Upgrade", "active": false, "components": [{"type": "Structure", "fluffyActivity": [{"ref": 31}, {"ref": 32}]}],
   "children": [{"id": 31, "name": "Spot 0", "active": false}, {"id": 32, "name": "Spot 1", "active": false}]}]})";

// Structures 0..7, each food 1 and a hut with two spots.
std::string Structures() {
    // A structure's number is its position in this list. The quest cases use numbers up to 7,
    // hence eight entries.
    std::string out = R"({"structureData": [)";
    for (int i = 0; i < 8; ++i) out += std::string(i ? ", " : "") + R"({"food": 1, "structurePrefab": "Hut"})";
    return out + "]}";
}

// Both spots start hidden. A shown spot is how a fluffy at the structure is represented, so tests
// switch one on to put a fluffy there.
const char* kHut = R"({"name": "Hut", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}]}],
  "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "active": false}]})";

// One entry per quest, named "E<i>" with picture "p<i>".
std::string Catalogue(const std::vector<std::string>& quests) {
    // Each quest is a raw JSON fragment spliced into its entry, and its position in the vector
    // becomes the diary number. The tests can therefore read E3 or p3 as entry 3 wherever it turns
    // up.
    std::string out = R"({"data": [)";
    for (size_t i = 0; i < quests.size(); ++i) {
        std::string n = std::to_string(i);
        out += std::string(i ? ", " : "") + R"({"diaryImage": "p)" + n + R"(", "_name": {"EN": "E)" + n +
               R"("}, "_description": {"EN": "D)" + n + R"("}, )" + quests[i] + "}";
    }
    return out + "]}";
}

// An empty list asks for no structure, so any island meets it and the entry is earned at the first
// test.
const char* kAtOnce = R"("diaryType": "StructureBuilt", "StructureBuiltNum": [])";
// The records used here hold at most two fluffies, so this quest stays unmet and only fills a
// place in the catalogue.
const char* kNever = R"("diaryType": "IslandFluffyCount", "TotalFluffyNum": 1000)";

class DiaryTest : public test::GameTest {
protected:
    DiaryTest() {
        // A fixed start makes the award dates repeatable and keeps the dates written in the
        // records in the past.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        // Six pictures, p0 to p5, cover the largest catalogue used here, which has five entries.
        for (int i = 0; i < 6; ++i) AssetIndex::Current().AddInMemory(AssetKind::Sprite, "p" + std::to_string(i), "<svg/>");
        AssetIndex::Current().AddInMemory(AssetKind::Data, "sc", Structures());
        AssetIndex::Current().AddInMemory(AssetKind::Anim, "Idle", R"({"length": 0.1, "tracks": []})");
        // Shake carries no event, so the pop-up stays up after it. Fold calls SetInActive at its
        // last moment, and that event is what hides the pop-up.
        AssetIndex::Current().AddInMemory(AssetKind::Anim, "Shake", R"({"length": 0.5, "tracks": []})");
        AssetIndex::Current().AddInMemory(AssetKind::Anim, "Fold",
                                          R"({"length": 0.25, "tracks": [], "events": [{"time": 0.25, "call": "DiaryPopUp.SetInActive"}]})");
        AddTemplate("Hut", kHut);
        AddScene("GameManager", Main());
        AddScene("Isle", kIsle);
    }
    // The cached catalogue belongs to this test's quests and would otherwise be carried into the
    // next one.
    ~DiaryTest() override { DiaryData::ClearCache(); }

    // Starts the game (main scene and the island) with this catalogue and record.
    void Start(const std::vector<std::string>& quests, const std::string& record) {
        // The scenes go first, so no live component is left holding on to the record when it is
        // reset. The catalogue and the saved text must both be in place before the load that reads
        // them.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        DiaryData::ClearCache();
        AssetIndex::Current().AddInMemory(AssetKind::Data, "dc", Catalogue(quests));
        store.SetString("save", record);
        app->Scenes().LoadNow("GameManager", false);
        // The island is a scene of its own, brought in by the main scene; these frames give it
        // time to arrive.
        Frames(3);
    }
    // Goes through the saved text, so only what SaveGame writes survives. It starts with quests_
    // rather than an argument, so a test that restarts must keep its catalogue there.
    void Restart() {
        DiaryData::ClearCache();  // a new run reads the catalogue afresh
        SaveManager::SaveGame();
        Start(quests_, store.GetString("save"));
    }
    // Runs frames of 1/60 s until the pop-up is shown (or a limit); returns the seconds waited.
    double UntilShown(double limit = 5) {
        // Returns 0 when the pop-up is already up. When it never comes, the loop ends only once t
        // has reached the limit, so expecting at least the limit, as in EXPECT_GE(UntilShown(3),
        // 3.0), says that it stayed away.
        double t = 0;
        while (!Shown("Canvas/Pop") && t < limit) {
            Frames(1);
            t += 1.0 / 60;
        }
        return t;
    }
    std::string Picture() { return Get<Image>("Canvas/Pop/Picture")->sprite.Name(); }
    // Entry numbers in the order of the record, which is the order of the awards.
    std::vector<int> Awarded() {
        std::vector<int> out;
        for (const auto& d : SaveManager::data->diaryCollected) out.push_back(d.diaryNum);
        return out;
    }
    // Looked up at each call, because every start builds a new book and an old pointer would
    // dangle.
    EventLogBook* Book() { return Get<EventLogBook>("Canvas/Book"); }
    DiaryData* Diary() { return GameManager::instance->diaryData.Get(); }

    std::vector<std::string> quests_;
};

// lastResetOA counts days, as DateOA does: 46379.41 is about 09:50 on 23 December 2026, ten
// minutes before the time the fixture sets the clock to. The fluffyCount of 2 is what the counting
// quests are measured against.
const char* kRecord = R"({"islandSaves": [{"islandName": "Isle", "fluffyCount": 2, "lastResetOA": 46379.41,
    "islandSlotStructure": [-1, -1, -1]}], "mapTutorial": true, "tutorialPart1Completed": true, "tutorialPart2Completed": true})";

}  // namespace

TEST_F(DiaryTest, QuestsAreTestedAgainstTheIslandByTheirKind) {
    // With nothing to be earned, no award or pop-up interferes while the island is rearranged by
    // hand.
    quests_ = {kNever};
    Start(quests_, kRecord);
    IslandController* island = IslandController::instance;
    ASSERT_NE(island, nullptr);
    GameObject* upgrade = Find("Upgrade");
    // Sets each slot's number and the structure standing on it together, since some quests read
    // the number and others look for a fluffy at the structure. The vector needs one number per
    // slot, and a negative one leaves the slot empty. The old structure is destroyed before its
    // reference is dropped, or it would stay in the scene.
    auto setSlots = [&](std::vector<int> numbers, int spotShownAt) {
        for (size_t s = 0; s < island->islandSlots.size(); ++s) {
            auto& slot = island->islandSlots[s];
            slot.structureNum = numbers[s];
            if (GameObject* old = slot._structure.Get()) DestroyNow(old);
            slot._structure.Reset();
            if (numbers[s] < 0) continue;
            slot._structure.Reset(Instantiate(TemplateRef("Hut"), slot.structureTransform.Get()));
            // The second spot is used, so a check that looked only at the first would fail.
            if (static_cast<int>(s) == spotShownAt) slot._structure->Child(1)->SetActive(true);
        }
    };
    struct Case {
        const char* what;
        DiaryData::Data entry;
        std::vector<int> slots;
        int spotShownAt;   // the slot whose structure has a fluffy at it, or -1
        int freeShown;     // the free fluffy shown, or -1
        int upgradeState;  // 0 hidden, 1 shown and empty, 2 shown with a fluffy
        bool met;
    };
    auto entry = [](Type t, auto&& fill) {
        DiaryData::Data d;
        d.diaryType = t;
        fill(d);
        return d;
    };
    auto built = [&](std::vector<int> wanted) { return entry(Type::StructureBuilt, [&](auto& d) { d.StructureBuiltNum = wanted; }); };
    auto activity = [&](int n) { return entry(Type::StructureActivity, [&](auto& d) { d.structureNum = n; }); };
    auto free = [&](const char* isle, int n) {
        return entry(Type::IslandActivity, [&](auto& d) { d.islandName = isle; d.fluffyActivityNum = n; });
    };
    auto upgraded = [&](const char* isle, int n) {
        return entry(Type::IslandUpgradeActivity, [&](auto& d) { d.islandName = isle; d.upgradeNum = n; });
    };
    auto count = [&](int n) { return entry(Type::IslandFluffyCount, [&](auto& d) { d.TotalFluffyNum = n; }); };
    // The built cases treat the list as a count, in any order: {5, 5} against slots 5, 7 and empty
    // finds one 5 and is not met, while slots 7, 5, 5 hold two and meet it. An index the island
    // lacks, such as fluffy 7 of two or upgrade 3 of one, has to give false rather than read past
    // the end.
    Case cases[] = {
        {"built 5 and 7, slots 7 and 5", built({5, 7}), {7, -1, 5}, -1, -1, 0, true},
        {"built 5 and 7, slots 5 and 7", built({5, 7}), {5, 7, -1}, -1, -1, 0, true},
        {"built 5 and 7, only 5", built({5, 7}), {5, 5, -1}, -1, -1, 0, false},
        {"built 5 twice, one slot", built({5, 5}), {5, 7, -1}, -1, -1, 0, false},
        {"built 5 twice, two slots", built({5, 5}), {7, 5, 5}, -1, -1, 0, true},
        {"built nothing listed", built({}), {-1, -1, -1}, -1, -1, 0, true},
        {"activity: the structure stands, nobody at it", activity(3), {3, -1, -1}, -1, -1, 0, false},
        {"activity: a fluffy at it", activity(3), {-1, 3, -1}, 1, -1, 0, true},
        {"activity: a fluffy at another structure", activity(3), {3, 4, -1}, 1, -1, 0, false},
        {"free fluffy shown on its island", free("Isle", 1), {-1, -1, -1}, -1, 1, 0, true},
        {"free fluffy, another one shown", free("Isle", 1), {-1, -1, -1}, -1, 0, 0, false},
        {"free fluffy on another island", free("Greenland", 1), {-1, -1, -1}, -1, 1, 0, false},
        {"free fluffy the island lacks", free("Isle", 7), {-1, -1, -1}, -1, 1, 0, false},
        {"upgrade not bought", upgraded("Isle", 0), {-1, -1, -1}, -1, -1, 0, false},
        {"upgrade bought, nobody at it", upgraded("Isle", 0), {-1, -1, -1}, -1, -1, 1, false},
        {"upgrade with a fluffy", upgraded("Isle", 0), {-1, -1, -1}, -1, -1, 2, true},
        {"upgrade with a fluffy, another island", upgraded("Greenland", 0), {-1, -1, -1}, -1, -1, 2, false},
        {"upgrade the island lacks", upgraded("Isle", 3), {-1, -1, -1}, -1, -1, 2, false},
        {"two fluffies, two needed", count(2), {-1, -1, -1}, -1, -1, 0, true},
        {"two fluffies, three needed", count(3), {-1, -1, -1}, -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSlots(c.slots, c.spotShownAt);
        // Every case sets the slots, free fluffies and upgrade anew, so nothing carries over from
        // the one before. With freeShown at -1 no index matches and both fluffies are hidden.
        for (int f = 0; f < 2; ++f) island->islandFluffies[f]->SetActive(f == c.freeShown);
        upgrade->SetActive(c.upgradeState > 0);
        upgrade->Child(0)->SetActive(c.upgradeState == 2);
        EXPECT_EQ(EventLogBook::QuestMet(c.entry, *island, *SaveManager::data), c.met);
    }
}

TEST_F(DiaryTest, EntriesMetTogetherAreAwardedInCatalogueOrderOneAtATimeEachWithItsTime) {
    quests_ = {kNever, kAtOnce, kNever, kAtOnce};
    Start(quests_, kRecord);
    ASSERT_TRUE(Shown("Canvas/Pop")) << "the screen is free: the first award comes at once";
    EXPECT_EQ(Picture(), "p1");
    EXPECT_EQ(Awarded(), std::vector<int>{1});
    EXPECT_NE(store.GetString("save").find(R"("diaryCollected":[{"diaryNum":1,)"), std::string::npos) << "saved at once";
    // Entry 3 was met in the same test as entry 1, but it stays queued and out of the record until
    // its own page is shown.
    EXPECT_EQ(Book()->diaryToBeCollected, std::vector<int>{3});

    // However long the first stays open, the second waits for it.
    for (int i = 0; i < 5 * 60; ++i) Frames(1);
    EXPECT_EQ(Awarded(), std::vector<int>{1});
    EXPECT_EQ(Picture(), "p1");

    // Hides the page at once, without the folding clip, so the wait measured next is the award's
    // alone.
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    double waited = UntilShown();
    // One second of polling plus three frames of slack.
    EXPECT_LE(waited, 1.05) << "the award polls once a second";
    EXPECT_EQ(Picture(), "p3");
    EXPECT_EQ(Awarded(), (std::vector<int>{1, 3}));
    const auto& d = SaveManager::data->diaryCollected;
    // The dates count days, so the difference times 86400 is in seconds. The first page alone
    // stayed open for five.
    EXPECT_GT((d[1].DateOA - d[0].DateOA) * 86400, 5.0) << "each award carries the time it was made";
    EXPECT_TRUE(Diary()->data[1].collected && Diary()->data[3].collected);
    EXPECT_FALSE(Diary()->data[0].collected);
    EXPECT_TRUE(Book()->diaryToBeCollected.empty());

    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    EXPECT_GE(UntilShown(3), 3.0) << "nothing more to award";
}

TEST_F(DiaryTest, WhileAPopUpHoldsTheScreenTheAwardWaitsAndComesWithinASecondOfItsEnd) {
    quests_ = {kAtOnce};
    Start(quests_, kRecord);
    // A new start with the screen held, as the island's new-fluffies pop-up holds it.
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    // Start has already awarded entry 0. The record and the catalogue's collected flag both have
    // to be undone before CheckQuest will queue it again.
    SaveManager::data->diaryCollected.clear();
    Diary()->data[0].collected = false;
    // The hold must be in place before the quests are tested, since on a free screen the award
    // comes at once.
    GameManager::instance->Wait = true;
    Book()->CheckQuest();
    EXPECT_GE(UntilShown(4), 4.0);
    GameManager::instance->Wait = false;
    EXPECT_LE(UntilShown(), 1.05);
    EXPECT_EQ(Awarded(), std::vector<int>{0});
}

TEST_F(DiaryTest, WhileAPanelCoversTheIslandTheAwardWaitsForThePlayerToComeBack) {
    quests_ = {kAtOnce};
    Start(quests_, kRecord);
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    SaveManager::data->diaryCollected.clear();
    Diary()->data[0].collected = false;
    // Wait stays untouched here: the open panel alone has to keep the award back.
    Find("Canvas/Shop")->SetActive(true);
    Book()->CheckQuest();
    EXPECT_GE(UntilShown(3), 3.0) << "no page over the build shop";
    Find("Canvas/Shop")->SetActive(false);
    EXPECT_LE(UntilShown(), 1.05);
    EXPECT_EQ(Awarded(), std::vector<int>{0});
}

TEST_F(DiaryTest, AnotherTestWhileAPageIsOpenWaitsForItInsteadOfCoveringIt) {
    quests_ = {kAtOnce, kNever, kAtOnce};
    Start(quests_, kRecord);
    ASSERT_EQ(Picture(), "p0");
    // Another island starts while the first page is still open.
    Book()->CheckQuest();
    Frames(3 * 60);
    EXPECT_EQ(Picture(), "p0");
    EXPECT_EQ(Awarded(), std::vector<int>{0});
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    EXPECT_LE(UntilShown(), 1.05);
    EXPECT_EQ(Picture(), "p2");
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    EXPECT_GE(UntilShown(3), 3.0) << "each entry once";
    EXPECT_EQ(Awarded(), (std::vector<int>{0, 2}));
}

TEST_F(DiaryTest, AnEntryAwardedBeforeARestartIsNotTestedAgain) {
    quests_ = {kAtOnce, kAtOnce};
    Start(quests_, kRecord);
    ASSERT_EQ(Awarded(), std::vector<int>{0});
    double first = SaveManager::data->diaryCollected[0].DateOA;
    // Entry 1 was queued but not awarded when the game stopped. The queue is not relied on: the
    // new start tests the quests again and finds entry 1 as the only one left.
    Restart();  // before the second award
    ASSERT_TRUE(Shown("Canvas/Pop"));
    EXPECT_EQ(Picture(), "p1") << "entry 0 is marked collected from the record";
    EXPECT_EQ(Awarded(), (std::vector<int>{0, 1}));
    // Compared exactly, so the date has to come through the saved text without losing any digits.
    EXPECT_EQ(SaveManager::data->diaryCollected[0].DateOA, first);
    EXPECT_TRUE(Book()->diaryToBeCollected.empty());
}

TEST_F(DiaryTest, ThePopUpShakesAtTheFirstTapAndFoldsAwayAtTheNextOrAtTheBackKey) {
    quests_ = {kAtOnce, kAtOnce};
    Start(quests_, kRecord);
    auto* popUp = Get<DiaryPopUp>("Canvas/Pop");
    auto* animator = Get<Animator>("Canvas/Pop");
    popUp->Clicked();
    EXPECT_EQ(animator->CurrentState(), "DiaryShake");
    // Forty frames are about 0.67 s, longer than the shake of 0.5 s, so the pop-up is seen to
    // outlast it.
    Frames(40);
    EXPECT_TRUE(Shown("Canvas/Pop"));
    popUp->Clicked();
    EXPECT_EQ(animator->CurrentState(), "DiaryClose");
    int frames = 0;
    // The fold of 0.25 s takes 15 frames at 60 a second, and the bounds below allow one either
    // way. The limit of 30 keeps a pop-up that never closes from hanging the test.
    while (Shown("Canvas/Pop") && frames < 30) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 14) << "it folds for a quarter of a second";
    EXPECT_LE(frames, 16) << "and the end of the fold hides it";

    ASSERT_LE(UntilShown(), 1.05);
    EXPECT_FALSE(popUp->tapped) << "each showing starts untapped";
    // Back presses the scene's Close button. The pop-up has not been tapped this time, so closing
    // this way skips the shake.
    GameManager::instance->Back();
    EXPECT_EQ(animator->CurrentState(), "DiaryClose") << "the back key closes it as its close path does";
    Frames(16);
    EXPECT_FALSE(Shown("Canvas/Pop"));
    EXPECT_EQ(Awarded(), (std::vector<int>{0, 1}));
}

TEST_F(DiaryTest, TheBookListsAwardsThreeAPageInTheOrderTheyWereEarned) {
    quests_ = {kNever, kNever, kNever, kNever, kNever};
    auto record = [](const std::string& awards) {
        return R"({"islandSaves": [{"islandName": "Isle"}], "mapTutorial": true, "tutorialPart2Completed": true,
                   "diaryCollected": [)" + awards + "]}";
    };
    // Pages as names, "-" for a hidden display; then the arrows (prev, next).
    auto page = [&]() {
        std::string out;
        for (int i = 0; i < 3; ++i) {
            std::string path = "Canvas/Book/Entry" + std::to_string(i);
            out += (i ? "|" : "") + (Shown(path) ? Text(path + "/Name") : std::string("-"));
        }
        return out + " " + (Shown("Canvas/Book/Prev") ? "<" : ".") + (Shown("Canvas/Book/Next") ? ">" : ".");
    };
    struct Case {
        const char* awards;
        const char* count;
        std::vector<std::string> pages;
    } cases[] = {
        {"", "0 / 5", {"-|-|- .."}},
        {R"({"diaryNum": 2, "DateOA": 46000}, {"diaryNum": 0, "DateOA": 46001}, {"diaryNum": 4, "DateOA": 46002})", "3 / 5",
         {"E2|E0|E4 .."}},
        {R"({"diaryNum": 2, "DateOA": 46000}, {"diaryNum": 0, "DateOA": 46001}, {"diaryNum": 4, "DateOA": 46002},
            {"diaryNum": 1, "DateOA": 46003})", "4 / 5", {"E2|E0|E4 .>", "E1|-|- <."}},
        // an entry number the catalogue lacks is left out, not shown as a gap
        {R"({"diaryNum": 3, "DateOA": 46000}, {"diaryNum": 99, "DateOA": 46001}, {"diaryNum": -1, "DateOA": 46001},
            {"diaryNum": 1, "DateOA": 46002})", "2 / 5", {"E3|E1|- .."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.awards);
        Start(quests_, record(c.awards));
        // Taken after the start, which may write the save itself, so that only changes made by
        // reading the book would show.
        std::string before = store.GetString("save");
        Find("Canvas/Book")->SetActive(true);
        EXPECT_EQ(Text("Canvas/Book/Count"), c.count);
        EXPECT_EQ(Shown("Canvas/Book/Empty"), std::string(c.count) == "0 / 5");
        EXPECT_EQ(page(), c.pages[0]);
        for (size_t p = 1; p < c.pages.size(); ++p) {
            Book()->NextPage();
            EXPECT_EQ(page(), c.pages[p]);
        }
        // Turns back as many pages as were turned forward; with a single page neither loop runs.
        for (size_t p = c.pages.size() - 1; p > 0; --p) Book()->PrvPage();
        EXPECT_EQ(page(), c.pages[0]);
        // Closed on a later page, the book opens at the first again.
        if (c.pages.size() > 1) {
            Book()->NextPage();
            Find("Canvas/Book")->SetActive(false);
            Find("Canvas/Book")->SetActive(true);
            EXPECT_EQ(page(), c.pages[0]);
        }
        EXPECT_EQ(store.GetString("save"), before) << "reading the book changes nothing";
        Find("Canvas/Book")->SetActive(false);
    }
    EXPECT_TRUE(log.Contains("the save lists diary entry 99, which the diary does not have"));
}

TEST_F(DiaryTest, TheDateIsTheLocalCalendarDayOfTheAward) {
    struct Case {
        const char* when;
        const char* shown;
    } cases[] = {
        {"2026-03-05T23:59:59.999", "5 . 3 . 2026"},
        {"2026-03-06T00:00:00", "6 . 3 . 2026"},
        {"2026-12-31T23:59:00", "31 . 12 . 2026"},
        {"1999-01-01T12:00:00", "1 . 1 . 1999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventLogBook::DateText(OADate::FromLocal(*CivilTime::Parse(c.when))), c.shown) << c.when;
    }
    // The book shows it.
    quests_ = {kNever};
    // fmt's "{}" writes the shortest text that reads back as the same double, so the milliseconds
    // before midnight survive the trip through the save.
    Start(quests_, R"({"islandSaves": [{"islandName": "Isle"}], "mapTutorial": true, "diaryCollected": [{"diaryNum": 0,
        "DateOA": )" + fmt::format("{}", OADate::FromLocal(*CivilTime::Parse("2026-03-05T23:59:59.999"))) + "}]}");
    Find("Canvas/Book")->SetActive(true);
    EXPECT_EQ(Text("Canvas/Book/Entry0/Date"), "5 . 3 . 2026");
    EXPECT_EQ(Text("Canvas/Book/Entry0/Desc"), "D0");
    EXPECT_EQ(Get<Image>("Canvas/Book/Entry0/Picture")->sprite.Name(), "p0");
}

TEST_F(DiaryTest, InTheTutorialsSecondPartTheAwardFollowsTheGreetingAndLeadsToTheLastStep) {
    // Entry 0 was awarded before; part 2 empties the diary, so it is earned again in this run.
    quests_ = {kAtOnce, kNever, kAtOnce};
    // Part 1 is completed and part 2 is not, which is what makes this start play the tutorial's
    // second part and empty the diary.
    Start(quests_, R"({"islandSaves": [{"islandName": "Isle"}], "mapTutorial": true, "tutorialPart1Completed": true,
        "diaryCollected": [{"diaryNum": 0, "DateOA": 46000}]})");
    EXPECT_TRUE(SaveManager::data->diaryCollected.empty());
    // Two waits are needed: the first covers the time until the greeting appears, the second shows
    // that it keeps the award back for as long as Wait is set.
    EXPECT_GE(UntilShown(2), 2.0) << "no award before the greeting";
    EXPECT_TRUE(Shown("Canvas/Tutorial/T5"));
    EXPECT_GE(UntilShown(2), 2.0) << "nor while the greeting holds the screen";
    GameManager::instance->Wait = false;  // the greeting's dialogue ends
    EXPECT_LE(UntilShown(), 1.05);
    EXPECT_EQ(Picture(), "p0");
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    EXPECT_LE(UntilShown(), 1.05);
    EXPECT_EQ(Picture(), "p2");
    EXPECT_FALSE(Shown("Canvas/Tutorial/T6")) << "the last step waits for the last award";
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    // Just over one second, enough for the next poll to find the queue empty and move on to the
    // last step.
    Frames(62);
    EXPECT_TRUE(Shown("Canvas/Tutorial/T6"));
    EXPECT_EQ(Awarded(), (std::vector<int>{0, 2}));
}

TEST_F(DiaryTest, AnAwardDuringTheTutorialsFirstPartLeavesItAloneAndIsEarnedAgainInPart2) {
    // A start in the middle of part 1 with the first structure already standing.
    quests_ = {kAtOnce};
    // Neither part is marked completed, so the tutorial is still in its first part.
    Start(quests_, R"({"islandSaves": [{"islandName": "Isle"}], "mapTutorial": true})");
    ASSERT_TRUE(Shown("Canvas/Pop"));
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    Frames(62);
    EXPECT_FALSE(Shown("Canvas/Tutorial/T6"));

    // Part 1 ends and the main scene starts again in the same run.
    SaveManager::data->tutorialPart1Completed = true;
    SaveManager::SaveGame();
    app->Scenes().LoadNow("GameManager", false);
    EXPECT_GE(UntilShown(2.2), 2.2) << "the greeting first";
    ASSERT_TRUE(Shown("Canvas/Tutorial/T5"));
    GameManager::instance->Wait = false;
    EXPECT_LE(UntilShown(), 1.05) << "the emptied diary's entry is earned again";
    Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
    Frames(62);
    EXPECT_TRUE(Shown("Canvas/Tutorial/T6"));
}

// Start after start with the first structure standing and "Well done" never tapped: its box
// and the award share the screen one after the other, whichever came first, never one over
// the other.
TEST_F(DiaryTest, TheWellDoneBoxAndTheAwardNeverShowTogether) {
    quests_ = {kAtOnce};
    const std::string record = R"({"islandSaves": [{"islandName": "Isle", "islandSlotStructure": [0, -1, -1]}], "mapTutorial": true})";
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Start(quests_, record);
        GameManager::instance->Wait = false;  // the set-up's pop-up of new fluffies is closed
        bool together = false, box = false;
        // Looks at the state before each frame is run, the first look being right after the start,
        // for three seconds in all. The flags only accumulate, so a single frame with both on
        // screen is enough to fail.
        for (int f = 0; f < 180; ++f, Frames(1)) {
            together |= Shown("Canvas/Pop") && Shown("Canvas/Tutorial/T4");
            box |= Shown("Canvas/Tutorial/T4");
        }
        EXPECT_FALSE(together);
        EXPECT_TRUE(box || Shown("Canvas/Pop")) << "one of them is up";
        // Either of the two may come first. Each branch closes the one that is up and expects the
        // other to follow.
        if (Shown("Canvas/Pop")) {
            Get<DiaryPopUp>("Canvas/Pop")->SetInActive();
            Frames(65);
            EXPECT_TRUE(Shown("Canvas/Tutorial/T4")) << "the box comes once the award is folded";
        } else {
            ASSERT_TRUE(Shown("Canvas/Tutorial/T4"));
            Find("Canvas/Tutorial/T4")->SetActive(false);
            EXPECT_LE(UntilShown(), 1.05) << "the award comes once the box is closed";
        }
        EXPECT_FALSE(Shown("Canvas/Pop") && Shown("Canvas/Tutorial/T4"));
    }
}

TEST(DiaryDataTest, LookForDataFindsTheLastEntryWithThePictureAndLeavesTheFieldWithoutOne) {
    DiaryData diary;
    for (const char* p : {"a", "b", "a", "c"}) {
        diary.data.emplace_back();
        diary.data.back().diaryImage = SpriteRef(p);
    }
    struct Case {
        const char* picture;
        int expected;
    } cases[] = {{"a", 2}, {"b", 1}, {"c", 3}, {"z", 42}};
    for (const Case& c : cases) {
        // 42 lies outside the four entries, so it shows whether the field was written. Picture a
        // stands at 0 and 2 and gives 2; z matches nothing, so the call returns false and 42
        // stays.
        diary.diaryNumToBeFound = 42;
        diary.iconToBeFound = SpriteRef(c.picture);
        EXPECT_EQ(diary.LookForData(), c.expected != 42) << c.picture;
        EXPECT_EQ(diary.diaryNumToBeFound, c.expected) << c.picture;
    }
}

TEST_F(DiaryTest, TheAwardsReadButtonOpensTheDiaryAtThePageJustEarned) {
    quests_ = {kNever, kNever, kNever, kAtOnce};
    // Three earlier awards fill the first page exactly, which makes entry 3 the fourth award. At
    // three a page its position 3 falls on the second page, in the first display.
    Start(quests_, R"({"islandSaves": [{"islandName": "Isle", "lastResetOA": 46379.41, "islandSlotStructure": [-1, -1, -1]}],
        "mapTutorial": true, "tutorialPart1Completed": true, "tutorialPart2Completed": true,
        "diaryCollected": [{"diaryNum": 0, "DateOA": 46000}, {"diaryNum": 1, "DateOA": 46001}, {"diaryNum": 2, "DateOA": 46002}]})");
    UntilShown();
    ASSERT_TRUE(Shown("Canvas/Pop"));
    EXPECT_TRUE(Shown("Canvas/Pop/Read"));
    Get<DiaryPopUp>("Canvas/Pop")->Read();
    // One second leaves ample time for the quarter-second fold and for the book to open.
    Frames(60);
    EXPECT_FALSE(Shown("Canvas/Pop"));
    ASSERT_TRUE(Shown("Canvas/Book"));
    // The fourth award is the first of the second page.
    EXPECT_TRUE(Shown("Canvas/Book/Entry0"));
    EXPECT_EQ(Text("Canvas/Book/Entry0/Name"), "E3");
    EXPECT_FALSE(Shown("Canvas/Book/Entry1"));
    EXPECT_TRUE(Shown("Canvas/Book/Prev"));
    // Opened the usual way afterwards, the book starts at its first page again.
    Find("Canvas/Book")->SetActive(false);
    Find("Canvas/Book")->SetActive(true);
    EXPECT_EQ(Text("Canvas/Book/Entry0/Name"), "E0");
}

TEST_F(DiaryTest, DuringTheTutorialTheAwardOffersNoWayIntoTheDiary) {
    quests_ = {kAtOnce};
    Start(quests_, R"({"islandSaves": [{"islandName": "Isle"}], "mapTutorial": true, "tutorialPart1Completed": true})");
    // Gives the greeting time to appear and take the screen. Clearing Wait before that would not
    // end it, and the award would go on waiting.
    UntilShown(2);
    GameManager::instance->Wait = false;  // the greeting's dialogue ends
    UntilShown();
    ASSERT_TRUE(Shown("Canvas/Pop"));
    EXPECT_FALSE(Shown("Canvas/Pop/Read"));
}
