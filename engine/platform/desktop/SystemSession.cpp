/*
 * Connects the game to the desktop session: notifications, system sleep and requests to quit. The
 * constructor opens the notification display and installs the signal handling, then Attach hangs
 * the polling on the application's frame hooks and wakers. Sleep and quit both save by posting
 * ToBackground and delivering it on the spot.
 */
#include "engine/platform/SystemSession.h"

#include "engine/platform/desktop/DesktopNotifications.h"
#include "engine/platform/desktop/SleepWatch.h"
#include "engine/render/WindowPlatform.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/QuitSignal.h"
#include "engine/services/Notifications.h"

namespace engine::host {
namespace {

class DesktopSession : public SystemSession {
public:
    explicit DesktopSession(const Settings& s) : headless_(s.headless) {
        if (!s.headless || s.headlessNotifications)
            notifications_ = DesktopNotifications::Connect("Tiny Isles", "org.tinyisles.TinyIsles");
        // A window has SDL's own handlers for SIGTERM and SIGINT, which close the window.
        if (s.headless) QuitSignal::Install();
        else QuitSignal::InstallHangUp();
    }

    NotificationDisplay* Display() override { return notifications_.get(); }

    void Attach(Application& app, NotificationService& notifications, WindowPlatform* window) override {
        app.AddHook(FramePhase::AfterFrame, [&notifications] { notifications.Update(); });
        app.AddWaker([&notifications] {
            notifications.Update();
            auto ms = notifications.MsUntilNextDue();
            // Wakers answer in seconds: 1500 ms until the next reminder gives 1.5, and nothing due
            // gives -1.
            return ms ? static_cast<double>(*ms) / 1000.0 : -1.0;
        });
        if (notifications_) {
            if (window) notifications_->OnClicked([window] { window->Raise(); });
            app.AddHook(FramePhase::AfterFrame, [this] { notifications_->Pump(); });
            // Asleep minimised, a click still brings the window back within half a second.
            app.AddWaker([this] {
                notifications_->Pump();
                return 0.5;
            });
        }
        // The sleep callback uses window without a null check, so a session that is not headless
        // must be attached with one.
        if (headless_) return;
        sleep_ = SleepWatch::Connect([this, &app, window](bool goingToSleep) {
            // Minimised, the game has saved already and must not wake as if restored.
            if (goingToSleep && !window->IsMinimised()) {
                Log::Info("the system is going to sleep: saving");
                app.PostNotice(Notice::ToBackground);
                // Posting alone would leave the save for later, perhaps after the machine has
                // stopped; delivering here finishes it before the callback returns.
                app.DeliverPendingNotices();
                asleep_ = true;
            } else if (!goingToSleep && asleep_) {
                asleep_ = false;
                app.PostNotice(Notice::ToForeground);
            }
        });
        if (sleep_) app.AddHook(FramePhase::AfterFrame, [this] { sleep_->Pump(); });
    }

    bool QuitRequested(Application& app) override {
        if (!QuitSignal::Raised()) return false;
        Log::Info("asked to quit: saving");
        app.PostNotice(Notice::ToBackground);
        // Delivered before returning true, so the caller can end the run without another frame.
        app.DeliverPendingNotices();
        return true;
    }

private:
    std::unique_ptr<DesktopNotifications> notifications_;
    std::unique_ptr<SleepWatch> sleep_;
    bool headless_;
    // Set only when going to sleep sent ToBackground, so waking sends ToForeground just for that
    // case and not to a window that was already minimised.
    bool asleep_ = false;
};

}  // namespace

std::unique_ptr<SystemSession> SystemSession::Open(const Settings& settings) {
    return std::make_unique<DesktopSession>(settings);
}

}  // namespace engine::host
