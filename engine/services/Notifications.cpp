/*
 * Keeps reminders in a list, in the order they were sent, and mirrors that list to a JSON file
 * when there is a data folder. The constructor reads the file, Send appends an entry, and Update,
 * called repeatedly, marks the due ones as shown and passes them to the display if there is one.
 * Cancelling takes an entry off the display as well as off the list. Sending, cancelling and
 * showing each end by writing the whole list again, so the file follows the memory.
 */
#include "engine/services/Notifications.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/storage/ReplaceFile.h"

namespace engine {
namespace {

// Returns a reference to the pointer, so that SetCurrent can assign through it. The service is not
// owned here, and it is null until one is set.
NotificationService*& CurrentService() {
    static NotificationService* service = nullptr;
    return service;
}

}  // namespace

NotificationService::NotificationService(std::string dataDir, NotificationDisplay* display) : display_(display) {
    // With no folder path_ stays empty, which also turns Write into a no-op.
    if (dataDir.empty()) return;
    path_ = dataDir + "/notifications.json";
    Read();
}

NotificationService* NotificationService::Current() { return CurrentService(); }
void NotificationService::SetCurrent(NotificationService* service) { CurrentService() = service; }

// A known id is overwritten in place, so registering twice leaves one channel. Channels are not
// saved: each run registers them again before it can send.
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
    // Taken only after the channel check, so a refused reminder uses up no id and 0 stays free to
    // mean failure.
    int id = nextId_++;
    Entry e;
    e.id = id;
    e.channel = channelId;
    e.notification = notification;
    if (quick_) {
        LocalMs now = Clock::Current().Now();
        // Only the remaining delay shrinks: one hour, 3,600,000 ms, becomes 6,000 ms from now. A
        // time already past is left alone.
        if (e.notification.fireTime > now) e.notification.fireTime = now + (e.notification.fireTime - now) / 600;
    }
    entries_.push_back(std::move(e));
    Log::Info("notification {} scheduled for {}: \"{}\"", id, CivilTime::Format(notification.fireTime), notification.text);
    Write();
    return id;
}

// Decided by the clock, not by the shown flag, so a reminder can count as delivered before Update
// has shown it. A cancelled or dropped id is Unknown.
NotificationStatus NotificationService::Status(int id) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return NotificationStatus::Unknown;
    return it->notification.fireTime <= Clock::Current().Now() ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

// The display is asked only if the owner that gave the id is still the current one; otherwise the
// number could belong to something else. The id is forgotten either way. Erasing the entry and
// writing the list are left to the caller.
void NotificationService::Withdraw(Entry& e) {
    if (display_ && e.displayId != 0 && e.displayOwner == display_->Owner()) display_->Withdraw(e.displayId);
    e.displayId = 0;
}

void NotificationService::Cancel(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    Withdraw(*it);
    entries_.erase(it);
    Log::Info("notification {} withdrawn", id);
    Write();
}

void NotificationService::CancelAll() {
    if (entries_.empty()) return;
    for (Entry& e : entries_) Withdraw(e);
    entries_.clear();
    Log::Info("every notification withdrawn");
    Write();
}

void NotificationService::DropWhatCameDueWhileClosed() {
    LocalMs now = Clock::Current().Now();
    auto before = entries_.size();
    // Withdrawn in a pass of its own, before erasing loses the display ids; both passes use the
    // same `now` and so pick the same entries. Reminders already shown in an earlier run match too
    // and leave the screen. Those sent in this run before the first Update are spared by
    // fromEarlierRun.
    for (Entry& e : entries_)
        if (e.fromEarlierRun && e.notification.fireTime <= now) Withdraw(e);
    std::erase_if(entries_, [&](const Entry& e) { return e.fromEarlierRun && e.notification.fireTime <= now; });
    if (entries_.size() == before) return;
    Log::Info("{} reminder(s) that came due while the game was closed dropped", before - entries_.size());
    Write();
}

