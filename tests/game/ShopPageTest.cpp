#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/structures/ShopPage.h"
#include "game/structures/StructureData.h"
#include "game/core/GameManager.h"
#include "game/core/HappinessPopUp.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"
#include "support/StandInServices.h"

using namespace engine;
using game::GameManager;
using game::IslandController;
using game::SaveManager;
using game::ShopPage;

namespace {

// The shop panel's six page slots: an image, a price badge and its label each.
std::string PageSlots(bool objects) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        // Slot i owns the ids from 100 + 10 * i to 105 + 10 * i. Slot 2 has its image at 120,
        // badge 121, price label 122, locked object 123, level label 124 and new mark 125. The
        // highest id in use is 155.
        std::string n = std::to_string(i), base = std::to_string(100 + 10 * i);
        std::string badge = std::to_string(101 + 10 * i), label = std::to_string(102 + 10 * i);
        std::string locked = std::to_string(103 + 10 * i), level = std::to_string(104 + 10 * i);
        std::string mark = std::to_string(105 + 10 * i);
        if (i) out += ", ";
        // One branch writes the scene objects, the other the references the ShopPage component
        // holds to them. Both use the same id arithmetic, which keeps the two lists paired.
        if (objects)
            out += R"({"name": "Slot )" + n + R"(", "components": [{"type": "Image", "id": )" + base +
                   R"(}], "children": [{"id": )" + badge + R"(, "name": "Badge", "children": [{"name": "Price", "components": [{"type": "Label", "id": )" +
                   label + R"(}]}]}, {"id": )" + locked + R"(, "name": "Locked", "active": false, "children": [{"name": "Level", "components": [{"type": "Label", "id": )" +
                   level + R"(}]}]}, {"id": )" + mark + R"(, "name": "New", "active": false}]})";
        else
            out += R"({"slotImage": {"ref": )" + base + R"(}, "_priceObject": {"ref": )" + badge + R"(}, "priceTMP": {"ref": )" + label +
                   R"(}, "lockedObject": {"ref": )" + locked + R"(}, "lockedTMP": {"ref": )" + level +
                   R"(}, "newObject": {"ref": )" + mark + "}}";
    }
    return out;
}

// Components find each other by id, so an id has to stay unique in the scene and agree with its
// refs. PageSlots goes in twice, once as references and once as children of the shop. ShopAlone
// cuts this string at the exact openings of the GM and Canvas objects, so their spelling and order
// matter there too.
std::string MainScene() {
    return R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "structureData": "cat", "islandScenes": ["Isle"],
     "islandRating": {"islandLevelTMP": {"ref": 12}, "RatingRequirement": [100, 100, 100]},
     "ui": {"canvas": {"ref": 1}, "shopPage": {"ref": 9}, "fadeObject": {"ref": 2}, "happinessPopUp": "PopUp", "buildIcon": "Icon",
            "FoodObject": {"ref": 5}, "foodTMP": {"ref": 6}, "happinessTMP": {"ref": 3}, "homePageUI": {"ref": 4},
            "backToShopBtn": {"ref": 7}, "_star": "Twinkle", "contruction": "Puff", "CashShop": {"ref": 8},
            "confirmationPopUp": {"ref": 60}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "id": 1}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 3}]},
    {"name": "LevelBox", "children": [{"name": "Level", "components": [{"type": "Label", "id": 12}]}]},
    {"id": 4, "name": "Home"},
    {"id": 5, "name": "FoodBox", "children": [{"name": "Food", "components": [{"type": "Label", "id": 6}]}]},
    {"id": 7, "name": "BackToShop", "active": false},
    {"id": 8, "name": "CashShop", "active": false},
    {"id": 9, "name": "Shop", "active": false, "components": [{"type": "ShopPage",
       "spawnTransform": {"ref": 46}, "spawnObjectName": {"ref": 47}, "spawnObjectPrice": {"ref": 48},
       "spawnObjectFood": {"ref": 49}, "spawnObjectRequirement": {"ref": 50}, "buildButton": {"ref": 51},
       "slots": [)" + PageSlots(false) + R"(],
       "monumentTab": {"ref": 40}, "residentialTab": {"ref": 41}, "relaxationTab": {"ref": 42}, "entertainmentTab": {"ref": 43},
       "nextPageBtn": {"ref": 44}, "prvPageBtn": {"ref": 45}, "levelText": {"EN": "Level {n}"}}],
     "children": [
       {"name": "Tabs", "children": [{"id": 40, "name": "Monument"}, {"id": 41, "name": "Residential"},
                                    {"id": 42, "name": "Relaxation"}, {"id": 43, "name": "Entertainment"}]},
       {"id": 44, "name": "Next"}, {"id": 45, "name": "Prv"}, {"id": 46, "name": "Preview"},
       {"name": "Name", "components": [{"type": "Label", "id": 47}]},
       {"name": "Price", "components": [{"type": "Label", "id": 48}]},
       {"name": "Food", "components": [{"type": "Label", "id": 49}]},
       {"name": "Rating", "components": [{"type": "Label", "id": 50}]},
       {"id": 51, "name": "Build"},
       )" + PageSlots(true) + R"(]},
    {"id": 60, "name": "Confirm", "active": false, "components": [{"type": "BuildConfirm", "title": {"ref": 61},
       "body": {"ref": 62}, "price": {"ref": 63}, "food": {"ref": 64}, "newIcon": {"ref": 65}, "oldIcon": {"ref": 66},
       "arrow": {"ref": 67}, "buildTitle": {"EN": "Build {name} here?"}, "replaceTitle": {"EN": "Replace {name}?"},
       "goes": {"EN": "{old} goes for {name}."}, "fluffyMoves": {"EN": "One moves."}, "fluffiesMove": {"EN": "They move."},
       "foodShort": {"EN": "Short of food."}, "emptySlot": {"EN": "Nothing here."}}],
     "children": [{"name": "Title", "components": [{"type": "Label", "id": 61}]},
                  {"name": "Body", "components": [{"type": "Label", "id": 62}]},
                  {"name": "Price", "components": [{"type": "Label", "id": 63}]},
                  {"name": "Food", "components": [{"type": "Label", "id": 64}]},
                  {"name": "New", "components": [{"type": "RectTransform"}, {"type": "Image", "id": 65}]},
                  {"name": "Old", "components": [{"type": "Image", "id": 66}]},
                  {"id": 67, "name": "Arrow"}]},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 2}]}]}]})";
}

