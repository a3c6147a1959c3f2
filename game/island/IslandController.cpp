/*
 * Runs an island's scene by turning its saved record into structures, fluffies, events and
 * pop-ups, and by writing changes back. OnCreate makes sure the record exists, then SetupIsland
 * loads the structures, runs a due reset or restores the saved events, and stands the fluffies in
 * their places. From then on OnFrame lays out the pop-ups, tries a new event on a timer and brings
 * up the fishing button. The record names slots, upgrades, event points and events by their index
 * in this island's lists, so reordering those lists changes what existing saves mean.
 */
#include "game/island/IslandController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Codecs.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Instantiate.h"
#include "game/books/EventLogBook.h"
#include "game/structures/Structure.h"
#include "game/core/HappinessPopUp.h"
#include "game/core/SavedTime.h"
#include "game/core/Show.h"
#include "game/core/WelcomeBack.h"
#include "game/save/SaveManager.h"
#include "game/events/EventData.h"
#include "game/events/InteractableObject.h"
#include "game/island/IslandWaits.h"
#include "game/island/PopUpLayout.h"
#include "game/island/UpgradeButton.h"
#include "game/services/AdsController.h"
#include "game/services/NotificationManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void IslandController::IslandUpgrade::Describe(RecordBuilder<IslandUpgrade>& r) {
    r.Field("_upgradeStructure", &IslandUpgrade::_upgradeStructure);
    r.Field("cost", &IslandUpgrade::cost);
    r.Field("rating", &IslandUpgrade::rating);
    r.Field("buyObject", &IslandUpgrade::buyObject);
    r.Field("waitObject", &IslandUpgrade::waitObject);
    r.Field("waitTime", &IslandUpgrade::waitTime);
    r.Field("waitNoteText", &IslandUpgrade::waitNoteText);
}

void IslandController::IslandSlot::Describe(RecordBuilder<IslandSlot>& r) {
    r.Field("structureNum", &IslandSlot::structureNum);
    r.Field("_structure", &IslandSlot::_structure);
    r.Field("structureTransform", &IslandSlot::structureTransform);
}

void IslandController::Spawn::Describe(RecordBuilder<Spawn>& r) {
    r.Field("spawnedObject", &Spawn::spawnedObject);
    r.Field("spawnTransform", &Spawn::spawnTransform);
}

void IslandController::EventPopUp::Describe(RecordBuilder<EventPopUp>& r) {
    r.Field("eventObject", &EventPopUp::eventObject);
    r.Field("percentage", &EventPopUp::percentage);
    r.Field("initialSpawnOnly", &EventPopUp::initialSpawnOnly);
}

void IslandController::Describe(ClassBuilder<IslandController>& c) {
    c.Field("location", &IslandController::location);
    c.Field("islandUpgrades", &IslandController::islandUpgrades);
    c.Field("islandFluffies", &IslandController::islandFluffies);
    c.Field("emptySlotFluffies", &IslandController::emptySlotFluffies);
    c.Field("islandSlots", &IslandController::islandSlots);
    c.Field("eventSpawnSeconds", &IslandController::eventSpawnSeconds);
    c.Field("events", &IslandController::events);
    c.Field("spawns", &IslandController::spawns);
    c.Operation("SetupIsland", &IslandController::SetupIsland);
    c.Operation("LoadFluffy", &IslandController::LoadFluffy);
    c.Operation("DisplayFood", &IslandController::DisplayFood);
}
TINY_CLASS(IslandController);

// Gives nullptr for any number outside the catalogue, which includes the -1 of an empty slot, so
// callers need no range check of their own.
const StructureData::Data* IslandController::Catalogue(int structureNum) const {
    const StructureData* data = uses_ ? uses_.Get<SceneParts>().Structures() : nullptr;
    if (!data || structureNum < 0 || structureNum >= static_cast<int>(data->structureData.size())) return nullptr;
    return &data->structureData[structureNum];
}

// Null only while the main scene's services are missing. A non-null OwnRecord therefore implies a
// non-null Saved, which SetupIsland relies on when it dereferences it.
SaveManager::Data* IslandController::Saved() const { return uses_ ? &uses_.Get<SavedRecord>().Record() : nullptr; }

SaveManager::IslandSave* IslandController::OwnRecord() const {
    SaveManager::Data* d = Saved();
    return d ? SaveManager::GetIsland(*d, SceneName()) : nullptr;
}

