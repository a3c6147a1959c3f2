/*
 * Checks how the player's record is loaded, repaired, changed and written back, and what the home
 * screen tells the player about it. Most tests put a text under the key "save", call LoadGame, and
 * look at the record in memory, the load's outcome, the log and the copy kept under a
 * "save.damaged" key. Others follow SaveGame: several saves in a frame become one write, and
 * broken content stops writing. The record, the current store and the clock are shared statics, so
 * each fixture sets them up and puts them back. The last tests use stores on disk, which have to
 * be closed before a file's bytes are changed or the next start is played.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Codecs.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ContentErrors.h"
#include "engine/storage/SettingsStore.h"
#include "game/save/SaveManager.h"
#include "support/EngineFixture.h"
#include "game/save/SaveNotice.h"

using namespace engine;
using game::SaveManager;

namespace {

// Gives each test its own store, a fixed clock and a log it can search, with no record loaded yet.
class SaveTest : public ::testing::Test {
protected:
    // The store is made current before any load, as SaveManager reads and writes through the
    // current one. The fixed time shows up in expected texts: six in the morning is 6 / 24 = 0.25
    // of a day, hence 46379.25 in the new record's dates and in the damaged keys.
    SaveTest() {
        SettingsStore::SetCurrent(&store);
        Clock::Current().Set(*CivilTime::Parse("2026-12-23T06:00:00"));
        SaveManager::data.reset();
    }
    // The store is a member and dies right after this body, so it must stop being the current one
    // here. The record and the clock would otherwise carry over into the next test.
    ~SaveTest() override {
        SaveManager::data.reset();
        SettingsStore::SetCurrent(nullptr);
        Clock::Current().UseReal();
    }
    // Lists the kept copies a test can have produced. The key carries the time of the load, and a
    // second copy at the same time gets ".2" at its end; with the clock standing still, these two
    // names cover one or two damaged loads.
    std::vector<std::string> DamagedKeys() const {
        std::vector<std::string> keys;
        for (const char* k : {"save.damaged.46379.25", "save.damaged.46379.25.2"})
            if (store.HasKey(k)) keys.push_back(k);
        return keys;
    }
    SettingsStore store{std::string()};
    LogCapture log;
};

// The exact text of a new game's first save, compared byte for byte, so the order of members and
// the way numbers are written count too. Other tests use it as a valid record in which a single
// value is swapped, so a member added to the saved record has to be added here as well.
const char* kNewRecord =
    R"({"islandSaves":[{"islandName":"Greenland","fluffyCount":0,"lastResetOA":46379.25,"upgradeLevel":0,)"
    R"("lastUpgradeOA":46379.25,"islandSlotStructure":[-1,-1,-1,-1],"activeFluffies":[],"islandEvents":[],"fishCaughtCount":0}],)"
    R"("happiness":2000,"BGMVolumn":1.0,"SFXVolumn":1.0,"diaryCollected":[],"tutorialPart1Completed":false,)"
    R"("tutorialPart2Completed":false,"eventsNum":0,"mapTutorial":false,"islandUpgradeTutorial":false,)"
    R"("eventsCollected":[],)"
    R"("islandRating":0,"islandLevel":0,"islandRatingTutorial":false,"baitAmt":0,"fishesCollected":[],"baitOA":0.0,)"
    R"("fishingTutorialPart01Completed":false,"fishingTutorialPart02Completed":false,"ratingDone":false,"startCounting":false,)"
    R"("gameStartOA":0.0,"playTimeMin":0,"firstIAP":false,"awayOA":0.0,"playTimeSeconds":0.0,"grantedTransactions":[],"shopSeenLevels":[]})";

}  // namespace

TEST_F(SaveTest, ANewPlayerGetsTheStartingRecordAndItsFirstSaveCreatesTheKey) {
    SaveManager::LoadGame();
    EXPECT_TRUE(log.Contains("New Save"));
    EXPECT_FALSE(store.HasKey("save")) << "a new record is not saved by loading";
    SaveManager::SaveGame();
    EXPECT_EQ(store.GetString("save"), kNewRecord);
    // The message belongs to the first save only: by the second the key exists, so the count stays
    // at one.
    SaveManager::SaveGame();
    EXPECT_EQ(log.Count("jsonsave when save does not exist"), 1u);
}

TEST_F(SaveTest, AStoredRecordComesBackFieldByField) {
    SaveManager::LoadGame();
    SaveManager::Data& d = *SaveManager::data;
    // The values are picked to show losses: 0.3f and 59.98333f have no exact binary form, and
    // awayOA has nine decimals. They must come back equal, not just close.
    d.happiness = 1234;
    d.BGMVolumn = 0.3f;
    d.playTimeSeconds = 59.98333f;
    d.awayOA = 46379.123456789;
    d.islandSaves[0].activeFluffies.emplace_back(2, 5, 1, true);
    d.islandSaves[0].islandEvents.emplace_back(1, 3);
    d.islandSaves.emplace_back("PirateIsle", 5);
    SaveManager::AddDiary(*SaveManager::data, 4, 46000.5);
    SaveManager::AddEventCard(*SaveManager::data, 3, 1);
    SaveManager::AddFish(*SaveManager::data, 7);
    SaveManager::SaveGame();
    std::string first = store.GetString("save");

    SaveManager::data.reset();
    SaveManager::LoadGame();
    EXPECT_TRUE(log.Contains("Loading from JSON"));
    // Writing the loaded record out again and comparing the texts also covers the members that
    // have no check of their own below.
    EXPECT_EQ(SaveManager::ToJson(*SaveManager::data), first) << "the whole record reads back the same";
    EXPECT_EQ(SaveManager::data->BGMVolumn, 0.3f);
    EXPECT_EQ(SaveManager::data->playTimeSeconds, 59.98333f);
    EXPECT_EQ(SaveManager::data->awayOA, 46379.123456789);
    EXPECT_TRUE(DamagedKeys().empty());
}

TEST_F(SaveTest, RecordsFromOtherWritersLoadWithDefaultsForMissingMembers) {
    // Pretty-printed, 1.0-style integers, members out of order, an unknown member, no lists.
    store.SetString("save", R"({
        "happiness": 50.0, "islandSaves": [{"islandName": "Greenland", "islandSlotStructure": [3, -1.0]}],
        "BGMVolumn": 0.5, "somethingNew": {"x": 1}, "islandLevel": 2 })");
    // 50.0 and -1.0 are whole numbers written as decimals and load as 50 and -1 without being
    // called damage. SFXVolumn is absent and ends at 0, not at the 1.0 of a new game: defaults for
    // a stored record are not the starting values. The slot list keeps its two entries and is not
    // filled up to four.
    SaveManager::LoadGame();
    const SaveManager::Data& d = *SaveManager::data;
    EXPECT_EQ(d.happiness, 50);
    EXPECT_EQ(d.islandLevel, 2);
    EXPECT_EQ(d.BGMVolumn, 0.5f);
    EXPECT_EQ(d.SFXVolumn, 0.0f) << "missing members stay at their defaults";
    EXPECT_TRUE(d.fishesCollected.empty());
    EXPECT_TRUE(d.grantedTransactions.empty()) << "an older record has granted none";
    ASSERT_EQ(d.islandSaves.size(), 1u);
    EXPECT_EQ(d.islandSaves[0].islandSlotStructure, (std::vector<int>{3, -1}));
    EXPECT_TRUE(DamagedKeys().empty()) << "nothing was dropped, so nothing is kept aside";
}

TEST_F(SaveTest, TextThatIsNotARecordIsKeptAsideAndANewGameStarts) {
    for (const char* text : {"{\"happiness\": 12", "", "[1, 2]", "\"save\"", "\x01\x02 binary"}) {
        // Without emptying the store, the copy kept by the previous text would still hold the
        // plain key and this one would go under the ".2" key, since the clock does not move.
        SaveTest::store.DeleteAll();
        store.SetString("save", text);
        log.Clear();
        SaveManager::LoadGame();
        EXPECT_TRUE(log.Contains("kept under \"save.damaged.46379.25\"")) << text;
        EXPECT_EQ(store.GetString("save.damaged.46379.25"), text);
        ASSERT_TRUE(SaveManager::data);
        EXPECT_EQ(SaveManager::data->happiness, 2000) << text;
        SaveManager::SaveGame();
        EXPECT_EQ(store.GetString("save.damaged.46379.25"), text) << "saving never touches the kept text";
    }
}

// A value that cannot be read costs only its own member. "lots", true for a count and 1 for a flag
// fall back to defaults, while islandLevel and the island's upgradeLevel next to them still load.
// A number that is merely too large is not dropped but brought to the limit: 99999999999 becomes
// 1000000.
TEST_F(SaveTest, MembersOfTheWrongTypeStayAtTheirDefaultsAndTheTextIsKept) {
    std::string text = R"({"happiness": "lots", "islandLevel": 3, "baitAmt": 99999999999,
        "islandSaves": [{"islandName": "Greenland", "fluffyCount": true, "upgradeLevel": 2}], "mapTutorial": 1})";
    store.SetString("save", text);
    SaveManager::LoadGame();
    const SaveManager::Data& d = *SaveManager::data;
    EXPECT_EQ(d.happiness, 0);
    EXPECT_EQ(d.baitAmt, 1'000'000) << "out of range is read as the nearest bait the game can use";
    EXPECT_FALSE(d.mapTutorial);
    EXPECT_EQ(d.islandLevel, 3) << "the rest of the record loads";
    ASSERT_EQ(d.islandSaves.size(), 1u);
    EXPECT_EQ(d.islandSaves[0].upgradeLevel, 2);
    EXPECT_EQ(d.islandSaves[0].fluffyCount, 0);
    EXPECT_TRUE(log.Contains("save: /happiness: expected an integer, found a string"));
    EXPECT_TRUE(log.Contains("save: /islandSaves/0/fluffyCount: expected an integer"));
    EXPECT_EQ(store.GetString("save.damaged.46379.25"), text);
    // A second damaged load in the same millisecond gets its own key.
    SaveManager::LoadGame();
    EXPECT_EQ(DamagedKeys().size(), 2u);
}

TEST_F(SaveTest, RecordOperations) {
    SaveManager::LoadGame();
    // The result tells whether the fish is new. The second call finds 7 in the list, returns false
    // and adds nothing.
    EXPECT_TRUE(SaveManager::AddFish(*SaveManager::data, 7));
    EXPECT_FALSE(SaveManager::AddFish(*SaveManager::data, 7));
    EXPECT_EQ(SaveManager::data->fishesCollected, (std::vector<int>{7}));

    // Cards are kept per event number. Outcomes 0 and 1 of event 3 set the two flags of a single
    // card, so three calls leave two cards.
    SaveManager::AddEventCard(*SaveManager::data, 3, 0);
    SaveManager::AddEventCard(*SaveManager::data, 3, 1);
    SaveManager::AddEventCard(*SaveManager::data, 4, 2);
    auto& cards = SaveManager::data->eventsCollected;
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(cards[0].goodInteractionCollected && cards[0].badInteractionCollected);
    EXPECT_TRUE(!cards[1].goodInteractionCollected && cards[1].badInteractionCollected) << "2 is a bad outcome like 1";

    SaveManager::AddDiary(*SaveManager::data, 4, 100.0);
    SaveManager::AddDiary(*SaveManager::data, 4, 200.0);
    ASSERT_EQ(SaveManager::data->diaryCollected.size(), 1u);
    EXPECT_EQ(SaveManager::data->diaryCollected[0].DateOA, 100.0) << "the first date stays";

    SaveManager::IslandSave* green = SaveManager::GetIsland(*SaveManager::data, "Greenland");
    ASSERT_NE(green, nullptr);
    // The first argument after the island is the slot. A slot holds one event, so the later call
    // replaces 5 with 1, the opposite of the diary, where the first entry wins.
    SaveManager::AddIslandEvents(*green, 2, 5);
    SaveManager::AddIslandEvents(*green, 2, 1);
    ASSERT_EQ(green->islandEvents.size(), 1u);
    EXPECT_EQ(green->islandEvents[0].eventNum, 1);
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "Nowhere"), nullptr);

    SaveManager::SaveGame();
    store.SetString("other", "x");
    // The whole store is emptied, not just the save, which is why "other" goes too. The record in
    // memory stays, so the next SaveGame brings the key back.
    SaveManager::DeletePlayerPref();
    EXPECT_FALSE(store.HasKey("save"));
    EXPECT_FALSE(store.HasKey("other"));
    EXPECT_EQ(SaveManager::data->fishesCollected.size(), 1u) << "the record in memory is untouched";
    SaveManager::SaveGame();
    EXPECT_TRUE(store.HasKey("save"));
}

namespace {

// Changes the record and saves it three times a frame, and once more going to the background.
class BusySaver : public engine::Behaviour {
public:
    void OnFrame() override {
        for (int i = 0; i < 3; ++i) {
            SaveManager::data->happiness += 1;
            SaveManager::SaveGame();
        }
    }
    // Saves once more with a value that OnFrame never sets, so a test can tell whether the save
    // made during the notice reached the store.
    void OnNotice(Notice n) override {
        if (n != Notice::ToBackground) return;
        SaveManager::data->awayOA = 123;
        SaveManager::SaveGame();
    }
    static void Describe(ClassBuilder<BusySaver>&) {}
};
// Registers the class so that scene text can name it as a component type.
TINY_CLASS(BusySaver);

// Runs SaveManager inside an app with frames, which is where saves are gathered. Each write to the
// store adds an entry to the timings list, so its size is the number of writes.
class CoalescedSaveTest : public test::EngineTest {
protected:
    // The store has to be current before LoadGame, so that the record starts as a new game from
    // this store. The timings are attached after the load, leaving the list empty when a test
    // begins.
    CoalescedSaveTest() {
        SettingsStore::SetCurrent(&store);
        SaveManager::data.reset();
        SaveManager::LoadGame();
        SaveManager::saveTimings = &writes;
    }
    // The timings pointer and the current store refer to members of this fixture and are cleared
    // before those are destroyed. The scene is unloaded while the record still exists, because
    // BusySaver changes that record.
    ~CoalescedSaveTest() override {
        SaveManager::saveTimings = nullptr;
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        SettingsStore::SetCurrent(nullptr);
    }
    // Reads the stored text and not the record in memory, so it shows what has really been
    // written. A text that does not parse gives -1, a value no loaded record has, since negative
    // happiness is read as 0.
    int StoredHappiness() {
        ReadContext ctx;
        auto record = SaveManager::FromJson(store.GetString("save"), ctx);
        return record ? record->happiness : -1;
    }
    SettingsStore store{std::string()};
    std::vector<double> writes;
};

}  // namespace

TEST_F(CoalescedSaveTest, SavesOfAFrameAreWrittenOnceByItsEndAndNoneIsLost) {
    int start = SaveManager::data->happiness;
    LoadSceneText("S", R"({"objects": [{"name": "Saver", "components": [{"type": "BusySaver"}]}]})");
    Frames(1);
    EXPECT_EQ(writes.size(), 1u) << "three saves in a frame, one write";
    EXPECT_EQ(StoredHappiness(), start + 3) << "the write holds the frame's last change";
    // Four more frames make five in all: one write each gives 5 writes, and three steps each give
    // 5 * 3 = 15.
    Frames(4);
    EXPECT_EQ(writes.size(), 5u);
    EXPECT_EQ(StoredHappiness(), start + 15);

    // Between frames (scripts, quitting) a save is written at once.
    Find("Saver")->SetActive(false);
    SaveManager::data->happiness = 7;
    // No frame follows that could write this later, so the value must be in the store when
    // SaveGame returns.
    SaveManager::SaveGame();
    EXPECT_EQ(StoredHappiness(), 7);
}

TEST_F(CoalescedSaveTest, GoingToTheBackgroundTheServicesFindTheSaveWritten) {
    LoadSceneText("S", R"({"objects": [{"name": "Saver", "components": [{"type": "BusySaver"}]}]})");
    Frames(1);
    std::string seen;
    // The listener stands in for a service that acts on the store when the game leaves the
    // foreground. It takes its copy during the notice, so the save BusySaver makes for the same
    // notice has to be written before listeners are called, not at the end of the frame.
    app->AddNoticeListener([&](Notice n) {
        if (n == Notice::ToBackground) seen = store.GetString("save");
    });
    app->PostNotice(Notice::ToBackground);
    Frames(1);
    EXPECT_NE(seen.find("\"awayOA\":123"), std::string::npos) << "the store's checkpoint must see the save";
}

namespace {

// The new record's text with one member's text replaced.
std::string WithMember(const std::string& member, const std::string& text) {
    // Finds the first place the quoted name appears, so a name inside the island record works as
    // well as a top one. The value starts after the name, two quotes and a colon, hence the 3: for
    // "baitOA" that is 6 + 3 = 9 characters on. It is taken to end at the next comma or closing
    // brace, which suits numbers, flags, plain strings and empty lists. The new text goes in as it
    // is, so a string needs its own quotes.
    std::string record = kNewRecord;
    const size_t at = record.find("\"" + member + "\":");
    EXPECT_NE(at, std::string::npos) << member;
    const size_t value = at + member.size() + 3;
    const size_t end = record.find_first_of(",}", value);
    return record.substr(0, value) + text + record.substr(end);
}

// The latest date a record may hold: the last day counted plus 86399 of its 86400 seconds. Dates
// beyond it are pulled back to this value.
constexpr double kLastOA = 2958465.0 + 86399.0 / 86400.0;

}  // namespace

TEST_F(SaveTest, EveryNumberIsReadAsTheNearestValueTheGameCanUseAndTheTextIsKept) {
    using D = SaveManager::Data;
    // One member, the text put in its place, and a check on the loaded record. The check is a
    // function because the members differ in type and some sit inside the island.
    struct Case {
        const char* member;
        const char* text;
        std::function<bool(const D&)> holds;
    };
    // Fractions round, so 5165.5 gives 5166, and a number inside quotes is still read. Values past
    // a limit stop at it: 2147483648 is one more than an int holds and gives INT_MAX. 1e400 does
    // not even fit a double, yet it must not cost the other members, which is why its check looks
    // at BGMVolumn too. Counts, times and dates have 0 as their lowest value.
    const std::vector<Case> cases = {
        {"happiness", "5165.5", [](const D& d) { return d.happiness == 5166; }},
        {"happiness", "\"5000\"", [](const D& d) { return d.happiness == 5000; }},
        {"happiness", "2147483648", [](const D& d) { return d.happiness == INT_MAX; }},
        {"happiness", "1e400", [](const D& d) { return d.happiness == INT_MAX && d.BGMVolumn == 1.0f; }},
        {"happiness", "-1e400", [](const D& d) { return d.happiness == 0; }},
        {"happiness", "-15", [](const D& d) { return d.happiness == 0; }},
        {"happiness", "99999999999999999999", [](const D& d) { return d.happiness == INT_MAX; }},
        {"baitAmt", "-2147483645", [](const D& d) { return d.baitAmt == 0; }},
        {"baitOA", "1e15", [](const D& d) { return d.baitOA == kLastOA; }},
        {"baitOA", "-1e15", [](const D& d) { return d.baitOA == 0; }},
        {"awayOA", "1e400", [](const D& d) { return d.awayOA == kLastOA; }},
        {"islandLevel", "2147483647", [](const D& d) { return d.islandLevel == 2; }},
        {"islandLevel", "25", [](const D& d) { return d.islandLevel == 2; }},
        {"islandLevel", "-2", [](const D& d) { return d.islandLevel == 0; }},
        {"islandRating", "-7", [](const D& d) { return d.islandRating == 0; }},
        {"BGMVolumn", "7", [](const D& d) { return d.BGMVolumn == 1.0f; }},
        {"SFXVolumn", "1e300", [](const D& d) { return d.SFXVolumn == 1.0f; }},
        {"playTimeSeconds", "-3", [](const D& d) { return d.playTimeSeconds == 0.0f; }},
        {"playTimeMin", "-4000", [](const D& d) { return d.playTimeMin == 0; }},
        {"lastResetOA", "1e15", [](const D& d) { return d.islandSaves[0].lastResetOA == kLastOA; }},
        {"fluffyCount", "-4", [](const D& d) { return d.islandSaves[0].fluffyCount == 0; }},
        {"upgradeLevel", "2147483647", [](const D& d) { return d.islandSaves[0].upgradeLevel == 1000; }},
    };
    // Three requirements stand for levels 0, 1 and 2, so 2 is the highest level a record can keep;
    // 25 and 2147483647 both become 2.
    const std::vector<int> levels = {3, 5, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.text);
        store.DeleteAll();
        const std::string text = WithMember(c.member, c.text);
        store.SetString("save", text);
        log.Clear();
        SaveManager::LoadGame(levels);
        ASSERT_TRUE(SaveManager::data);
        EXPECT_TRUE(c.holds(*SaveManager::data)) << SaveManager::ToJson(*SaveManager::data);
        // The outcome sits between a clean load and a new game: the player goes on with the
        // adjusted record, while the log names the member and the original text is kept under its
        // own key.
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Approximated);
        EXPECT_EQ(SaveManager::data->islandSaves.at(0).islandName, "Greenland") << "the rest of the record is read";
        EXPECT_TRUE(log.Contains(c.member)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(store.GetString("save.damaged.46379.25"), text);
    }
}

TEST_F(SaveTest, WhatTheGameItselfSavesIsNeverTakenForDamage) {
    // The play-time count stops a frame past the hour; the minutes can pass 60 with it.
    for (const auto& [member, text] : std::vector<std::pair<const char*, const char*>>{
             {"playTimeSeconds", "3600.0166"}, {"playTimeMin", "61"}, {"islandLevel", "2"}, {"baitAmt", "12"},
             {"awayOA", "46379.999"}, {"happiness", "0"}}) {
        SCOPED_TRACE(member);
        store.DeleteAll();
        store.SetString("save", WithMember(member, text));
        // With three requirements, level 2 is the top of the range and still valid. A limit set
        // too tight would turn an ordinary save into a damaged one and leave a needless copy in
        // the store.
        SaveManager::LoadGame({3, 5, 8});
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Loaded) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(DamagedKeys().empty());
    }
}

TEST_F(SaveTest, NothingIsSavedOnceTheContentIsBroken) {
    store.SetString("save", kNewRecord);
    SaveManager::LoadGame();
    SaveManager::data->happiness = 0;  // what an island built from an empty catalogue would do
    // From here on SaveGame must write nothing, so the happiness of 0 set above cannot replace the
    // good record.
    engine::ContentErrors::Failed("data/structures.json: /structureData: the catalogue lists no structures");
    SaveManager::SaveGame();
    EXPECT_EQ(store.GetString("save"), kNewRecord);
    // Clearing the error lets saving work again, and the same changed record is now written. It
    // also keeps the error from reaching later tests.
    engine::ContentErrors::Reset();
    SaveManager::SaveGame();
    EXPECT_NE(store.GetString("save"), kNewRecord);
}

TEST_F(SaveTest, AtTheLastLevelPointsStopShortOfAnotherLevel) {
    // Sets two members at once. The position is taken from the unchanged record and still fits,
    // because islandRating stands before islandLevel and the first replacement moves nothing ahead
    // of it. The 15 skips the 12 letters of the name, two quotes and a colon, and the single 0
    // becomes 50.
    store.SetString("save", WithMember("islandLevel", "2").replace(std::string(kNewRecord).find("\"islandRating\":0") + 15, 1, "50"));
    SaveManager::LoadGame({3, 5, 8});
    EXPECT_EQ(SaveManager::data->islandLevel, 2);
    // The last requirement is 8, so the points stop at 8 - 1 = 7. At 8 or more, a record already
    // at the top level would be due for another one.
    EXPECT_EQ(SaveManager::data->islandRating, 7);
}

TEST_F(SaveTest, ATextPastTheLimitsIsKeptAsideAndANewGameStarts) {
    // Three ways past the limits: brackets nested 100,000 deep, a list nested 40 deep inside a
    // normal record, and a name that alone takes up the whole allowed size. None may be read in
    // part; each leads to a new game.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string deepInRecord = WithMember("fishesCollected", std::string(40, '[') + std::string(40, ']'));
    const std::string huge = WithMember("islandSaves", "[{\"islandName\":\"" + std::string(SaveManager::kMaxRecordBytes, 'x') + "\"}]");
    for (const std::string* text : {&deep, &deepInRecord, &huge}) {
        store.DeleteAll();
        store.SetString("save", *text);
        log.Clear();
        SaveManager::LoadGame();
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::NewAfterDamage);
        EXPECT_EQ(SaveManager::data->happiness, 2000);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the texts, one of which is
        // larger than kMaxRecordBytes.
        EXPECT_TRUE(store.GetString("save.damaged.46379.25") == *text) << "kept byte for byte";
    }
}

TEST_F(SaveTest, ListsLongerThanTheGameCanUseAreCutWithOneLineEach) {
    std::string fluffies = "[";
    // The comma goes before every entry but the first, so the list is valid JSON and its length is
    // the only thing wrong with it.
    for (int i = 0; i < 100'000; ++i) fluffies += std::string(i ? "," : "") + R"({"slotNum":-1,"structureNum":-1,"fluffyNum":0})";
    fluffies += "]";
    std::string slots = "[";
    for (int i = 0; i < 1'000'000; ++i) slots += i ? ",-1" : "-1";
    slots += "]";
    std::string record = WithMember("activeFluffies", fluffies);
    const size_t at = record.find("[-1,-1,-1,-1]");
    // The slot list has commas in it, so it cannot be swapped with WithMember. It is found by its
    // full text, "[-1,-1,-1,-1]", which is 13 characters long.
    record.replace(at, 13, slots);
    store.SetString("save", record);
    SaveManager::LoadGame();
    const auto& island = SaveManager::data->islandSaves.at(0);
    EXPECT_EQ(island.activeFluffies.size(), SaveManager::kMaxFluffies);
    EXPECT_EQ(island.islandSlotStructure.size(), SaveManager::kMaxSlots);
    // Together 1,100,000 entries go in, and the log gains one line for each list, not one for each
    // entry dropped.
    EXPECT_EQ(log.Count("more than the"), 2u) << "one line per list";
    EXPECT_LT(log.Lines().size(), 20u);
    EXPECT_TRUE(store.GetString("save.damaged.46379.25") == record);

    // A name no island has, however long, is cut to what any name could be.
    store.DeleteAll();
    store.SetString("save", WithMember("islandName", "\"" + std::string(50'000, 'n') + "\""));
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::data->islandSaves.at(0).islandName.size(), SaveManager::kMaxNameBytes);
}

TEST_F(SaveTest, AMemberNamedTwiceIsReadAsTheLastAndTheTextIsKept) {
    for (const std::string& text :
         {std::string(R"({"happiness": 5, "islandSaves": [], "happiness": 7})"),
          std::string(R"({"happiness": 5, "islandSaves": [{"islandName": "Greenland", )"
                                                         R"("fluffyCount": 1, "fluffyCount": 9}]})")}) {
        SCOPED_TRACE(text);
        store.DeleteAll();
        store.SetString("save", text);
        log.Clear();
        SaveManager::LoadGame();
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Approximated);
        EXPECT_TRUE(log.Contains("more than once")) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(store.GetString("save.damaged.46379.25"), text);
    }
    // The record left by the last text: of the island's two counts, 1 and 9, the later one is
    // used.
    EXPECT_EQ(SaveManager::data->islandSaves.at(0).fluffyCount, 9);

    // The same name in sibling or nested objects is no duplicate.
    store.DeleteAll();
    // Names are compared within a single object. fluffyCount appears once in each of two islands,
    // and islandSaves once at the top and once inside "later", so neither counts as repeated.
    store.SetString("save", R"({"islandSaves": [{"islandName": "A", "fluffyCount": 1}, {"islandName": "B", "fluffyCount": 2}],)"
                            R"( "later": {"islandSaves": {"islandName": 1}}})");
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Loaded) << ::testing::PrintToString(log.Lines());
}

TEST_F(SaveTest, MembersOfANewerGameAreKeptThroughASaveAndRetiredOnesAreDropped) {
    store.SetString("save", R"({"happiness": 40, "gardenGnomes": [1, {"hat": "red"}], "lastIsland": "PirateIsle", )"
                            R"("zLater": "z"})");
    // Members this game does not know are carried along with the record and written after its own.
    // lastIsland is unknown to the record as well, but it is a retired name and is dropped on
    // purpose, so it must not come back with the save.
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Loaded) << "a newer game's record is not damage";
    EXPECT_TRUE(DamagedKeys().empty());
    SaveManager::data->happiness = 45;
    SaveManager::SaveGame();
    const std::string saved = store.GetString("save");
    EXPECT_NE(saved.find(R"("happiness":45)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("grantedTransactions":[],"shopSeenLevels":[],"gardenGnomes":[1,{"hat":"red"}],"zLater":"z"})"), std::string::npos)
        << "after the known members, as they were: " << saved;
    EXPECT_EQ(saved.find("lastIsland"), std::string::npos) << saved;
    // And again: what was kept is kept once.
    SaveManager::LoadGame();
    SaveManager::SaveGame();
    // Equal texts show that a second round neither repeats the carried members nor moves them.
    EXPECT_EQ(store.GetString("save"), saved);
}

// A newer game may add members to any record, not only the top one: each nested record keeps
// its own through a load and a save, in its place, after the members this game writes.
TEST_F(SaveTest, MembersOfANewerGameAreKeptInEveryNestedRecord) {
    store.SetString("save", R"({"happiness": 40, "top": 1, "islandSaves": [)"
                            R"({"islandName": "Greenland", "fluffyCount": 2, "weather": {"rain": true}, "activeFluffies": [)"
                            R"({"slotNum": 1, "hat": "red"}, {"slotNum": 2}],)"
                            R"( "islandEvents": [{"islandSlotNum": 0, "eventNum": 3, "timer": 9.5}]},)"
                            R"({"islandName": "PirateIsle", "flag": "skull"}],)"
                            R"( "diaryCollected": [{"diaryNum": 4, "DateOA": 46379.5, "sticker": 2}],)"
                            R"( "eventsCollected": [{"eventNum": 7, "badInteractionCollected": true, "shiny": [1, 2]}]})");
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Loaded) << "a newer game's record is not damage";
    EXPECT_TRUE(DamagedKeys().empty());
    SaveManager::Data& d = *SaveManager::data;
    ASSERT_EQ(d.islandSaves.size(), 2u);
    EXPECT_EQ(d.islandSaves[0].fluffyCount, 2);
    ASSERT_EQ(d.islandSaves[0].activeFluffies.size(), 2u);
    EXPECT_EQ(d.islandSaves[0].activeFluffies[0].slotNum, 1);
    // Played on: the records this game knows change around what it does not.
    d.happiness = 45;
    d.islandSaves[0].activeFluffies[0].happinessCollected = true;
    // Adds a third fluffy, one that never came from a stored text. It has nothing to carry, so it
    // must be written with its four members only.
    d.islandSaves[0].activeFluffies.emplace_back(3, -1, 0, false);
    d.eventsCollected[0].goodInteractionCollected = true;
    SaveManager::SaveGame();
    const std::string saved = store.GetString("save");
    // The table below holds references into this parsed text, so it has to stay alive and
    // unchanged until the checks are done.
    const auto j = engine::Json::parse(saved);
    const auto& island = j["islandSaves"][0];
    struct Kept {
        const engine::Json& record;
        const char* member;
        const char* value;
        const char* lastKnown;  // the record's last member this game writes
    } kept[] = {
        {j, "top", "1", "shopSeenLevels"},
        {island, "weather", R"({"rain":true})", "fishCaughtCount"},
        {island["activeFluffies"][0], "hat", R"("red")", "fluffyNum"},
        {island["islandEvents"][0], "timer", "9.5", "eventNum"},
        {j["islandSaves"][1], "flag", R"("skull")", "fishCaughtCount"},
        {j["diaryCollected"][0], "sticker", "2", "DateOA"},
        {j["eventsCollected"][0], "shiny", "[1,2]", "badInteractionCollected"},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.member);
        ASSERT_TRUE(k.record.contains(k.member)) << saved;
        EXPECT_EQ(k.record[k.member].dump(), k.value);
        // The keys are gathered as they stand in the text. The carried member must be last and the
        // record's last known member right before it, so for the first fluffy "hat" directly
        // follows "fluffyNum".
        std::vector<std::string> order;
        for (auto it = k.record.begin(); it != k.record.end(); ++it) order.push_back(it.key());
        EXPECT_EQ(order.back(), k.member) << "after the members this game writes";
        EXPECT_EQ(order[order.size() - 2], k.lastKnown);
    }
    EXPECT_EQ(island["activeFluffies"][0]["happinessCollected"], true) << "what this game changed is written";
    EXPECT_FALSE(island["activeFluffies"][1].contains("hat")) << "each record keeps its own";
    EXPECT_EQ(island["activeFluffies"][2].size(), 4u) << "a record made here has only what this game writes";
    EXPECT_EQ(j["eventsCollected"][0]["goodInteractionCollected"], true);
    // And again: what was kept is kept once.
    SaveManager::LoadGame();
    SaveManager::SaveGame();
    EXPECT_EQ(store.GetString("save"), saved);
}

TEST_F(SaveTest, GrantedTransactionsAreBoundedLikeEveryOtherList) {
    std::string ids = "[";
    // Ten ids over the limit, and an overlong one after them. All of these are well formed, so the
    // number of ids alone is tested here.
    for (size_t i = 0; i < SaveManager::kMaxTransactions + 10; ++i) ids += (i ? ",\"t" : "\"t") + std::to_string(i) + "\"";
    ids += ",\"" + std::string(5000, 'x') + "\"]";
    store.SetString("save", WithMember("grantedTransactions", ids));
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::data->grantedTransactions.size(), SaveManager::kMaxTransactions);
    EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Approximated);

    store.DeleteAll();
    // A single id is within the count, so this one is kept but cut to the longest name allowed.
    store.SetString("save", WithMember("grantedTransactions", "[\"" + std::string(5000, 'x') + "\"]"));
    SaveManager::LoadGame();
    EXPECT_EQ(SaveManager::data->grantedTransactions.at(0).size(), SaveManager::kMaxNameBytes);
}

TEST_F(SaveTest, ARecordOlderThanTheLastSavedHereIsLoggedAsARollback) {
    char pattern[] = "/tmp/save-mark-test-XXXXXX";
    // mkdtemp writes the folder's real name over the X letters, so the pattern has to be an array
    // that can be changed and is read only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string older;
    {
        // The store lives on disk because the test plays several starts of the game: each block
        // opens the same folder and closes it at its end. The first saves two records a day apart
        // and remembers the text of the earlier one.
        SettingsStore disk(dir);
        SettingsStore::SetCurrent(&disk);
        SaveManager::LoadGame();
        SaveManager::data->awayOA = 46379.5;
        SaveManager::SaveGame();
        older = disk.GetString("save");
        Clock::Current().Set(*CivilTime::Parse("2026-12-24T06:00:00"));
        SaveManager::data->awayOA = 46380.5;
        SaveManager::SaveGame();
    }
    {
        // The same machine's next start: its own last record, nothing to say.
        SettingsStore disk(dir);
        SettingsStore::SetCurrent(&disk);
        log.Clear();
        SaveManager::LoadGame();
        EXPECT_FALSE(log.Contains("older than the last one saved here")) << ::testing::PrintToString(log.Lines());
        // The file rolled back to the earlier record, as a lost WAL leaves it.
        disk.SetString("save", older);
    }
    SettingsStore disk(dir);
    SettingsStore::SetCurrent(&disk);
    log.Clear();
    SaveManager::LoadGame();
    EXPECT_TRUE(log.Contains("older than the last one saved here")) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(SaveManager::data->awayOA, 46379.5) << "the record is still loaded";
    // The fixture's store takes over again before the local one goes out of scope, so nothing is
    // left pointing at a closed store.
    SettingsStore::SetCurrent(&store);
    std::filesystem::remove_all(dir);
}

TEST_F(SaveTest, TheHomeScreenNoticeSaysWhatBecameOfTheSave) {
    using Kind = game::SaveNotice::Kind;
    struct Case {
        const char* stored;  // nullptr: no record
        Kind expected;
    } cases[] = {
        {nullptr, Kind::None},
        {kNewRecord, Kind::None},
        {"{\"happiness\": 1", Kind::NewGameAfterDamage},
        {R"({"happiness": 5165.5})", Kind::None},  // read nearly whole: the game goes on with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no record");
        // The notice outlives a single SaveNotice object, so each case starts by clearing it; a
        // tap in one case would otherwise hide the answer of the next.
        game::SaveNotice::Reset();
        store.DeleteAll();
        if (c.stored) store.SetString("save", c.stored);
        SaveManager::LoadGame();
        EXPECT_EQ(game::SaveNotice::Current(), c.expected);
        // The notice is dismissed through an object made after the load, which shows that what it
        // displays is shared and not kept in the instance.
        game::SaveNotice notice;
        notice.Dismiss();
        EXPECT_EQ(game::SaveNotice::Current(), Kind::None) << "tapped away";
    }
    game::SaveNotice::Reset();
}

TEST(SaveNoticeTest, AStoreThatCannotWriteIsShownWhileItLastsAndADamagedFileAfterwards) {
    char pattern[] = "/tmp/save-notice-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The settings file exists but is no SQLite database, which is what the second start below
    // finds.
    std::ofstream(dir + "/settings.sqlite") << "not a database at all, but long enough to be looked at............"
                                               "...................................................................";
    const std::string blocked = dir + "/file-not-folder";
    // An ordinary file at this path means that no folder can be made below it, so a store opened
    // at "/data" under it has nowhere to write.
    std::ofstream(blocked) << "";
    using Kind = game::SaveNotice::Kind;
    {
        game::SaveNotice::Reset();
        SettingsStore failing(blocked + "/data");
        SettingsStore::SetCurrent(&failing);
        SaveManager::LoadGame();
        EXPECT_EQ(game::SaveNotice::Current(), Kind::CannotSave);
        game::SaveNotice().Dismiss();
        EXPECT_EQ(game::SaveNotice::Current(), Kind::CannotSave) << "stays while storing fails";
    }
    {
        game::SaveNotice::Reset();
        SettingsStore damaged(dir);
        SettingsStore::SetCurrent(&damaged);
        SaveManager::LoadGame();
        EXPECT_EQ(game::SaveNotice::Current(), Kind::NewGameAfterDamage) << "the damaged file held no record to read";
        // This store can write again after its damaged file, and the good record stored here is
        // what the next start reads.
        damaged.SetString("save", kNewRecord);
    }
    {
        // A file this program cannot write (an unknown write version) whose record still reads.
        std::fstream file(dir + "/settings.sqlite", std::ios::binary | std::ios::in | std::ios::out);
        // Byte 18 of an SQLite file is the write version, where 1 and 2 are the known values. A 3
        // lets the file be read but not written. The bytes are changed between the blocks, while
        // no store has the file open.
        file.seekp(18);
        file.put(3);
    }
    {
        game::SaveNotice::Reset();
        SettingsStore mended(dir);
        SettingsStore::SetCurrent(&mended);
        SaveManager::LoadGame();
        EXPECT_EQ(SaveManager::data->happiness, 2000);
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::Loaded);
        // The record came back whole, so the outcome is Loaded and not a new game, yet the player
        // is still told that the file had to be mended.
        EXPECT_EQ(game::SaveNotice::Current(), Kind::Repaired);
        mended.SetString("save", R"({"happiness": 3150})");
    }
    {
        // A newer game's store (its format version above this one's): not damage, and its
        // record is the one played on.
        std::fstream file(dir + "/settings.sqlite", std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(60);
        // Bytes 60 to 63 of an SQLite file hold its user version, highest byte first, so this
        // makes it 2. The length is given because the text begins with zero bytes, which would end
        // an ordinary C string at once.
        file.write("\0\0\0\x02", 4);
    }
    {
        game::SaveNotice::Reset();
        SettingsStore newer(dir);
        SettingsStore::SetCurrent(&newer);
        SaveManager::LoadGame();
        EXPECT_EQ(SaveManager::data->happiness, 3150);
        EXPECT_EQ(game::SaveNotice::Current(), Kind::NewerVersion);
        game::SaveNotice().Dismiss();
        EXPECT_EQ(game::SaveNotice::Current(), Kind::None) << "tapped away";
        // Now a newer game's file that keeps its record under a key this game does not know.
        newer.DeleteKey("save");
        newer.SetString("save.v2", R"({"happiness": 3150})");
    }
    {
        std::fstream file(dir + "/settings.sqlite", std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(60);
        // The same version bytes are written again for the last start, this time on a file that
        // has no "save" key.
        file.write("\0\0\0\x02", 4);
    }
    {
        game::SaveNotice::Reset();
        SettingsStore newer(dir);
        SettingsStore::SetCurrent(&newer);
        SaveManager::LoadGame();
        // With nothing under "save" the load sees a new player, and only the store's version shows
        // that another record may exist. That is why the notice differs from the one above, where
        // the record could be played on.
        EXPECT_EQ(SaveManager::lastLoad, SaveManager::LoadOutcome::NewPlayer);
        EXPECT_EQ(game::SaveNotice::Current(), Kind::NewerVersionNewGame);
        EXPECT_EQ(newer.GetString("save.v2"), R"({"happiness": 3150})") << "the newer game's record is still here";
    }
    // The stores above are closed by now, so the current one must not go on naming the last of
    // them. The notice and the record are shared too and are cleared for the tests that follow.
    SettingsStore::SetCurrent(nullptr);
    game::SaveNotice::Reset();
    SaveManager::data.reset();
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(blocked);
}
