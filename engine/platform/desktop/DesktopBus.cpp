/*
 * Opens connections to a D-Bus message bus and asks the bus itself who owns a name or whether it
 * could start one. Open first settles on an address and then connects; HasService tries OwnerOf
 * before the list of startable names. The calls are synchronous and block the calling thread, the
 * name queries for up to kTimeoutMs each.
 */
#include "engine/platform/desktop/DesktopBus.h"

#include <gio/gio.h>

namespace engine::DesktopBus {
namespace {

constexpr int kTimeoutMs = 2000;

// Returns null on an error, a timeout or a reply of another type, without saying which. The caller
// unrefs a reply it gets.
GVariant* CallBus(GDBusConnection* bus, const char* method, GVariant* args, const char* replyType) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                       args, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
}

}  // namespace

GDBusConnection* Open(Kind kind, const std::string& address, std::string& error) {
    // Without a session bus of its own, GLib would start one through X11 (dbus-launch):
    // a game has no business leaving a bus daemon behind.
    if (kind == Kind::Session && address.empty() && !g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
        // The variable may be unset while a bus listens on the socket in the user's runtime
        // directory, which GLib also tries, so only its absence ends the attempt.
        gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
        bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
        g_free(socket);
        if (!present) {
            error = "DBUS_SESSION_BUS_ADDRESS is not set";
            return nullptr;
        }
    }
    GError* e = nullptr;
    // Both branches give a string we own, so one g_free serves either.
    gchar* where = address.empty()
                       ? g_dbus_address_get_for_bus_sync(kind == Kind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &e)
                       : g_strdup(address.c_str());
    GDBusConnection* bus = nullptr;
    if (where) {
        // The message bus flag makes GDBus say Hello to the daemon, without which the connection
        // gets no unique name and cannot use the bus.
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus = g_dbus_connection_new_for_address_sync(where, flags, nullptr, nullptr, &e);
        g_free(where);
    }
    // The error may come from the address lookup or from connecting; the second step is skipped
    // when the first fails, so e is set at most once.
    if (!bus) {
        error = e ? e->message : "no bus";
        if (e) g_error_free(e);
        return nullptr;
    }
    // The game decides when to stop, not the bus.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

bool HasService(GDBusConnection* bus, const char* name) {
    if (!OwnerOf(bus, name).empty()) return true;
    GVariant* reply = CallBus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!reply) return false;
    bool found = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    // The "&s" format borrows each string from the reply, so the reply is released only after the
    // search.
    const gchar* n = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &n)) found = g_strcmp0(n, name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

std::string OwnerOf(GDBusConnection* bus, const char* name) {
    GVariant* reply = CallBus(bus, "GetNameOwner", g_variant_new("(s)", name), "(s)");
    // The bus answers with an error when nobody owns the name, so that case and a failed call both
    // end as an empty string.
    if (!reply) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    // Copied before the unref, since owner points into the reply.
    std::string result = owner ? owner : "";
    g_variant_unref(reply);
    return result;
}

}  // namespace engine::DesktopBus