void IslandController::Save() const {
    if (uses_) uses_.Get<SavedRecord>().Save();
}

std::string IslandController::SceneName() const {
    Scene* scene = gameObject()->GetScene();
    return scene ? scene->Name() : std::string();
}

// The check matters when another island has already made itself the instance: this one's end must
// not clear that.
void IslandController::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

void IslandController::OnCreate() {
    instance = this;
    if (!uses_) {
        Log::Error("an island opened without the main scene");
        return;
    }
    std::string name = SceneName();
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    if (SaveManager::IslandSave* record = OwnRecord()) {
        // A record without slots was made when the island was bought: this is its first visit.
        bool firstVisit = record->islandSlotStructure.empty() && !islandSlots.empty();
        // Only grows, filling with -1 for empty: a record of 3 slots on an island of 5 gains two.
        // Extra saved slots are never cut off. firstVisit has to be worked out before this, since
        // the record is no longer empty afterwards.
        if (record->islandSlotStructure.size() < islandSlots.size()) record->islandSlotStructure.resize(islandSlots.size(), -1);
        if (firstVisit) {
            Save();
            Show(ui.fireWorks, true);
        }
    } else {
        // Saved() cannot be null here, as uses_ was checked above. The new record must exist
        // before SetupIsland, which returns at once without one.
        Saved()->islandSaves.emplace_back(name, static_cast<int>(islandSlots.size()));
        Save();
        Show(ui.fireWorks, true);
    }
    uses_.Get<IslandOnScreen>().IslandArrived(name, location, static_cast<float>(IslandWaits::ResetHours(*Saved())));
    SetupIsland();
}

void IslandController::OnFirstRun() {
    // The conditional yields a temporary Ref, which the const reference keeps alive to the end of
    // the function.
    const Ref<GameObject>& diary = uses_ ? uses_.Get<SceneParts>().Screen().eventLogBook : Ref<GameObject>{};
    if (auto* book = diary ? diary->GetComponent<EventLogBook>() : nullptr)
        book->CheckQuest();
}

// Counts by the slots' structure numbers, not by the objects standing there. Empty slots and
// numbers unknown to the catalogue add nothing.
int IslandController::FoodOfSlots() const {
    int food = 0;
    for (const IslandSlot& slot : islandSlots)
        if (const StructureData::Data* d = Catalogue(slot.structureNum)) food += d->food;
    return food;
}