// Three slots, one free fluffy, one upgrade whose buy object is on offer.
const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController",
     "islandFluffies": [{"ref": 20}], "emptySlotFluffies": ["EmptyFluffy"],
     "islandSlots": [{"structureTransform": {"ref": 10}}, {"structureTransform": {"ref": 11}}, {"structureTransform": {"ref": 12}}],
     "islandUpgrades": [{"_upgradeStructure": {"ref": 30}, "cost": 10, "rating": 1, "buyObject": {"ref": 31}}]}]},
  {"id": 10, "name": "Slot 0", "position": [-2, 0]},
  {"id": 11, "name": "Slot 1", "position": [0, 0]},
  {"id": 12, "name": "Slot 2", "position": [2, 0]},
  {"id": 20, "name": "Free 0", "position": [0, 3], "active": false},
  {"id": 30, "name": "Upgrade", "active": false},
  {"id": 31, "name": "Offer"}]})";

// Player level 1. Entertainment lists 7 (one unlocked exactly at level 1, one event item left
// out), Residential 6 (one locked above the level), Monument none (three locked, an event), Relaxation none.
std::string Catalogue() {
    // An entry's position is its structure number, which the saves, the icon names and the
    // expected lists all use, so a new entry belongs at the end. A requirement up to the player's
    // level puts a structure in the list; a higher one leaves it locked.
    struct E {
        const char* name;
        const char* type;
        int price, food, rating, requirement;
        bool event;
        const char* prefab;
    } entries[] = {
        {"Carousel", "Entertainment", 100, 2, 3, 0, false, "Hut"},  // 0
        {"Statue", "Monument", 10, 1, 1, 2, false, "Hut"},          // 1
        {"Snow Statue", "Monument", 10, 1, 1, 0, true, "Hut"},      // 2
        {"Big Tent", "Entertainment", 150, 5, 2, 0, false, "Tent"}, // 3
        {"E4", "Entertainment", 10, 1, 1, 0, false, "Hut"},
        {"E5", "Entertainment", 10, 1, 1, 0, false, "Hut"},
        {"E6", "Entertainment", 10, 1, 1, 0, false, "Hut"},
        {"E7", "Entertainment", 10, 1, 1, 0, false, "Hut"},
        {"Ferris Wheel", "Entertainment", 70, 1, 4, 1, false, "Hut"},  // 8: level 1, listed
        {"Ghost Train", "Entertainment", 10, 1, 1, 0, true, "Hut"},    // 9: event item
        {"R10", "Residential", 10, 1, 1, 0, false, "Hut"},
        {"R11", "Residential", 10, 1, 1, 0, false, "Hut"},
        {"R12", "Residential", 10, 1, 1, 1, false, "Hut"},
        {"R13", "Residential", 10, 1, 1, 0, false, "Hut"},
        {"R14", "Residential", 10, 1, 1, 0, false, "Hut"},
        {"R15", "Residential", 10, 1, 1, 0, false, "Hut"},
        {"Manor", "Residential", 10, 1, 1, 2, false, "Hut"},  // 16: level 2
        {"Tower", "Monument", 10, 1, 1, 5, false, "Hut"},     // 17: locked, after the arch
        {"Arch", "Monument", 10, 1, 1, 3, false, "Hut"},      // 18: locked
    };
    std::string out = R"({"structureData": [)";
    int i = 0;
    for (const E& e : entries) {
        // The comma goes before each entry but the first, because JSON allows none after the last.
        if (i) out += ", ";
        out += R"({"_name": {"EN": ")" + std::string(e.name) + R"("}, "_icon": "ic/)" + std::to_string(i) + R"(", "price": )" +
               std::to_string(e.price) + R"(, "food": )" + std::to_string(e.food) + R"(, "structureRating": )" +
               std::to_string(e.rating) + R"(, "ratingRequirement": )" + std::to_string(e.requirement) +
               R"(, "eventItem": )" + (e.event ? "true" : "false") + R"(, "buildingType": ")" + e.type +
               R"(", "structurePrefab": ")" + e.prefab + R"("})";
        ++i;
    }
    return out + "]}";
}
// Has to equal the number of entries above: the fixture registers one icon per number below it,
// and a later test uses it as the first number outside the catalogue.
constexpr int kCatalogueSize = 19;

// A fragment without braces, spliced into the island's record by Start. The times go with the
// clock set in the fixture, so moving one means moving the other.
const char* kRecent = R"("lastResetOA": 46379.41, "lastUpgradeOA": 46379.41)";  // ten minutes before the clock

// Slot 0 holds the Carousel with two fluffies (one collected), slot 1 an empty-slot fluffy,
// slot 2 nothing; one free fluffy.
const char* kFluffies = R"([{"slotNum": -1, "structureNum": -1, "fluffyNum": 0},
  {"slotNum": 0, "structureNum": 0, "fluffyNum": 0},
  {"slotNum": 0, "structureNum": 0, "fluffyNum": 1, "happinessCollected": true},
  {"slotNum": 1, "structureNum": -1, "fluffyNum": 0}])";

