/*
 * Drives the level-up pop-up through a real scene and checks which unlocks it shows. A test stores
 * a save at a chosen level, loads the scene, adds stars through GameManager and reads the pop-up's
 * entries, header and "more" line by object path. The scene, catalogue and sprites are registered
 * when the fixture is built, and the save is stored before the scene loads. GameManager and
 * SaveManager are reached through statics, so a test that runs several cases has to clear both the
 * scene and the record between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Clock.h"
#include "game/core/GameManager.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::SaveManager;

namespace {

// Levels of one star each. The catalogue unlocks two structures at level 1 (plus an event
// item that never shows), one at 2 and none at 3; the map shows an island from level 1 and
// one from 2, whose names the map's fixed-label filler holds.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "structureData": "cat",
     "islandRating": {"RatingRequirement": [1, 1, 1, 1, 1]},
     "islandButtons": [{"ref": 30}, {"ref": 31}],
     "ui": {"IslandLevelUP": {"ref": 14}, "nextLvl": {"ref": 16}, "Map": {"ref": 5}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 5, "name": "Map", "active": false, "components": [{"type": "UIText", "Texts": [
        {"TextBox": {"ref": 40}, "text": {"EN": "Pirate Isle"}}, {"TextBox": {"ref": 41}, "text": {"EN": "Beach Isle"}}]}],
     "children": [
       {"name": "Pirate", "components": [{"type": "Image", "sprite": "isle/pirate"},
          {"type": "IslandButton", "id": 30, "islandName": "PirateIsle", "ratingRequirement": 1}],
        "children": [{"name": "Name", "children": [{"name": "Text", "components": [{"type": "Label", "id": 40}]}]}]},
       {"name": "Beach", "components": [{"type": "Image", "sprite": "isle/beach"},
          {"type": "IslandButton", "id": 31, "islandName": "BeachIsle", "ratingRequirement": 2}],
        "children": [{"name": "Name", "children": [{"name": "Text", "components": [{"type": "Label", "id": 41}]}]}]}]},
    {"name": "NextLevel", "components": [{"type": "Label", "id": 16}]},
    {"id": 14, "name": "LevelUp", "active": false, "components": [{"type": "LevelUpUnlocks", "header": {"ref": 50},
       "entries": [{"root": {"ref": 60}, "icon": {"ref": 61}, "name": {"ref": 62}},
                   {"root": {"ref": 63}, "icon": {"ref": 64}, "name": {"ref": 65}},
                   {"root": {"ref": 66}, "icon": {"ref": 67}, "name": {"ref": 68}}],
       "more": {"ref": 70}, "moreTMP": {"ref": 71}, "moreText": {"EN": "and {n} more"}}],
     "children": [
       {"id": 50, "name": "Header"},
       {"id": 60, "name": "E0", "active": false, "children": [{"name": "Icon", "components": [{"type": "Image", "id": 61}]},
                                                              {"name": "Name", "components": [{"type": "Label", "id": 62}]}]},
       {"id": 63, "name": "E1", "active": false, "children": [{"name": "Icon", "components": [{"type": "Image", "id": 64}]},
                                                              {"name": "Name", "components": [{"type": "Label", "id": 65}]}]},
       {"id": 66, "name": "E2", "active": false, "children": [{"name": "Icon", "components": [{"type": "Image", "id": 67}]},
                                                              {"name": "Name", "components": [{"type": "Label", "id": 68}]}]},
       {"id": 70, "name": "More", "active": false, "children": [{"name": "Text", "components": [{"type": "Label", "id": 71}]}]}]}]}]})";

// Tent needs level 0, which every case here already has, so it must not turn up in a list. Listed
// structures keep the catalogue's order, and the expected lists put structures before islands.
const char* kCatalogue = R"({"structureData": [
  {"_name": {"EN": "Tent"}, "ratingRequirement": 0},
  {"_name": {"EN": "Swing"}, "_icon": "ic/swing", "ratingRequirement": 1},
  {"_name": {"EN": "Snow Hut"}, "ratingRequirement": 1, "eventItem": true},
  {"_name": {"EN": "Slide"}, "_icon": "ic/slide", "ratingRequirement": 1},
  {"_name": {"EN": "Manor"}, "_icon": "ic/manor", "ratingRequirement": 2}]})";

// Holds what every test shares: a fixed time, the scene and its assets, a way to start at a given
// level, and a reader for the visible entries.
class LevelUpUnlocksTest : public test::GameTest {
protected:
    LevelUpUnlocksTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        // These are the sprite names the scene and the catalogue refer to. A tiny picture under
        // each name is enough, because the tests compare an icon by its sprite name and not by its
        // pixels.
        for (const char* sprite : {"ic/swing", "ic/slide", "ic/manor", "isle/pirate", "isle/beach"})
            AssetIndex::Current().AddInMemory(AssetKind::Sprite, sprite, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    }
    // Starts the game at the given level. The save goes into the store first, so the scene comes
    // up on that level and not on a new game, and two frames pass before the test acts on it.
    void Start(int level) {
        store.SetString("save", R"({"islandSaves": [], "islandRatingTutorial": true, "islandLevel": )" + std::to_string(level) + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
    }
    // The names the shown entries list, in order.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        // Hidden entries are skipped, so an entry counts only when its root is shown, whatever
        // text its label holds.
        for (const char* e : {"E0", "E1", "E2"})
            if (Shown(std::string("Canvas/LevelUp/") + e)) names.push_back(Text(std::string("Canvas/LevelUp/") + e + "/Name"));
        return names;
    }
};

}  // namespace

TEST_F(LevelUpUnlocksTest, ALevelUpListsTheStructuresAndIslandsItUnlocked) {
    struct Case {
        int from;
        int stars;  // each a level while the pop-up has not been closed
        std::vector<std::string> listed;
        std::string more;  // the last place's words, "" when it is not shown
    } cases[] = {
        {0, 1, {"Swing", "Slide", "Pirate Isle"}, ""},  // the event item is never offered; three fit
        {1, 1, {"Manor", "Beach Isle"}, ""},
        {2, 1, {}, ""},                                  // nothing new: no list, no header
        // two levels at once, five unlocks for three places: two, and how many more
        {0, 2, {"Swing", "Slide"}, "and 3 more"},
    };
    // A case must not inherit anything from the one before: the scene goes first, then the record
    // in memory, and Start then stores a new save and loads the scene again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " +" + std::to_string(c.stars));
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start(c.from);
        // All stars are added before a frame runs and with the pop-up never closed, so their
        // unlocks gather in one list. From level 0, two stars reach levels 1 and 2 and unlock
        // Swing, Slide, Pirate Isle, Manor and Beach Isle. Five do not fit in three places, so two
        // are named and the remaining 5 - 2 = 3 are counted.
        for (int i = 0; i < c.stars; ++i) GameManager::instance->AddRating();
        Frames(1);
        ASSERT_TRUE(Shown("Canvas/LevelUp"));
        EXPECT_EQ(Listed(), c.listed);
        // A level that unlocks nothing still opens the pop-up, but without its header.
        EXPECT_EQ(Shown("Canvas/LevelUp/Header"), !c.listed.empty());
        EXPECT_EQ(Shown("Canvas/LevelUp/More"), !c.more.empty());
        if (!c.more.empty()) {
            EXPECT_EQ(Text("Canvas/LevelUp/More/Text"), c.more);
        }
        if (!c.listed.empty()) {
            // Only Swing or Manor can come first in the lists above, so the icon follows from the
            // first name.
            EXPECT_EQ(Get<Image>("Canvas/LevelUp/E0/Icon")->sprite.Name(), c.listed[0] == "Manor" ? "ic/manor" : "ic/swing");
        }
    }
}

TEST_F(LevelUpUnlocksTest, AfterThePopUpClosesTheNextLevelUpListsOnlyItsOwn) {
    Start(0);
    GameManager::instance->AddRating();
    Frames(1);
    // Hiding the pop-up is what closes it. Had it stayed open, the second star would have given
    // the combined list of five, as in the test above; closed, level 2 lists only Manor and Beach
    // Isle.
    Find("Canvas/LevelUp")->SetActive(false);
    GameManager::instance->AddRating();
    Frames(1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Manor", "Beach Isle"}));
}
