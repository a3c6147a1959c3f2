/*
 * Joins the main scene's object to the engine and to the game's parts. The Describe functions
 * register fields and operations by name, and the engine's hooks publish the services and then
 * hand start-up, taps and notices to the island's life or to travel. In the other direction,
 * progress works through the small adapters at the end: RecordKeeper reaches the save, and
 * ProgressScreen writes the counters and opens the level-up pop-up. Parts gives components the
 * scene's catalogues and managers from this object's fields. The services have to be provided
 * before start-up runs and are withdrawn when the object goes.
 */
#include "game/core/GameManager.h"

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/services/Analytics.h"
#include "game/core/LevelUpUnlocks.h"
#include "game/core/Show.h"
#include "game/diary/DiaryData.h"
#include "game/fishing/FishData.h"
#include "game/fishing/Fishing.h"
#include "game/save/SaveManager.h"
#include "game/services/AdsController.h"
#include "game/services/NotificationManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

namespace {

// The points each level needs, level by level: progress needs at least one level, a level
// of 0 points would be passed without a star, and a later level never needs fewer.
std::string LevelTableRule(const std::vector<int>& table) {
    // The returned text is the objection to the table; an empty string means that no rule was
    // broken. Checking stops at the first entry that fails.
    if (table.empty()) return "the level table is empty; it needs at least one level";
    for (size_t i = 0; i < table.size(); ++i) {
        // Entry i belongs to level i + 1, so a 0 at the front of the table is reported as entry 0
        // (level 1).
        if (table[i] < 1)
            return fmt::format("entry {} (level {}) needs {} points; every level needs at least 1", i, i + 1, table[i]);
        // Equal neighbours pass and only a drop is refused: {10, 10, 25} is accepted, while {10,
        // 25, 20} stops at entry 2 (level 3), which needs 20 after 25. The test on i keeps the
        // first entry from looking before the start of the table.
        if (i > 0 && table[i] < table[i - 1])
            return fmt::format("entry {} (level {}) needs {} points, fewer than the {} of the level before; the table "
                               "cannot fall",
                               i, i + 1, table[i], table[i - 1]);
    }
    return {};
}

}  // namespace

void GameManager::IslandRating::Describe(RecordBuilder<IslandRating>& r) {
    r.Field("islandRatingTMP", &IslandRating::islandRatingTMP);
    r.Field("islandLevelTMP", &IslandRating::islandLevelTMP);
    r.Field("fill", &IslandRating::fill);
    // The rule is attached to the field itself, so the table's limits are stated here and not in
    // the code that counts the points.
    r.Field("RatingRequirement", &IslandRating::RatingRequirement, LevelTableRule);
}

// The quoted names are the ones scenes and action lists use, so a member may be renamed in C++ but
// its string has to stay as the content spells it, "currectionLocation" included. The run's own
// state (currentIsland, islandToBeLoaded, Wait, FishingOpened) is not registered.
void GameManager::Describe(ClassBuilder<GameManager>& c) {
    c.Field("structureData", &GameManager::structureData);
    c.Field("audioManager", &GameManager::audioManager);
    c.Field("eventData", &GameManager::eventData);
    c.Field("islandButtons", &GameManager::islandButtons);
    c.Field("fishData", &GameManager::fishData);
    c.Field("diaryData", &GameManager::diaryData);
    c.Field("fishing", &GameManager::fishing);
    c.Field("notificationManager", &GameManager::notificationManager);
    c.Field("adsController", &GameManager::adsController);
    c.Field("happinessCollectAmount", &GameManager::happinessCollectAmount);
    c.Field("resetHours", &GameManager::resetHours);
    c.Field("ui", &GameManager::ui);
    c.Field("currectionLocation", &GameManager::currectionLocation);
    c.Field("islandRating", &GameManager::islandRating);
    c.Field("islandScenes", &GameManager::islandScenes);
    c.Field("panels", &GameManager::panels);
    // An action list can call only what is registered. AddHappiness is the one operation here that
    // takes an argument; the others must stay callable without one.
    c.Operation("LoadIsland", &GameManager::LoadIsland);
    c.Operation("AddHappiness", &GameManager::AddHappiness);
    c.Operation("Give10000", &GameManager::Give10000);
    c.Operation("AddRating", &GameManager::AddRating);
    c.Operation("UpdateRating", &GameManager::UpdateRating);
    c.Operation("EnterShop", &GameManager::EnterShop);
    c.Operation("SetActiveShop", &GameManager::SetActiveShop);
    c.Operation("ExitShop", &GameManager::ExitShop);
    c.Operation("SetUnActiveShop", &GameManager::SetUnActiveShop);
    c.Operation("OpenFish", &GameManager::OpenFish);
    c.Operation("OpenFishingTutorial", &GameManager::OpenFishingTutorial);
    c.Operation("OpenFishTutorial", &GameManager::OpenFishTutorial);
    c.Operation("ExitFishingTutorial", &GameManager::ExitFishingTutorial);
    c.Operation("CloseFishTutorial", &GameManager::CloseFishTutorial);
    c.Operation("Fishing", &GameManager::Fishing);
    c.Operation("CloseFishing", &GameManager::CloseFishing);
    c.Operation("ExitFishing", &GameManager::ExitFishing);
    c.Operation("OpenDiary", &GameManager::OpenDiary);
    c.Operation("ActiveDiary", &GameManager::ActiveDiary);
    c.Operation("CloseDiary", &GameManager::CloseDiary);
    c.Operation("InActiveDiary", &GameManager::InActiveDiary);
    c.Operation("OpenMap", &GameManager::OpenMap);
    c.Operation("ActiveMap", &GameManager::ActiveMap);
    c.Operation("CloseMap", &GameManager::CloseMap);
    c.Operation("InActiveMap", &GameManager::InActiveMap);
    c.Operation("EnterCashShop", &GameManager::EnterCashShop);
    c.Operation("OpenCashShop", &GameManager::OpenCashShop);
    c.Operation("ExitCashShop", &GameManager::ExitCashShop);
    c.Operation("CloseCashShop", &GameManager::CloseCashShop);
    c.Operation("DeletePlayerPref", &GameManager::DeletePlayerPref);
    c.Operation("Back", &GameManager::Back);
    c.Operation("CollectDiary", &GameManager::CollectDiary);
}
TINY_CLASS(GameManager);

