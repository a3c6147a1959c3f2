/*
 * Listens for logind's PrepareForSleep signal and holds a delay lock while the system is awake, so
 * that onChange can finish before a suspend goes ahead. Connect subscribes and takes the first
 * lock; after that the owner must keep calling Pump, because signals wait on a private context
 * until it runs. OnSignal then runs inside Pump, on the caller's thread, and gives up or retakes
 * the lock around onChange.
 */
#include "engine/platform/desktop/SleepWatch.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include "engine/runtime/Log.h"
#include "engine/platform/desktop/DesktopBus.h"

namespace engine {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

}  // namespace

std::unique_ptr<SleepWatch> SleepWatch::Connect(std::function<void(bool)> onChange, const std::string& address) {
    std::string error;
    GDBusConnection* bus = DesktopBus::Open(DesktopBus::Kind::System, address, error);
    if (!bus) {
        Log::Info("no system bus ({}): a suspend is not noticed, minimising or closing still saves", error);
        return nullptr;
    }
    if (!DesktopBus::HasService(bus, kLogin)) {
        Log::Info("no logind on the system bus: a suspend is not noticed, minimising or closing still saves");
        g_object_unref(bus);
        return nullptr;
    }
    std::unique_ptr<SleepWatch> w(new SleepWatch());
    w->bus_ = bus;
    w->onChange_ = std::move(onChange);
    // Signals are handed over on a context of our own, which only Pump runs.
    w->context_ = g_main_context_new();
    // GDBus delivers a subscription's signals to the context that is the thread's default at the
    // moment of subscribing, so the push needs to surround only that call.
    g_main_context_push_thread_default(w->context_);
    // The callback gets a bare pointer to this object. Moving the unique_ptr keeps that address
    // valid, and the destructor unsubscribes.
    w->subscription_ = g_dbus_connection_signal_subscribe(bus, kLogin, kManager, "PrepareForSleep", kPath, nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, &SleepWatch::OnSignal, w.get(), nullptr);
    g_main_context_pop_thread_default(w->context_);
    w->TakeDelayLock();
    return w;
}

SleepWatch::~SleepWatch() {
    ReleaseDelayLock();
    if (bus_) {
        g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_object_unref(bus_);
    }
    if (context_) {
        // Unsubscribing can leave work queued on the context; running it until nothing is ready
        // lets GLib free that work before the context is dropped.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
    }
}

void SleepWatch::Pump() {
    // FALSE means do not block: the loop handles what is ready and stops once an iteration finds
    // nothing to dispatch.
    while (g_main_context_iteration(context_, FALSE)) {
    }
}

void SleepWatch::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                          void* self) {
    auto* w = static_cast<SleepWatch*>(self);
    gboolean sleeping = FALSE;
    // Reading a body of another type with "(b)" would be an error in GLib, so such a signal is
    // ignored.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    g_variant_get(parameters, "(b)", &sleeping);
    if (sleeping) {
        // Saved first; only then may the machine go to sleep.
        w->onChange_(true);
        w->ReleaseDelayLock();
    } else {
        // On waking the lock comes first, so it is already requested for the next suspend while
        // onChange runs.
        w->TakeDelayLock();
        w->onChange_(false);
    }
}

void SleepWatch::TakeDelayLock() {
    // A second wake notice must not overwrite a held descriptor, which would then never be closed.
    if (delayFd_ >= 0) return;
    GUnixFDList* fds = nullptr;
    GError* e = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, kLogin, kPath, kManager, "Inhibit", g_variant_new("(ssss)", "sleep", "Tiny Isles", "Saving the game", "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &fds, nullptr, &e);
    if (!reply) {
        // Still told of the suspend, only without time to spare.
        Log::Info("logind gave no delay lock ({})", e ? e->message : "no reply");
        if (e) g_error_free(e);
        return;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    if (fds) {
        // The reply carries only an index into the descriptor list. The getter returns a duplicate
        // that is ours to close, so it outlives the list; on failure it gives -1, which reads as
        // not held.
        delayFd_ = g_unix_fd_list_get(fds, index, nullptr);
        g_object_unref(fds);
    }
}

void SleepWatch::ReleaseDelayLock() {
    if (delayFd_ < 0) return;
    // Closing the descriptor is how the lock is released; logind may then go on with the suspend.
    // Resetting it to -1 lets the next wake take a new one.
    close(delayFd_);
    delayFd_ = -1;
}

}  // namespace engine
