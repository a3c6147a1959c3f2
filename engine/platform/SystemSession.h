#pragma once
// What the game takes from the system it runs in, beyond its window: where due reminders are
// shown, the system's suspend notice, and requests to quit from outside. On the desktop these
// are the notification service on the session bus, logind's suspend notice on the system bus
// and the quit signals, each optional (without it the game runs as before and says so once in
// the log). A browser has none of them: reminders stay in the game's list and the log, and a
// hidden tab (Host.h) is what a suspend or a quit looks like there.
#include <memory>

namespace engine {
class Application;
class NotificationDisplay;
class NotificationService;
class WindowPlatform;
}  // namespace engine

namespace engine::host {

class SystemSession {
public:
    struct Settings {
        bool headless = false;
        // Headless runs (tests, scripts) stay off the player's desktop unless asked.
        bool headlessNotifications = false;
    };
    static std::unique_ptr<SystemSession> Open(const Settings& settings);
    virtual ~SystemSession() = default;

    // Where due reminders are shown, or nothing (the log only).
    virtual NotificationDisplay* Display() = 0;
    // Hooks reminders and the suspend notice into the loop; `window` is null when headless.
    virtual void Attach(Application& app, NotificationService& notifications, WindowPlatform* window) = 0;
    // A quit request arrived (headless; a window gets it from SDL as its close): the game has
    // saved as going to the background does and the loop should end.
    virtual bool QuitRequested(Application& app) = 0;
};

}  // namespace engine::host
