// A small stand-in for the desktop's services, for tests on a private bus: the freedesktop
// notification service and, on the same bus, the part of logind that announces a suspend.
// Every call is written to the log file, one line each; "ready" once both names are owned,
// "released" when a delay lock handed out is given back.
// notification-server LOG [--no-notifications]
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The order of the interfaces matters: main registers them by index as interfaces[0], [1] and [2].
// GDBus also holds calls to these signatures, so a method not listed, or one with the wrong
// argument types, is refused before OnCall sees it.
const char* kXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="h" direction="out"/>
    </method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
  <interface name="org.tinyisles.Test">
    <method name="Sleep"><arg type="b" direction="in"/></method>
    <method name="Click"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// Line writes through this without a null check, so main opens it before any callback can run.
FILE* gLog = nullptr;
guint32 gNextId = 1;
int gOwned = 0;
// The number of names OnOwned waits for before "ready"; main lowers it to 1 under
// --no-notifications.
int gWanted = 2;

// Declared apart from its body because GCC takes the printf attribute on a declaration, not after
// the head of a definition.
void Line(const char* format, ...) G_GNUC_PRINTF(1, 2);
void Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(gLog, format, args);
    va_end(args);
    std::fputc('\n', gLog);
    // Flushed at once, so a test that watches the file sees the line while the server is still
    // running.
    std::fflush(gLog);
}

// The caller closing its end of the lock is logind's "released".
gboolean OnLockReleased(gint fd, GIOCondition, gpointer) {
    // fd is the write end of the pipe made in Inhibit. The poll reports it once the last copy of
    // the read end is closed, so a client that exits without releasing counts too.
    Line("released");
    // The watch does not own the descriptor, so it is closed here; returning G_SOURCE_REMOVE then
    // ends the watch.
    close(fd);
    return G_SOURCE_REMOVE;
}

