#pragma once
// Rewarded video advertisements: load one ahead of need, show it, hear whether it paid. A
// phone has an advertising SDK; the desktop has none: `NoAds` never has one ready and every
// load fails. `TestAds` (for --dev and tests) loads at once and pays every video it shows.
#include <map>
#include <string>

namespace engine {

class RewardedAdListener {
public:
    virtual ~RewardedAdListener() = default;
    virtual void OnLoaded(const std::string& placement) = 0;
    virtual void OnLoadFailed(const std::string& placement, const std::string& code, const std::string& message) = 0;
    virtual void OnPlayStart(const std::string&) {}
    virtual void OnPlayEnd(const std::string&) {}
    virtual void OnPlayFailed(const std::string& placement, const std::string& code, const std::string& message) = 0;
    virtual void OnClosed(const std::string& placement, bool rewarded) = 0;
    virtual void OnReward(const std::string& placement) = 0;
};

class RewardedAdService {
public:
    virtual ~RewardedAdService() = default;
    virtual void Initialize(const std::string& appId, const std::string& appKey) = 0;
    virtual void SetListener(RewardedAdListener* listener) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Load(const std::string& placement, const std::map<std::string, std::string>& extra) = 0;
    virtual void Show(const std::string& placement) = 0;
    // Whether this device has advertising at all.
    virtual bool Available() const { return true; }

    static RewardedAdService* Current();
    static void SetCurrent(RewardedAdService* service);
};

class NoAds : public RewardedAdService {
public:
    void Initialize(const std::string&, const std::string&) override {}
    void SetListener(RewardedAdListener* listener) override { listener_ = listener; }
    bool IsReady(const std::string&) const override { return false; }
    void Load(const std::string& placement, const std::map<std::string, std::string>&) override;
    void Show(const std::string& placement) override;
    bool Available() const override { return false; }

private:
    RewardedAdListener* listener_ = nullptr;
};

class TestAds : public RewardedAdService {
public:
    void Initialize(const std::string&, const std::string&) override {}
    void SetListener(RewardedAdListener* listener) override { listener_ = listener; }
    bool IsReady(const std::string&) const override { return loaded_; }
    // Loads at once unless told to wait: a test then calls FinishLoad.
    void Load(const std::string& placement, const std::map<std::string, std::string>& extra) override;
    void Show(const std::string& placement) override;
    void FinishLoad();
    bool deferLoads = false;
    int loads = 0, shows = 0;

private:
    RewardedAdListener* listener_ = nullptr;
    std::string pending_;
    bool loaded_ = false;
};

}  // namespace engine
