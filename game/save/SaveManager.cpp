#include "game/save/SaveManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

namespace game {
using engine::Log;
using engine::RecordBuilder;

std::unique_ptr<SaveManager::Data> SaveManager::data;

SaveManager::IslandSave::ActiveFluffy::ActiveFluffy(int slot, int strucNum, int fluffNum, bool happiness)
    : happinessCollected(happiness), slotNum(slot), structureNum(strucNum), fluffyNum(fluffNum) {}

void SaveManager::IslandSave::ActiveFluffy::Describe(RecordBuilder<ActiveFluffy>& r) {
    r.Field("happinessCollected", &ActiveFluffy::happinessCollected);
    r.Field("slotNum", &ActiveFluffy::slotNum);
    r.Field("structureNum", &ActiveFluffy::structureNum);
    r.Field("fluffyNum", &ActiveFluffy::fluffyNum);
}

SaveManager::IslandSave::IslandEvent::IslandEvent(int islandNum, int eventNo) : islandSlotNum(islandNum), eventNum(eventNo) {}

void SaveManager::IslandSave::IslandEvent::Describe(RecordBuilder<IslandEvent>& r) {
    r.Field("islandSlotNum", &IslandEvent::islandSlotNum);
    r.Field("eventNum", &IslandEvent::eventNum);
}

SaveManager::IslandSave::IslandSave(std::string sceneName, int NumOfSlot)
    : islandName(std::move(sceneName)),
      lastResetOA(engine::Clock::Current().NowOA()),
      lastUpgradeOA(lastResetOA),
      islandSlotStructure(static_cast<size_t>(std::max(0, NumOfSlot)), -1) {}

void SaveManager::IslandSave::Describe(RecordBuilder<IslandSave>& r) {
    r.Field("islandName", &IslandSave::islandName);
    r.Field("fluffyCount", &IslandSave::fluffyCount);
    r.Field("lastResetOA", &IslandSave::lastResetOA);
    r.Field("upgradeLevel", &IslandSave::upgradeLevel);
    r.Field("lastUpgradeOA", &IslandSave::lastUpgradeOA);
    r.Field("islandSlotStructure", &IslandSave::islandSlotStructure);
    r.Field("activeFluffies", &IslandSave::activeFluffies);
    r.Field("islandEvents", &IslandSave::islandEvents);
    r.Field("fishCaughtCount", &IslandSave::fishCaughtCount);
}

SaveManager::DiaryCollected::DiaryCollected(int diary, double date) : diaryNum(diary), DateOA(date) {}

void SaveManager::DiaryCollected::Describe(RecordBuilder<DiaryCollected>& r) {
    r.Field("diaryNum", &DiaryCollected::diaryNum);
    r.Field("DateOA", &DiaryCollected::DateOA);
}

SaveManager::EventCard::EventCard(int EventNum, int collected)
    : eventNum(EventNum), goodInteractionCollected(collected == 0), badInteractionCollected(collected != 0) {}

void SaveManager::EventCard::Describe(RecordBuilder<EventCard>& r) {
    r.Field("eventNum", &EventCard::eventNum);
    r.Field("goodInteractionCollected", &EventCard::goodInteractionCollected);
    r.Field("badInteractionCollected", &EventCard::badInteractionCollected);
}

void SaveManager::Data::Describe(RecordBuilder<Data>& r) {
    r.Field("islandSaves", &Data::islandSaves);
    r.Field("happiness", &Data::happiness);
    r.Field("BGMVolumn", &Data::BGMVolumn);
    r.Field("SFXVolumn", &Data::SFXVolumn);
    r.Field("diaryCollected", &Data::diaryCollected);
    r.Field("tutorialPart1Completed", &Data::tutorialPart1Completed);
    r.Field("tutorialPart2Completed", &Data::tutorialPart2Completed);
    r.Field("eventsNum", &Data::eventsNum);
    r.Field("mapTutorial", &Data::mapTutorial);
    r.Field("islandUpgradeTutorial", &Data::islandUpgradeTutorial);
    r.Field("eventsCollected", &Data::eventsCollected);
    r.Field("islandRating", &Data::islandRating);
    r.Field("islandLevel", &Data::islandLevel);
    r.Field("islandRatingTutorial", &Data::islandRatingTutorial);
    r.Field("baitAmt", &Data::baitAmt);
    r.Field("fishesCollected", &Data::fishesCollected);
    r.Field("baitOA", &Data::baitOA);
    r.Field("fishingTutorialPart01Completed", &Data::fishingTutorialPart01Completed);
    r.Field("fishingTutorialPart02Completed", &Data::fishingTutorialPart02Completed);
    r.Field("ratingDone", &Data::ratingDone);
    r.Field("startCounting", &Data::startCounting);
    r.Field("gameStartOA", &Data::gameStartOA);
    r.Field("playTimeMin", &Data::playTimeMin);
    r.Field("firstIAP", &Data::firstIAP);
    r.Field("awayOA", &Data::awayOA);
    r.Field("playTimeSeconds", &Data::playTimeSeconds);
    r.Field("grantedTransactions", &Data::grantedTransactions);
    r.Field("lastIsland", &Data::lastIsland);
}

std::string SaveManager::ToJson(const Data& record) {
    engine::WriteContext w;
    return engine::Codec<Data>::Write(record, w).dump();
}

std::unique_ptr<SaveManager::Data> SaveManager::FromJson(const std::string& text, engine::ReadContext& ctx) {
    engine::Json j = engine::Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        ctx.Error(j.is_discarded() ? "the text is not JSON" : "the text is not a JSON object");
        return nullptr;
    }
    auto record = std::make_unique<Data>();
    engine::Codec<Data>::Read(j, *record, ctx);
    return record;
}

