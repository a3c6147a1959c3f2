#pragma once
// Reminds an absent player: each population reset schedules one notification a few hours
// ahead with a text picked from a list; coming back withdraws it.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/services/Notifications.h"
#include "game/text/UIText.h"

namespace game {

// Kept outside the main scene, which reloads after an absence: the reminder pending, the one
// that was pending when the player left, and whether the player is away now.
struct ReminderTracking {
    engine::NotificationService* service = nullptr;
    int pending = 0;
    int away = 0;
    bool isAway = false;
};

class NotificationManager : public engine::Behaviour {
public:
    engine::Ref<UIText> notifText;  // the candidate reminder texts
    int x = 0;                      // the text the next reminder carries
    engine::NotificationChannel defaultNotificationChannel;
    int Identifier = 0;

    // Schedules the reminder, in place of one still pending: at most one reminder waits.
    void AddNotifications(int hours);

    void OnCreate() override;
    void OnFirstRun() override { PickTextAndRegister(); }
    void OnNotice(engine::Notice notice) override;

    // Forgets what is tracked (a new service, or a test's fresh start).
    static void ForgetTracking() { tracking_ = ReminderTracking(); }

    static void Describe(engine::ClassBuilder<NotificationManager>& c);

private:
    void PickTextAndRegister();

    static inline ReminderTracking tracking_;
};

}  // namespace game
