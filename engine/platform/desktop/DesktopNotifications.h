#pragma once
// Reminders on the Linux desktop: the freedesktop notification service on the session bus
// (org.freedesktop.Notifications), reached through GLib's GDBus.
#include <memory>
#include <string>

#include "engine/services/Notifications.h"

typedef struct _GDBusConnection GDBusConnection;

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

private:
    DesktopNotifications() = default;
    GDBusConnection* bus_ = nullptr;
    std::string appName_;
    std::string iconName_;
};

}  // namespace engine
