/*
 * Turns the player's progress record into JSON text and back, keeps it in the settings store, and
 * holds the operations that change it in memory. Loading first writes out a pending save, then
 * parses the text within limits, cuts long lists, decodes the fields and bounds the numbers; a
 * text that gave a problem is copied to a key of its own. Saving inside a frame only sets a flag
 * and asks for a flush at the frame's end, and both ways of saving end in WriteSave. That write
 * also stamps the store with the record's newest time, which the next load compares with the
 * record to notice a rollback. The state is static, and saving does nothing while `data` is empty.
 */
#include "game/save/SaveManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Codecs.h"
#include "engine/runtime/Application.h"
#include "engine/core/BoundedJson.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ContentErrors.h"
#include "engine/storage/SettingsStore.h"

namespace game {
using engine::Log;
using engine::RecordBuilder;

std::unique_ptr<SaveManager::Data> SaveManager::data;

// The flag comes last here although it is the first member. The three ints before it would compile
// in any order, so callers have to keep slot, structure, fluffy.
SaveManager::IslandSave::ActiveFluffy::ActiveFluffy(int slot, int strucNum, int fluffNum, bool happiness)
    : happinessCollected(happiness), slotNum(slot), structureNum(strucNum), fluffyNum(fluffNum) {}

// The quoted names are the keys in the stored text. Changing one would leave the value in existing
// records under a name the game no longer knows.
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

// `lastUpgradeOA` copies `lastResetOA`, which works because that member is declared, and so
// initialised, first; both then hold exactly the same moment. A negative slot count becomes 0
// before the cast, which would otherwise turn it into a huge size. 4 gives {-1, -1, -1, -1}.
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

// Sets exactly one flag: 0 gives the good one, any other value the bad one. AddEventCard uses the
// same split and can set the second flag later.
SaveManager::EventCard::EventCard(int EventNum, int collected)
    : eventNum(EventNum), goodInteractionCollected(collected == 0), badInteractionCollected(collected != 0) {}

void SaveManager::EventCard::Describe(RecordBuilder<EventCard>& r) {
    r.Field("eventNum", &EventCard::eventNum);
    r.Field("goodInteractionCollected", &EventCard::goodInteractionCollected);
    r.Field("badInteractionCollected", &EventCard::badInteractionCollected);
}

// The odd spellings BGMVolumn and SFXVolumn are part of the stored format and have to stay, or the
// volumes in existing records would no longer be found.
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
    r.Field("shopSeenLevels", &Data::shopSeenLevels);
}

// Members of older records that nothing reads any more: read past, never kept or written.
constexpr const char* kRetiredMembers[] = {"lastIsland"};

std::string SaveManager::ToJson(const Data& record) {
    engine::WriteContext w;
    return engine::Codec<Data>::Write(record, w).dump();
}

