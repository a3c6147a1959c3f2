/*
 * Tests which diary quests the current island fulfils and shows the entries already awarded.
 * CheckQuest() fills diaryToBeCollected with catalogue indexes and then hands over to
 * CollectDiary(). The pages work on another numbering: a slotNum is a position in the list from
 * Awards(), and the record found there names the catalogue entry. SetupDiary() gives the displays
 * their first positions, the page buttons shift them by three, and RefreshPage() draws whatever
 * they point at and sets the buttons.
 */
#include "game/books/EventLogBook.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "game/structures/Structure.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void EventLogBook::DiaryDisplay::Describe(RecordBuilder<DiaryDisplay>& r) {
    r.Field("slotNum", &DiaryDisplay::slotNum);
    r.Field("title", &DiaryDisplay::title);
    r.Field("diaryImage", &DiaryDisplay::diaryImage);
    r.Field("descriptionTMP", &DiaryDisplay::descriptionTMP);
    r.Field("dateTMP", &DiaryDisplay::dateTMP);
    r.Field("diaryObject", &DiaryDisplay::diaryObject);
}

void EventLogBook::Describe(ClassBuilder<EventLogBook>& c) {
    c.Field("diaryCollectedTMP", &EventLogBook::diaryCollectedTMP);
    c.Field("diaryDisplays", &EventLogBook::diaryDisplays);
    c.Field("nextBtn", &EventLogBook::nextBtn);
    c.Field("prvBtn", &EventLogBook::prvBtn);
    c.Field("emptyNote", &EventLogBook::emptyNote);
    c.Operation("CheckQuest", &EventLogBook::CheckQuest);
    c.Operation("SetupDiary", &EventLogBook::SetupDiary);
    c.Operation("RefreshPage", &EventLogBook::RefreshPage);
    c.Operation("NextPage", &EventLogBook::NextPage);
    c.Operation("PrvPage", &EventLogBook::PrvPage);
}
TINY_CLASS(EventLogBook);

DiaryData* EventLogBook::Catalogue() const { return uses_ ? uses_.Get<SceneParts>().Diary() : nullptr; }