class ShopPageTest : public test::GameTest {
protected:
    ShopPageTest() {
        // The clock is set before a scene loads, so the saved times are read against a fixed
        // moment and not the machine's own.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", MainScene());
        AddScene("Isle", kIsle);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", Catalogue());
        // Every structure gets its own sprite name, which lets a test tell by name which structure
        // a page slot shows.
        for (int i = 0; i < kCatalogueSize; ++i)
            AssetIndex::Current().AddInMemory(AssetKind::Sprite, "ic/" + std::to_string(i),
                                              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
        // The Hut has two places for fluffies and the Tent below has three. The test that builds a
        // Tent over a Hut counts on there being room for the fluffies that have to move.
        AddTemplate("Hut", R"({"name": "Hut", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}]}],
            "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "active": false}]})");
        AddTemplate("Tent", R"({"name": "Tent", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}, {"ref": 4}]}],
            "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "active": false},
                         {"id": 4, "name": "Spot 2", "active": false}]})");
        AddTemplate("EmptyFluffy", R"({"name": "EmptyFluffy"})");
        AddTemplate("PopUp", R"({"name": "PopUp", "tag": "HappinessPopUp", "components": [{"type": "HappinessPopUp"}]})");
        AddTemplate("Icon", R"({"name": "Icon", "tag": "BuildButton", "components": [{"type": "CircleCollider", "radius": 0.34}]})");
        AddTemplate("Puff", R"({"name": "Puff"})");
        AddTemplate("Twinkle", R"({"name": "Twinkle", "components": [{"type": "RectTransform"}, {"type": "Star"}]})");
        // A fixed seed makes random choices, and with them a failure, repeat from run to run.
        Random::Seed(5);
    }

    // Starts the game at level 1 and opens the shop for the first time.
    void Start(int happiness = 1000, const std::string& fluffies = kFluffies, int population = 4) {
        // The record has to be in the store before the scene loads, as the game reads it while
        // starting. Slot 0 holds structure 0 and -1 marks the two empty slots. The population is
        // given apart from the fluffies, so a test that passes other fluffies may have to pass a
        // matching number.
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", "fluffyCount": )" + std::to_string(population) +
                                    R"(, "islandSlotStructure": [0, -1, -1], )" + kRecent + R"(, "activeFluffies": )" + fluffies +
                                    R"(}], "happiness": )" + std::to_string(happiness) +
                                    R"(, "islandLevel": 1, "mapTutorial": true, "tutorialPart1Completed": true, "tutorialPart2Completed": true})");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        // The instances belong to the scene just loaded, so they are fetched again at each Start
        // and checked before use. A failed ASSERT returns from Start alone, not from the test that
        // called it.
        gm = GameManager::instance;
        island = IslandController::instance;
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(island, nullptr);
        shop = Get<ShopPage>("Canvas/Shop");
        ASSERT_NE(shop, nullptr);
        // The shop object is inactive in the scene, so this is its first showing, the one that
        // fills the Entertainment tab.
        gm->SetActiveShop();
    }
    // Into build mode with the previewed structure, then the tap on slot p's icon.
    void PickSlot(int pageSlot, int p) {
        // pageSlot is a card on the page now showing and p a slot of the island: PickSlot(1, 0)
        // takes the Big Tent from the first Entertainment page for slot 0. The two last steps,
        // setting selectedSlot and hiding the icons, stand in for the tap, so the confirmation
        // card stays out of it.
        shop->SelectSlot(pageSlot);
        shop->EnterBuild();
        FramesUntilFadeEnds();
        ASSERT_EQ(shop->buildicons.size(), island->islandSlots.size());
        shop->selectedSlot = p;
        for (auto& icon : shop->buildicons) icon->SetActive(false);
    }
    // A reference into the live record; it dangles once SaveManager::data is reset, so it is
    // fetched anew where it is needed.
    SaveManager::IslandSave& Record() { return *SaveManager::GetIsland(*SaveManager::data, "Isle"); }
    // Parses the save string again, so it shows what has really been written and not what is
    // merely in memory.
    std::unique_ptr<SaveManager::Data> Stored() {
        ReadContext ctx("save");
        return SaveManager::FromJson(store.GetString("save"), ctx);
    }
    // Child order is draw order, so the last name is the tab drawn on top.
    std::vector<std::string> TabOrder() {
        std::vector<std::string> names;
        for (auto& c : Find("Canvas/Shop/Tabs")->Children()) names.push_back(c->name);
        return names;
    }
    int PopUpsShown() {
        int n = 0;
        // A pop-up counts when it still exists and its parents are active too; the null test comes
        // first because an entry may refer to a destroyed object.
        for (auto& p : island->happinessPopUps) n += p && p->ActiveInHierarchy();
        return n;
    }

    // Plain pointers to objects the scene owns. They are null until Start and stale after
    // UnloadAll, until the next Start sets them again.
    GameManager* gm = nullptr;
    IslandController* island = nullptr;
    ShopPage* shop = nullptr;
};

}  // namespace

