/*
 * Plays rewarded videos and pays out for them. A request notes in AdsController what the video is
 * for, then runs TapOnScript's RunAds routine, which shows a video that is ready or loads one and
 * waits. The advertising service answers through one static listener, which reaches the current
 * component through TapOnScript::instance. An earned reward or a playing failure goes back to
 * HandleShowResult, which pays by the noted purpose and asks for the next video. AdsLoading links
 * the two sides: loadVideo sets it, the load callbacks clear it, and the waiting routine watches
 * it.
 */
#include "game/services/AdsController.h"

#include "game/core/MainScreen.h"
#include "game/core/IslandProgress.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/Show.h"
#include "game/events/EventData.h"
#include "game/fishing/Fishing.h"
#include "game/services/CashShop.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

// HandleShowResult is not registered here: the service's listener calls it directly.
void AdsController::Describe(ClassBuilder<AdsController>& c) {
    c.Field("_typeOfAds", &AdsController::_typeOfAds);
    c.Field("EventNum", &AdsController::EventNum);
    c.Operation("CollectReward", &AdsController::CollectReward);
    c.Operation("CollectBait", &AdsController::CollectBait);
    c.Operation("ShowRewardedAd", &AdsController::ShowRewardedAd);
}
TINY_CLASS(AdsController);

// mPlacementId_rewardvideo_all is not registered: OnCreate fills it from a field that is.
void TapOnScript::Describe(ClassBuilder<TapOnScript>& c) {
    c.Field("AppKey", &TapOnScript::AppKey);
    c.Field("Andriod_AppID", &TapOnScript::Andriod_AppID);
    c.Field("Andriod_RewardedVideo_PlacementID", &TapOnScript::Andriod_RewardedVideo_PlacementID);
    c.Field("IOS_AppID", &TapOnScript::IOS_AppID);
    c.Field("IOS_RewardedVideo_PlacementID", &TapOnScript::IOS_RewardedVideo_PlacementID);
    c.Field("loading", &TapOnScript::loading);
    c.Operation("loadVideo", &TapOnScript::loadVideo);
    c.Operation("ShowVideo", &TapOnScript::ShowVideo);
}
TINY_CLASS(TapOnScript);
TINY_CLASS(AdOffer);