namespace {

engine::SettingsStore* Store() {
    engine::SettingsStore* store = engine::SettingsStore::Current();
    if (!store) Log::Error("the save record has no settings store to live in");
    return store;
}

// Keeps a stored text that could not be read whole under a key of its own, never
// overwritten, so nothing the player had is lost.
void KeepDamaged(engine::SettingsStore& store, const std::string& text) {
    std::string key = fmt::format("{}{}", SaveManager::kDamagedKeyPrefix, engine::Clock::Current().NowOA());
    for (int n = 2; store.HasKey(key); ++n) key = fmt::format("{}{}.{}", SaveManager::kDamagedKeyPrefix, engine::Clock::Current().NowOA(), n);
    store.SetString(key, text);
    Log::Warning("the stored save could not be read whole; its text is kept under \"{}\"", key);
}

std::unique_ptr<SaveManager::Data> NewRecord() {
    auto record = std::make_unique<SaveManager::Data>();
    record->BGMVolumn = 1;
    record->SFXVolumn = 1;
    record->happiness = 2000;
    record->islandSaves.emplace_back("Greenland", 4);
    return record;
}

}  // namespace

void SaveManager::LoadGame() {
    // A save this frame asked for is in the store before the store is read.
    FlushSave();
    engine::SettingsStore* store = Store();
    if (!store || !store->HasKey(kKey)) {
        Log::Info("New Save");
        data = NewRecord();
        return;
    }
    Log::Info("Loading from JSON");
    std::string text = store->GetString(kKey);
    engine::ReadContext ctx(kKey);
    std::unique_ptr<Data> record = FromJson(text, ctx);
    for (const std::string& e : ctx.Errors()) Log::Warning("{}", e);
    if (!ctx.Ok()) KeepDamaged(*store, text);
    if (!record) {
        Log::Warning("starting a new save in place of the unreadable one");
        data = NewRecord();
        return;
    }
    data = std::move(record);
}

std::vector<double>* SaveManager::saveTimings = nullptr;

void SaveManager::SaveGame() {
    if (!data) return;
    if (engine::Application* app = engine::Application::Current(); app && app->InFrame()) {
        savePending_ = true;
        app->AtFrameEnd(&SaveManager::FlushSave);
        return;
    }
    savePending_ = false;
    WriteSave();
}

void SaveManager::FlushSave() {
    if (!savePending_) return;
    savePending_ = false;
    WriteSave();
}

void SaveManager::WriteSave() {
    if (!data) return;
    engine::SettingsStore* store = Store();
    if (!store) return;
    auto started = std::chrono::steady_clock::now();
    std::string text = ToJson(*data);
    bool existed = store->HasKey(kKey);
    store->SetString(kKey, text);
    if (saveTimings)
        saveTimings->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    if (!existed) Log::Info("jsonsave when save does not exist");
}

SaveManager::IslandSave* SaveManager::GetIsland(std::string_view sceneName) {
    if (!data) return nullptr;
    for (IslandSave& island : data->islandSaves)
        if (island.islandName == sceneName) return &island;
    return nullptr;
}

void SaveManager::AddDiary(int diaryNum, double date) {
    auto& list = data->diaryCollected;
    if (std::any_of(list.begin(), list.end(), [&](const DiaryCollected& d) { return d.diaryNum == diaryNum; })) return;
    list.emplace_back(diaryNum, date);
}

bool SaveManager::AddFish(int fishNum) {
    auto& list = data->fishesCollected;
    if (std::find(list.begin(), list.end(), fishNum) != list.end()) return false;
    list.push_back(fishNum);
    return true;
}

void SaveManager::AddEventCard(int EventNum, int interactionCollected) {
    for (EventCard& card : data->eventsCollected) {
        if (card.eventNum != EventNum) continue;
        if (interactionCollected != 0) card.badInteractionCollected = true;
        else card.goodInteractionCollected = true;
        return;
    }
    data->eventsCollected.emplace_back(EventNum, interactionCollected);
}

void SaveManager::AddIslandEvents(IslandSave& island, int slotNum, int eventNo) {
    for (IslandSave::IslandEvent& e : island.islandEvents) {
        if (e.islandSlotNum == slotNum) {
            e.eventNum = eventNo;
            return;
        }
    }
    island.islandEvents.emplace_back(slotNum, eventNo);
}

void SaveManager::DeletePlayerPref() {
    if (engine::SettingsStore* store = Store()) store->DeleteAll();
}

}  // namespace game