// Walks one opened shop through paging, reopening, empty cards and all four tabs. The steps build
// on each other, so the page and preview left by one block are the starting point of the next.
TEST_F(ShopPageTest, TabsListWhatTheLevelAllowsSixToAPageWithEmptySlotsAndPageButtons) {
    Start();
    // The first showing opens on Entertainment, first page, first structure previewed.
    EXPECT_EQ(shop->theme, game::StructureData::Data::BuildingType::Entertainment);
    EXPECT_EQ(shop->structures, (std::vector<int>{0, 3, 4, 5, 6, 7, 8})) << "level 1 lists level 1, never event items";
    EXPECT_EQ(Text("Canvas/Shop/Name"), "Carousel");
    EXPECT_EQ(Text("Canvas/Shop/Price"), "100");
    EXPECT_EQ(Text("Canvas/Shop/Food"), "2");
    EXPECT_EQ(Text("Canvas/Shop/Rating"), "3") << "the rating it gives, not the level it needs";
    EXPECT_EQ(shop->selectedStructure, 0);
    ASSERT_TRUE(shop->spawnObject);
    EXPECT_EQ(shop->spawnObject->Parent(), Find("Canvas/Shop/Preview"));
    EXPECT_EQ(Get<Image>("Canvas/Shop/Slot 5")->sprite.Name(), "ic/7");
    EXPECT_EQ(Text("Canvas/Shop/Slot 1/Badge/Price"), "150");

    // Second page: the seventh in the first slot, five empty transparent slots.
    shop->NextPage();
    // Seven structures are listed and a page holds six, so index 6 of the list, structure 8, comes
    // first on page two.
    EXPECT_EQ(Get<Image>("Canvas/Shop/Slot 0")->sprite.Name(), "ic/8");
    EXPECT_EQ(Get<Image>("Canvas/Shop/Slot 0")->color, Color(1, 1, 1, 1));
    for (int i = 1; i < 6; ++i) {
        std::string slot = "Canvas/Shop/Slot " + std::to_string(i);
        EXPECT_FALSE(Get<Image>(slot)->sprite.IsSet()) << i;
        EXPECT_EQ(Get<Image>(slot)->color, Color(0, 0, 0, 0)) << i;
        EXPECT_FALSE(Find(slot + "/Badge")->ActiveSelf()) << i;
        EXPECT_EQ(Text(slot + "/Badge/Price"), "") << i;
    }
    EXPECT_TRUE(Shown("Canvas/Shop/Prv"));
    EXPECT_FALSE(Shown("Canvas/Shop/Next"));
    EXPECT_EQ(Text("Canvas/Shop/Name"), "Carousel") << "paging keeps the preview";

    // Reopening the panel rebuilds nothing: still page two.
    gm->SetUnActiveShop();
    gm->SetActiveShop();
    // SlotNum is an index into shop->structures, not a structure number: 6 here means the seventh
    // listed one.
    EXPECT_EQ(shop->slots[0].SlotNum, 6);

    // A card that holds nothing for sale (an empty one, a locked one) leaves the preview and
    // its Build button as they were: what shows is what Build builds.
    shop->SelectSlot(3);
    // The frame lets pending destruction happen, so a preview removed by mistake would be gone
    // before the checks.
    Frames(1);
    EXPECT_EQ(shop->selectedStructure, 0);
    EXPECT_EQ(Text("Canvas/Shop/Name"), "Carousel");
    EXPECT_EQ(Text("Canvas/Shop/Rating"), "3");
    EXPECT_TRUE(Shown("Canvas/Shop/Build"));
    shop->SelectSlot(0);
    EXPECT_EQ(Text("Canvas/Shop/Name"), "Ferris Wheel");
    EXPECT_EQ(Text("Canvas/Shop/Rating"), "4");
    shop->PrvPage();
    shop->PrvPage();  // already on the first page: nothing
    EXPECT_EQ(shop->slots[0].SlotNum, 0);

    struct Case {
        const char* select;  // the tab button's operation
        std::vector<int> listed;
        bool next;
        std::vector<std::string> tabs;  // draw order, back to front
    } cases[] = {
        {"SelectMonument", {}, false, {"Residential", "Relaxation", "Entertainment", "Monument"}},
        {"SelectResidential", {10, 11, 12, 13, 14, 15}, false, {"Relaxation", "Monument", "Entertainment", "Residential"}},
        {"SelectRelaxation", {}, false, {"Residential", "Monument", "Entertainment", "Relaxation"}},
        {"SelectEntertainment", {0, 3, 4, 5, 6, 7, 8}, true, {"Residential", "Relaxation", "Monument", "Entertainment"}},
    };
    for (const Case& c : cases) {
        // Leaves the first page where the tab has a second one, so that the missing Prv button
        // below proves the tab choice went back to page one.
        shop->NextPage();  // each tab starts again on its first page
        // Calls the operation by its name, which also checks that the name a scene button would
        // use is registered.
        ASSERT_TRUE(CallOperation(*shop, c.select, std::monostate{})) << c.select;
        EXPECT_EQ(shop->structures, c.listed);
        // The chosen tab ends up last, on top, and the others follow an order of their own for
        // that tab. Merely moving the chosen one to the end would give Relaxation, Entertainment,
        // Monument, Residential in the second case, which is not what is expected.
        EXPECT_EQ(TabOrder(), c.tabs);
        EXPECT_FALSE(Shown("Canvas/Shop/Prv"));
        EXPECT_EQ(Shown("Canvas/Shop/Next"), c.next);
        // With an empty list the selection has to fall to -1; a structure kept from the tab before
        // could otherwise still be built.
        EXPECT_EQ(shop->selectedStructure, c.listed.empty() ? -1 : c.listed[0]);
        // A tab with nothing to buy yet previews nothing at all, and offers no Build.
        EXPECT_EQ(Shown("Canvas/Shop/Build"), !c.listed.empty()) << c.select;
        if (c.listed.empty()) {
            EXPECT_EQ(Text("Canvas/Shop/Name"), "") << c.select;
            EXPECT_EQ(Text("Canvas/Shop/Rating"), "") << c.select;
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Find("Canvas/Shop/Slot " + std::to_string(i) + "/Badge")->ActiveSelf(), i < static_cast<int>(c.listed.size()))
                << i;
    }

    // A level-up shows in the list only once a tab is chosen again.
    SaveManager::data->islandLevel = 2;
    // At level 2 the Manor, number 16 with requirement 2, joins the six others. Seven entries need
    // a second page, hence the Next button.
    shop->SelectResidential();
    EXPECT_EQ(shop->structures, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_TRUE(Shown("Canvas/Shop/Next"));
}

TEST_F(ShopPageTest, EachOpeningListsWhatIsBuyableNowAndAnUnchangedListKeepsItsPage) {
    Start();
    shop->SelectResidential();
    // The third card of the tab is structure 12. Choosing it instead of the default 10 shows that
    // reopening keeps the preview and does not pick the first one again.
    shop->SelectSlot(2);
    gm->SetUnActiveShop();
    gm->SetActiveShop();
    EXPECT_EQ(shop->selectedStructure, 12) << "nothing unlocked: the preview stays";
    // A level-up between two openings: the Manor is offered at once, no tab change needed.
    gm->SetUnActiveShop();
    SaveManager::data->islandLevel = 2;
    gm->SetActiveShop();
    EXPECT_EQ(shop->structures, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_TRUE(Shown("Canvas/Shop/Next"));
}

TEST_F(ShopPageTest, AConfirmationTappedTwiceBuildsAndChargesOnce) {
    // No fluffies, so the second Build has nothing to differ in but the charge and the slot.
    Start(1000, "[]");
    PickSlot(0, 1);  // the Carousel, 100
    shop->Build();
    shop->Build();
    // One charge of 100 leaves 900; a second one would leave 800.
    EXPECT_EQ(SaveManager::data->happiness, 900);
    // Both zeros are the Carousel: the one the save already had in slot 0 and the new one in slot
    // 1.
    EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{0, 0, -1}));
    EXPECT_TRUE(log.Contains("confirmed already"));
}

