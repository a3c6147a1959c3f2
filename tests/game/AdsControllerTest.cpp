/*
 * Runs the rewarded-video path inside a small scene, with a test ad service in place of a real
 * one. Start installs the service, stores a save record and loads the scene, in that order, so
 * that the controller's first load already reaches that service. The tests then ask AdsController
 * for happiness or bait and step frames until the outcome shows in the save record, the panels,
 * the analytics and the service's own counters of loads and shows.
 */
#include <gtest/gtest.h>

#include "engine/services/Analytics.h"
#include "engine/services/RewardedAds.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/save/SaveManager.h"
#include "game/services/AdsController.h"
#include "support/GameFixture.h"

using namespace engine;
using game::AdsController;
using game::SaveManager;
using game::TapOnScript;

namespace {

// The event catalogue's one event gives 15 tens of happiness by video.
const char* kEvents = R"({"data": [{"eventType": "WatchAdsForHappiness", "min": 15, "max": 16,
  "goodInteraction": {"actionSprite": "", "description": {"ID": "g", "EN": "A present!"}}}]})";

// A "ref" names the object or component with the same "id". There are two loading objects: id 9
// lies inside the shop and id 10 directly on the canvas, so the second can show while the shop is
// closed.
const char* kMain = R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "eventData": "ev", "adsController": {"ref": 2},
     "fishing": {"ref": 30},
     "ui": {"CashShop": {"ref": 3}, "eventImagePop": {"ref": 4}, "happinessQtyObj": {"ref": 5}, "eventQtyText": {"ref": 6},
            "eventText": {"ref": 7}, "happinessTMP": {"ref": 8}}}]},
  {"name": "Ads", "components": [{"type": "TapOnScript", "Andriod_RewardedVideo_PlacementID": "p", "loading": {"ref": 10}},
                                 {"type": "AdsController", "id": 2}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 8}]},
    {"id": 3, "name": "Shop", "active": false, "components": [{"type": "CashShop", "loadingAnimation": {"ref": 9}}],
     "children": [{"id": 9, "name": "Loading", "active": false}]},
    {"name": "Stage", "active": false, "components": [{"type": "Fishing", "id": 30}]},
    {"id": 10, "name": "VideoLoading", "active": false},
    {"id": 4, "name": "Result", "active": false, "children": [
      {"name": "Text", "components": [{"type": "Label", "id": 7}]},
      {"id": 5, "name": "Amount", "active": false, "children": [{"name": "Value", "components": [{"type": "Label", "id": 6}]}]}]}]}]})";

class AdsTest : public test::GameTest {
protected:
    // The service and the data asset "ev" must be in place before LoadNow, because the controller
    // asks for its first video while the scene starts. The frame after it lets that start run.
    void Start(RewardedAdService* service, int bait = 5) {
        RewardedAdService::SetCurrent(service);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "ev", kEvents);
        AddScene("Main", kMain);
        store.SetString("save", R"({"happiness": 0, "baitAmt": )" + std::to_string(bait) + "}");
        app->Scenes().LoadNow("Main", false);
        Frames(1);
        ads = Get<AdsController>("Ads");
    }
    ~AdsTest() override {
        app->Scenes().UnloadAll();
        RewardedAdService::SetCurrent(nullptr);
        game::EventData::ClearCache();
    }
    AnalyticsCapture analytics;
    AdsController* ads = nullptr;
};

}  // namespace

TEST_F(AdsTest, AReadyVideoShowsAtOnceAndPaysTheEventsMinimumTimesTen) {
    TestAds service;
    Start(&service);
    EXPECT_EQ(service.loads, 1) << "one loaded ahead of need";
    ads->CollectReward(0);
    Frames(1);
    EXPECT_EQ(service.shows, 1);
    EXPECT_FALSE(Shown("Canvas/VideoLoading"));
    // The record starts at 0 happiness and the event's minimum is 15, so the reward is 15 * 10 =
    // 150.
    EXPECT_EQ(SaveManager::data->happiness, 150);
    EXPECT_TRUE(Shown("Canvas/Result/Amount"));
    EXPECT_EQ(Text("Canvas/Result/Amount/Value"), "150");
    EXPECT_EQ(Text("Canvas/Result/Text"), "A present!");
    ASSERT_FALSE(analytics.events.empty());
    EXPECT_EQ(analytics.events.back().name, "rv_finish");
    EXPECT_EQ(analytics.events.back().params, (AnalyticsParams{{"placement", "FloatyObject"}}));
    EXPECT_EQ(service.loads, 2) << "the next one is loaded at once";
}

TEST_F(AdsTest, WithNoneReadyTheRequestLoadsWaitsOnTheLoadingAnimationAndThenShows) {
    TestAds service;
    // With deferred loads a video becomes ready only at FinishLoad, which lets the test hold the
    // controller in its waiting state.
    service.deferLoads = true;
    Start(&service, 5);
    service.FinishLoad();  // the start's load
    ads->CollectBait();
    Frames(1);
    EXPECT_EQ(SaveManager::data->baitAmt, 6) << "one bait, above the cap";
    // Now nothing is ready and a load is pending.
    ads->CollectBait();
    Frames(2);
    // Asked for from the fishing screen, with the shop closed: the dots are on the screen.
    ASSERT_FALSE(Shown("Canvas/Shop"));
    EXPECT_TRUE(Shown("Canvas/VideoLoading"));
    EXPECT_EQ(service.shows, 1);
    // At 1/60 s a frame this is about 1.17 s, long enough for the waiting message to be logged.
    Frames(70);
    EXPECT_TRUE(log.Contains("Adsloading . . ."));
    service.FinishLoad();
    // Another second and a little more, so that the waiting request notices the finished load,
    // hides the animation and shows the video.
    Frames(65);
    EXPECT_FALSE(Shown("Canvas/VideoLoading"));
    EXPECT_EQ(service.shows, 2);
    EXPECT_EQ(SaveManager::data->baitAmt, 7);
}

TEST_F(AdsTest, WithoutAdvertisingNothingIsPaidAndTheResultPanelCloses) {
    NoAds service;
    Start(&service);
    // The panel is opened by hand, since otherwise its closing could not be told from never having
    // been open.
    Find("Canvas/Result")->SetActive(true);
    ads->CollectReward(0);
    Frames(3);
    EXPECT_FALSE(Shown("Canvas/Result"));
    EXPECT_EQ(SaveManager::data->happiness, 0);
    EXPECT_TRUE(log.Contains("Developer onRewardedVideoAdPlayFail------code:unavailable"));
}