void NotificationService::Update() {
    if (!started_) {
        started_ = true;
        DropWhatCameDueWhileClosed();
    }
    LocalMs now = Clock::Current().Now();
    bool changed = false;
    for (Entry& e : entries_)
        if (!e.shown && e.notification.fireTime <= now) {
            // Set whether or not the display manages to show it, so each reminder gets one attempt
            // and a failed one is not repeated every frame.
            e.shown = true;
            changed = true;
            if (display_) {
                e.displayId = display_->Show(e.notification);
                if (e.displayId) e.displayOwner = display_->Owner();
            }
            Log::Info("notification {} shown: \"{}\"", e.id, e.notification.text);
        }
    if (changed) Write();
}

std::optional<int64_t> NotificationService::MsUntilNextDue() const {
    std::optional<int64_t> next;
    LocalMs now = Clock::Current().Now();
    for (const Entry& e : entries_)
        if (!e.shown) {
            // An overdue reminder counts as 0, not as a negative wait: with one 5 s late and one
            // due in 2 s the answer is 0.
            int64_t ms = std::max<int64_t>(0, e.notification.fireTime - now);
            if (!next || ms < *next) next = ms;
        }
    return next;
}

void NotificationService::Read() {
    std::ifstream in(path_, std::ios::binary);
    // No file yet is an ordinary first start, not damage.
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Closed before parsing, because the handler below may rename the file and some systems refuse
    // that while it is open.
    in.close();
    try {
        nlohmann::json doc = nlohmann::json::parse(text.str());
        // The first form of the file was the bare list.
        const nlohmann::json& list = doc.is_array() ? doc : doc.at("reminders");
        int highest = 0;
        for (const nlohmann::json& r : list) {
            Entry e;
            // id, channel, text and fireTime must be there: `at` throws without them, and one bad
            // entry discards the whole list. The fields read with `value` may be absent.
            e.id = r.at("id").get<int>();
            e.channel = r.at("channel").get<std::string>();
            e.notification.title = r.value("title", std::string());
            e.notification.text = r.at("text").get<std::string>();
            e.notification.smallIcon = r.value("smallIcon", std::string());
            e.notification.largeIcon = r.value("largeIcon", std::string());
            auto fire = CivilTime::Parse(r.at("fireTime").get<std::string>());
            if (!fire) throw std::runtime_error("fireTime is not a local time");
            e.notification.fireTime = *fire;
            e.shown = r.value("shown", false);
            e.displayId = r.value("displayId", 0u);
            e.displayOwner = r.value("displayOwner", std::string());
            e.fromEarlierRun = true;
            highest = std::max(highest, e.id);
            entries_.push_back(std::move(e));
        }
        int stored = doc.is_object() ? doc.value("nextId", 1) : 1;
        // A bare list has no stored counter, so ids 3 and 7 give 8. With a stored 12 and a highest
        // id of 7 it is 12, since ids up to 11 may have been given out and cancelled.
        nextId_ = std::max({1, stored, highest + 1});
    } catch (const std::exception& ex) {
        // Kept aside for a look, never read again; the game goes on without old reminders.
        entries_.clear();
        // With an error code a failed rename does not throw, so the constructor still completes.
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".damaged", ec);
        Log::Warning("notifications: {} is damaged ({}); kept as {}.damaged, starting with no reminders", path_, ex.what(), path_);
    }
}

// A failed write is only logged; the list in memory stays valid, and the next change writes all of
// it again.
void NotificationService::Write() const {
    if (path_.empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : entries_) {
        nlohmann::json r = {{"id", e.id}, {"channel", e.channel}, {"title", e.notification.title},
                            {"text", e.notification.text}, {"smallIcon", e.notification.smallIcon},
                            {"largeIcon", e.notification.largeIcon},
                            {"fireTime", CivilTime::Format(e.notification.fireTime)}, {"shown", e.shown}};
        if (e.displayId) {
            r["displayId"] = e.displayId;
            r["displayOwner"] = e.displayOwner;
        }
        list.push_back(std::move(r));
    }
    // The counter is saved beside the list because the list alone forgets cancelled ids: after
    // sending 5 and cancelling it, only nextId 6 keeps 5 from being given again.
    nlohmann::json doc = {{"nextId", nextId_}, {"reminders", std::move(list)}};
    // Replaced whole, so a crash or a full disk mid-write leaves the old list as it was.
    if (std::string error = ReplaceFile(path_, doc.dump(1) + "\n"); !error.empty())
        Log::Warning("notifications: {}; the list on disk stays as it was", error);
}

}  // namespace engine