// A tap on a slot's build icon opens one card that names what is built, what it replaces,
// what the fluffies standing there will do and the food before and after; No changes nothing.
TEST_F(ShopPageTest, TheCardBeforeBuildingSaysWhatGoesWhatItsFluffiesDoAndThePrice) {
    // The food figures come from the catalogue: the Tent's 5 or E4's 1 takes the place of the
    // Carousel's 2, while on an empty slot the new food is added, 2 + 2 = 4 and 2 + 1 = 3. With a
    // population of 4, totals of 5 and 4 are enough and 1 and 3 fall short. The wording follows
    // the fluffies standing there: two in slot 0, one in slot 1, none in slot 2.
    struct Case {
        int pageSlot, slot;
        const char* title;
        const char* body;
        const char* food;
        const char* price;
        bool replaces;
    } cases[] = {
        // slot 0: the Carousel (food 2) with two fluffies; population 4
        {1, 0, "Replace Carousel?", "Carousel goes for Big Tent.\nThey move.", "2 \u2192 5", "150", true},
        {2, 0, "Replace Carousel?", "Carousel goes for E4.\nThey move.\nShort of food.", "2 \u2192 1", "10", true},
        // slot 1: an empty-slot fluffy
        {0, 1, "Build Carousel here?", "One moves.", "2 \u2192 4", "100", false},
        // slot 2: nothing, and the food stays short of the population
        {2, 2, "Build E4 here?", "Nothing here.\nShort of food.", "2 \u2192 3", "10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + std::to_string(c.slot));
        // The scenes go first and the record after them, so that Start begins from the save it
        // writes and not from what the case before left in memory.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start();
        shop->SelectSlot(c.pageSlot);
        shop->EnterBuild();
        FramesUntilFadeEnds();
        ASSERT_EQ(shop->buildicons.size(), 3u);
        // Taps through the camera and the input system, unlike PickSlot, since the point here is
        // that the tap itself opens the card. Press and release lie a frame apart so that each is
        // seen by an update.
        auto tapIcon = [&](int p) {
            Vec3 at = shop->buildicons[static_cast<size_t>(p)]->transform.Position();
            Vec2 screen = Camera::Main()->WorldToScreenPoint(at);
            Input::Current().PointerDown(screen);
            Frames(1);
            Input::Current().PointerUp(screen);
            Frames(1);
        };
        tapIcon(c.slot);
        ASSERT_TRUE(Shown("Canvas/Confirm"));
        EXPECT_EQ(shop->selectedSlot, c.slot);
        EXPECT_EQ(Text("Canvas/Confirm/Title"), c.title);
        EXPECT_EQ(Text("Canvas/Confirm/Body"), c.body);
        EXPECT_EQ(Text("Canvas/Confirm/Food"), c.food);
        EXPECT_EQ(Text("Canvas/Confirm/Price"), c.price);
        EXPECT_EQ(Shown("Canvas/Confirm/Old"), c.replaces);
        EXPECT_EQ(Shown("Canvas/Confirm/Arrow"), c.replaces);
        // A second tap on another slot while the card is open picks nothing else.
        tapIcon((c.slot + 1) % 3);
        EXPECT_EQ(shop->selectedSlot, c.slot);
        // No: the card goes and the icons come back; nothing bought, nothing moved.
        std::string before = SaveManager::ToJson(*SaveManager::data);
        // The two steps of a No: the card is hidden, and CloseBuild brings back the icons the tap
        // had hidden.
        Find("Canvas/Confirm")->SetActive(false);
        shop->CloseBuild();
        Frames(1);
        EXPECT_EQ(SaveManager::ToJson(*SaveManager::data), before);
        for (auto& icon : shop->buildicons) EXPECT_TRUE(icon->ActiveSelf());
    }
}

// The room after a tab's listed structures shows the ones still locked, soonest first, each
// with the level (as the player counts it) that unlocks it; they are not for sale.
TEST_F(ShopPageTest, LockedStructuresFollowTheListedOnesWithTheLevelThatUnlocksThem) {
    // The level shown is the requirement plus one, so 2, 3 and 5 read as levels 3, 4 and 6. The
    // locked monuments are 1, 18 and 17 in that order, sorted by requirement and not by catalogue
    // number, and the event statue is left out.
    struct Case {
        const char* tab;
        int pages;  // next pages turned
        std::vector<std::string> cards;  // per page slot: a price, "Level n" or "" for an empty one
        bool next;
    } cases[] = {
        {"SelectMonument", 0, {"Level 3", "Level 4", "Level 6", "", "", ""}, false},
        {"SelectEntertainment", 1, {"70", "", "", "", "", ""}, false},  // nothing of the tab is locked
        {"SelectResidential", 0, {"10", "10", "10", "10", "10", "10"}, false},  // no room: the page buttons keep to the list
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        if (std::string(c.tab) == "SelectMonument") shop->SelectMonument();
        if (std::string(c.tab) == "SelectEntertainment") shop->SelectEntertainment();
        if (std::string(c.tab) == "SelectResidential") shop->SelectResidential();
        for (int i = 0; i < c.pages; ++i) shop->NextPage();
        for (int i = 0; i < 6; ++i) {
            const std::string slot = "Canvas/Shop/Slot " + std::to_string(i);
            const std::string& want = c.cards[static_cast<size_t>(i)];
            // rfind with position 0 tests whether the string starts with "Level".
            bool locked = want.rfind("Level", 0) == 0;
            EXPECT_EQ(Shown(slot + "/Locked"), locked) << i;
            if (locked) {
                EXPECT_EQ(Text(slot + "/Locked/Level"), want) << i;
            }
            EXPECT_EQ(Shown(slot + "/Badge"), !locked && !want.empty()) << i;
            if (!locked && !want.empty()) {
                EXPECT_EQ(Text(slot + "/Badge/Price"), want) << i;
            }
            // A priced card and a locked card are both visible; an empty one has zero alpha.
            EXPECT_EQ(Get<Image>(slot)->color.a > 0, !want.empty()) << i;
        }
        // The Manor is locked and would be a seventh card in Residential, yet Next stays hidden,
        // because locked structures fill spare room and add no page.
        EXPECT_EQ(Shown("Canvas/Shop/Next"), c.next);
    }
    // A locked card previews nothing and builds nothing.
    shop->SelectMonument();
    shop->SelectSlot(0);
    // Monument lists nothing at level 1, so there is no earlier preview to keep and the selection
    // stays -1. EnterBuild then has nothing to build and makes no icons.
    EXPECT_EQ(shop->selectedStructure, -1);
    shop->EnterBuild();
    EXPECT_TRUE(shop->buildicons.empty());
    // Once the level is reached the structure is listed with its price.
    SaveManager::data->islandLevel = 2;
    shop->SelectMonument();
    // At level 2 the Statue moves from the locked cards to the listed ones, and the Arch follows
    // straight after it in the second slot.
    EXPECT_EQ(Text("Canvas/Shop/Slot 0/Badge/Price"), "10");
    EXPECT_EQ(Text("Canvas/Shop/Slot 1/Locked/Level"), "Level 4");
}

TEST_F(ShopPageTest, AReloadJustAfterBuildingKeepsTheStarsRating) {
    // The main scene reloads (the away rule) before the stars have even left: their points are
    // in the record all the same, whether the reload comes at once or while they fly.
    for (int framesBefore : {0, 10, 40}) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start(1000, "[]");
        PickSlot(0, 1);  // the Carousel: 3 stars
        shop->Build();
        Frames(framesBefore);
        // Loads by request, not on the spot as LoadNow does, so the frames below also give the
        // reload time to happen.
        app->Scenes().LoadScene("GameManager");
        Frames(90);
        // Exactly 3, the Carousel's rating: less would mean points lost in the reload, more would
        // mean points counted twice.
        EXPECT_EQ(SaveManager::data->islandRating, 3) << framesBefore;
    }
}

