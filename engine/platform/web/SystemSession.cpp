#include "engine/platform/SystemSession.h"

#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/services/Notifications.h"

namespace engine::host {
namespace {

// A page shows nothing outside itself: the browser's notifications would need the player's
// permission and a service worker that wakes on time, so reminders stay in the game's list
// and the log. A hidden tab is the page's only suspend or quit, and Host.h's lifecycle
// watch delivers it.
class PageSession : public SystemSession {
public:
    NotificationDisplay* Display() override { return nullptr; }

    void Attach(Application& app, NotificationService& notifications, WindowPlatform*) override {
        Log::Info("in the browser reminders are only logged");
        app.AddHook(FramePhase::AfterFrame, [&notifications] { notifications.Update(); });
    }

    bool QuitRequested(Application&) override { return false; }
};

}  // namespace

std::unique_ptr<SystemSession> SystemSession::Open(const Settings&) { return std::make_unique<PageSession>(); }

}  // namespace engine::host