// The order of steps matters: structures come first because they supply both the food total and
// the places for fluffies, the reset then rewrites the record, and LoadFluffy and DisplayFood show
// the result.
void IslandController::SetupIsland() {
    SaveManager::IslandSave* record = OwnRecord();
    if (!record) return;
    SaveManager::Data& d = *Saved();
    Travel& travel = uses_.Get<Travel>();
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    // A time saved ahead of now (the clock was set back) restarts its wait from this set-up.
    LocalMs now = Clock::Current().Now();
    SavedTime::CatchUp(record->lastResetOA, now);
    SavedTime::CatchUp(record->lastUpgradeOA, now);

    totalFood = 0;
    LoadIsland();
    totalFood = FoodOfSlots();
    // Coming back, the welcome card tells of the fluffies in place of their own pop-ups.
    WelcomeBack* welcome = WelcomeBack::Gathering(ui);

    // keepPopulation_ holds back the reset for one set-up only and is cleared right after.
    // lastResetOA is not stamped in that case, so a reset that was due is still due at the next
    // set-up.
    bool resetRan = IslandWaits::ResetDue(*record, d, now) && !keepPopulation_;
    keepPopulation_ = false;
    if (resetRan) {
        if (record->fluffyCount < totalFood) {
            // The upper bound is exclusive, so 1 or 2 arrive. That may overshoot: 9 fluffies with
            // food for 10 can become 11, and the next reset then sends 1 away.
            int n = Random::Range(1, 3);
            if (welcome) welcome->NoteFluffies(n, 0);
            else travel.ShowWhenIslandScreenFree(ui.newFluffyPopUp);
            SetLabel(ui.newFluffyQty, Readout::Number(n));
            record->fluffyCount += n;
            travel.HoldIsland(true);
        } else if (record->fluffyCount > totalFood) {
            // All the surplus leaves at once: 12 fluffies with food for 10 lose 2.
            int n = record->fluffyCount - totalFood;
            if (welcome) welcome->NoteFluffies(0, n);
            else travel.ShowWhenIslandScreenFree(ui.fluffyLeftPopUp);
            SetLabel(ui.lessFluffyQty, Readout::Number(n));
            record->fluffyCount = totalFood;
            travel.HoldIsland(true);
        }
        // Both lists must be emptied before the random picks below, which append to them.
        record->activeFluffies.clear();
        record->fishCaughtCount = 0;
        record->lastResetOA = Clock::Current().NowOA();
        record->islandEvents.clear();
        // The false marks the happiness of each new place as not yet collected, so LoadFluffy
        // gives it a pop-up. RandomEvent follows because it compares the food with the new
        // fluffyCount.
        RandomFluffy(record->fluffyCount, false);
        RandomEvent(true);
        Save();
        if (NotificationManager* reminders = uses_.Get<SceneParts>().Notifications()) reminders->AddNotifications(2);
    } else if (!record->islandEvents.empty()) {
        // Without a reset the recorded events still stand, so they are made again from the record
        // and none is drawn.
        RestoreEvents();
    }
    if (welcome) welcome->IslandSetUp(*this, *record, resetRan);

    // The next upgrade is offered a day after the last one, once the tutorial is done.
    if (IslandWaits::Upgrade(*record, d, static_cast<int>(islandUpgrades.size()), now)) {
        // upgradeLevel counts the upgrades already built, so as an index it names the next one: at
        // level 2, LoadIsland shows upgrades 0 and 1 and this offers 2.
        const IslandUpgrade& next = islandUpgrades[static_cast<size_t>(record->upgradeLevel)];
        Show(next.buyObject, true);
        if (GameObject* offer = next.buyObject.Get())
            if (auto* button = offer->GetComponent<UpgradeButton>()) {
                SetLabel(button->price, Readout::Number(next.cost));
                SetLabel(button->rating, Readout::Number(next.rating));
            }
        // The flag is set as the routine starts, not when the tutorial appears, so another set-up
        // during its wait does not start a second one.
        if (!d.islandUpgradeTutorial) {
            StartRoutine(SpawnUpgradeTutorial());
            d.islandUpgradeTutorial = true;
        }
    }

    LoadFluffy();
    DisplayFood();
    fishCaught = record->fishCaughtCount;
    // Also keeps the corrected times and the tutorial flag when no reset ran.
    Save();
}

// Copies the record's structure numbers into the slots and makes the objects for them, then shows
// the upgrades already built.
void IslandController::LoadIsland() {
    SaveManager::IslandSave* record = OwnRecord();
    if (!record) return;
    for (size_t s = 0; s < record->islandSlotStructure.size(); ++s) {
        int num = record->islandSlotStructure[s];
        if (s >= islandSlots.size()) {
            // A record with more slots than the island: kept as it is, shown as far as it fits.
            Log::Warning("{}: the save has a structure in slot {}, which this island does not have", SceneName(), s);
            continue;
        }
        IslandSlot& slot = islandSlots[s];
        // Set before any check, so an empty slot carries its -1 and FoodOfSlots sees what the
        // record says even where no object can be made.
        slot.structureNum = num;
        if (num < 0) continue;
        const StructureData::Data* data = Catalogue(num);
        if (!data) {
            Log::Warning("{}: slot {} holds structure {}, which the catalogue does not have; it is left empty", SceneName(), s, num);
            continue;
        }
        if (!slot.structureTransform) continue;
        slot._structure.Reset(Instantiate(data->structurePrefab, slot.structureTransform.Get()));
    }
    // The clamp keeps the loop inside the list: a saved level of 5 on an island with 3 upgrades
    // shows 3 and warns, and a negative level shows none. The record itself is not altered.
    int shown = std::clamp(record->upgradeLevel, 0, static_cast<int>(islandUpgrades.size()));
    if (record->upgradeLevel > shown)
        Log::Warning("{}: the save has {} upgrades, the island {}", SceneName(), record->upgradeLevel, islandUpgrades.size());
    for (int u = 0; u < shown; ++u) Show(islandUpgrades[u]._upgradeStructure, true);
}