TEST_F(ShopPageTest, AHappinessBalanceEqualToThePriceIsEnoughOneLessOpensTheInAppShop) {
    struct Case {
        int happiness;
        bool buildMode;
    } cases[] = {{150, true}, {149, false}};
    // The Big Tent costs 150, so the two balances lie on either side of the limit: 150 is enough
    // and 149 is not.
    for (const Case& c : cases) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        Start(c.happiness);
        shop->SelectSlot(1);  // Big Tent, 150
        shop->EnterBuild();
        FramesUntilFadeEnds();
        EXPECT_EQ(Shown("Canvas/BackToShop"), c.buildMode) << c.happiness;
        // With too little happiness the page makes no icons, and the shop panel stays open behind
        // the in-app shop.
        EXPECT_EQ(shop->buildicons.size(), c.buildMode ? 3u : 0u) << c.happiness;
        EXPECT_EQ(Shown("Canvas/CashShop"), !c.buildMode) << c.happiness;
        EXPECT_EQ(Shown("Canvas/Shop"), !c.buildMode) << c.happiness;
        EXPECT_EQ(SaveManager::data->happiness, c.happiness) << "nothing is paid before confirming";
    }
}

TEST_F(ShopPageTest, BuildModeShowsAnIconOnEverySlotAndHidesTheIslandScreenUntilTheWayBack) {
    Start();
    // Four fluffies stand on the island and one has been collected already, which leaves three
    // pop-ups.
    ASSERT_EQ(PopUpsShown(), 3);
    // Moves to page two and previews the Ferris Wheel, so the checks after the way back can tell a
    // kept page and preview from a freshly opened shop.
    shop->NextPage();
    shop->SelectSlot(0);
    shop->EnterBuild();
    ASSERT_EQ(shop->buildicons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shop->buildicons[i]);
        // The icon is a child of the slot's own object, which puts it at the slot's place.
        EXPECT_EQ(shop->buildicons[i]->Parent(), island->islandSlots[i].structureTransform.Get()) << i;
        EXPECT_EQ(shop->buildicons[i]->tag, "BuildButton");
    }
    EXPECT_FALSE(Shown("Canvas/Home"));
    EXPECT_FALSE(Shown("Canvas/FoodBox"));
    EXPECT_TRUE(Shown("Canvas/BackToShop"));
    EXPECT_EQ(PopUpsShown(), 0);
    EXPECT_FALSE(Shown("Offer"));
    // The page holds on to the upgrade offer it has hidden; leaving build mode shows it again.
    EXPECT_EQ(shop->upgradeIcon.Get(), Find("Offer"));
    FramesUntilFadeEnds();
    // The panel goes once the fade has covered the screen, while the home screen, food box and
    // pop-ups checked above are hidden straight away.
    EXPECT_FALSE(Shown("Canvas/Shop"));

    // The tap hides the icons; cancelling shows them again.
    for (auto& icon : shop->buildicons) icon->SetActive(false);
    shop->CloseBuild();
    for (auto& icon : shop->buildicons) EXPECT_TRUE(icon->ActiveSelf());

    // Back to the shop, on the page and preview it had.
    shop->ExitBuildMode();
    EXPECT_TRUE(Shown("Canvas/Home"));
    EXPECT_TRUE(Shown("Canvas/FoodBox"));
    EXPECT_FALSE(Shown("Canvas/BackToShop"));
    EXPECT_EQ(PopUpsShown(), 3);
    EXPECT_TRUE(Shown("Offer"));
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/Shop"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Find("Slot " + std::to_string(i))->Find("Icon"), nullptr) << "icons are gone";
    EXPECT_EQ(shop->slots[0].SlotNum, 6);
    EXPECT_EQ(shop->selectedStructure, 8);
    // Going into build mode and back costs nothing, although a structure of 70 was chosen.
    EXPECT_EQ(SaveManager::data->happiness, 1000);
}

