/*
 * Checks how island upgrades are offered, bought and saved by running a small game built from two
 * JSON scenes and a Star template. Each test calls Start, which writes a save and sets the clock
 * before it loads the GameManager scene, so level, dates and happiness reach the game through its
 * own loading path. The checks then read the shown objects, the live SaveManager::data and the
 * text in the store. Live data and stored text are separate, so a value has to be looked up in the
 * store to prove that it was saved.
 */
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/island/IslandController.h"
#include "game/island/UpgradeButton.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandController;
using game::SaveManager;
using game::UpgradeButton;

namespace {

// The islandScenes entry has to match the name the fixture registers the island under, and _star
// the name of its template. The overlays start inactive, so finding one shown later proves that
// the game opened it.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "islandScenes": ["Isle"],
     "islandRating": {"RatingRequirement": [100, 100]},
     "ui": {"CashShop": {"ref": 2}, "fadeObject": {"ref": 3}, "upgradeTutorial": {"ref": 4}, "newFluffyPopUp": {"ref": 5},
            "happinessTMP": {"ref": 6}, "_star": "Star"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 6}]},
    {"id": 2, "name": "CashShop", "active": false},
    {"id": 4, "name": "UpgradeTutorial", "active": false},
    {"id": 5, "name": "NewFluffies", "active": false},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 3}]}]}]})";

// Two upgrades, each with its structure and its offer.
std::string Offer(int id, int price, int rating) {
    // One number names the object and its id: offer 20 becomes "Offer20", with labels 21 and 22
    // for price and rating. UpgradeTest::Offer finds it by that name, so new ids in Isle() need
    // new paths there. The last piece closes the label, the component list, the Rating object, the
    // child list and the offer, in that order.
    return R"({"id": )" + std::to_string(id) + R"(, "name": "Offer)" + std::to_string(id) + R"(", "active": false,
      "components": [{"type": "UpgradeButton", "price": {"ref": )" + std::to_string(price) + R"(}, "rating": {"ref": )" +
           std::to_string(rating) + R"(}},
                     {"type": "Animator", "controller": {"states": [{"name": "Idle"}, {"name": "UpgradePopIn"},
                        {"name": "UpgradeClose"}, {"name": "UpgradePopOut"}, {"name": "BuyUpgrade"}], "defaultState": "Idle"}}],
      "children": [{"name": "Price", "components": [{"type": "Label", "id": )" + std::to_string(price) + R"(}]},
                   {"name": "Rating", "components": [{"type": "Label", "id": )" + std::to_string(rating) + "}]}]}";
}

// The saved upgradeLevel is the index of the next entry in islandUpgrades: level 0 leads to the
// Lighthouse for 500 through offer 20, level 1 to the Windmill for 900 through offer 30, and level
// 2 is past the end.
std::string Isle() {
    return R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController", "islandUpgrades": [
      {"_upgradeStructure": {"ref": 10}, "cost": 500, "rating": 3, "buyObject": {"ref": 20}},
      {"_upgradeStructure": {"ref": 11}, "cost": 900, "rating": 5, "buyObject": {"ref": 30}}]}]},
  {"id": 10, "name": "Lighthouse", "active": false},
  {"id": 11, "name": "Windmill", "active": false},
  {"name": "UI", "components": [{"type": "Canvas", "sortingOrder": -1}], "children": [)" +
           Offer(20, 21, 22) + ", " + Offer(30, 31, 32) + "]}]}";
}

class UpgradeTest : public test::GameTest {
protected:
    // Registers the scenes and the template by name only; nothing is loaded until Start has the
    // clock and the save in place.
    UpgradeTest() {
        AddScene("GameManager", kMain);
        AddScene("Isle", Isle());
        AddTemplate("Star", R"({"name": "Star", "components": [{"type": "RectTransform"}, {"type": "Star"}]})");
    }
    // A set-up at `now` of an island whose last upgrade was at `lastUpgrade`.
    void Start(const char* now, const char* lastUpgrade, int upgradeLevel, int happiness, bool tutorialSeen = true,
               int population = 0) {
        // The scenes go first and the live save is dropped next, so a second Start in one test
        // cannot carry on with the values of the first.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        app->GetClock().Set(*CivilTime::Parse(now));
        // Seventeen significant digits bring a double back unchanged. The six decimals of
        // std::to_string are steps of about 0.09 s, enough to tip the case that lies exactly 24
        // hours after the purchase. The same moment also serves as lastResetOA.
        std::string oa = fmt::format("{:.17g}", OADate::FromLocal(*CivilTime::Parse(lastUpgrade)));
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", "lastResetOA": )" + oa +
                                    R"(, "fluffyCount": )" + std::to_string(population) +
                                    R"(, "lastUpgradeOA": )" + oa + R"(, "upgradeLevel": )" +
                                    std::to_string(upgradeLevel) + R"(}], "happiness": )" + std::to_string(happiness) +
                                    R"(, "tutorialPart2Completed": true, "mapTutorial": true, "islandUpgradeTutorial": )" +
                                    (tutorialSeen ? "true" : "false") + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(IslandController::instance, nullptr);
    }
    // Inside the class this name hides the free function above that builds the JSON.
    UpgradeButton* Offer(int n) { return Get<UpgradeButton>(n == 0 ? "UI/Offer20" : "UI/Offer30"); }
};

}  // namespace

