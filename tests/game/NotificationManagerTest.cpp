/*
 * Checks how a reminder is scheduled when the game resets and withdrawn when the player returns. A
 * manager loaded from a small scene talks to a notification service that the fixture installs as
 * the current one. The tests play the platform's part: they send focus and foreground notices,
 * move the clock by hand and update the service so that a due reminder gets delivered. The
 * manager's tracking of its reminder outlives the manager object, so one test drops it explicitly
 * to act as a new process.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Clock.h"
#include "engine/services/Notifications.h"
#include "game/services/NotificationManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::NotificationManager;

namespace {

const char* kScene = R"({"objects": [{"name": "Reminders", "components": [
  {"type": "UIText", "id": 1, "Texts": [{"text": {"ID": "a", "EN": "Come back!", "JPN": "もどってきて！"}}]},
  {"type": "NotificationManager", "notifText": {"ref": 1}}]}]})";

class NotificationTest : public test::GameTest {
protected:
    // The service has to be current before the scene loads: the first test finds the channel
    // already there without having called the manager.
    NotificationTest() {
        NotificationService::SetCurrent(&service);
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        LoadSceneText("S", kScene);
        Frames(1);
        manager = Get<NotificationManager>("Reminders");
    }
    // This body runs before the member service is destroyed, so the global pointer is cleared
    // while it is still valid. The inherited app goes later still.
    ~NotificationTest() override { NotificationService::SetCurrent(nullptr); }
    // Moves the clock and nothing else: a reminder that falls due stays undelivered until
    // service.Update() runs.
    void Away(const char* duration) {
        app->GetClock().Set(app->GetClock().Now() + *CivilTime::ParseDurationMs(duration));
    }
    NotificationService service;
    NotificationManager* manager = nullptr;
};

}  // namespace

TEST_F(NotificationTest, AResetSchedulesOneReminderTwoHoursAheadOnTheGamesChannel) {
    ASSERT_EQ(service.Channels().size(), 1u);
    EXPECT_EQ(service.Channels()[0].id, "default_channel");
    EXPECT_EQ(service.Channels()[0].name, "Default_Channel");
    EXPECT_EQ(service.Channels()[0].importance, 3);
    manager->AddNotifications(2);
    ASSERT_EQ(service.Entries().size(), 1u);
    const Notification& n = service.Entries()[0].notification;
    EXPECT_EQ(n.text, "Come back!");
    EXPECT_EQ(n.title, "");
    EXPECT_EQ(n.smallIcon, "small_icon");
    // The argument of AddNotifications counts hours and fireTime is in milliseconds, so 2 gives
    // 7,200,000 ms from now.
    EXPECT_NEAR(static_cast<double>(n.fireTime - app->GetClock().Now()), 2 * 3'600'000.0, 100);
    EXPECT_EQ(service.Status(manager->Identifier), NotificationStatus::Scheduled);
}

TEST_F(NotificationTest, ComingBackWithdrawsTheReminderOfTheAbsenceWhetherItFiredOrNot) {
    // Back within the two hours: the waiting reminder is cancelled.
    manager->AddNotifications(2);
    manager->OnNotice(Notice::FocusLost);
    manager->OnNotice(Notice::ToBackground);
    Away("+1h");
    manager->OnNotice(Notice::ToForeground);
    EXPECT_TRUE(service.Entries().empty());
    manager->OnNotice(Notice::FocusGained);
    EXPECT_TRUE(service.Entries().empty());

    // Away longer: the reminder has been shown, and coming back removes it.
    manager->AddNotifications(2);
    manager->OnNotice(Notice::ToBackground);
    Away("+3h");
    // Three hours away is one hour past the reminder's time, so this update delivers it. The entry
    // stays in the service until it is withdrawn.
    service.Update();
    EXPECT_EQ(service.Status(manager->Identifier), NotificationStatus::Delivered);
    EXPECT_TRUE(log.Contains("shown: \"Come back!\""));
    manager->OnNotice(Notice::FocusGained);
    EXPECT_TRUE(service.Entries().empty());
    manager->OnNotice(Notice::ToForeground);  // nothing left to withdraw
    EXPECT_TRUE(service.Entries().empty());
}

TEST_F(NotificationTest, TheBookkeepingOutlivesTheMainSceneAndALateFocusNoticeKeepsTheNewReminder) {
    manager->AddNotifications(2);
    int before = manager->Identifier;
    manager->OnNotice(Notice::ToBackground);
    Away("+3h");
    service.Update();
    // The return reloads the main scene: the new manager knows the reminder of the absence...
    app->Scenes().UnloadAll();
    LoadSceneText("S", kScene);
    Frames(1);
    // The old pointer belonged to the unloaded scene, so the manager must be fetched again.
    manager = Get<NotificationManager>("Reminders");
    EXPECT_EQ(manager->Identifier, before);
    manager->OnNotice(Notice::ToForeground);
    EXPECT_TRUE(service.Entries().empty()) << "the shown reminder is withdrawn, not left to the player";
    // ...and the island's reset schedules the next one before the focus notice arrives.
    manager->AddNotifications(2);
    // The foreground notice has already dealt with this return, so the second notice must not take
    // the new reminder for the old one.
    manager->OnNotice(Notice::FocusGained);
    ASSERT_EQ(service.Entries().size(), 1u);
    EXPECT_EQ(service.Status(manager->Identifier), NotificationStatus::Scheduled);
}

TEST_F(NotificationTest, ANewRunWithdrawsRemindersLeftFromTheLastOne) {
    Notification left;
    left.fireTime = app->GetClock().Now() + 3'600'000;
    service.Send(left, "default_channel");
    // The fixture has already run a manager in this process, so its tracking must go before the
    // scene is loaded again.
    NotificationManager::ForgetTracking();  // as a fresh process knows nothing
    app->Scenes().UnloadAll();
    LoadSceneText("S", kScene);
    Frames(1);
    EXPECT_TRUE(service.Entries().empty()) << "the player is here; it would go off while they play";
}
