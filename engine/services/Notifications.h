#pragma once
// Local notifications: reminders scheduled for a time, on a channel the game registers. A
// phone hands them to the system; on the desktop they are kept in notifications.json in the
// data folder (so a run can see what is pending) and a reminder that comes due is "shown" as
// a line in the debug log. Tests use the service in memory.
#include <cstdint>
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

class NotificationService {
public:
    // In memory; with a data folder, also kept in <dataDir>/notifications.json.
    explicit NotificationService(std::string dataDir = {});

    void RegisterChannel(const NotificationChannel& channel);
    // Schedules on a registered channel; returns its id (0 when the channel is unknown).
    int Send(const Notification& notification, const std::string& channelId);
    NotificationStatus Status(int id) const;
    void Cancel(int id);
    void CancelAll();
    // Shows (in the log) what has come due since the last call; the program calls it each frame.
    void Update();

    // What is scheduled or shown, oldest first.
    struct Entry {
        int id;
        std::string channel;
        Notification notification;
        bool shown = false;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }

    static NotificationService* Current();
    static void SetCurrent(NotificationService* service);

private:
    void Write() const;
    std::string path_;
    std::vector<NotificationChannel> channels_;
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace engine
