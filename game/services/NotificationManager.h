#pragma once
// Reminds an absent player: each population reset schedules one notification a few hours
// ahead with a text picked from a list; coming back withdraws it.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/services/Notifications.h"
#include "game/text/UIText.h"

namespace game {

class NotificationManager : public engine::Behaviour {
public:
    engine::Ref<UIText> notifText;  // the candidate reminder texts
    int x = 0;                      // the text the next reminder carries
    engine::NotificationChannel defaultNotificationChannel;
    int Identifier = 0;

    void AddNotifications(int hours);

    void OnFirstRun() override { PickTextAndRegister(); }
    void OnNotice(engine::Notice notice) override;

    static void Describe(engine::ClassBuilder<NotificationManager>& c);

private:
    void PickTextAndRegister();
};

}  // namespace game