// Lists every free place, then draws from the list without repeats and appends the draws to the
// record. A place is three numbers, which FluffyAt reads back: (slot, structure, spot) in a slot's
// structure, (slot, -1, figure) on an empty slot, (-1, upgrade, spot) in an upgrade, and (-1, -1,
// figure) for one of the island's own. Nothing is switched on here; LoadFluffy does that.
void IslandController::RandomFluffy(int fluffyCount, bool happinessPopUp) {
    SaveManager::IslandSave* record = OwnRecord();
    if (!record || fluffyCount <= 0) return;
    using Place = SaveManager::IslandSave::ActiveFluffy;
    std::vector<Place> candidates;
    std::vector<int> emptySlots;
    for (size_t s = 0; s < islandSlots.size(); ++s) {
        GameObject* content = islandSlots[s]._structure.Get();
        // Judged by the object, not the number, so a slot whose structure could not be made also
        // counts as empty.
        if (!content) {
            emptySlots.push_back(static_cast<int>(s));
            continue;
        }
        if (auto* structure = content->GetComponent<Structure>())
            for (size_t j = 0; j < structure->fluffyActivity.size(); ++j) {
                // A spot that is already active has its fluffy, so only inactive ones are free.
                GameObject* spot = structure->fluffyActivity[j].Get();
                if (spot && !spot->ActiveInHierarchy())
                    candidates.emplace_back(static_cast<int>(s), islandSlots[s].structureNum, static_cast<int>(j), happinessPopUp);
            }
    }
    // Each empty slot offers one place with one figure chosen at random, so it can be drawn once
    // at most. The emptiness check keeps Range from being asked for an index into an empty list.
    for (int s : emptySlots)
        if (!emptySlotFluffies.empty())
            candidates.emplace_back(s, -1, Random::Range(0, static_cast<int>(emptySlotFluffies.size())), happinessPopUp);
    for (size_t u = 0; u < islandUpgrades.size(); ++u) {
        GameObject* upgrade = islandUpgrades[u]._upgradeStructure.Get();
        // Upgrades not built yet are inactive and offer no places.
        if (!upgrade || !upgrade->ActiveInHierarchy()) continue;
        if (auto* structure = upgrade->GetComponent<Structure>())
            for (size_t j = 0; j < structure->fluffyActivity.size(); ++j) {
                GameObject* spot = structure->fluffyActivity[j].Get();
                if (spot && !spot->ActiveInHierarchy())
                    candidates.emplace_back(-1, static_cast<int>(u), static_cast<int>(j), happinessPopUp);
            }
    }
    for (size_t i = 0; i < islandFluffies.size(); ++i) {
        GameObject* figure = islandFluffies[i].Get();
        if (figure && !figure->ActiveInHierarchy()) candidates.emplace_back(-1, -1, static_cast<int>(i), happinessPopUp);
    }
    // Never more fluffies than the island has places for.
    int placed = std::min<int>(fluffyCount, static_cast<int>(candidates.size()));
    for (int k = 0; k < placed; ++k) {
        // Erasing the drawn place keeps two fluffies from sharing it. With 8 fluffies and 5 free
        // places, 5 are recorded while fluffyCount stays 8.
        int pick = Random::Range(0, static_cast<int>(candidates.size()));
        record->activeFluffies.push_back(candidates[pick]);
        candidates.erase(candidates.begin() + pick);
    }
}

// Finds the object for a recorded place, in the coding RandomFluffy writes. Indexes come from the
// save, so each is checked and nullptr means the island has no such place. An empty slot's figure
// is made here; the other three kinds are looked up among objects that already exist.
GameObject* IslandController::FluffyAt(int slotNum, int structureNum, int fluffyNum) {
    auto spotOf = [](GameObject* host, int j) -> GameObject* {
        if (!host) return nullptr;
        auto* structure = host->GetComponent<Structure>();
        if (!structure || j < 0 || j >= static_cast<int>(structure->fluffyActivity.size())) return nullptr;
        return structure->fluffyActivity[j].Get();
    };
    if (slotNum >= 0) {
        if (slotNum >= static_cast<int>(islandSlots.size())) return nullptr;
        IslandSlot& slot = islandSlots[slotNum];
        // Only the sign of structureNum counts here: the spot is sought in whatever structure
        // stands in the slot now, which may have fewer spots than the recorded one.
        if (structureNum >= 0) return spotOf(slot._structure.Get(), fluffyNum);
        if (fluffyNum < 0 || fluffyNum >= static_cast<int>(emptySlotFluffies.size()) || !slot.structureTransform) return nullptr;
        // LoadFluffy can run again on the same record, so the figure from the last run is removed
        // before a new one is made.
        if (GameObject* old = slot._structure.Get()) DestroyNow(old);
        // The figure takes the slot's _structure while structureNum stays -1, so it adds no food.
        slot._structure.Reset(Instantiate(emptySlotFluffies[fluffyNum], slot.structureTransform.Get()));
        return slot._structure.Get();
    }
    if (structureNum >= 0) {
        if (structureNum >= static_cast<int>(islandUpgrades.size())) return nullptr;
        return spotOf(islandUpgrades[structureNum]._upgradeStructure.Get(), fluffyNum);
    }
    if (fluffyNum < 0 || fluffyNum >= static_cast<int>(islandFluffies.size())) return nullptr;
    return islandFluffies[fluffyNum].Get();
}

