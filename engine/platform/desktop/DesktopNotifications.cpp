#include "engine/platform/desktop/DesktopNotifications.h"

#include <gio/gio.h>

#include <utility>

#include "engine/runtime/Log.h"
#include "engine/platform/desktop/DesktopBus.h"

namespace engine {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// A reply this late means the service is stuck; the reminder still goes to the log.
constexpr int kTimeoutMs = 2000;

}  // namespace

std::unique_ptr<DesktopNotifications> DesktopNotifications::Connect(const std::string& appName, const std::string& iconName,
                                                                    const std::string& address) {
    std::string error;
    GDBusConnection* bus = DesktopBus::Open(DesktopBus::Kind::Session, address, error);
    if (!bus) {
        Log::Info("no session bus ({}): reminders are only logged", error);
        return nullptr;
    }
    if (!DesktopBus::HasService(bus, kService)) {
        Log::Info("no notification service on the session bus: reminders are only logged");
        g_object_unref(bus);
        return nullptr;
    }
    std::unique_ptr<DesktopNotifications> d(new DesktopNotifications());
    d->bus_ = bus;
    d->appName_ = appName;
    d->iconName_ = iconName;
    // Clicks come as a signal from the service itself: only its own sender is listened to, on
    // a context of our own that only Pump runs.
    std::string owner = DesktopBus::OwnerOf(bus, kService);
    d->context_ = g_main_context_new();
    g_main_context_push_thread_default(d->context_);
    d->subscription_ = g_dbus_connection_signal_subscribe(
        bus, owner.empty() ? kService : owner.c_str(), kService, "ActionInvoked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        reinterpret_cast<GDBusSignalCallback>(&DesktopNotifications::OnSignal), d.get(), nullptr);
    g_main_context_pop_thread_default(d->context_);
    return d;
}

void DesktopNotifications::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, void* params,
                                    void* self) {
    auto* d = static_cast<DesktopNotifications*>(self);
    auto* variant = static_cast<GVariant*>(params);
    if (!g_variant_is_of_type(variant, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(variant, "(u&s)", &id, &action);
    // Another program's notification, or a button of ours that is not the reminder itself.
    if (!d->shown_.count(id) || g_strcmp0(action, "default") != 0) return;
    d->wasClicked_ = true;
}

void DesktopNotifications::Pump() {
    if (!context_) return;
    while (g_main_context_iteration(context_, FALSE)) {
    }
    if (!std::exchange(wasClicked_, false)) return;
    Log::Info("a reminder was clicked: showing the window");
    if (clicked_) clicked_();
}

DesktopNotifications::~DesktopNotifications() {
    if (!bus_) return;
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (context_) {
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
    }
    // A withdrawal sent just before quitting still reaches the service.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

uint32_t DesktopNotifications::Show(const Notification& n) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(iconName_.c_str()));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    // The desktop shows the summary in bold; a reminder without a title carries the game's name.
    const std::string& summary = n.title.empty() ? appName_ : n.title;
    // The default action is the click on the reminder itself; its label names the game for
    // the services that show it as a button.
    const gchar* actions[] = {"default", appName_.c_str(), nullptr};
    GError* e = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, kService, "Notify",
        g_variant_new("(susss^as@a{sv}i)", appName_.c_str(), 0u, iconName_.c_str(), summary.c_str(), n.text.c_str(), actions,
                      g_variant_builder_end(&hints), -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &e);
    if (!reply) {
        Log::Warning("the notification service did not take the reminder: {}", e ? e->message : "no reply");
        if (e) g_error_free(e);
        return 0;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    if (id) shown_.insert(id);
    return id;
}

void DesktopNotifications::Withdraw(uint32_t displayId) {
    // No reply is needed: a notice the player already closed is simply gone.
    g_dbus_connection_call(bus_, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", displayId), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

std::string DesktopNotifications::Owner() { return DesktopBus::OwnerOf(bus_, kService); }

}  // namespace engine