// One handler serves all three objects and picks by method name alone, which works because no name
// occurs in two interfaces. Each branch must answer the call exactly once, or the client waits
// until its timeout. Answers come last, so a caller that waits for one finds the log line already
// written.
void OnCall(GDBusConnection* bus, const gchar*, const gchar* path, const gchar* iface, const gchar* method,
            GVariant* params, GDBusMethodInvocation* call, gpointer) {
    if (!std::strcmp(method, "GetCapabilities")) {
        const gchar* caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (!std::strcmp(method, "GetServerInformation")) {
        g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "test-server", "tiny-isles", "1", "1.2"));
    } else if (!std::strcmp(method, "Notify")) {
        const gchar *app, *icon, *summary, *body;
        guint32 replaces;
        GVariant *actions, *hints;
        gint32 timeout;
        // The & strings point into params and must not be freed or used after the answer. The @
        // values are new references, released below.
        g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
        const gchar* entry = "";
        // Without the hint, or when it is not a string, entry stays empty. When found it points
        // into hints, so it is logged before hints is released.
        g_variant_lookup(hints, "desktop-entry", "&s", &entry);
        guint32 id = gNextId++;
        // The actions as key/label pairs; only the keys are written.
        GString* keys = g_string_new("");
        gsize count = 0;
        const gchar** list = g_variant_get_strv(actions, &count);
        // Steps over the labels: default, Open, later, Later gives "default,later". A last key
        // without a label is left out.
        for (gsize i = 0; i + 1 < count; i += 2) g_string_append_printf(keys, "%s%s", i ? "," : "", list[i]);
        // Frees only the array; the strings in it belong to actions.
        g_free(list);
        Line("notify %u app=%s icon=%s entry=%s summary=%s body=%s actions=%s", id, app, icon, entry, summary, body, keys->str);
        g_string_free(keys, TRUE);
        g_variant_unref(actions);
        g_variant_unref(hints);
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", id));
    } else if (!std::strcmp(method, "CloseNotification")) {
        guint32 id;
        g_variant_get(params, "(u)", &id);
        Line("close %u", id);
        // Sent from the object and interface that were called, to everyone on the bus. No list of
        // open notifications is kept, so the id is passed on as it came.
        g_dbus_connection_emit_signal(bus, nullptr, path, iface, "NotificationClosed", g_variant_new("(uu)", id, 3u), nullptr);
        g_dbus_method_invocation_return_value(call, nullptr);
    } else if (!std::strcmp(method, "Inhibit")) {
        const gchar *what, *who, *why, *mode;
        g_variant_get(params, "(&s&s&s&s)", &what, &who, &why, &mode);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.Failed", "no pipe");
            return;
        }
        GUnixFDList* fds = g_unix_fd_list_new();
        // The list keeps its own duplicate of the read end, so the original is closed next. Left
        // open here, it would count as a reader and "released" would never be written.
        gint index = g_unix_fd_list_append(fds, pipeFds[0], nullptr);
        close(pipeFds[0]);
        // Nothing is ever written to the pipe; this end is only watched for the loss of its
        // readers.
        g_unix_fd_add(pipeFds[1], static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP), OnLockReleased, nullptr);
        Line("inhibit %s %s", what, mode);
        // The "h" value is a position in the descriptor list, not a descriptor number.
        g_dbus_method_invocation_return_value_with_unix_fd_list(call, g_variant_new("(h)", index), fds);
        // The reply holds its own reference until it is sent; after that no read end is left in
        // this process.
        g_object_unref(fds);
    } else if (!std::strcmp(method, "Click")) {
        // The player clicks the notification's body: its default action.
        guint32 id;
        g_variant_get(params, "(u)", &id);
        // The call arrived on the test object, so path and iface cannot be reused here as
        // CloseNotification does; the notification object is spelled out.
        g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      "ActionInvoked", g_variant_new("(us)", id, "default"), nullptr);
        Line("click %u", id);
        g_dbus_method_invocation_return_value(call, nullptr);
    } else if (!std::strcmp(method, "Sleep")) {
        gboolean sleeping;
        g_variant_get(params, "(b)", &sleeping);
        // True announces the suspend and false the waking; the test sends both itself, as nothing
        // here follows one with the other.
        g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", sleeping), nullptr);
        Line("sleep %d", sleeping ? 1 : 0);
        g_dbus_method_invocation_return_value(call, nullptr);
    }
}

void OnOwned(GDBusConnection*, const gchar* name, gpointer) {
    Line("owned %s", name);
    // The names may arrive in either order. With two wanted, the first writes only its "owned"
    // line and the second adds "ready"; a name that is never acquired means no "ready" at all.
    if (++gOwned == gWanted) Line("ready");
}

// GLib calls this from the main loop and not inside the signal handler, so main goes on after
// g_main_loop_run and can still write "stopped".
gboolean OnTerm(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: notification-server LOG [--no-notifications]\n");
        return 2;
    }
    bool notifications = !(argc > 2 && !std::strcmp(argv[2], "--no-notifications"));
    // Appends, so lines from an earlier run on the same file stay.
    gLog = std::fopen(argv[1], "a");
    if (!gLog) return 1;
    GError* e = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!bus) {
        std::fprintf(stderr, "no bus: %s\n", e->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    GDBusInterfaceVTable vtable{OnCall, nullptr, nullptr, {}};
    // The objects are registered before the names are requested, so a client that sees a name
    // appear can call at once. The notification object exists even with --no-notifications; only
    // its name is not claimed.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[1], &vtable, nullptr, nullptr, nullptr);
    g_dbus_connection_register_object(bus, "/org/tinyisles/Test", node->interfaces[2], &vtable, nullptr, nullptr, nullptr);
    gWanted = notifications ? 2 : 1;
    if (notifications)
        g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, OnOwned, nullptr, nullptr, nullptr);
    // Requested in both modes. A bus name stands for the whole connection, so the test object can
    // be reached through this one too.
    g_bus_own_name_on_connection(bus, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE, OnOwned, nullptr, nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, OnTerm, loop);
    g_main_loop_run(loop);
    Line("stopped");
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node);
    g_object_unref(bus);
    std::fclose(gLog);
    return 0;
}