// Rebuilds the fluffies' display from the record and may be called repeatedly: the old pop-ups go
// first, so none is doubled.
void IslandController::LoadFluffy() {
    SaveManager::IslandSave* record = OwnRecord();
    activeFluffy.clear();
    for (const Ref<GameObject>& p : happinessPopUps)
        if (GameObject* o = p.Get()) Destroy(o);
    happinessPopUps.clear();
    if (!record) return;
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    for (size_t k = 0; k < record->activeFluffies.size(); ++k) {
        const auto& place = record->activeFluffies[k];
        GameObject* fluffy = FluffyAt(place.slotNum, place.structureNum, place.fluffyNum);
        // Added even when null, so that index k means the same fluffy here, in the record's
        // activeFluffies and in the pop-up's fluffyNum.
        activeFluffy.emplace_back(fluffy);
        if (!fluffy) {
            // Kept in the record; shown again once the place exists (or the next reset).
            Log::Warning("{}: fluffy {} stands at ({}, {}, {}), which names no object here", SceneName(), k, place.slotNum,
                         place.structureNum, place.fluffyNum);
            continue;
        }
        fluffy->SetActive(true);
        // A fluffy whose happiness was already collected stands on the island without a pop-up.
        if (place.happinessCollected) continue;
        Vec3 at = fluffy->transform.Position() + Vec3{0, 0.5f, 0};
        if (GameObject* popUp = Instantiate(ui.happinessPopUp, at, fluffy->transform.Rotation())) {
            // Made where parentless objects go (the main scene), then handed to the island,
            // so it goes with the island's scene.
            popUp->SetParent(gameObject(), true);
            if (auto* h = popUp->GetComponent<HappinessPopUp>()) {
                h->fluffyNum = static_cast<int>(k);
                // LayOutPopUps measures every shift from this point, so it must be the unshifted
                // position.
                h->home = at;
            }
            happinessPopUps.emplace_back(popUp);
        }
    }
    LayOutPopUps();
}