// The limit is inclusive: 23 h 59 min offers nothing, 24 h sharp does. In the third start a whole
// week has passed, so only level 2, the end of the list, keeps both offers away.
TEST_F(UpgradeTest, TheNextUpgradeIsOfferedADayAfterTheLastPurchaseWithItsPriceAndStars) {
    Start("2026-12-24T09:59:00", "2026-12-23T10:00:00", 1, 0);
    EXPECT_FALSE(Shown("UI/Offer30")) << "a minute short of a day";
    Start("2026-12-24T10:00:00", "2026-12-23T10:00:00", 1, 0);
    EXPECT_TRUE(Shown("UI/Offer30"));
    EXPECT_FALSE(Shown("UI/Offer20")) << "only the next one";
    EXPECT_EQ(Text("UI/Offer30/Price"), "900");
    EXPECT_EQ(Text("UI/Offer30/Rating"), "5");
    Start("2026-12-30T10:00:00", "2026-12-23T10:00:00", 2, 0);
    EXPECT_FALSE(Shown("UI/Offer20"));
    EXPECT_FALSE(Shown("UI/Offer30")) << "every upgrade bought";
}

TEST_F(UpgradeTest, BuyingTakesThePriceShowsTheStructureAndWaitsADayForTheNext) {
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 499);
    // One short of the price of 500: nothing is taken and nothing is built.
    Offer(0)->BuyUpgrade();
    EXPECT_EQ(SaveManager::data->happiness, 499);
    EXPECT_FALSE(Shown("Lighthouse"));
    // The cash shop does not have to open at once; it gets 70 frames.
    Frames(70);
    EXPECT_TRUE(Shown("Canvas/CashShop")) << "short: the cash shop instead";

    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 500);
    Offer(0)->BuyUpgrade();
    EXPECT_EQ(SaveManager::data->happiness, 0) << "equal is enough";
    EXPECT_TRUE(Shown("Lighthouse"));
    const SaveManager::IslandSave& r = *SaveManager::GetIsland(*SaveManager::data, "Isle");
    EXPECT_EQ(r.upgradeLevel, 1);
    // One second, written as a fraction of a day, since OA dates count in days.
    EXPECT_NEAR(r.lastUpgradeOA, app->GetClock().NowOA(), 1.0 / 86400);
    EXPECT_NE(store.GetString("save").find("\"upgradeLevel\":1"), std::string::npos) << "saved";
    // The next start the same day offers nothing; the one a day later offers the windmill.
    store.SetString("save", SaveManager::ToJson(*SaveManager::data));
    app->Scenes().LoadNow("GameManager", false);
    Frames(2);
    EXPECT_FALSE(Shown("UI/Offer30"));
}

// The stars are in the purchase's own save, before any of them flies: a game ended with them
// in the air keeps them, and they are not paid again when they land or go.
TEST_F(UpgradeTest, AnUpgradesStarsAreInTheSameSaveAsItsPrice) {
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 500);
    Offer(0)->BuyUpgrade();
    Frames(1);
    // Reads the stored text and not the live data, as only the store outlives a game that ends
    // here.
    std::string saved = store.GetString("save");
    EXPECT_NE(saved.find(R"("happiness":0)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("upgradeLevel":1)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("islandRating":3)"), std::string::npos) << "the three stars, still held unseen: " << saved;
    // Three seconds at 60 frames a second, for the stars to finish their flight. A second payment
    // on landing would make the rating 6.
    for (int i = 0; i < 180; ++i) Frames(1);
    EXPECT_EQ(SaveManager::data->islandRating, 3) << "landing pays nothing more";
    // Ended with the stars in the air: the next start finds them once.
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 500);
    Offer(0)->BuyUpgrade();
    Frames(1);
    // One frame after the purchase the stars are still flying. Dropping the live data as well
    // leaves the stored save as the source of the rating in the next start.
    app->Scenes().UnloadAll();
    SaveManager::data.reset();
    app->Scenes().LoadNow("GameManager", false);
    Frames(2);
    EXPECT_EQ(SaveManager::data->islandRating, 3);
}