TEST_F(ShopPageTest, BuildingOverAStructureReplacesItChargesInFullAndMovesItsFluffies) {
    Start();
    ASSERT_NE(Find("Slot 0/Hut"), nullptr);
    // Population before food: four fluffies and the Carousel's 2.
    EXPECT_EQ(Text("Canvas/FoodBox/Food"), "4 / 2");
    PickSlot(1, 0);  // Big Tent over the Carousel
    shop->Build();
    // The full 150 is taken, with nothing given back for the Carousel it replaces.
    EXPECT_EQ(SaveManager::data->happiness, 850);
    EXPECT_EQ(Text("Canvas/Happiness"), "850");
    EXPECT_EQ(island->islandSlots[0].structureNum, 3);
    EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{3, -1, -1}));
    // Read from the store before a frame passes, so the save has to happen inside Build itself.
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->islandSaves[0].islandSlotStructure, (std::vector<int>{3, -1, -1})) << "saved at once";
    EXPECT_EQ(stored->islandSaves[0].activeFluffies.size(), 4u);

    // The two fluffies of slot 0 left their entries; the others kept theirs, in order, and two
    // fresh ones stand at free places, the tent's spots among them.
    const auto& f = Record().activeFluffies;
    // The entries were one free, two in slot 0 and one in slot 1. Taking out the middle two leaves
    // the free one at 0 and slot 1 at 1, and the two moved fluffies are appended at 2 and 3.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].slotNum, -1);
    EXPECT_EQ(f[1].slotNum, 1);
    for (size_t k = 2; k < 4; ++k) {
        // The choice of place is random, so either outcome passes: a spot of the tent in slot 0,
        // or the empty slot 2. The free place and the one in slot 1 are still taken.
        EXPECT_TRUE((f[k].slotNum == 0 && f[k].structureNum == 3) || (f[k].slotNum == 2 && f[k].structureNum == -1)) << k;
        // A moved fluffy starts over uncollected, also the one that had been collected before,
        // which is why there are now four pop-ups instead of three.
        EXPECT_FALSE(f[k].happinessCollected) << k;
    }
    ASSERT_EQ(island->happinessPopUps.size(), 4u) << "rebuilt: one per uncollected fluffy";
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(island->happinessPopUps[k]->ActiveSelf());
        // On a pop-up the number is the position in the rebuilt list, 0 to 3. A pop-up kept from
        // before the move would carry an outdated one.
        EXPECT_EQ(island->happinessPopUps[k]->GetComponent<game::HappinessPopUp>()->fluffyNum, static_cast<int>(k));
    }
    EXPECT_EQ(Text("Canvas/FoodBox/Food"), "4 / 5");
    EXPECT_TRUE(Shown("Canvas/Home"));
    EXPECT_TRUE(Shown("Canvas/FoodBox"));
    EXPECT_FALSE(Shown("Canvas/BackToShop"));
    EXPECT_TRUE(Shown("Offer"));
    EXPECT_FALSE(Shown("Canvas/Shop"));

    // The old structure goes at the end of the frame; the tent, the construction effect and
    // the hidden icon stay.
    Frames(1);
    EXPECT_EQ(Find("Slot 0/Hut"), nullptr);
    EXPECT_NE(Find("Slot 0/Tent"), nullptr);
    EXPECT_NE(Find("Slot 0/Puff"), nullptr);
    ASSERT_NE(Find("Slot 0/Icon"), nullptr);
    EXPECT_FALSE(Find("Slot 0/Icon")->ActiveSelf());

    // Two stars, one rating point each as they land.
    Frames(120);
    EXPECT_EQ(SaveManager::data->islandRating, 2);

    // Building there again charges the full price again.
    PickSlot(1, 0);
    shop->Build();
    EXPECT_EQ(SaveManager::data->happiness, 700);
}

TEST_F(ShopPageTest, BuildingOnAnEmptySlotWhereNoFluffyStoodMovesNoneAndShowsThePopUpsAgain) {
    // One fluffy, standing free, and a population of 1 to match, so there is nobody in slot 2 to
    // move.
    Start(1000, R"([{"slotNum": -1, "structureNum": -1, "fluffyNum": 0}])", 1);
    ASSERT_EQ(PopUpsShown(), 1);
    // Kept for an identity check: with no fluffy moved, the pop-ups need no rebuilding and the
    // same object has to come back.
    GameObject* popUp = island->happinessPopUps[0].Get();
    PickSlot(0, 2);  // the Carousel on the empty slot 2
    EXPECT_EQ(PopUpsShown(), 0);
    shop->Build();
    EXPECT_EQ(SaveManager::data->happiness, 900);
    EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{0, -1, 0}));
    ASSERT_EQ(Record().activeFluffies.size(), 1u);
    ASSERT_EQ(island->happinessPopUps.size(), 1u);
    EXPECT_EQ(island->happinessPopUps[0].Get(), popUp) << "the same pop-up, shown again";
    EXPECT_EQ(PopUpsShown(), 1);
    EXPECT_TRUE(Shown("Offer"));
    // Slot 2 was empty, so the new Carousel's food adds to the old one's: 2 + 2 = 4.
    EXPECT_EQ(Text("Canvas/FoodBox/Food"), "1 / 4");
    Frames(1);
    EXPECT_NE(Find("Slot 2/Hut"), nullptr);
}

TEST_F(ShopPageTest, ABuildThatNamesNoSlotOrNoStructureDoesNothingAndSaysSo) {
    Start();
    // Numbers just outside both ranges: the island has slots 0 to 2, tried with 3 and -1, and the
    // catalogue ends at 18, tried with -1 and 19.
    struct Case {
        int structure, slot;
        const char* message;
    } cases[] = {{0, 3, "has no slot 3"}, {0, -1, "has no slot -1"}, {-1, 0, "structure -1 is not in the catalogue"},
                 {kCatalogueSize, 1, "is not in the catalogue"}};
    for (const Case& c : cases) {
        // The fields are set directly because SelectSlot would not choose a structure that is not
        // on a card.
        shop->selectedStructure = c.structure;
        shop->selectedSlot = c.slot;
        shop->Build();
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // The balance and the slots are compared after each case, so a refusal that came after the
        // payment would fail.
        EXPECT_EQ(SaveManager::data->happiness, 1000);
        EXPECT_EQ(Record().islandSlotStructure, (std::vector<int>{0, -1, -1}));
    }
    // Cards are numbered 0 to 5, so 6 is the first that does not exist.
    shop->SelectSlot(6);
    EXPECT_TRUE(log.Contains("no page slot 6"));
}