namespace {

// The box a bubble covers at rest on its parent, grown by how far it bobs.
bool BubbleBox(GameObject* bubble, PopUpLayout::Box& box) {
    auto* art = bubble ? bubble->GetComponent<SpriteRenderer>() : nullptr;
    GameObject* parent = bubble ? bubble->Parent() : nullptr;
    if (!art || !parent) return false;
    constexpr float kBob = 0.07f;
    Vec2 size = art->WorldSize();
    Vec3 scale = bubble->transform.LossyScale();
    // A mirrored bubble has a negative scale; without fabs the box's low and high sides would
    // change places.
    size = {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
    // The parent's position is used because the bubble itself moves as it bobs.
    Vec3 at = parent->transform.Position();
    float bob = kBob * parent->transform.LossyScale().y;
    // The pivot says how much of the size lies left of and below the position. A 1 by 1 bubble
    // with its pivot at 0.5, on an unscaled parent at (2, 3), covers x 1.5 to 2.5 and y 2.43 to
    // 3.57.
    box = {at.x - art->pivot.x * size.x, at.y - art->pivot.y * size.y - bob, at.x + (1 - art->pivot.x) * size.x,
           at.y + (1 - art->pivot.y) * size.y + bob};
    return true;
}

}  // namespace

// Keeps the happiness bubbles clear of each other and of the event bubbles. It is called every
// frame but compares what is on screen with the last layout, and goes on only when something came
// or went.
void IslandController::LayOutPopUps() {
    std::vector<Ref<GameObject>> bubbles;
    for (const Spawn& point : spawns) {
        GameObject* o = point.spawnedObject.Get();
        auto* object = o ? o->GetComponent<InteractableObject>() : nullptr;
        GameObject* pop = object ? object->popUp.Get() : nullptr;
        if (pop && pop->ActiveInHierarchy()) bubbles.emplace_back(pop);
    }
    // Collected pop-ups still fading out keep their room until they are gone.
    std::vector<Ref<GameObject>> seen;
    for (const Ref<GameObject>& r : laidOut_) {
        GameObject* o = r.Get();
        auto* h = o ? o->GetComponent<HappinessPopUp>() : nullptr;
        if (h && h->Collected()) seen.push_back(r);
    }
    for (const Ref<GameObject>& r : happinessPopUps)
        if (r) seen.push_back(r);
    auto same = [](const std::vector<Ref<GameObject>>& a, const std::vector<Ref<GameObject>>& b) {
        // With both ends given, lists of different lengths compare unequal. Order counts too.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Ref<GameObject>& x, const Ref<GameObject>& y) { return x.Get() == y.Get(); });
    };
    if (same(seen, laidOut_) && same(bubbles, eventBubbles_)) return;
    // Remembered before the work below, as the next call both compares against these lists and
    // finds the fading pop-ups in laidOut_.
    laidOut_ = seen;
    eventBubbles_ = bubbles;

    std::vector<PopUpLayout::Box> keepClear;
    PopUpLayout::Box box;
    // Event bubbles are obstacles only; this method never moves them.
    for (const Ref<GameObject>& b : bubbles)
        if (BubbleBox(b->Find("Lift/Bubble"), box)) keepClear.push_back(box);
    std::vector<HappinessPopUp*> movable;
    std::vector<PopUpLayout::PopUp> popUps;
    for (const Ref<GameObject>& r : seen) {
        auto* h = r->GetComponent<HappinessPopUp>();
        if (!h || !BubbleBox(r->Find("Bubble"), box)) continue;
        // A collected pop-up is an obstacle as well: it keeps its spot and gets no entry in
        // movable.
        if (h->Collected()) {
            keepClear.push_back(box);
            continue;
        }
        Vec3 now = r->transform.Position();
        Vec2 offset{now.x - h->home.x, now.y - h->home.y};
        // The box was measured where the pop-up is now, so the present shift is taken off to get
        // the box at home: shifted by 0.5 and covering x 2.2 to 2.8, it is passed as 1.7 to 2.3. A
        // waiting pop-up has no place yet and passes no shift.
        popUps.push_back({box.Moved({-offset.x, -offset.y}), h->Waiting() ? std::nullopt : std::optional<Vec2>(offset)});
        // Pushed together with popUps, so placed[i] below belongs to movable[i].
        movable.push_back(h);
    }
    std::vector<std::optional<Vec2>> placed = PopUpLayout::Place(popUps, keepClear);
    for (size_t i = 0; i < movable.size(); ++i) {
        HappinessPopUp* h = movable[i];
        // Set from home rather than from the current position, so shifts do not add up over
        // repeated layouts. A pop-up that got no place is left where it is and set waiting.
        if (placed[i]) h->gameObject()->transform.SetPosition(h->home + Vec3{placed[i]->x, placed[i]->y, 0});
        h->SetWaiting(!placed[i]);
    }
}

Routine IslandController::SpawnUpgradeTutorial() {
    // After the set-up's own pop-ups have been closed.
    for (;;) {
        // Checked on every round, as the services can go away during the wait.
        if (!uses_) co_return;
        if (!uses_.Get<Travel>().IslandHeld()) {
            Show(uses_.Get<SceneParts>().Screen().upgradeTutorial, true);
            co_return;
        }
        co_await Seconds(1.0);
    }
}

// ---------------------------------------------------------------- island events

// The catalogue entry an event template stands for, or nullptr.
const EventData::Data* IslandController::EventOf(const TemplateRef& eventObject) const {
    const EventData* catalogue = uses_ ? uses_.Get<SceneParts>().Events() : nullptr;
    const Template* t = eventObject.Get();
    // The component is read from the template's root, so no object has to be made to learn its
    // event. Its eventNum indexes the catalogue, unlike the eventNum in the record, which indexes
    // this island's events list.
    const InteractableObject* object = t ? t->Root()->GetComponent<InteractableObject>() : nullptr;
    if (!catalogue || !object || object->eventNum < 0 || object->eventNum >= static_cast<int>(catalogue->data.size()))
        return nullptr;
    return &catalogue->data[static_cast<size_t>(object->eventNum)];
}

// Gathers the free points and the entries allowed now, then leaves the draw to SpawnEvent. A reset
// passes true and gets only the initialSpawnOnly entries; the timer in OnFrame passes false and
// gets only the others.
void IslandController::RandomEvent(bool firstSpawn) {
    spawnsAvailable.clear();
    for (const Spawn& s : spawns)
        if (!s.spawnedObject) spawnsAvailable.push_back(s);
    if (spawnsAvailable.empty()) return;

    SaveManager::IslandSave* record = OwnRecord();
    eventPop.clear();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].initialSpawnOnly != firstSpawn) continue;
        const EventData::Data* e = EventOf(events[i].eventObject);
        if (!e) {
            Log::Warning("{}: event entry {} names no event of the catalogue", SceneName(), i);
            continue;
        }
        using Type = EventData::EventType;
        if (e->eventType == Type::WatchAdsForHappiness) {
            TapOnScript* ads = TapOnScript::instance;
            if (!ads || !ads->isReady()) {
                // At a reset, a video starts loading so that later attempts may offer it.
                if (firstSpawn && ads && !ads->AdsLoading) ads->loadVideo();
                continue;
            }
        }
        // At a reset, events that can bring a fluffy need spare food: with food for 10, 9 fluffies
        // allow them and 10 do not. This relies on totalFood being up to date. Timed attempts skip
        // the test.
        if (firstSpawn && (e->eventType == Type::GainFluffy || e->eventType == Type::GainOrLoseFluffy) &&
            !(record && totalFood > record->fluffyCount))
            continue;
        eventPop.push_back(static_cast<int>(i));
    }
    SpawnEvent();
}

