#include "engine/services/Notifications.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"

namespace engine {
namespace {

NotificationService*& CurrentService() {
    static NotificationService* service = nullptr;
    return service;
}

}  // namespace

NotificationService::NotificationService(std::string dataDir) {
    if (!dataDir.empty()) path_ = dataDir + "/notifications.json";
}

NotificationService* NotificationService::Current() { return CurrentService(); }
void NotificationService::SetCurrent(NotificationService* service) { CurrentService() = service; }

void NotificationService::RegisterChannel(const NotificationChannel& channel) {
    auto same = [&](const NotificationChannel& c) { return c.id == channel.id; };
    if (auto it = std::find_if(channels_.begin(), channels_.end(), same); it != channels_.end()) *it = channel;
    else channels_.push_back(channel);
}

int NotificationService::Send(const Notification& notification, const std::string& channelId) {
    auto known = [&](const NotificationChannel& c) { return c.id == channelId; };
    if (std::none_of(channels_.begin(), channels_.end(), known)) {
        Log::Warning("notification on the unregistered channel \"{}\" not sent", channelId);
        return 0;
    }
    int id = nextId_++;
    entries_.push_back({id, channelId, notification, false});
    Log::Info("notification {} scheduled for {}: \"{}\"", id, CivilTime::Format(notification.fireTime), notification.text);
    Write();
    return id;
}

NotificationStatus NotificationService::Status(int id) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return NotificationStatus::Unknown;
    return it->notification.fireTime <= Clock::Current().Now() ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void NotificationService::Cancel(int id) {
    auto before = entries_.size();
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    if (entries_.size() != before) {
        Log::Info("notification {} withdrawn", id);
        Write();
    }
}

void NotificationService::CancelAll() {
    if (entries_.empty()) return;
    entries_.clear();
    Log::Info("every notification withdrawn");
    Write();
}

void NotificationService::Update() {
    LocalMs now = Clock::Current().Now();
    for (Entry& e : entries_)
        if (!e.shown && e.notification.fireTime <= now) {
            e.shown = true;
            Log::Info("notification {} shown: \"{}\"", e.id, e.notification.text);
        }
}

void NotificationService::Write() const {
    if (path_.empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : entries_)
        list.push_back({{"id", e.id}, {"channel", e.channel}, {"text", e.notification.text},
                        {"fireTime", CivilTime::Format(e.notification.fireTime)}});
    std::ofstream out(path_, std::ios::trunc);
    if (out) out << list.dump(1) << "\n";
    else Log::Warning("notifications: cannot write {}", path_);
}

}  // namespace engine
