#pragma once
// Reminders on the Linux desktop: the freedesktop notification service on the session bus
// (org.freedesktop.Notifications), reached through GLib's GDBus.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/services/Notifications.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;

namespace engine {

class DesktopNotifications : public NotificationDisplay {
public:
    // The session bus, or the bus at `address`. Nothing (and one line in the log) when there
    // is no bus or no notification service on it.
    static std::unique_ptr<DesktopNotifications> Connect(const std::string& appName, const std::string& iconName,
                                                         const std::string& address = {});
    ~DesktopNotifications() override;

    uint32_t Show(const Notification& notification) override;
    void Withdraw(uint32_t displayId) override;
    std::string Owner() override;

    // A click on a reminder this game showed (its default action, as the service reports it)
    // calls `clicked` from Pump: the game brings its window forward.
    void OnClicked(std::function<void()> clicked) { clicked_ = std::move(clicked); }
    // Takes what the service said since the last call; between frames, and while minimised.
    void Pump();

private:
    DesktopNotifications() = default;
    static void OnSignal(GDBusConnection*, const char* sender, const char* path, const char* iface, const char* name,
                         void* params, void* self);
    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    unsigned subscription_ = 0;
    std::set<uint32_t> shown_;
    bool wasClicked_ = false;
    std::function<void()> clicked_;
    std::string appName_;
    std::string iconName_;
};

}  // namespace engine