namespace {

using engine::Json;
using engine::ReadContext;

// OA dates the calendar conversion handles: from the OA epoch to the end of year 9999.
constexpr double kFirstOA = 0;
// The whole part is 31 December 9999 and the fraction is 23:59:59 of that day, so the limit stays
// just short of the year 10000.
constexpr double kLastOA = 2958465.0 + 86399.0 / 86400.0;
// Two counts at this limit still add up inside an int: 2,000,000,000 is below 2,147,483,647.
constexpr int kMaxCount = 1'000'000'000;

// Cuts a list the game could never use whole, with one line for the whole list.
void CutList(Json& parent, const char* member, size_t max, ReadContext& ctx) {
    // A missing member, or one that is not a list, is left as it is for the decoding step.
    auto it = parent.find(member);
    if (it == parent.end() || !it->is_array() || it->size() <= max) return;
    ReadContext::Scope s(ctx, member);
    ctx.Error(fmt::format("the list has {} entries, more than the {} the game can use; the first {} are read",
                          it->size(), max, max));
    // Comes after the message, which still needs the full size.
    it->erase(it->begin() + static_cast<std::ptrdiff_t>(max), it->end());
}

// Works on the raw JSON, so the decoder never builds the entries that are cut. The island list is
// cut before its islands are walked, which keeps the loop below to at most kMaxIslands turns.
void CutLists(Json& record, ReadContext& ctx) {
    CutList(record, "islandSaves", SaveManager::kMaxIslands, ctx);
    CutList(record, "diaryCollected", SaveManager::kMaxCatalogueEntries, ctx);
    CutList(record, "eventsCollected", SaveManager::kMaxCatalogueEntries, ctx);
    CutList(record, "fishesCollected", SaveManager::kMaxCatalogueEntries, ctx);
    CutList(record, "grantedTransactions", SaveManager::kMaxTransactions, ctx);
    auto islands = record.find("islandSaves");
    if (islands == record.end() || !islands->is_array()) return;
    ReadContext::Scope s(ctx, "islandSaves");
    for (size_t i = 0; i < islands->size(); ++i) {
        Json& island = (*islands)[i];
        // An entry that is not an object has no lists to cut. Its index still counts, so the
        // positions reported for later islands match the list.
        if (!island.is_object()) continue;
        ReadContext::Scope at(ctx, std::to_string(i));
        CutList(island, "islandSlotStructure", SaveManager::kMaxSlots, ctx);
        CutList(island, "activeFluffies", SaveManager::kMaxFluffies, ctx);
        CutList(island, "islandEvents", SaveManager::kMaxIslandEvents, ctx);
    }
}

// Both ends are allowed, and a value within them passes silently. The type is deduced from the
// value and both limits together, so all three must match, hence 0.0f for floats. A happiness of
// -50 becomes 0 and is reported, which is enough for LoadGame to keep a copy of the stored text.
template <typename T>
void Bound(T& value, T lo, T hi, const char* member, ReadContext& ctx) {
    if (value >= lo && value <= hi) return;
    // Kept for the message, since the next step overwrites the value.
    const T was = value;
    value = std::clamp(value, lo, hi);
    ReadContext::Scope s(ctx, member);
    ctx.Error(fmt::format("{} is outside {} to {}; read as {}", was, lo, hi, value));
}

// 0 is inside the range, so a date that was never set passes without a report.
void BoundDate(double& oa, const char* member, ReadContext& ctx) { Bound(oa, kFirstOA, kLastOA, member, ctx); }

void BoundName(std::string& name, ReadContext& ctx, const char* member = "islandName") {
    if (name.size() <= SaveManager::kMaxNameBytes) return;
    ReadContext::Scope s(ctx, member);
    ctx.Error(fmt::format("a name of {} bytes is longer than any the game makes; its first {} are read", name.size(),
                          SaveManager::kMaxNameBytes));
    // `name[cut]` is the first byte to be dropped, and it exists because the name is longer than
    // the limit. If it continues a character, the cut moves back to that character's start: with a
    // two-byte character at bytes 255 and 256, the cut goes from 256 to 255 and the whole
    // character is dropped.
    size_t cut = SaveManager::kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    name.resize(cut);
}

// Brings every number into the range the game can use, so no later arithmetic overflows.
void BoundNumbers(SaveManager::Data& d, ReadContext& ctx, const std::vector<int>& levelTable) {
    // Every price is checked against the balance before it is paid: below zero is damage.
    Bound(d.happiness, 0, std::numeric_limits<int>::max(), "happiness", ctx);
    Bound(d.BGMVolumn, 0.0f, 1.0f, "BGMVolumn", ctx);
    Bound(d.SFXVolumn, 0.0f, 1.0f, "SFXVolumn", ctx);
    Bound(d.eventsNum, 0, kMaxCount, "eventsNum", ctx);
    // Levels are indexes into the table, so five entries allow levels 0 to 4. Without a table the
    // only upper limit is kMaxCount.
    const int lastLevel = levelTable.empty() ? kMaxCount : static_cast<int>(levelTable.size()) - 1;
    Bound(d.islandLevel, 0, lastLevel, "islandLevel", ctx);
    // At the last level progress stops: points enough for another level would level past the table.
    const int lastRequirement = levelTable.empty() ? kMaxCount + 1 : std::max(1, levelTable.back());
    // Needs the level already bounded above. With a table of {0, 10, 30}, level 2 allows at most
    // 29 points, while level 1 allows kMaxCount. The requirement is taken as at least 1 so the
    // upper limit never falls below 0, and without a table it is kMaxCount + 1, which gives
    // kMaxCount again.
    Bound(d.islandRating, 0, d.islandLevel == lastLevel ? lastRequirement - 1 : kMaxCount, "islandRating", ctx);
    Bound(d.baitAmt, 0, 1'000'000, "baitAmt", ctx);
    BoundDate(d.baitOA, "baitOA", ctx);
    BoundDate(d.gameStartOA, "gameStartOA", ctx);
    // The play-time count stops just past the hour (a frame's step past it), not on it.
    Bound(d.playTimeMin, 0, kMaxCount, "playTimeMin", ctx);
    BoundDate(d.awayOA, "awayOA", ctx);
    Bound(d.playTimeSeconds, 0.0f, 1e9f, "playTimeSeconds", ctx);
    {
        // The block closes this scope before the next list, so that later reports are not placed
        // under islandSaves.
        ReadContext::Scope s(ctx, "islandSaves");
        for (size_t i = 0; i < d.islandSaves.size(); ++i) {
            ReadContext::Scope at(ctx, std::to_string(i));
            SaveManager::IslandSave& island = d.islandSaves[i];
            BoundName(island.islandName, ctx);
            Bound(island.fluffyCount, 0, 100'000, "fluffyCount", ctx);
            BoundDate(island.lastResetOA, "lastResetOA", ctx);
            Bound(island.upgradeLevel, 0, 1000, "upgradeLevel", ctx);
            BoundDate(island.lastUpgradeOA, "lastUpgradeOA", ctx);
            Bound(island.fishCaughtCount, 0, kMaxCount, "fishCaughtCount", ctx);
        }
    }
    {
        ReadContext::Scope s(ctx, "grantedTransactions");
        // The temporary index string lives until the call returns, so the pointer handed over
        // stays valid for as long as it is used.
        for (size_t i = 0; i < d.grantedTransactions.size(); ++i) BoundName(d.grantedTransactions[i], ctx, std::to_string(i).c_str());
    }
    ReadContext::Scope s(ctx, "diaryCollected");
    for (size_t i = 0; i < d.diaryCollected.size(); ++i) {
        ReadContext::Scope at(ctx, std::to_string(i));
        BoundDate(d.diaryCollected[i].DateOA, "DateOA", ctx);
    }
}

// Has to run before the record is decoded: the decoder would take such a member for an unknown one
// and carry it through every save. Erasing a name that is absent does nothing.
void DropRetiredMembers(Json& record) {
    for (const char* name : kRetiredMembers) record.erase(std::string(name));
}

// How many members the record and its nested records hold that this game does not know.
size_t OtherMemberCount(const SaveManager::Data& d) {
    // The unknown members are held as JSON text, so they are parsed again just to be counted. Each
    // counts once, however much is nested inside it.
    const auto count = [](const engine::OtherMembers& other) {
        return other.Empty() ? size_t{0} : Json::parse(other.json, nullptr, false).size();
    };
    size_t n = count(d.otherMembers);
    for (const SaveManager::IslandSave& island : d.islandSaves) {
        n += count(island.otherMembers);
        for (const auto& fluffy : island.activeFluffies) n += count(fluffy.otherMembers);
        for (const auto& event : island.islandEvents) n += count(event.otherMembers);
    }
    for (const auto& entry : d.diaryCollected) n += count(entry.otherMembers);
    for (const auto& card : d.eventsCollected) n += count(card.otherMembers);
    return n;
}

}  // namespace

// Returns nullptr only when there is no object to read; every other problem is recorded in ctx and
// a usable record still comes back. The order matters: lists are cut and retired members dropped
// on the JSON, and numbers are bounded once they have their types.
std::unique_ptr<SaveManager::Data> SaveManager::FromJson(const std::string& text, engine::ReadContext& ctx,
                                                         const std::vector<int>& levelTable) {
    engine::Json j;
    const engine::BoundedParse parsed = engine::ParseBoundedJson(text, {kMaxRecordBytes, kMaxRecordDepth}, j);
    if (!parsed.ok) {
        ctx.Error(parsed.error);
        return nullptr;
    }
    // Valid JSON such as a bare number or a list gets this far, but holds no record.
    if (!j.is_object()) {
        ctx.Error("the text is not a JSON object");
        return nullptr;
    }
    if (parsed.hugeNumbers > 0)
        ctx.Error(fmt::format("{} numbers are too large for any field; each is read as the largest one", parsed.hugeNumbers));
    if (parsed.duplicateMembers > 0)
        ctx.Error(fmt::format("{} members appear more than once in their object (\"{}\" first); the last of each is read",
                              parsed.duplicateMembers, parsed.firstDuplicate));
    CutLists(j, ctx);
    auto record = std::make_unique<Data>();
    DropRetiredMembers(j);
    engine::Codec<Data>::Read(j, *record, ctx);
    // Logged rather than put in ctx, because a record from a newer game is not damaged: it still
    // loads as Loaded and no copy is set aside.
    if (const size_t other = OtherMemberCount(*record); other > 0)
        Log::Info("the save holds {} members this game does not know; they are kept as they are", other);
    BoundNumbers(*record, ctx, levelTable);
    return record;
}

namespace {

// Logs the missing store here, so callers only have to test for nullptr.
engine::SettingsStore* Store() {
    engine::SettingsStore* store = engine::SettingsStore::Current();
    if (!store) Log::Error("the save record has no settings store to live in");
    return store;
}

// Keeps a stored text that could not be read whole under a key of its own, never
// overwritten, so nothing the player had is lost.
std::string KeepDamaged(engine::SettingsStore& store, const std::string& text) {
    std::string key = fmt::format("{}{}", SaveManager::kDamagedKeyPrefix, engine::Clock::Current().NowOA());
    // If the key is taken, the time is read again and a number added, starting with ".2", until a
    // free key is found.
    for (int n = 2; store.HasKey(key); ++n) key = fmt::format("{}{}.{}", SaveManager::kDamagedKeyPrefix, engine::Clock::Current().NowOA(), n);
    store.SetString(key, text);
    Log::Warning("the stored save could not be read whole; its text is kept under \"{}\"", key);
    return key;
}

// The newest time stamp of a record: its own time, which only a record written earlier has lower.
double RecordTime(const SaveManager::Data& d) {
    double newest = std::max({d.awayOA, d.baitOA, d.gameStartOA});
    for (const SaveManager::IslandSave& island : d.islandSaves)
        newest = std::max({newest, island.lastResetOA, island.lastUpgradeOA});
    for (const SaveManager::DiaryCollected& entry : d.diaryCollected) newest = std::max(newest, entry.DateOA);
    return newest;
}

// The volumes are set because Data starts them at 0, which would leave a new player without sound.
// The first island gets four slots at -1 and the present time for both its dates.
std::unique_ptr<SaveManager::Data> NewRecord() {
    auto record = std::make_unique<SaveManager::Data>();
    record->BGMVolumn = 1;
    record->SFXVolumn = 1;
    record->happiness = 2000;
    record->islandSaves.emplace_back("Greenland", 4);
    return record;
}

}  // namespace

// Also reads NewPlayer before any load has run.
SaveManager::LoadOutcome SaveManager::lastLoad = SaveManager::LoadOutcome::NewPlayer;
std::string SaveManager::lastKeptKey;

// Replaces `data` on every path, so there is a record afterwards even without a store or with
// unreadable text. Nothing is written back to the save key here: a new or corrected record reaches
// the store only with the next save.
void SaveManager::LoadGame(const std::vector<int>& levelTable) {
    // A save this frame asked for is in the store before the store is read.
    FlushSave();
    // Otherwise the key from an earlier load would still be reported after a good one.
    lastKeptKey.clear();
    engine::SettingsStore* store = Store();
    if (!store || !store->HasKey(kKey)) {
        Log::Info("New Save");
        data = NewRecord();
        lastLoad = LoadOutcome::NewPlayer;
        return;
    }
    Log::Info("Loading from JSON");
    std::string text = store->GetString(kKey);
    engine::ReadContext ctx(kKey);
    std::unique_ptr<Data> record = FromJson(text, ctx, levelTable);
    for (const std::string& e : ctx.Errors()) Log::Warning("{}", e);
    // Any reported problem, even one clamped number, keeps the full original text, because the
    // next save overwrites it under the main key.
    if (!ctx.Ok()) lastKeptKey = KeepDamaged(*store, text);
    if (!record) {
        Log::Warning("starting a new save in place of the unreadable one");
        data = NewRecord();
        lastLoad = LoadOutcome::NewAfterDamage;
        return;
    }
    // The store marks the newest time of every record it wrote; a record older than that is
    // not the one this machine saved last: the file was rolled back (its WAL lost or stale).
    if (const std::optional<double> mark = store->Mark(); mark && RecordTime(*record) < *mark)
        Log::Warning("the stored save is older than the last one saved here (its newest time {} is before {}): the "
                     "store's write-ahead log was lost or stale, and what was saved after that is gone",
                     RecordTime(*record), *mark);
    // An older record is only warned about and is used all the same. The move destroys the
    // previous record, so pointers GetIsland gave into it are no longer valid.
    data = std::move(record);
    lastLoad = ctx.Ok() ? LoadOutcome::Loaded : LoadOutcome::Approximated;
}

// Not owned here; nullptr turns timing off. Several SaveGame calls in one frame share one write
// and add one entry.
std::vector<double>* SaveManager::saveTimings = nullptr;

void SaveManager::SaveGame() {
    if (!data) return;
    if (engine::Application* app = engine::Application::Current(); app && app->InFrame()) {
        savePending_ = true;
        // Later calls in the same frame may ask again; the first flush clears the flag, and any
        // other finds nothing to do.
        app->AtFrameEnd(&SaveManager::FlushSave);
        return;
    }
    // The write below covers a save still pending, so the flag is cleared to avoid a second one.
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
    // Progress made on half-loaded content (an empty catalogue, a missing scene) is not
    // progress: the stored record stays as it was until the content is mended.
    if (engine::ContentErrors::Broken()) {
        // The error is logged once per run, though each further save is still refused.
        static bool told = false;
        if (!told) Log::Error("the game's content is broken; nothing is saved");
        told = true;
        return;
    }
    engine::SettingsStore* store = Store();
    if (!store) return;
    auto started = std::chrono::steady_clock::now();
    std::string text = ToJson(*data);
    // Has to be asked before the text is stored, since afterwards the key is there.
    bool existed = store->HasKey(kKey);
    store->SetString(kKey, text);
    // The mark moves only after a successful write. Otherwise it could be newer than the stored
    // record, and the next load would report a rollback that never happened.
    if (store->LastWriteSucceeded()) store->SetMark(RecordTime(*data));
    if (saveTimings)
        saveTimings->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    if (!existed) Log::Info("jsonsave when save does not exist");
}

SaveManager::IslandSave* SaveManager::GetIsland(Data& record, std::string_view sceneName) {
    // The cast to const picks the other overload; without it this one would call itself. Casting
    // const away again is sound because the record came in as non-const.
    return const_cast<IslandSave*>(GetIsland(static_cast<const Data&>(record), sceneName));
}

// Compares names exactly and returns the first match. The pointer leads into the `islandSaves`
// vector, so adding an island, as OwnIsland does, can invalidate it.
const SaveManager::IslandSave* SaveManager::GetIsland(const Data& record, std::string_view sceneName) {
    for (const IslandSave& island : record.islandSaves)
        if (island.islandName == sceneName) return &island;
    return nullptr;
}

// A diary already in the record keeps its first date.
void SaveManager::AddDiary(Data& record, int diaryNum, double date) {
    auto& list = record.diaryCollected;
    if (std::any_of(list.begin(), list.end(), [&](const DiaryCollected& d) { return d.diaryNum == diaryNum; })) return;
    list.emplace_back(diaryNum, date);
}

// Returns true only for a fish new to the record, so the caller can tell a first catch from a
// repeat.
bool SaveManager::AddFish(Data& record, int fishNum) {
    auto& list = record.fishesCollected;
    if (std::find(list.begin(), list.end(), fishNum) != list.end()) return false;
    list.push_back(fishNum);
    return true;
}

// Keeps one card per event and only ever adds flags: event 7 with 0 and later with 1 leaves a
// single card with both set.
void SaveManager::AddEventCard(Data& record, int EventNum, int interactionCollected) {
    for (EventCard& card : record.eventsCollected) {
        if (card.eventNum != EventNum) continue;
        if (interactionCollected != 0) card.badInteractionCollected = true;
        else card.goodInteractionCollected = true;
        return;
    }
    record.eventsCollected.emplace_back(EventNum, interactionCollected);
}

// Keeps one event per slot: a new event for a slot replaces the number stored there.
void SaveManager::AddIslandEvents(IslandSave& island, int slotNum, int eventNo) {
    for (IslandSave::IslandEvent& e : island.islandEvents) {
        if (e.islandSlotNum == slotNum) {
            e.eventNum = eventNo;
            return;
        }
    }
    island.islandEvents.emplace_back(slotNum, eventNo);
}

// Starts with no slots but with both dates set to now, so the island's times count from the moment
// it is owned.
bool SaveManager::OwnIsland(Data& record, const std::string& sceneName) {
    if (GetIsland(record, sceneName)) return false;
    record.islandSaves.emplace_back(sceneName, 0);
    return true;
}

// Empties the whole store, the kept damaged texts included. The record in memory stays, so a later
// SaveGame would store it again.
void SaveManager::DeletePlayerPref() {
    if (engine::SettingsStore* store = Store()) store->DeleteAll();
}

}  // namespace game