// Hides the whole object when there is no service or it is not available. Nothing here turns it on
// again.
void AdOffer::OnShow() {
    RewardedAdService* sdk = RewardedAdService::Current();
    if (!sdk || !sdk->Available()) gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- AdsController

void AdsController::CollectReward(int eventNum) {
    // The purpose has to be noted before the video starts: the callbacks bring only a placement,
    // so HandleShowResult pays from these two fields.
    _typeOfAds = TypeOfAds::CollectReward;
    EventNum = eventNum;
    ShowRewardedAd();
}

// EventNum keeps its last value, which HandleShowResult does not read for AddBait.
void AdsController::CollectBait() {
    _typeOfAds = TypeOfAds::AddBait;
    ShowRewardedAd();
}

// The routine runs on this component although its steps are TapOnScript's. Without an instance the
// request ends here and no result follows.
void AdsController::ShowRewardedAd() {
    if (TapOnScript* ads = TapOnScript::instance) StartRoutine(ads->RunAds());
}

// Called with Finished from OnReward and with Failed from OnPlayFailed. While the scene's services
// are missing it returns at once, without asking for the next video.
void AdsController::HandleShowResult(ShowResult result) {
    if (!uses_) return;
    const SceneParts& parts = uses_.Get<SceneParts>();
    const MainScreen& ui = parts.Screen();
    if (result != ShowResult::Finished) Show(ui.eventImagePop, false);
    if (result == ShowResult::Finished) {
        if (_typeOfAds == TypeOfAds::AddBait) {
            if (game::Fishing* fishing = parts.FishingStage()) fishing->AddBait(1);
            Analytics::Send("rv_finish", {{"placement", "addBait"}});
        } else if (const EventData* events = parts.Events();
                   events && EventNum >= 0 && EventNum < static_cast<int>(events->data.size())) {
            // The check above keeps EventNum inside the catalogue. A number outside it pays
            // nothing and opens no panel, but the next video is still loaded below.
            const EventData::Data& e = events->data[static_cast<size_t>(EventNum)];
            // Ten times the event's min: a min of 3 pays 30 happiness.
            int amount = e.min * 10;
            Show(ui.eventImagePop, true);
            Show(ui.happinessQtyObj, true);
            uses_.Get<IslandProgress>().AddHappiness(amount);
            SetLabel(ui.eventQtyText, Readout::Number(amount));
            if (Image* image = ui.eventImage.Get()) image->sprite = e.goodInteraction.actionSprite;
            SetLabel(ui.eventText, e.goodInteraction.description.Get());
            Analytics::Send("rv_finish", {{"placement", "FloatyObject"}});
        }
    }
    // Done after a failure as well as a reward, so the next request can find a video ready.
    if (TapOnScript* ads = TapOnScript::instance) ads->loadVideo();
}

// ---------------------------------------------------------------- TapOnScript

AdsController* TapOnScript::Controller() const { return uses_ ? uses_.Get<SceneParts>().Ads() : nullptr; }

// Prefers this component's own animation and falls back on the one in the shop panel. The result
// may be null, so callers check it.
GameObject* TapOnScript::LoadingAnimation() const {
    if (GameObject* own = loading.Get()) return own;
    GameObject* panel = uses_ ? uses_.Get<SceneParts>().Screen().CashShop.Get() : nullptr;
    CashShop* shop = panel ? panel->GetComponent<CashShop>() : nullptr;
    return shop ? shop->loadingAnimation.Get() : nullptr;
}

// The placement has to be set before isReady and loadVideo, which both pass it to the service.
void TapOnScript::OnCreate() {
    instance = this;
    mPlacementId_rewardvideo_all = Andriod_RewardedVideo_PlacementID;
    if (RewardedAdService* sdk = RewardedAdService::Current()) sdk->Initialize(Andriod_AppID, AppKey);
    if (!isReady()) loadVideo();
}

// Clears the pointer only if it is still this object's; a newer component that has already taken
// over in OnCreate keeps its place.
void TapOnScript::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

// Not a pure query: a ready video also clears AdsLoading, which releases a routine waiting in
// RunAds.
bool TapOnScript::isReady() {
    RewardedAdService* sdk = RewardedAdService::Current();
    bool ready = sdk && sdk->IsReady(mPlacementId_rewardvideo_all);
    if (ready) AdsLoading = false;
    return ready;
}

// The flag and the listener are both set before Load, because a failure may be reported while Load
// is still running; set afterwards, the flag would stay true and RunAds would go on waiting.
// Without a service the flag drops again at once for the same reason.
void TapOnScript::loadVideo() {
    AdsLoading = true;
    RewardedAdService* sdk = RewardedAdService::Current();
    if (!sdk) {
        AdsLoading = false;
        return;
    }
    static ATCallbackListener listener;  // the service's listener for the program's life
    callbackListener = &listener;
    sdk->SetListener(callbackListener);
    sdk->Load(mPlacementId_rewardvideo_all, {{"UserId", "test_user_id"}, {"UserExtraData", "test_user_extra_data"}});
}

void TapOnScript::ShowVideo() {
    if (RewardedAdService* sdk = RewardedAdService::Current()) sdk->Show(mPlacementId_rewardvideo_all);
}

Routine TapOnScript::RunAds(bool afterLoad) {
    if (isReady()) {
        ShowVideo();
        co_return;
    }
    // A load that ends at once (a failure reported straight away) must not start this over and
    // over: the sequence started after the load goes on to the show, which reports the failure.
    if (!AdsLoading && !afterLoad) {
        loadVideo();
        // The second sequence runs on the TapOnScript, and this one ends. With afterLoad true it
        // cannot come back to this branch, so one request starts at most one load.
        if (instance) instance->StartRoutine(instance->RunAds(true));
        co_return;
    }
    if (GameObject* loading = LoadingAnimation()) {
        loading->SetAsLastSibling();
        loading->SetActive(true);
    }
    // Checks once a second, the first time at once: a load that ends after 2.3 seconds is noticed
    // at about 3. A failed load also ends the wait, since both load callbacks clear the flag.
    for (;;) {
        if (!AdsLoading) {
            // Looked up afresh, not kept from before the waits, during which the object may have
            // gone.
            if (GameObject* loading = LoadingAnimation()) loading->SetActive(false);
            ShowVideo();
            co_return;
        }
        Log::Info("Adsloading . . .");
        co_await Seconds(1.0);
    }
}

// ---------------------------------------------------------------- the service's callbacks

void TapOnScript::ATCallbackListener::OnLoaded(const std::string&) {
    // The listener lives as long as the program, so a callback can arrive when no TapOnScript
    // exists.
    if (instance) instance->AdsLoading = false;
    Log::Info("rewarded video ready to show: Developer onRewardedVideoAdLoaded------");
}
void TapOnScript::ATCallbackListener::OnLoadFailed(const std::string&, const std::string& code, const std::string& message) {
    if (instance) instance->AdsLoading = false;
    Log::Info("no rewarded video to show: Developer onRewardedVideoAdLoadFail------:code{}--message:{}", code, message);
}
void TapOnScript::ATCallbackListener::OnPlayStart(const std::string&) { Log::Info("rewarded video started: Developer onRewardedVideoAdPlayStart------"); }
void TapOnScript::ATCallbackListener::OnPlayEnd(const std::string&) { Log::Info("rewarded video played to its end: Developer onRewardedVideoAdPlayEnd------"); }
void TapOnScript::ATCallbackListener::OnPlayFailed(const std::string&, const std::string& code, const std::string& message) {
    if (AdsController* ads = instance ? instance->Controller() : nullptr) ads->HandleShowResult(AdsController::ShowResult::Failed);
    Log::Info("rewarded video failed to play: Developer onRewardedVideoAdPlayFail------code:{}---message:{}", code, message);
}
// Only logs, whatever the rewarded flag says: payment hangs on OnReward alone, so closing a video
// cannot pay a second time.
void TapOnScript::ATCallbackListener::OnClosed(const std::string&, bool rewarded) {
    Log::Info("rewarded video closed: Developer onRewardedVideoAdPlayClosed------isReward:{}", rewarded ? "True" : "False");
}
void TapOnScript::ATCallbackListener::OnReward(const std::string&) {
    if (AdsController* ads = instance ? instance->Controller() : nullptr) ads->HandleShowResult(AdsController::ShowResult::Finished);
    Log::Info("rewarded video earned its reward: Developer onReward------");
}

}  // namespace game
