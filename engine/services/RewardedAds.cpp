/*
 * Holds the process-wide advertising service and two implementations that report to a listener
 * within the call. The test one moves from load to ready to shown, and each show uses up the
 * loaded video.
 */
#include "engine/services/RewardedAds.h"

namespace engine {
namespace {

RewardedAdService*& CurrentAds() {
    static RewardedAdService* service = nullptr;
    return service;
}

}  // namespace

RewardedAdService* RewardedAdService::Current() { return CurrentAds(); }
void RewardedAdService::SetCurrent(RewardedAdService* service) { CurrentAds() = service; }

void NoAds::Load(const std::string& placement, const std::map<std::string, std::string>&) {
    if (listener_) listener_->OnLoadFailed(placement, "unavailable", "no advertising on this device");
}

void NoAds::Show(const std::string& placement) {
    if (listener_) listener_->OnPlayFailed(placement, "unavailable", "no advertising on this device");
}

void TestAds::Load(const std::string& placement, const std::map<std::string, std::string>&) {
    ++loads;
    // One slot for all placements: a second deferred Load replaces the first.
    pending_ = placement;
    if (!deferLoads) FinishLoad();
}

void TestAds::FinishLoad() {
    loaded_ = true;
    if (listener_) listener_->OnLoaded(pending_);
}

void TestAds::Show(const std::string& placement) {
    if (!listener_) return;
    if (!loaded_) {
        listener_->OnPlayFailed(placement, "not_ready", "no advertisement loaded");
        return;
    }
    ++shows;
    // Cleared before the callbacks, so a listener that loads the next video from OnClosed finds it
    // still ready afterwards.
    loaded_ = false;
    listener_->OnPlayStart(placement);
    listener_->OnReward(placement);
    listener_->OnPlayEnd(placement);
    listener_->OnClosed(placement, true);
}

}  // namespace engine
