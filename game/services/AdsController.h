#pragma once
// Rewarded videos: the glue to the advertising service (TapOnScript), which keeps one
// advertisement loaded and shows it, and the AdsController, which pays what the video was
// for: an island event's happiness or one bait.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Routine.h"
#include "engine/services/RewardedAds.h"
#include "game/core/GameServices.h"

namespace game {

class AdsController : public engine::Behaviour {
public:
    enum class TypeOfAds { CollectReward = 0, AddBait = 1 };
    enum class ShowResult { Finished = 0, Skipped = 1, Failed = 2 };

    TypeOfAds _typeOfAds = TypeOfAds::CollectReward;
    int EventNum = 0;

    void CollectReward(int eventNum);
    void CollectBait();
    void ShowRewardedAd();
    void HandleShowResult(ShowResult result);

    static void Describe(engine::ClassBuilder<AdsController>& c);

private:
    // Progress for a video's reward, the result panel, the fishing stage's bait, the catalogue.
    Uses<IslandProgress, SceneParts> uses_;
};

class TapOnScript : public engine::Behaviour {
public:
    // The service's callbacks, passed on to the game.
    class ATCallbackListener : public engine::RewardedAdListener {
    public:
        void OnLoaded(const std::string& placement) override;
        void OnLoadFailed(const std::string& placement, const std::string& code, const std::string& message) override;
        void OnPlayStart(const std::string& placement) override;
        void OnPlayEnd(const std::string& placement) override;
        void OnPlayFailed(const std::string& placement, const std::string& code, const std::string& message) override;
        void OnClosed(const std::string& placement, bool rewarded) override;
        void OnReward(const std::string& placement) override;
    };

    static inline TapOnScript* instance = nullptr;
    static inline ATCallbackListener* callbackListener = nullptr;
    bool AdsLoading = false;
    std::string AppKey;
    std::string Andriod_AppID;
    std::string Andriod_RewardedVideo_PlacementID;
    std::string IOS_AppID;
    std::string IOS_RewardedVideo_PlacementID;
    std::string mPlacementId_rewardvideo_all;
    // Shown over every panel while a video loads, wherever it was asked for.
    engine::Ref<engine::GameObject> loading;

    bool isReady();
    void loadVideo();
    void ShowVideo();
    // afterLoad: started by a sequence that has just asked for a load.
    engine::Routine RunAds(bool afterLoad = false);

    void OnCreate() override;
    void OnDestroyed() override;

    static void Describe(engine::ClassBuilder<TapOnScript>& c);

private:
    // The controller a video's result goes to, and the shop's loading animation.
    AdsController* Controller() const;
    engine::GameObject* LoadingAnimation() const;
    Uses<SceneParts> uses_;
};

// On a button that offers a video: shown only where there is advertising.
class AdOffer : public engine::Behaviour {
public:
    void OnShow() override;
    static void Describe(engine::ClassBuilder<AdOffer>&) {}
};

}  // namespace game

TINY_ENUM(game::AdsController::TypeOfAds, {"CollectReward", 0}, {"AddBait", 1});