// Draws from spawnsAvailable and eventPop, so RandomEvent must have filled both just before.
void IslandController::SpawnEvent() {
    const SaveManager::Data* d = Saved();
    if (!d || spawnsAvailable.empty()) return;
    auto spawnAt = [this](size_t s, const TemplateRef& what) -> GameObject* {
        GameObject* at = spawnsAvailable[s].spawnTransform.Get();
        if (!at) return nullptr;
        GameObject* made = Instantiate(what, at);
        // spawnsAvailable holds copies: the point itself is marked in spawns.
        for (Spawn& point : spawns)
            if (point.spawnTransform.Get() == at) point.spawnedObject.Reset(made);
        return made;
    };
    if (!d->tutorialPart2Completed) {
        // The tutorial shows the island's first event; it is not kept.
        if (!events.empty()) spawnAt(static_cast<size_t>(Random::Range(0, static_cast<int>(spawnsAvailable.size()))),
                                     events[0].eventObject);
        return;
    }
    if (eventPop.empty()) return;
    // Candidates are accepted by their percentage; if none can ever be, nothing spawns.
    bool anyChance = std::any_of(eventPop.begin(), eventPop.end(), [this](int i) { return events[i].percentage > 0; });
    if (!anyChance) return;
    for (;;) {
        // Each round draws an entry and a point, then accepts the entry by its percentage, until
        // one passes. The percentages thus act as weights: entries at 30 and 10 come up three to
        // one, and one at 0 never passes.
        int b = eventPop[static_cast<size_t>(Random::Range(0, static_cast<int>(eventPop.size())))];
        size_t s = static_cast<size_t>(Random::Range(0, static_cast<int>(spawnsAvailable.size())));
        if (Random::Range(0, 100) >= events[static_cast<size_t>(b)].percentage) continue;
        GameObject* at = spawnsAvailable[s].spawnTransform.Get();
        int n = -1;
        // The record needs the index in spawns, not in the filtered list: with points 0 and 2
        // free, s = 1 means point 2.
        for (size_t k = 0; k < spawns.size(); ++k)
            if (spawns[k].spawnTransform.Get() == at) n = static_cast<int>(k);
        GameObject* made = spawnAt(s, events[static_cast<size_t>(b)].eventObject);
        if (!made || n < 0) return;
        if (SaveManager::IslandSave* record = OwnRecord()) {
            // Stores n as an index into spawns and b as an index into events, which is how
            // RestoreEvents reads them.
            SaveManager::AddIslandEvents(*record, n, b);
            Save();
        }
        if (auto* object = made->GetComponent<InteractableObject>()) object->islandSLotNumber = n;
        return;
    }
}

