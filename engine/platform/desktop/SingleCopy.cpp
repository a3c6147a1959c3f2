/*
 * Lets one running copy of the game hold a data folder, and lets a second start ask that copy to
 * show its window. The constructor takes a file lock in the folder and Held reports the outcome.
 * HandOver calls Activate on a bus name derived from the folder's path. AnswerHandOvers is the
 * other end: it puts up that object and name, after which Pump, run from the application's hooks,
 * turns received calls into the show callback.
 */
#include "engine/platform/SingleCopy.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "engine/platform/desktop/DesktopBus.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"

namespace engine::host {
namespace {

constexpr const char* kLockFile = "instance.lock";
constexpr const char* kObjectPath = "/org/tinyisles/TinyIsles";
constexpr const char* kInterface = "org.freedesktop.Application";
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
// Leaves a sleeping copy time to answer: polling every 0.5 s, it looks about four times in 2000
// ms.
constexpr int kCallTimeoutMs = 2000;
// How often a minimised window looks for a hand-over while it sleeps.
constexpr double kAsleepPollSeconds = 0.5;

// The bus name of the copy holding this folder: one per folder, so copies on other folders
// (a tester's, a second player's) each have their own.
std::string BusNameFor(const std::string& dataDir) {
    std::error_code ec;
    // Resolves links and dot segments, so two spellings of one folder give the same name; if that
    // fails, the path is hashed as given.
    std::string path = std::filesystem::weakly_canonical(dataDir, ec).string();
    if (ec || path.empty()) path = dataDir;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same on every build
    for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    // No element of a bus name may begin with a digit, which a hex hash can, hence the f: a hash
    // of 0x1a gives f000000000000001a.
    return fmt::format("org.tinyisles.TinyIsles.Folder.f{:016x}", hash);
}

class DesktopCopy : public SingleCopy {
public:
    explicit DesktopCopy(const std::string& dataDir) : busName_(BusNameFor(dataDir)) {
        std::string file = (std::filesystem::path(dataDir) / kLockFile).string();
        // The lock counts, not the file's presence, so the file is left in place. Close-on-exec
        // keeps a program started by the game from inheriting the descriptor and holding the lock
        // after the game ends.
        fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            // Nothing can be written there either; the store says so in its own words.
            Log::Warning("cannot open {} ({}): other copies of the game on this folder are not kept out", file,
                         std::strerror(errno));
            held_ = true;
            return;
        }
        // The kernel drops the lock with the last descriptor, so a copy that crashes or is
        // killed frees the folder at once; nothing stale is left to clear.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
        } else if (errno == EWOULDBLOCK) {
            // Another open descriptor has the lock: the only outcome that leaves Held false, since
            // failures to open or lock let the game run.
            held_ = false;
        } else {
            Log::Warning("cannot lock {} ({}): other copies of the game on this folder are not kept out", file,
                         std::strerror(errno));
            held_ = true;
        }
    }

    ~DesktopCopy() override {
        // AnswerHandOvers may have stopped at any stage, so each step checks its own member. Name
        // and object go first, then the context is drained of what is still queued, and the
        // folder's lock is released last.
        if (ownerId_) g_bus_unown_name(ownerId_);
        if (bus_ && objectId_) g_dbus_connection_unregister_object(bus_, objectId_);
        if (context_) {
            while (g_main_context_iteration(context_, FALSE)) {
            }
            g_main_context_unref(context_);
        }
        if (bus_) g_object_unref(bus_);
        if (fd_ >= 0) close(fd_);
    }

    bool Held() const override { return held_; }

    bool HandOver() override {
        std::string error;
        GDBusConnection* bus = DesktopBus::Open(DesktopBus::Kind::Session, "", error);
        if (!bus) {
            Log::Info("no session bus ({}): the open copy cannot be asked to show its window", error);
            return false;
        }
        GVariantBuilder data;
        g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
        GError* e = nullptr;
        // A missing name, an error and a timeout all give a null reply. The call consumes the
        // floating parameters and g_variant_new the builder, so neither is freed here.
        GVariant* reply = g_dbus_connection_call_sync(bus, busName_.c_str(), kObjectPath, kInterface, "Activate",
                                                      g_variant_new("(a{sv})", &data), nullptr,
                                                      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &e);
        bool answered = reply != nullptr;
        if (reply) g_variant_unref(reply);
        if (e) {
            Log::Info("the open copy did not answer ({})", e->message);
            g_error_free(e);
        }
        g_object_unref(bus);
        return answered;
    }

    void AnswerHandOvers(Application& app, std::function<void()> show) override {
        std::string error;
        bus_ = DesktopBus::Open(DesktopBus::Kind::Session, "", error);
        if (!bus_) {
            Log::Info("no session bus ({}): a second start cannot bring this window forward", error);
            return;
        }
        show_ = std::move(show);
        GError* e = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &e);
        if (!node) {
            if (e) g_error_free(e);
            return;
        }
        // Calls are handed over on a context of our own, which only Pump runs.
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        static const GDBusInterfaceVTable vtable = {&DesktopCopy::OnCall, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a caller that finds the name
        // also finds the object. Both calls deliver on the thread-default context pushed above.
        objectId_ = g_dbus_connection_register_object(bus_, kObjectPath, node->interfaces[0], &vtable, this, nullptr, &e);
        if (objectId_)
            ownerId_ = g_bus_own_name_on_connection(bus_, busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                                    nullptr, nullptr);
        g_main_context_pop_thread_default(context_);
        g_dbus_node_info_unref(node);
        if (!objectId_) {
            Log::Info("a second start cannot bring this window forward ({})", e ? e->message : "not registered");
            if (e) g_error_free(e);
            return;
        }
        // Both lambdas capture this, so the object has to outlive the application's use of them.
        app.AddHook(FramePhase::AfterFrame, [this] { Pump(); });
        app.AddWaker([this] {
            Pump();
            return kAsleepPollSeconds;
        });
    }

private:
    // Runs OnCall for whatever has arrived, without blocking. Several calls in one drain set the
    // same flag, so the window is shown once.
    void Pump() {
        while (g_main_context_iteration(context_, FALSE)) {
        }
        if (!asked_) return;
        asked_ = false;
        Log::Info("another start on this data folder: showing the window");
        if (show_) show_();
    }

    static void OnCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                       GDBusMethodInvocation* invocation, void* self) {
        if (g_strcmp0(method, "Activate") == 0) static_cast<DesktopCopy*>(self)->asked_ = true;
        // Replies before Pump shows the window, so a true from HandOver means the request arrived,
        // not that the window is up.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::string busName_;
    int fd_ = -1;
    bool held_ = false;
    bool asked_ = false;
    std::function<void()> show_;
    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    unsigned objectId_ = 0;
    unsigned ownerId_ = 0;
};

}  // namespace

std::unique_ptr<SingleCopy> SingleCopy::Claim(const std::string& dataDir) { return std::make_unique<DesktopCopy>(dataDir); }

}  // namespace engine::host
