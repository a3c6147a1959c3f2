#include "game/services/NotificationManager.h"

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

void NotificationManager::AddNotifications(int hours) {
    NotificationService* service = NotificationService::Current();
    if (!service) return;
    Notification n;
    UIText* texts = notifText.Get();
    if (texts && x >= 0 && x < static_cast<int>(texts->Texts.size())) n.text = texts->Texts[static_cast<size_t>(x)].text.Get();
    n.smallIcon = "small_icon";
    n.largeIcon = "large_icon";
    n.fireTime = Clock::Current().Now() + static_cast<LocalMs>(hours) * 3'600'000;
    Identifier = service->Send(n, "default_channel");
}

void NotificationManager::OnNotice(Notice notice) {
    NotificationService* service = NotificationService::Current();
    if (!service) return;
    NotificationStatus status = service->Status(Identifier);
    if (notice == Notice::ToForeground) {
        if (status != NotificationStatus::Delivered) return;
        service->Cancel(Identifier);
    } else if (notice == Notice::FocusGained) {
        if (status == NotificationStatus::Scheduled) service->CancelAll();
        else if (status == NotificationStatus::Delivered) service->Cancel(Identifier);
        else return;
    } else {
        return;
    }
    PickTextAndRegister();
}

}  // namespace game
