/*
 * Turns events of the desktop into notices for the application and keeps reminders running with
 * its loop. The constructor makes the connections that suit the mode, and Attach then ties them to
 * frames and wake-ups. Suspend and quit share one path: ToBackground is posted and delivered at
 * once, so its listeners have run before the code goes on.
 */
#include "app/DesktopSession.h"

#include "engine/render/WindowPlatform.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/QuitSignal.h"
#include "engine/services/DesktopNotifications.h"
#include "engine/services/Notifications.h"
#include "engine/services/SleepWatch.h"

namespace app {
using namespace engine;

DesktopSession::DesktopSession(const Options& o) : headless_(o.headless) {
    // Headless runs (tests, scripts) stay off the player's desktop unless asked.
    if (!o.headless || o.desktopNotifications) notifications_ = DesktopNotifications::Connect("Tiny Isles", "org.tinyisles.TinyIsles");
    // A window has SDL's own handlers, which close the window.
    if (o.headless) QuitSignal::Install();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
DesktopSession::~DesktopSession() = default;

NotificationDisplay* DesktopSession::Display() { return notifications_.get(); }

// The hooks keep references to both services and to this object, so all of them must outlive the
// loop.
void DesktopSession::Attach(Application& app, NotificationService& notifications, WindowPlatform* window) {
    app.AddHook(FramePhase::AfterFrame, [&notifications] { notifications.Update(); });
    // Gives the wait in seconds, so 1500 ms becomes 1.5, and -1 when no reminder is waiting.
    app.AddWaker([&notifications] {
        notifications.Update();
        auto ms = notifications.MsUntilNextDue();
        return ms ? static_cast<double>(*ms) / 1000.0 : -1.0;
    });
    // Also keeps the callback below from using a null window.
    if (headless_) return;
    sleep_ = SleepWatch::Connect([this, &app, window](bool goingToSleep) {
        // Minimised, the game has saved already and must not wake as if restored.
        if (goingToSleep && !window->IsMinimised()) {
            Log::Info("the system is going to sleep: saving");
            app.PostNotice(Notice::ToBackground);
            app.DeliverPendingNotices();
            // Remembers that the notice came from here, so waking sends ToForeground only to a
            // game this callback put in the background.
            asleep_ = true;
        } else if (!goingToSleep && asleep_) {
            asleep_ = false;
            app.PostNotice(Notice::ToForeground);
        }
    });
    if (sleep_) app.AddHook(FramePhase::AfterFrame, [this] { sleep_->Pump(); });
}

bool DesktopSession::QuitRequested(Application& app) {
    if (!QuitSignal::Raised()) return false;
    Log::Info("asked to quit: saving");
    app.PostNotice(Notice::ToBackground);
    app.DeliverPendingNotices();
    return true;
}

}  // namespace app