TEST_F(ShopPageTest, StructuresUnlockedSinceATabWasLastSeenAreMarkedNewUntilThatTabHasBeenSeen) {
    Start();
    shop->SelectMonument();
    EXPECT_TRUE(shop->structures.empty()) << "nothing of the tab at level 1";
    gm->SetUnActiveShop();
    // One level per tab, written when the shop closes. The save has no such field, so the tabs not
    // yet looked at start at the player's level as well; otherwise an old player would find old
    // structures marked new.
    EXPECT_EQ(SaveManager::data->shopSeenLevels, (std::vector<int>{1, 1, 1, 1})) << "an older record has seen its level";
    SaveManager::data->islandLevel = 2;
    gm->SetActiveShop();
    // The shop reopens on the Monument tab, where the Statue, requirement 2, is now for sale.
    ASSERT_EQ(shop->structures, std::vector<int>{1});
    EXPECT_TRUE(Shown("Canvas/Shop/Slot 0/New")) << "the statue of level 2";
    shop->SelectResidential();
    EXPECT_FALSE(Shown("Canvas/Shop/Slot 0/New")) << "structures of earlier levels carry no mark";
    shop->NextPage();
    // SlotNum 6 is looked up in the list to get the structure number, 16.
    EXPECT_EQ(shop->structures[static_cast<size_t>(shop->slots[0].SlotNum)], 16);
    EXPECT_TRUE(Shown("Canvas/Shop/Slot 0/New")) << "the manor of level 2";
    // The seen levels move on at closing, not when a tab is shown, so a mark lasts for the visit
    // in which it first appears.
    gm->SetUnActiveShop();
    // Seen: the two tabs shown; the others still wait to be looked at.
    EXPECT_EQ(SaveManager::data->shopSeenLevels, (std::vector<int>{2, 2, 1, 1}));
    // Looks for the compact JSON text in the store, which proves the levels were saved and not
    // just changed in memory.
    EXPECT_NE(store.GetString("save").find(R"("shopSeenLevels":[2,2,1,1])"), std::string::npos);
    // The list is unchanged, so the shop opens on the same second page and slot 0 holds the Manor
    // again, this time without its mark.
    gm->SetActiveShop();
    EXPECT_FALSE(Shown("Canvas/Shop/Slot 0/New")) << "the manor, seen";
    shop->SelectMonument();
    EXPECT_FALSE(Shown("Canvas/Shop/Slot 0/New")) << "the statue, seen";
}

namespace {

// The shop and an island of two slots in one scene, without the main scene's manager: the
// services it uses are the test's stand-ins.
std::string ShopAlone() {
    // Keeps the camera before the GM object and everything from the Canvas on, and puts an island
    // where the manager was. Its slots use ids 210 and 211, clear of the page slots, which reach
    // 155.
    std::string main = MainScene();
    const size_t gm = main.find(R"({"name": "GM")");
    const size_t canvas = main.find(R"({"name": "Canvas")");
    return main.substr(0, gm) + R"({"name": "Island", "active": false, "components": [{"type": "IslandController",
       "islandSlots": [{"structureTransform": {"ref": 210}}, {"structureTransform": {"ref": 211}}]}],
     "children": [{"id": 210, "name": "Slot 0"}, {"id": 211, "name": "Slot 1"}]},
  )" + main.substr(canvas);
}

}  // namespace

TEST_F(ShopPageTest, ABuildChargesTheProgressItIsHandedAndKeepsTheStructureInTheRecordItIsHanded) {
    test::StandInServices s;
    s.record.happiness = 1000;
    s.record.islandLevel = 1;
    s.record.tutorialPart1Completed = true;
    // The island record carries the scene's name and two slots, one for each slot object in the
    // scene.
    s.record.islandSaves.emplace_back("ShopAlone", 2);
    s.parts.structures = engine::AssetRef<game::StructureData>("cat");
    AddScene("ShopAlone", ShopAlone());
    app->Scenes().LoadNow("ShopAlone", false);
    Frames(1);
    // The controller comes from the scene, so it can be handed over only after loading, but it has
    // to be there before the shop builds on its slots.
    s.island.island = Find("Island")->GetComponent<IslandController>();
    ASSERT_NE(s.island.island, nullptr);
    shop = Get<ShopPage>("Canvas/Shop");
    // With no manager to open the shop, the panel is switched on directly, and that showing fills
    // the list.
    Find("Canvas/Shop")->SetActive(true);
    ASSERT_EQ(shop->structures, (std::vector<int>{0, 3, 4, 5, 6, 7, 8})) << "the handed record's level 1 lists level 1";

    shop->SelectSlot(1);  // the Big Tent: 150 happiness, 2 stars
    shop->EnterBuild();
    EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"ExitShop"})) << "build mode leaves the shop through travel";
    ASSERT_EQ(shop->buildicons.size(), 2u) << "an icon on each of the handed island's slots";
    // Stands in for the tap on the icon, as in PickSlot.
    shop->selectedSlot = 1;
    shop->Build();

    // 1000 less the Big Tent's 150.
    EXPECT_EQ(s.record.happiness, 850) << "the price comes off the handed record";
    EXPECT_EQ(s.saved.happinessShown, 850) << "and the counter shows it";
    EXPECT_EQ(s.island.starsSpawned, 2) << "the structure's stars fly from the island on screen";
    ASSERT_EQ(s.record.islandSaves[0].islandSlotStructure.size(), 2u);
    EXPECT_EQ(s.record.islandSaves[0].islandSlotStructure[1], 3) << "the next start finds the tent in slot 1";
    EXPECT_GE(s.saved.saves, 1);
    EXPECT_EQ(SaveManager::data, nullptr) << "the game's own record was never reached";
}
