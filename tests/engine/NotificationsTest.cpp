/*
 * Runs NotificationService, DesktopNotifications and SleepWatch against a message bus of the
 * test's own, so that nothing reaches the real desktop. A helper server on that bus writes what it
 * is asked to do into a log file, and the tests wait for lines in it. Time comes from the engine's
 * Clock, which the fixture sets and the tests move by hand; a reminder comes due only when the
 * clock has been moved and Update() is called. Each service keeps its list in the test's folder,
 * so a second service on the same folder stands for the next start of the game.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/platform/desktop/DesktopBus.h"
#include "engine/platform/desktop/DesktopNotifications.h"
#include "engine/services/Notifications.h"
#include "engine/platform/desktop/SleepWatch.h"

using namespace engine;

namespace {

// mkdtemp writes the name it chose over the X's, so the pattern has to be a string that may be
// changed. The result is empty if no folder could be made.
std::string FreshDir() {
    std::string pattern = ::testing::TempDir() + "/reminders-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// A file that is missing reads as empty. Log() relies on this, as the server may not have written
// its file yet.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits (without judging how long it took) until `done` holds or a generous deadline passes.
template <typename F>
bool Eventually(F done) {
    // The steady clock, because the tests set and move the engine's own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A message bus of the test's own, with the test's notification server on it; both are
// stopped when the test ends.
class PrivateBus {
public:
    ~PrivateBus() {
        // The server goes first, while its bus is still there. A pid of 0 means the process was
        // never started; passing it to kill would signal the test's whole process group.
        for (GPid pid : {server_, daemon_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    static bool Available() {
        gchar* path = g_find_program_in_path("dbus-daemon");
        g_free(path);
        return path != nullptr;
    }
    // Starts the bus and, unless `withServer` is false, the server; false with a reason.
    bool Start(const std::string& dir, bool withNotifications = true) {
        std::string config = dir + "/bus.conf";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the daemon reads it. With "unix:dir=" the daemon picks the socket's name
        // itself, which is why its address has to be read back.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir << "</listen>"
                              << "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        std::string configArg = "--config-file=" + config;
        // With --nofork the daemon stays the process that was started instead of leaving it for
        // one in the background. --print-address writes to standard output, which is the pipe read
        // below.
        const char* daemonArgs[] = {"dbus-daemon", configArg.c_str(), "--nofork", "--print-address", nullptr};
        int out = -1;
        GError* e = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(daemonArgs), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                                      &daemon_, nullptr, &out, nullptr, &e)) {
            error = e->message;
            g_error_free(e);
            return false;
        }
        // The daemon prints its address on a line of its own.
        char c;
        while (read(out, &c, 1) == 1 && c != '\n') address += c;
        close(out);
        // If the daemon gives up before printing, the pipe ends at once and the address stays
        // empty.
        if (address.empty()) {
            error = "dbus-daemon printed no address";
            return false;
        }
        serverLog = dir + "/server.log";
        std::string env = "DBUS_SESSION_BUS_ADDRESS=" + address;
        // The server is started in both cases. With notifications wanted, the nullptr in the third
        // place ends the list there; otherwise the server is given --no-notifications.
        const char* serverArgs[] = {TEST_NOTIFICATION_SERVER, serverLog.c_str(),
                                    withNotifications ? nullptr : "--no-notifications", nullptr};
        // This is the server's whole environment, so the only session bus it can learn of is the
        // private one.
        const char* serverEnv[] = {env.c_str(), nullptr};
        if (!g_spawn_async(nullptr, const_cast<gchar**>(serverArgs), const_cast<gchar**>(serverEnv), G_SPAWN_DEFAULT, nullptr,
                           nullptr, &server_, &e)) {
            error = e->message;
            g_error_free(e);
            return false;
        }
        // The spawn returns before the server has joined the bus; without this wait a test could
        // try to connect too early.
        if (!Eventually([&] { return Log().find("ready\n") != std::string::npos; })) {
            error = "the notification server did not come up";
            return false;
        }
        return true;
    }
    std::string Log() const { return ReadAll(serverLog); }
    // The added line breaks let the first line of the log match too, and make the match a whole
    // line: "close 1" is not found in "close 10". It waits, since the server writes its log in its
    // own time.
    bool Logged(const std::string& line) const {
        return Eventually([&] { return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos; });
    }
    // Asks the test's server, which answers to the login service's name on this bus, to announce
    // that the machine goes to sleep or wakes. The call has its own connection, so a watch under
    // test hears of it only through the bus.
    void Sleep(bool sleeping) {
        std::string ignored;
        GDBusConnection* bus = DesktopBus::Open(DesktopBus::Kind::Session, address, ignored);
        ASSERT_NE(bus, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.login1", "/org/tinyisles/Test", "org.tinyisles.Test", "Sleep",
                                                      g_variant_new("(b)", sleeping), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
        g_object_unref(bus);
    }

    std::string address;
    std::string serverLog;
    std::string error;

private:
    GPid daemon_ = 0;
    GPid server_ = 0;
};

// Registered on each service before it sends to "default_channel".
const NotificationChannel kChannel{"default_channel", "Default_Channel", "forGeneric notifications", 3};

Notification Reminder(const std::string& text, const char* fromNow) {
    Notification n;
    n.text = text;
    n.smallIcon = "small_icon";
    n.largeIcon = "large_icon";
    // Counted from the engine's clock at the moment of the call: after Later("+1h") from 10:00,
    // "+2h" means 13:00. The duration has to be well formed, as the parsed result is used
    // unchecked.
    n.fireTime = Clock::Current().Now() + *CivilTime::ParseDurationMs(fromNow);
    return n;
}

class Reminders : public ::testing::Test {
protected:
    // A fixed start makes every due time exact. The clock is shared by the whole program, so the
    // destructor has to put the real one back.
    Reminders() { Clock::Current().Set(*CivilTime::Parse("2026-12-23T10:00:00")); }
    ~Reminders() override { Clock::Current().UseReal(); }
    void Later(const char* duration) { Clock::Current().Move(*CivilTime::ParseDurationMs(duration)); }
    std::string dir = FreshDir();
    LogCapture log;
};

class DesktopReminders : public Reminders {
protected:
    void SetUp() override {
        // A skip, or a failed ASSERT below, in SetUp keeps the test body from running, so the
        // tests can use `desktop` without checking it.
        if (!PrivateBus::Available()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.Start(dir)) << bus.error;
        desktop = DesktopNotifications::Connect("Tiny Isles", "tiny-isles", bus.address);
        ASSERT_NE(desktop, nullptr);
    }
    // Declared before `desktop` and so destroyed after it: the connection closes while its bus is
    // still running.
    PrivateBus bus;
    std::unique_ptr<DesktopNotifications> desktop;
};

}  // namespace

TEST_F(DesktopReminders, ADueReminderIsShownOnTheDesktopAndWithdrawnFromIt) {
    NotificationService service(dir, desktop.get());
    service.RegisterChannel(kChannel);
    int early = service.Send(Reminder("Come back!", "+2h"), "default_channel");
    int late = service.Send(Reminder("The fluffies miss you", "+3h"), "default_channel");
    service.Update();
    Later("+1h59m59s");
    service.Update();
    EXPECT_EQ(bus.Log().find("notify"), std::string::npos) << "nothing is due before its time";
    // From 10:00 the clock has now moved exactly two hours, so a reminder is due at its very
    // second and not only after it.
    Later("+1s");
    service.Update();
    EXPECT_TRUE(bus.Logged("notify 1 app=Tiny Isles icon=tiny-isles entry=tiny-isles summary=Tiny Isles body=Come back! actions=default"));
    EXPECT_EQ(service.Status(early), NotificationStatus::Delivered);
    EXPECT_EQ(service.Status(late), NotificationStatus::Scheduled);
    // Were it shown again it would take the number 2 on the desktop, and the later reminder could
    // not come as "notify 2" below.
    service.Update();  // shown once only
    service.Cancel(early);
    EXPECT_TRUE(bus.Logged("close 1"));

    // Everything withdrawn at once: what is on screen goes, what waits never comes.
    Later("+1h");
    service.Update();
    EXPECT_TRUE(bus.Logged("notify 2 app=Tiny Isles icon=tiny-isles entry=tiny-isles summary=Tiny Isles body=The fluffies miss you actions=default"));
    int pending = service.Send(Reminder("Later", "+2h"), "default_channel");
    service.CancelAll();
    EXPECT_TRUE(bus.Logged("close 2"));
    EXPECT_EQ(service.Status(pending), NotificationStatus::Unknown);
    Later("+3h");
    service.Update();
    EXPECT_EQ(bus.Log().find("notify 3"), std::string::npos);
}

TEST_F(DesktopReminders, TheNextStartWithdrawsWhatTheLastRunShowedAndDropsWhatCameDueWhileClosed) {
    {
        // The reminders fall at 11:00, 13:00 and 19:00. This run ends at 11:00 with the first one
        // shown, and the next starts at 15:00, when the second has passed and the third is still
        // to come.
        NotificationService run(dir, desktop.get());
        run.RegisterChannel(kChannel);
        run.Send(Reminder("shown, then the game closed", "+1h"), "default_channel");
        run.Send(Reminder("due while closed", "+3h"), "default_channel");
        run.Send(Reminder("still ahead", "+9h"), "default_channel");
        Later("+1h");
        run.Update();
        ASSERT_TRUE(bus.Logged("notify 1 app=Tiny Isles icon=tiny-isles entry=tiny-isles summary=Tiny Isles body=shown, then the game closed actions=default"));
    }
    Later("+4h");
    NotificationService next(dir, desktop.get());
    next.RegisterChannel(kChannel);
    // The one already shown is still in the list, and the next run needs it to know what to
    // withdraw.
    ASSERT_EQ(next.Entries().size(), 3u) << "the list is read back";
    // The first Update after a start does the clearing: it closes what the last run left on the
    // desktop and drops what has passed, which leaves one entry.
    next.Update();
    EXPECT_TRUE(bus.Logged("close 1"));
    ASSERT_EQ(next.Entries().size(), 1u);
    EXPECT_EQ(next.Entries()[0].notification.text, "still ahead");
    EXPECT_EQ(bus.Log().find("body=due while closed"), std::string::npos) << "the player is back: it reminds of nothing";
    int fresh = next.Send(Reminder("new", "+2h"), "default_channel");
    EXPECT_EQ(fresh, 4) << "ids go on from the last run's";

    // Still ahead when the game started, so it comes while the game runs.
    Later("+5h");
    // It is 20:00 now, so "new" (17:00) is due as well as "still ahead" (19:00). The older entry
    // is expected to get number 2, so the order shown is that of the list and not of the due
    // times.
    next.Update();
    EXPECT_TRUE(bus.Logged("notify 2 app=Tiny Isles icon=tiny-isles entry=tiny-isles summary=Tiny Isles body=still ahead actions=default"));
}

TEST_F(Reminders, WithoutABusOrAServiceTheGameGoesOnWithRemindersInTheLog) {
    EXPECT_EQ(DesktopNotifications::Connect("Tiny Isles", "tiny-isles", "unix:path=" + dir + "/no-bus-here"), nullptr);
    EXPECT_TRUE(log.Contains("no session bus"));
    if (PrivateBus::Available()) {
        PrivateBus bus;
        // The bus runs but offers no notification service, which is a different failure from
        // having no bus and has its own message.
        ASSERT_TRUE(bus.Start(dir, false)) << bus.error;
        LogCapture quiet;
        EXPECT_EQ(DesktopNotifications::Connect("Tiny Isles", "tiny-isles", bus.address), nullptr);
        EXPECT_TRUE(quiet.Contains("no notification service on the session bus"));
    }
    NotificationService service(dir, nullptr);
    service.RegisterChannel(kChannel);
    int id = service.Send(Reminder("Come back!", "+2h"), "default_channel");
    Later("+2h");
    service.Update();
    // With no desktop the reminder still runs its full course and counts as delivered; the log
    // takes the place of the screen.
    EXPECT_EQ(service.Status(id), NotificationStatus::Delivered);
    EXPECT_TRUE(log.Contains("notification 1 shown: \"Come back!\""));
}

TEST_F(Reminders, TheStoredListIsReadBackAndItsIdsAreNeverUsedAgain) {
    {
        // Ids 1 and 2 are given out and then withdrawn. The next id is stored beside the list, so
        // 3 follows even though no entry is left to count from.
        NotificationService run(dir);
        run.RegisterChannel(kChannel);
        run.Send(Reminder("a", "+2h"), "default_channel");
        run.Send(Reminder("b", "+2h"), "default_channel");
        run.CancelAll();
    }
    NotificationService next(dir);
    next.RegisterChannel(kChannel);
    EXPECT_TRUE(next.Entries().empty());
    EXPECT_EQ(next.Send(Reminder("c", "+2h"), "default_channel"), 3) << "an emptied list still remembers its ids";
    EXPECT_EQ(next.MsUntilNextDue(), 2 * 3'600'000);
    Later("+2h");
    // A reminder that is due but not yet shown gives 0, which differs from having nothing to wait
    // for.
    EXPECT_EQ(next.MsUntilNextDue(), 0);
    next.Update();
    EXPECT_EQ(next.MsUntilNextDue(), std::nullopt) << "shown: nothing left to wake for";
}

TEST_F(Reminders, AStoredListInAnOlderOrADamagedFormIsHandledSafely) {
    struct Case {
        const char* name;
        const char* text;
        size_t entries;
        int nextId;
        bool keptAside;
    };
    // The next id is never at or below one in the list: an entry with id 5 gives 6 although the
    // file says 1, and the bare list with id 7 gives 8. A damaged file counts as a whole as
    // unread, so its "nextId" of 3 is ignored too and ids start from 1.
    const Case cases[] = {
        {"the first form, a bare list",
         R"([{"id": 7, "channel": "default_channel", "text": "old", "fireTime": "2026-12-23T12:00:00"}])", 1, 8, false},
        {"not JSON", "{\"reminders\": [", 0, 1, true},
        {"a reminder without its time", R"({"nextId": 3, "reminders": [{"id": 2, "channel": "c", "text": "t"}]})", 0, 1, true},
        {"a time that is no time", R"({"nextId": 3, "reminders": [{"id": 2, "channel": "c", "text": "t", "fireTime": "soon"}]})", 0, 1, true},
        {"a next id behind the list", R"({"nextId": 1, "reminders": [{"id": 5, "channel": "c", "text": "t", "fireTime": "2026-12-24T10:00:00"}]})", 1, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that a file set aside in one is not taken for the next one's.
        std::string folder = FreshDir();
        std::ofstream(folder + "/notifications.json") << c.text;
        NotificationService service(folder);
        service.RegisterChannel(kChannel);
        EXPECT_EQ(service.Entries().size(), c.entries);
        EXPECT_EQ(service.Send(Reminder("next", "+2h"), "default_channel"), c.nextId);
        EXPECT_EQ(std::filesystem::exists(folder + "/notifications.json.damaged"), c.keptAside);
        if (c.keptAside) {
            // The copy is compared after Send, so the damaged text must have been kept before a
            // new list took its place.
            EXPECT_EQ(ReadAll(folder + "/notifications.json.damaged"), c.text);
        }
    }
}

// A full disk, as a child process whose files may not grow past a few bytes sees it.
TEST_F(Reminders, AFullDiskLeavesTheStoredListAsItWas) {
    {
        NotificationService first(dir);
        first.RegisterChannel(kChannel);
        first.Send(Reminder("kept", "+2h"), "default_channel");
    }
    const std::string before = ReadAll(dir + "/notifications.json");
    ASSERT_NE(before.find("kept"), std::string::npos);
    // The limit on file size holds for a whole process and could not be raised again here, so it
    // is set in a child and the test itself can go on writing.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises this signal, which would end the child. Ignored, it leaves
        // the write to fail with an error, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        LogCapture childLog;
        NotificationService full(dir);
        full.RegisterChannel(kChannel);
        full.Send(Reminder("lost to the full disk", "+3h"), "default_channel");
        // Leaves at once, without running destructors or the rest of the test program a second
        // time. The exit status is the only word the parent gets: 0 if the failed write was
        // logged, 7 if not.
        _exit(childLog.Contains("stays as it was") ? 0 : 7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported";
    EXPECT_EQ(ReadAll(dir + "/notifications.json"), before);
    // The half-written file must be gone as well, not just the stored list unharmed.
    EXPECT_FALSE(std::filesystem::exists(dir + "/notifications.json.tmp"));
    NotificationService next(dir);
    next.RegisterChannel(kChannel);
    ASSERT_EQ(next.Entries().size(), 1u);
    EXPECT_EQ(next.Entries()[0].notification.text, "kept");
}

TEST_F(DesktopReminders, ASuspendIsAnnouncedWithTimeToSaveFirst) {
    std::vector<bool> heard;
    // The watch holds a lock that delays the suspend. It lets go once the callback has heard of
    // the sleep, which is the time there is to save, and takes the lock again on waking.
    auto watch = SleepWatch::Connect([&](bool sleeping) { heard.push_back(sleeping); }, bus.address);
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(bus.Logged("inhibit sleep delay"));
    EXPECT_TRUE(watch->HoldsDelayLock());
    bus.Sleep(true);
    // The signal arrives some time after Sleep() returns, so Pump is called again and again until
    // the callback has run.
    ASSERT_TRUE(Eventually([&] {
        watch->Pump();
        return !heard.empty();
    }));
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_FALSE(watch->HoldsDelayLock()) << "saved, so the machine may sleep";
    bus.Sleep(false);
    ASSERT_TRUE(Eventually([&] {
        watch->Pump();
        return heard.size() == 2;
    }));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(watch->HoldsDelayLock()) << "ready for the next suspend";
}
