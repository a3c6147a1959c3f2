#pragma once
// Local notifications: reminders scheduled for a time, on a channel the game registers. A
// phone hands them to the system; on the desktop the game keeps the list itself in
// notifications.json in the data folder (read back at the next start, so ids are never
// reused) and shows a reminder that comes due while it runs, minimised included, through the
// desktop's notification service where there is one, and in the debug log. A reminder whose
// time came while the game was closed is dropped at the next start: the player is back, so
// it would remind of nothing. Tests use the service in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Clock.h"

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // none 0, low 2, default 3, high 4
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    LocalMs fireTime = 0;
};

enum class NotificationStatus { Unavailable, Unknown, Scheduled, Delivered };

// Where a due reminder is put on screen (the desktop's notification service).
class NotificationDisplay {
public:
    virtual ~NotificationDisplay() = default;
    // The display's id for what it shows, 0 when it could not show it.
    virtual uint32_t Show(const Notification& notification) = 0;
    virtual void Withdraw(uint32_t displayId) = 0;
    // Who hands out the ids now; ids from another owner (a restarted service) mean nothing.
    virtual std::string Owner() = 0;
};

class NotificationService {
public:
    // In memory; with a data folder, also kept in <dataDir>/notifications.json and read back
    // from it. With a display, due reminders are shown on it too.
    explicit NotificationService(std::string dataDir = {}, NotificationDisplay* display = nullptr);

    // Developer mode: each hour of a reminder's delay passes in six seconds, so a developer (and
    // a test in a real window) sees a reminder without waiting hours for it.
    void SetQuickReminders(bool quick) { quick_ = quick; }

    void RegisterChannel(const NotificationChannel& channel);
    // Schedules on a registered channel; returns its id (0 when the channel is unknown).
    int Send(const Notification& notification, const std::string& channelId);
    NotificationStatus Status(int id) const;
    void Cancel(int id);
    void CancelAll();
    // Shows what has come due since the last call; the program calls it each frame and
    // while it sleeps minimised. The first call drops what came due while the game was closed.
    void Update();
    // Milliseconds until the next reminder comes due (0 when one is due), none when nothing waits.
    std::optional<int64_t> MsUntilNextDue() const;

    // What is scheduled or shown, oldest first.
    struct Entry {
        int id = 0;
        std::string channel;
        Notification notification;
        bool shown = false;
        uint32_t displayId = 0;     // the display's id while it shows this one
        std::string displayOwner;   // who gave that id
        bool fromEarlierRun = false;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }

    static NotificationService* Current();
    static void SetCurrent(NotificationService* service);

private:
    void Read();
    void Write() const;
    void Withdraw(Entry& entry);
    void DropWhatCameDueWhileClosed();
    std::string path_;
    NotificationDisplay* display_;
    std::vector<NotificationChannel> channels_;
    std::vector<Entry> entries_;
    int nextId_ = 1;
    bool started_ = false;
    bool quick_ = false;
};

}  // namespace engine