// ---------------------------------------------------------------- start-up and the frame

void GameManager::OnCreate() {
    // The instance and the services are set before StartUp, so that components reached during
    // start-up already find them through Uses.
    instance = this;
    GameServices::Provide(&services_);
    life_.StartUp();
}

void GameManager::OnFirstRun() { life_.FirstRun(); }

void GameManager::OnDestroyed() {
    // Withdraw clears the current services only if they are still this object's, and the line
    // below does the same for instance. If another GameManager was created before this one is
    // destroyed, its services and instance stay in place.
    GameServices::Withdraw(&services_);
    if (instance == this) instance = nullptr;
}

void GameManager::OnFrame() { life_.TapWorld(); }

void GameManager::OnNotice(Notice notice) {
    // Back is handled first because it goes to the panels and needs no loaded save.
    if (notice == Notice::Back) {
        travel_.Back();
        return;
    }
    // Other notices wait until a save is loaded: the island's life works on the record, and
    // RecordKeeper::Record dereferences SaveManager::data without a test.
    if (SaveManager::data) life_.Notice(notice);
}

void GameManager::DeletePlayerPref() { SaveManager::DeletePlayerPref(); }

// ---------------------------------------------------------------- the services' adapters

SaveManager::Data& GameManager::RecordKeeper::Record() { return *SaveManager::data; }

void GameManager::RecordKeeper::Save() { SaveManager::SaveGame(); }

// Both numbers are sent as text, with the rating under "level_sub" and the level under "level".
void GameManager::RecordKeeper::ReportProgress(int rating, int level) {
    Analytics::Send("progress", {{"level_sub", std::to_string(rating)}, {"level", std::to_string(level)}});
}

// The figure is the one to display, which can trail the record while hearts are still flying,
// since their happiness is recorded at once but shown on landing. Both labels get the same text
// and so cannot disagree.
void GameManager::ProgressScreen::ShowHappiness(int shown) {
    std::string text = Readout::Number(shown);
    SetLabel(gm_.ui.happinessTMP, text);
    SetLabel(gm_.ui.happinessTMP2, text);
}

void GameManager::ProgressScreen::ShowRating(int points, int needed, int level) {
    SetLabel(gm_.islandRating.islandRatingTMP, Readout::Counter(points, needed));
    // The cast comes before the division, so 30 of 40 points fills 0.75; whole-number division
    // would give 0 until the bar was full. needed must not be 0, which fits the level table's
    // minimum of 1.
    if (Image* fill = gm_.islandRating.fill.Get()) fill->SetFillAmount(static_cast<float>(points) / needed);
    SetLabel(gm_.islandRating.islandLevelTMP, Readout::Number(level));
}

void GameManager::ProgressScreen::LevelGained(int level, bool first) {
    // The label names the level after the one just gained: reaching level 4 shows 5.
    SetLabel(gm_.ui.nextLvl, Readout::Number(level + 1));
    // The pop-up may be unset or carry no LevelUpUnlocks; then only the unlocks are skipped. They
    // are told the level before the pop-up is shown, so it does not open with the previous level's
    // contents.
    if (auto* unlocks = gm_.ui.IslandLevelUP ? gm_.ui.IslandLevelUP->GetComponent<LevelUpUnlocks>() : nullptr)
        unlocks->Gained(level);
    gm_.travel_.ShowLevelUp(first);
}

// These getters resolve the field at each call instead of keeping a pointer, so a later change to
// the field is seen. A small scene may lack any of these parts, so callers test the result for
// null.
const StructureData* GameManager::Parts::Structures() const { return gm_.structureData.Get(); }
const EventData* GameManager::Parts::Events() const { return gm_.eventData.Get(); }
const FishData* GameManager::Parts::Fish() const { return gm_.fishData.Get(); }
DiaryData* GameManager::Parts::Diary() const { return gm_.diaryData.Get(); }
game::Fishing* GameManager::Parts::FishingStage() const { return gm_.fishing.Get(); }
AudioManager* GameManager::Parts::Audio() const { return gm_.audioManager.Get(); }
AdsController* GameManager::Parts::Ads() const { return gm_.adsController.Get(); }
NotificationManager* GameManager::Parts::Notifications() const { return gm_.notificationManager.Get(); }

}  // namespace game