namespace {

// An object that is itself on but sits under a switched-off parent does not count, as the whole
// hierarchy is asked.
bool Active(const Ref<GameObject>& o) { return o && o->ActiveInHierarchy(); }

// A structure object with at least one fluffy busy at it.
bool HasShownSpot(GameObject* object) {
    const Structure* structure = object ? object->GetComponent<Structure>() : nullptr;
    if (!structure) return false;
    for (const auto& spot : structure->fluffyActivity)
        if (Active(spot)) return true;
    return false;
}

// Bounds-checked access that gives null instead of failing, which lets callers pass numbers
// straight from data. The sign is tested before the cast, since a negative index would become a
// very large size_t. The pointer leads into the list and lasts only as long as its elements stay
// in place.
template <typename T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// Flags are only set here, never cleared, so entries already marked in the catalogue stay marked
// even if the record does not list them.
void EventLogBook::SetupQuest(DiaryData& catalogue, const SaveManager::Data& saved) {
    for (const SaveManager::DiaryCollected& record : saved.diaryCollected) {
        if (record.diaryNum < 0 || static_cast<size_t>(record.diaryNum) >= catalogue.data.size()) {
            Log::Warning("the save lists diary entry {}, which the diary does not have; it is left in the record",
                         record.diaryNum);
            continue;
        }
        catalogue.data[static_cast<size_t>(record.diaryNum)].collected = true;
    }
}

bool EventLogBook::QuestMet(const DiaryData::Data& entry, const IslandController& island, const SaveManager::Data& saved) {
    using Type = DiaryData::Data::DiaryType;
    switch (entry.diaryType) {
        // No island name is compared in this case: the structure counts on whichever island is
        // passed in.
        case Type::StructureActivity:
            for (const auto& slot : island.islandSlots)
                if (slot.structureNum == entry.structureNum && HasShownSpot(slot._structure.Get())) return true;
            return false;
        case Type::IslandUpgradeActivity: {
            // Upgrade numbers are positions in one island's own list, so the name has to match
            // before the number means anything.
            if (island.SceneName() != entry.islandName) return false;
            const auto* upgrade = At(island.islandUpgrades, entry.upgradeNum);
            return upgrade && Active(upgrade->_upgradeStructure) && HasShownSpot(upgrade->_upgradeStructure.Get());
        }
        case Type::IslandActivity: {
            if (island.SceneName() != entry.islandName) return false;
            const auto* fluffy = At(island.islandFluffies, entry.fluffyActivityNum);
            return fluffy && Active(*fluffy);
        }
        case Type::IslandFluffyCount: {
            // The count comes from the save's record of the island, not from objects in the scene.
            // An island without a record does not meet the quest.
            const SaveManager::IslandSave* record = SaveManager::GetIsland(saved, island.SceneName());
            return record && record->fluffyCount >= entry.TotalFluffyNum;
        }
        case Type::StructureBuilt: {
            // Each slot takes one matching number off the list, so a number listed twice needs two slots.
            std::vector<int> wanted = entry.StructureBuiltNum;
            // With {2, 2, 5} wanted, slots holding 2 and 5 leave one 2 over and the quest is not
            // met; another slot with 2 empties the list. An empty list is met at once.
            for (const auto& slot : island.islandSlots)
                for (auto it = wanted.rbegin(); it != wanted.rend(); ++it)
                    if (*it == slot.structureNum) {
                        // A reverse iterator's base() is one place after the element it stands
                        // for, so std::next(it).base() is the forward iterator to the match
                        // itself. The erase makes the iterators unusable, so the break must follow
                        // directly; it also keeps a slot from taking a second number.
                        wanted.erase(std::next(it).base());
                        break;
                    }
            return wanted.empty();
        }
    }
    return false;
}

void EventLogBook::CheckQuest() {
    diaryToBeCollected.clear();
    const DiaryData* catalogue = Catalogue();
    // A catalogue can only come from a usable uses_, so testing it also covers the Get() calls
    // here and in the loop.
    const IslandController* island = catalogue ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    if (island)
        for (size_t i = 0; i < catalogue->data.size(); ++i) {
            const DiaryData::Data& entry = catalogue->data[i];
            // Entries already collected are skipped before the quest is tested, so they are not
            // queued for a second award.
            if (!entry.collected && QuestMet(entry, *island, uses_.Get<SavedRecord>().Record()))
                diaryToBeCollected.push_back(static_cast<int>(i));
        }
    // Called even when nothing new was met, with an empty list, so the step that follows always
    // gets its turn while uses_ is usable.
    if (uses_) uses_.Get<Travel>().CollectDiary();
}

// Only day, month and year are passed on; the time of day in the stored value is dropped.
std::string EventLogBook::DateText(double dateOA) {
    LocalDateTime t = CivilTime::FromMs(OADate::ToLocal(dateOA));
    return Readout::Date(t.day, t.month, t.year);
}

// The results point into the save record's own list, so they must not be kept across a change to
// it. Without a catalogue every record is left out, so a non-empty result proves that there is a
// catalogue and that each diaryNum is a valid index into it.
std::vector<const SaveManager::DiaryCollected*> EventLogBook::Awards(bool logSkipped) const {
    std::vector<const SaveManager::DiaryCollected*> out;
    const DiaryData* catalogue = Catalogue();
    if (!uses_) return out;
    for (const SaveManager::DiaryCollected& record : uses_.Get<SavedRecord>().Record().diaryCollected) {
        if (catalogue && At(catalogue->data, record.diaryNum)) out.push_back(&record);
        else if (logSkipped)
            Log::Warning("the save lists diary entry {}, which the diary does not have; the book leaves it out",
                         record.diaryNum);
    }
    return out;
}

void EventLogBook::SetupDiary() {
    const DiaryData* catalogue = Catalogue();
    size_t total = catalogue ? catalogue->data.size() : 0;
    // Unknown entries are logged from this call alone; the others pass false, so turning pages
    // does not repeat the warnings.
    SetLabel(diaryCollectedTMP, std::to_string(Awards(true).size()) + " / " + std::to_string(total));
    // The page that holds the entry asked for, else the first.
    int first = 0;
    if (openAt_ >= 0) {
        const std::vector<const SaveManager::DiaryCollected*> awards = Awards(false);
        // At least 1, because the value is a divisor below and there may be no displays.
        const int perPage = std::max(1, static_cast<int>(diaryDisplays.size()));
        for (size_t k = 0; k < awards.size(); ++k)
            if (awards[k]->diaryNum == openAt_) first = static_cast<int>(k) / perPage * perPage;
        // The request holds for one showing; the next one opens at the first page unless OpenAt()
        // is called again.
        openAt_ = -1;
    }
    for (size_t i = 0; i < diaryDisplays.size(); ++i) diaryDisplays[i].slotNum = first + static_cast<int>(i);
    RefreshPage();
}

void EventLogBook::RefreshPage() {
    const DiaryData* catalogue = Catalogue();
    std::vector<const SaveManager::DiaryCollected*> awards = Awards(false);
    int count = static_cast<int>(awards.size());
    // All entries' texts are handed over, awarded or not, so the fit does not change with the page
    // or with new awards.
    if (catalogue && !diaryDisplays.empty()) {
        std::vector<std::string> names, descs;
        for (const DiaryData::Data& entry : catalogue->data) {
            names.push_back(entry._name.Get());
            descs.push_back(entry._description.Get());
        }
        FitGroupTo(diaryDisplays.front().title, std::move(names));
        FitGroupTo(diaryDisplays.front().descriptionTMP, std::move(descs));
    }
    for (DiaryDisplay& d : diaryDisplays) {
        // At() gives a pointer to the list's element, which is itself a pointer, hence the double
        // dereference below. A position past the end gives null and hides that display.
        const auto* slot = At(awards, d.slotNum);
        Show(d.diaryObject, slot != nullptr);
        if (!slot) continue;
        const SaveManager::DiaryCollected& record = **slot;
        // The catalogue needs no test here and the index no range check, since Awards() lets
        // through only records that have an entry.
        const DiaryData::Data& entry = catalogue->data[static_cast<size_t>(record.diaryNum)];
        SetLabel(d.title, entry._name.Get());
        SetLabel(d.descriptionTMP, entry._description.Get());
        SetLabel(d.dateTMP, DateText(record.DateOA));
        if (Image* image = d.diaryImage.Get()) image->sprite = entry.diaryImage;
    }
    Show(prvBtn, !diaryDisplays.empty() && diaryDisplays.front().slotNum != 0);
    // The third display holds the page's last position. With 7 awards, 2 < 6 shows the button on
    // the first page, and 8 < 6 hides it on the third; with 6 awards, 5 < 5 hides it on the
    // second.
    Show(nextBtn, diaryDisplays.size() >= 3 && diaryDisplays[2].slotNum < count - 1);
    Show(emptyNote, count == 0);
}

void EventLogBook::NextPage() {
    // The step of 3 belongs with the test of diaryDisplays[2] in RefreshPage(), so change the two
    // together. The buttons need no care here, as RefreshPage() works them out from the new
    // positions.
    for (DiaryDisplay& d : diaryDisplays) d.slotNum += 3;
    RefreshPage();
}

void EventLogBook::PrvPage() {
    for (DiaryDisplay& d : diaryDisplays) d.slotNum -= 3;
    RefreshPage();
}

}  // namespace game
