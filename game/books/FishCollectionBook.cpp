/*
 * Pages through the whole fish catalogue and masks each fish the player has not caught. A slotNum
 * is a catalogue index and also the number looked up in the record's caught list. SetupBook() sets
 * the counter and goes back to the first page, the page buttons shift the slots by three, and
 * RefreshPage() fills them. The arrow buttons are set by SetupBook() and the two page methods, not
 * by RefreshPage().
 */
#include "game/books/FishCollectionBook.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "game/core/Show.h"
#include "game/fishing/FishData.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void FishCollectionBook::Fish::Describe(RecordBuilder<Fish>& r) {
    r.Field("slotObject", &Fish::slotObject);
    r.Field("slotNum", &Fish::slotNum);
    r.Field("fishIcon", &Fish::fishIcon);
    r.Field("nameTMP", &Fish::nameTMP);
    r.Field("desc", &Fish::desc);
}

void FishCollectionBook::Describe(ClassBuilder<FishCollectionBook>& c) {
    c.Field("collectionNum", &FishCollectionBook::collectionNum);
    c.Field("fishes", &FishCollectionBook::fishes);
    c.Field("nxtBtn", &FishCollectionBook::nxtBtn);
    c.Field("prvBtn", &FishCollectionBook::prvBtn);
    c.Operation("SetupBook", &FishCollectionBook::SetupBook);
    c.Operation("RefreshPage", &FishCollectionBook::RefreshPage);
    c.Operation("NextPage", &FishCollectionBook::NextPage);
    c.Operation("PreviousPage", &FishCollectionBook::PreviousPage);
}
TINY_CLASS(FishCollectionBook);

const FishData* FishCollectionBook::Catalogue() const { return uses_ ? uses_.Get<SceneParts>().Fish() : nullptr; }

int FishCollectionBook::FishCount() const {
    const FishData* c = Catalogue();
    return c ? static_cast<int>(c->data.size()) : 0;
}

bool FishCollectionBook::FishCollected(int fishNum) const {
    if (!uses_) return false;
    const auto& caught = uses_.Get<SavedRecord>().Record().fishesCollected;
    return std::find(caught.begin(), caught.end(), fishNum) != caught.end();
}

void FishCollectionBook::SetupBook() {
    // The length of the list is the number shown, so the counter relies on each fish being listed
    // once.
    int caught = uses_ ? static_cast<int>(uses_.Get<SavedRecord>().Record().fishesCollected.size()) : 0;
    SetLabel(collectionNum, Readout::Counter(caught, FishCount()));
    for (size_t i = 0; i < fishes.size(); ++i) fishes[i].slotNum = static_cast<int>(i);
    Show(nxtBtn, true);
    Show(prvBtn, false);
    RefreshPage();
}

void FishCollectionBook::RefreshPage() {
    const FishData* catalogue = Catalogue();
    int count = FishCount();
    if (catalogue && !fishes.empty()) {
        // The placeholder is put in with the real texts, because the same labels show it for
        // uncaught fish.
        std::vector<std::string> names{"???"}, descs{"???"};
        for (int i = 0; i < count; ++i) {
            names.push_back(catalogue->data[static_cast<size_t>(i)].fishName.Get());
            descs.push_back(catalogue->data[static_cast<size_t>(i)].fishDesc.Get());
        }
        FitGroupTo(fishes.front().nameTMP, std::move(names));
        FitGroupTo(fishes.front().desc, std::move(descs));
    }
    for (Fish& f : fishes) {
        // A last page that is not full hides its spare slots this way. Without a catalogue count
        // is 0, so every slot ends here and the catalogue is not dereferenced below.
        if (f.slotNum < 0 || f.slotNum >= count) {
            Show(f.slotObject, false);
            continue;
        }
        Show(f.slotObject, true);
        const FishData::Data& d = catalogue->data[static_cast<size_t>(f.slotNum)];
        bool caught = FishCollected(f.slotNum);
        if (Image* icon = f.fishIcon.Get()) {
            icon->sprite = d.fishIcon;
            // An uncaught fish keeps its own picture in a near-black colour, so the player sees a
            // shape but no detail. White brings back the normal look, which is needed because the
            // slot is used again on other pages.
            icon->color = caught ? Color(1, 1, 1, 1) : Color(0.1226415f, 0.1226415f, 0.1226415f, 1);
        }
        SetLabel(f.nameTMP, caught ? d.fishName.Get() : "???");
        SetLabel(f.desc, caught ? d.fishDesc.Get() : "???");
    }
}

void FishCollectionBook::NextPage() {
    Show(prvBtn, true);
    for (Fish& f : fishes) f.slotNum += 3;
    // Tested after the shift, on the last slot of the new page. With 10 fish the third press gives
    // slots 9, 10 and 11, and 11 >= 9 hides the button; after the second, 8 >= 9 is false and it
    // stays.
    if (fishes.size() >= 3 && fishes[2].slotNum >= FishCount() - 1) Show(nxtBtn, false);
    RefreshPage();
}

void FishCollectionBook::PreviousPage() {
    Show(nxtBtn, true);
    for (Fish& f : fishes) f.slotNum -= 3;
    // Slots start at 0 and move only in threes, so going back lands exactly on 0 at the first
    // page.
    if (!fishes.empty() && fishes[0].slotNum == 0) Show(prvBtn, false);
    RefreshPage();
}

}  // namespace game
