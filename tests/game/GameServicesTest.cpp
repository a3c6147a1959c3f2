// Components run without the main scene, handed stand-in services: what the player would see
// or keep comes out of the stand-ins they were handed, and the game's own record is never
// reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/HappinessPopUp.h"
#include "game/core/ShortOfHappiness.h"
#include "game/island/IslandButton.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"
#include "support/StandInServices.h"

using namespace engine;
using game::HappinessPopUp;
using game::IslandButton;
using game::IslandController;
using game::SaveManager;
using game::ShortOfHappiness;

namespace {

// The map's button for an island of price 300, an island (not running: its set-up is not what
// is tested) whose one fluffy has a happiness pop-up, and the short-of-happiness pop-up.
const char* kScene = R"({"objects": [
  {"name": "Island", "active": false, "components": [{"type": "IslandController", "islandFluffies": [{"ref": 10}]}],
   "children": [{"id": 10, "name": "Fluffy"}]},
  {"name": "PopUp", "tag": "HappinessPopUp", "components": [{"type": "HappinessPopUp", "fluffyNum": 0}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "PirateIsle", "components": [{"type": "IslandButton", "islandName": "PirateIsle", "priceTMP": {"ref": 2}}],
     "children": [{"name": "Price", "components": [{"type": "Label", "id": 2, "text": "300"}]}]},
    {"name": "Short", "active": false, "components": [{"type": "ShortOfHappiness", "needText": {"ref": 3},
       "need": {"EN": "You need {n} more happiness"}}],
     "children": [{"name": "Need", "components": [{"type": "Label", "id": 3}]}]}]}]})";

class GameServicesTest : public test::GameTest {
protected:
    GameServicesTest() { AddScene("Alone", kScene); }

    void Load() {
        app->Scenes().LoadNow("Alone", false);
        Frames(1);
        s.island.island = Find("Island")->GetComponent<IslandController>();
        ASSERT_NE(s.island.island, nullptr);
    }
    IslandButton* Button() { return Get<IslandButton>("Canvas/PirateIsle"); }

    test::StandInServices s;
};

}  // namespace

TEST_F(GameServicesTest, BuyingAnIslandChargesTheHandedProgressAndTravelsThroughTheHandedTravel) {
    s.record.happiness = 500;
    Load();
    Button()->BuyIsland();
    EXPECT_EQ(s.record.happiness, 200) << "the price comes off the handed record";
    EXPECT_EQ(s.saved.happinessShown, 200) << "the counter shows the balance";
    EXPECT_NE(SaveManager::GetIsland(s.record, "PirateIsle"), nullptr) << "the next start finds the island owned";
    EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"TravelTo PirateIsle"}));
    EXPECT_GE(s.saved.saves, 1);

    // Once owned, a tap on the island travels there and charges nothing.
    s.travel.calls.clear();
    Button()->CheckActive();
    Button()->Clicked();
    EXPECT_EQ(s.record.happiness, 200);
    EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"TravelTo PirateIsle"}));
    EXPECT_EQ(SaveManager::data, nullptr) << "the game's own record was never reached";
}

TEST_F(GameServicesTest, AnIslandOutOfReachSaysWhatIsMissingOnTheHandedScreenAndBuysNothing) {
    s.record.happiness = 120;
    Load();
    s.parts.screen.shortOfHappiness.Reset(Find("Canvas/Short"));
    Button()->BuyIsland();
    EXPECT_TRUE(Find("Canvas/Short")->ActiveSelf());
    EXPECT_EQ(Get<Label>("Canvas/Short/Need")->text, "You need 180 more happiness");
    EXPECT_EQ(s.record.happiness, 120) << "nothing taken";
    EXPECT_EQ(SaveManager::GetIsland(s.record, "PirateIsle"), nullptr) << "nothing owned";
    EXPECT_TRUE(s.travel.calls.empty()) << "no trip";

    // The pop-up's shop button goes to the in-app shop through travel.
    Get<ShortOfHappiness>("Canvas/Short")->ToShop();
    EXPECT_FALSE(Find("Canvas/Short")->ActiveSelf());
    EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"EnterCashShop"}));

    // A screen without the pop-up answers with the shop at once.
    s.travel.calls.clear();
    s.parts.screen.shortOfHappiness.Reset();
    Button()->BuyIsland();
    EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"EnterCashShop"}));
}

TEST_F(GameServicesTest, APopUpCollectedSendsTheHandedIslandsHeartsAndKeepsItsFluffyCollected) {
    s.record.islandSaves.emplace_back("Alone", 0);
    s.record.islandSaves[0].activeFluffies.emplace_back(-1, -1, 0, false);
    s.island.perPopUp = 4;
    Load();
    auto* popUp = Get<HappinessPopUp>("PopUp");
    popUp->CollectHappiness();
    EXPECT_EQ(s.island.heartsSpawned, 4) << "the island on screen says how many hearts a pop-up gives";
    EXPECT_TRUE(s.record.islandSaves[0].activeFluffies[0].happinessCollected) << "the next start shows no pop-up there";
    EXPECT_GE(s.saved.saves, 1);
    popUp->CollectHappiness();
    EXPECT_EQ(s.island.heartsSpawned, 4) << "a pop-up is collected once";
}

TEST_F(GameServicesTest, WithoutServicesOnOfferAComponentDoesNothing) {
    s.record.happiness = 500;
    Load();
    game::GameServices::Withdraw(&s.services);  // as when the main scene goes
    Button()->BuyIsland();
    EXPECT_EQ(s.record.happiness, 500);
    EXPECT_TRUE(s.travel.calls.empty());
    game::GameServices::Provide(&s.services);
    Button()->BuyIsland();
    EXPECT_EQ(s.record.happiness, 200) << "the services offered again are taken afresh";
}