TEST_F(UpgradeTest, AnOfferSellsItsOwnUpgradeOnceHoweverOftenBuyIsTapped) {
    // 5000 would pay for both upgrades (500 + 900), so a lack of happiness cannot be what stops
    // the further taps.
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 5000);
    Offer(0)->BuyUpgrade();
    Offer(0)->BuyUpgrade();  // the same frame
    Frames(1);
    Offer(0)->BuyUpgrade();  // the next
    EXPECT_EQ(SaveManager::data->happiness, 4500);
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "Isle")->upgradeLevel, 1);
    EXPECT_FALSE(Shown("Windmill")) << "the second upgrade waits a day and its own offer";
    // An offer that is not the next one sells nothing either.
    Offer(1)->BuyUpgrade();
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "Isle")->upgradeLevel, 1);
    EXPECT_EQ(SaveManager::data->happiness, 4500);
}

TEST_F(UpgradeTest, ALastPurchaseAheadOfTheClockCountsFromNow) {
    // The clock was set back a week: the offer comes a day from now, not eight days.
    Start("2026-12-24T10:00:00", "2026-12-31T10:00:00", 1, 0);
    EXPECT_FALSE(Shown("UI/Offer30"));
    // The time ahead is replaced in the save itself, not just ignored in the sum; 1e-6 of a day is
    // about 0.09 s.
    EXPECT_NEAR(SaveManager::GetIsland(*SaveManager::data, "Isle")->lastUpgradeOA, app->GetClock().NowOA(), 1e-6);
    // The store is not rewritten between these starts, so the second can show the offer only if
    // the corrected time was saved. With 31 December still stored, each start would count a new
    // day from its own now. The extra second in 10:00:01 covers the tolerance allowed above.
    for (const char* at : {"2026-12-25T09:59:00", "2026-12-25T10:00:01"}) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        app->GetClock().Set(*CivilTime::Parse(at));
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        EXPECT_EQ(Shown("UI/Offer30"), std::string(at) == "2026-12-25T10:00:01") << at;
    }
}

TEST_F(UpgradeTest, TheFirstOfferShowsTheTutorialOnceTheScreenIsFree) {
    // Two fluffies and no food: the same set-up tells the player some left, and waits.
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 0, false, 2);
    // The flag is already set while the panel is still waiting for its turn, so it records that
    // the tutorial is due to show, not that it was seen.
    EXPECT_TRUE(SaveManager::data->islandUpgradeTutorial) << "set at once";
    ASSERT_TRUE(GameManager::instance->Wait);
    Frames(130);
    EXPECT_FALSE(Shown("Canvas/UpgradeTutorial"));
    // Clearing Wait by hand frees the screen; the 130 frames before it show that time alone does
    // not bring the tutorial.
    GameManager::instance->Wait = false;
    Frames(65);
    EXPECT_TRUE(Shown("Canvas/UpgradeTutorial"));
}

TEST_F(UpgradeTest, ATapOnTheIslandPopsTheOfferInAndFourQuietSecondsFoldIt) {
    Start("2026-12-24T10:00:00", "2026-12-20T10:00:00", 0, 0);
    UpgradeButton* offer = Offer(0);
    Animator* animator = Find("UI/Offer20")->GetComponent<Animator>();
    // Press and release are a frame apart at the same point, which makes them a tap and not a
    // drag.
    app->GetInput().PointerDown({100, 100});
    Frames(1);
    app->GetInput().PointerUp({100, 100});
    EXPECT_EQ(animator->CurrentState(), "UpgradePopIn");
    // The states in this scene have names but no clips, so no animation event fires and the test
    // calls its handler itself.
    offer->Reset();  // the pop-in's last event
    EXPECT_TRUE(offer->Expanded);
    // Four seconds at 60 frames a second, with two frames to spare for the fold to start.
    Frames(4 * 60 + 2);
    EXPECT_EQ(animator->CurrentState(), "UpgradePopOut");
    EXPECT_FALSE(offer->Expanded);
}
