#include "game/services/NotificationManager.h"

#include <utility>

#include "engine/core/Codecs.h"
#include "engine/runtime/Random.h"

namespace game {
using namespace engine;

void NotificationManager::Describe(ClassBuilder<NotificationManager>& c) {
    c.Field("notifText", &NotificationManager::notifText);
    c.Operation("AddNotifications", &NotificationManager::AddNotifications);
}
TINY_CLASS(NotificationManager);

void NotificationManager::PickTextAndRegister() {
    UIText* texts = notifText.Get();
    x = texts && !texts->Texts.empty() ? Random::Range(0, static_cast<int>(texts->Texts.size())) : 0;
    defaultNotificationChannel = {"default_channel", "Default_Channel", "forGeneric notifications", 3};
    if (NotificationService* service = NotificationService::Current()) service->RegisterChannel(defaultNotificationChannel);
}

void NotificationManager::OnCreate() {
    NotificationService* service = NotificationService::Current();
    if (service && tracking_.service != service) {
        // A new run: the player is here, so reminders left from the last run have nothing to
        // remind of (and would otherwise go off while they play).
        ForgetTracking();
        tracking_.service = service;
        service->CancelAll();
    }
    Identifier = tracking_.pending;
}

void NotificationManager::AddNotifications(int hours) {
    NotificationService* service = NotificationService::Current();
    if (!service) return;
    // The player is here (a reset runs as an island opens): the last reminder, waiting or shown,
    // has nothing left to say.
    if (tracking_.service == service && tracking_.pending != 0) {
        NotificationStatus last = service->Status(tracking_.pending);
        if (last == NotificationStatus::Scheduled || last == NotificationStatus::Delivered) service->Cancel(tracking_.pending);
    }
    Notification n;
    UIText* texts = notifText.Get();
    if (texts && x >= 0 && x < static_cast<int>(texts->Texts.size())) n.text = texts->Texts[static_cast<size_t>(x)].text.Get();
    n.smallIcon = "small_icon";
    n.largeIcon = "large_icon";
    n.fireTime = Clock::Current().Now() + static_cast<LocalMs>(hours) * 3'600'000;
    Identifier = service->Send(n, "default_channel");
    tracking_.service = service;
    tracking_.pending = Identifier;
}

void NotificationManager::OnNotice(Notice notice) {
    NotificationService* service = NotificationService::Current();
    if (!service || tracking_.service != service) return;
    if (notice == Notice::ToBackground || notice == Notice::FocusLost) {
        if (!tracking_.isAway) tracking_.away = tracking_.pending;
        tracking_.isAway = true;
        return;
    }
    if (notice != Notice::ToForeground && notice != Notice::FocusGained) return;
    // The first notice of a return withdraws the reminder of that absence, shown or not; a
    // later one (focus after foreground, perhaps after the main scene has reloaded and a reset
    // has scheduled the next reminder) finds nothing more to withdraw.
    if (!tracking_.isAway) return;
    tracking_.isAway = false;
    int id = std::exchange(tracking_.away, 0);
    NotificationStatus status = id != 0 ? service->Status(id) : NotificationStatus::Unknown;
    if (status != NotificationStatus::Scheduled && status != NotificationStatus::Delivered) return;
    service->Cancel(id);
    if (tracking_.pending == id) tracking_.pending = 0;
    if (Identifier == id) Identifier = 0;
    PickTextAndRegister();
}

}  // namespace game
