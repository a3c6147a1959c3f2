#pragma once
// What the game takes from the desktop session it runs in: the notification service on the
// session bus for reminders, logind's suspend notice on the system bus, and the quit signals.
// Each is optional: without it the game runs as before and says so once in the log.
#include <memory>

#include "app/Options.h"

namespace engine {
class Application;
class DesktopNotifications;
class NotificationDisplay;
class NotificationService;
class SleepWatch;
class WindowPlatform;
}  // namespace engine

namespace app {

class DesktopSession {
public:
    explicit DesktopSession(const Options& options);
    ~DesktopSession();

    // Where due reminders are shown, or nothing (the log only).
    engine::NotificationDisplay* Display();
    // Hooks reminders and the suspend notice into the loop; `window` is null when headless.
    void Attach(engine::Application& app, engine::NotificationService& notifications, engine::WindowPlatform* window);
    // A quit signal arrived (headless; a window gets it from SDL as its close): the game has
    // saved as going to the background does and the loop should end.
    bool QuitRequested(engine::Application& app);

private:
    std::unique_ptr<engine::DesktopNotifications> notifications_;
    std::unique_ptr<engine::SleepWatch> sleep_;
    bool headless_;
    bool asleep_ = false;
};

}  // namespace app