// Makes the recorded events again at their points. The record is only read, so restoring does not
// add entries to it.
void IslandController::RestoreEvents() {
    SaveManager::IslandSave* record = OwnRecord();
    if (!record) return;
    for (const auto& saved : record->islandEvents) {
        if (saved.islandSlotNum < 0 || saved.islandSlotNum >= static_cast<int>(spawns.size()) || saved.eventNum < 0 ||
            saved.eventNum >= static_cast<int>(events.size())) {
            // Kept in the record: the next reset drops it.
            Log::Warning("{}: a saved event ({} at point {}) does not fit this island", SceneName(), saved.eventNum,
                         saved.islandSlotNum);
            continue;
        }
        Spawn& point = spawns[static_cast<size_t>(saved.islandSlotNum)];
        if (!point.spawnTransform) continue;
        // On a repeated set-up the earlier object may still stand here; it goes first so the point
        // holds one event.
        if (GameObject* old = point.spawnedObject.Get()) DestroyNow(old);
        GameObject* made = Instantiate(events[static_cast<size_t>(saved.eventNum)].eventObject, point.spawnTransform.Get());
        // Marks the point as taken for RandomEvent, as SpawnEvent does.
        point.spawnedObject.Reset(made);
        if (made)
            if (auto* object = made->GetComponent<InteractableObject>()) object->islandSLotNumber = saved.islandSlotNum;
    }
}

void IslandController::DisplayFood() {
    // Recomputed before the early return, so totalFood is brought up to date even when there is no
    // label to write.
    totalFood = FoodOfSlots();
    SaveManager::IslandSave* record = OwnRecord();
    Label* label = uses_ ? uses_.Get<SceneParts>().Screen().foodTMP.Get() : nullptr;
    if (!label || !record) return;
    // Red only when fluffies outnumber the food; an exact match stays grey.
    label->color = record->fluffyCount > totalFood ? Color(0.93f, 0.28f, 0.28f, 1) : Color(0.2f, 0.2f, 0.2f, 1);
    label->SetText(Readout::Counter(record->fluffyCount, totalFood));
}

void IslandController::OnFrame() {
    if (!uses_) return;
    SaveManager::Data& d = *Saved();
    Travel& travel = uses_.Get<Travel>();
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    float dt = Time::DeltaTime();
    LayOutPopUps();

    timer += dt;
    if (timer >= eventSpawnSeconds) {
        timer = 0;
        if (d.tutorialPart1Completed && d.fishingTutorialPart02Completed) {
            // The gap grows by 5 seconds per attempt, whether or not an event appears: 60 would
            // become 65, then 70. Until both tutorials are done the timer restarts without
            // growing.
            eventSpawnSeconds += 5;
            RandomEvent(false);
        }
    }

    GameObject* button = ui.fishingButton.Get();
    // After a catch the button returns after 15 seconds per fish, so 3 fish take 45. Time spent
    // with fishing open does not count.
    if (fishCaught != 0) {
        if (!travel.FishingOpen()) fishingTimer += dt;
        if (fishingTimer >= fishCaught * 15.0f) {
            fishingTimer = 0;
            if (button) button->SetActive(true);
        }
    } else if (!d.fishingTutorialPart01Completed) {
        // Leaves the whole method, so any step added below this block would not run until that
        // tutorial part is done.
        if (!d.tutorialPart2Completed) return;
        fishingTimer += dt;
        // The invitation waits until the player is back on the island screen.
        if (fishingTimer >= 5.0f && travel.IslandScreenFree()) {
            fishingTimer = 0;
            if (GameObject* popUp = ui.fishingPopUpTutorial.Get()) popUp->SetActive(true);
            if (button) button->SetActive(true);
            d.fishingTutorialPart01Completed = true;
            Save();
        }
    } else if (!travel.FishingOpen()) {
        // With nothing caught the wait is a flat 15 seconds. The timer is not set back here, so
        // the button is switched on again each frame while fishing stays closed.
        fishingTimer += dt;
        if (fishingTimer >= 15.0f && button) button->SetActive(true);
    }
}

}  // namespace game
