/*
 * Turns the chosen tab into a list of catalogue numbers, lays a page of panel slots over that
 * list, and carries one chosen number through preview, payment and placement. Each slot's SlotNum
 * is a position in the list, while selectedStructure holds a catalogue number, so the two must not
 * be mixed. A build runs EnterBuild, then a tapped island slot in selectedSlot, then Build or
 * ExitBuildMode, with inBuildMode_ deciding whether Build may act. Build charges and places first,
 * then updates the save record, then brings the home screen back. The services in uses_ may be
 * absent, which the entry points check before the inner steps rely on them.
 */
#include "game/structures/ShopPage.h"

#include <algorithm>
#include <string>

#include "engine/core/Codecs.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Instantiate.h"
#include "game/core/MainScreen.h"
#include "game/core/ShortOfHappiness.h"
#include "game/core/HappinessPopUp.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "game/tutorial/TutorialScript.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;
using BuildingType = StructureData::Data::BuildingType;

void ShopPage::Slot::Describe(RecordBuilder<Slot>& r) {
    r.Field("SlotNum", &Slot::SlotNum);
    r.Field("slotImage", &Slot::slotImage);
    r.Field("_priceObject", &Slot::_priceObject);
    r.Field("priceTMP", &Slot::priceTMP);
    r.Field("lockedObject", &Slot::lockedObject);
    r.Field("lockedTMP", &Slot::lockedTMP);
    r.Field("newObject", &Slot::newObject);
}

// tabsShown_, setUp_ and inBuildMode_ are left unregistered: they describe the current run and
// start false with each new page object.
void ShopPage::Describe(ClassBuilder<ShopPage>& c) {
    c.Field("spawnTransform", &ShopPage::spawnTransform);
    c.Field("spawnObject", &ShopPage::spawnObject);
    c.Field("spawnObjectName", &ShopPage::spawnObjectName);
    c.Field("spawnObjectPrice", &ShopPage::spawnObjectPrice);
    c.Field("spawnObjectFood", &ShopPage::spawnObjectFood);
    c.Field("spawnObjectRequirement", &ShopPage::spawnObjectRequirement);
    c.Field("buildButton", &ShopPage::buildButton);
    c.Field("slots", &ShopPage::slots);
    c.Field("selectedStructure", &ShopPage::selectedStructure);
    c.Field("selectedSlot", &ShopPage::selectedSlot);
    c.Field("structures", &ShopPage::structures);
    c.Field("theme", &ShopPage::theme);
    c.Field("monumentTab", &ShopPage::monumentTab);
    c.Field("residentialTab", &ShopPage::residentialTab);
    c.Field("relaxationTab", &ShopPage::relaxationTab);
    c.Field("entertainmentTab", &ShopPage::entertainmentTab);
    c.Field("nextPageBtn", &ShopPage::nextPageBtn);
    c.Field("prvPageBtn", &ShopPage::prvPageBtn);
    c.Field("buildicons", &ShopPage::buildicons);
    c.Field("upgradeIcon", &ShopPage::upgradeIcon);
    c.Field("levelText", &ShopPage::levelText);
    // The strings are what callers look the operations up by, so a method may be renamed in C++
    // but its string must stay.
    c.Operation("SelectMonument", &ShopPage::SelectMonument);
    c.Operation("SelectResidential", &ShopPage::SelectResidential);
    c.Operation("SelectRelaxation", &ShopPage::SelectRelaxation);
    c.Operation("SelectEntertainment", &ShopPage::SelectEntertainment);
    c.Operation("SelectSlot", &ShopPage::SelectSlot);
    c.Operation("NextPage", &ShopPage::NextPage);
    c.Operation("PrvPage", &ShopPage::PrvPage);
    c.Operation("EnterBuild", &ShopPage::EnterBuild);
    c.Operation("CloseBuild", &ShopPage::CloseBuild);
    c.Operation("Build", &ShopPage::Build);
    c.Operation("ExitBuildMode", &ShopPage::ExitBuildMode);
}
TINY_CLASS(ShopPage);

namespace {

// First in draw order, the others keeping their order among themselves.
void SendToBack(GameObject* o) {
    // With children A, o, B, moving A and then B to the end leaves o, A, B.
    if (!o || !o->Parent()) return;
    // The siblings are copied before any is moved, because moving one reorders the list being
    // walked.
    std::vector<GameObject*> others;
    for (const auto& child : o->Parent()->Children())
        if (child.get() != o) others.push_back(child.get());
    for (GameObject* other : others) other->SetAsLastSibling();
}

}  // namespace

// Null here means the services are absent, so callers outside a running build test the result
// first.
SaveManager::Data* ShopPage::Saved() const { return uses_ ? &uses_.Get<SavedRecord>().Record() : nullptr; }

// Takes a catalogue number, not a position in structures. Anything out of range, including the -1
// of an empty selection, gives nullptr.
const StructureData::Data* ShopPage::Record(int structureNum) const {
    const StructureData* catalogue = uses_ ? uses_.Get<SceneParts>().Structures() : nullptr;
    if (!catalogue || structureNum < 0 || structureNum >= static_cast<int>(catalogue->structureData.size())) return nullptr;
    return &catalogue->structureData[static_cast<size_t>(structureNum)];
}

// Falls back to the player's own level when the tab has no entry, so nothing is marked new. With a
// seen level of 2 and a player at level 4, structures requiring 3 or 4 get the mark.
int ShopPage::SeenLevel() const {
    const SaveManager::Data* d = Saved();
    const size_t tab = static_cast<size_t>(theme);
    if (!d || tab >= d->shopSeenLevels.size()) return d ? d->islandLevel : 0;
    return d->shopSeenLevels[tab];
}

// Seen levels move up here and not while the shop is open, so the marks stay visible for the whole
// opening.
void ShopPage::OnHide() {
    SaveManager::Data* d = Saved();
    if (!d) return;
    bool changed = false;
    for (size_t tab = 0; tab < std::size(tabsShown_); ++tab) {
        if (!tabsShown_[tab] || tab >= d->shopSeenLevels.size()) continue;
        tabsShown_[tab] = false;
        // Compared before the next line overwrites it; a visit that changes no level costs no
        // save.
        if (d->shopSeenLevels[tab] != d->islandLevel) changed = true;
        d->shopSeenLevels[tab] = d->islandLevel;
    }
    if (changed) uses_.Get<SavedRecord>().Save();
}

void ShopPage::OnShow() {
    // A record without seen levels has seen everything of its level: nothing is marked yet.
    if (SaveManager::Data* d = Saved(); d && d->shopSeenLevels.size() < std::size(tabsShown_))
        d->shopSeenLevels.resize(std::size(tabsShown_), d->islandLevel);
    if (static_cast<size_t>(theme) < std::size(tabsShown_)) tabsShown_[static_cast<size_t>(theme)] = true;
    if (setUp_) {
        // The cards are redrawn from the old list first, which is enough when only the marks have
        // changed.
        for (size_t i = 0; i < slots.size(); ++i) SetupSlot(static_cast<int>(i));  // the marks of now
        // Each opening offers what is buyable now: a level-up since the last one lists the
        // structures it unlocked. An unchanged list keeps its page and preview.
        if (Listed() != structures) SetupStall();
        return;
    }
    // setUp_ is still false on this path, which is what makes the next showing try again.
    if (!Saved()) {
        // Shown before the game has started: the list is built at the next showing.
        Log::Warning("the build shop was shown before the game manager; its list is built when it is shown again");
        return;
    }
    setUp_ = true;
    SelectEntertainment();
    SetupStall();
}

// ---------------------------------------------------------------- tabs and pages

void ShopPage::SelectMonument() { SelectTab(BuildingType::Monument, monumentTab); }
void ShopPage::SelectResidential() { SelectTab(BuildingType::Residential, residentialTab); }
void ShopPage::SelectRelaxation() { SelectTab(BuildingType::Relaxation, relaxationTab); }
void ShopPage::SelectEntertainment() { SelectTab(BuildingType::Entertainment, entertainmentTab); }

// theme is set first because SetupStall filters the catalogue by it. The chosen tab is drawn last,
// on top. Each other tab is sent to the back in turn, so the last one handled lies deepest: with
// Monument chosen and one common parent, the order becomes residential, relaxation, entertainment,
// monument.
void ShopPage::SelectTab(BuildingType tab, const Ref<GameObject>& chosen) {
    theme = tab;
    if (GameObject* front = chosen.Get()) front->SetAsLastSibling();
    for (const Ref<GameObject>* other : {&entertainmentTab, &monumentTab, &relaxationTab, &residentialTab})
        if (other->Get() != chosen.Get()) SendToBack(other->Get());
    SetupStall();
}

// Splits the tab at the player's level, with the level itself on the unlocked side: at level 3 a
// requirement of 3 is unlocked and 4 is locked. Event items appear in neither half. The results
// are catalogue numbers, and without a record the level counts as 0.
std::vector<int> ShopPage::OfTab(bool unlocked) const {
    std::vector<int> out;
    const StructureData* catalogue = uses_ ? uses_.Get<SceneParts>().Structures() : nullptr;
    if (!catalogue) return out;
    const SaveManager::Data* saved = Saved();
    int level = saved ? saved->islandLevel : 0;
    for (size_t i = 0; i < catalogue->structureData.size(); ++i) {
        const StructureData::Data& d = catalogue->structureData[i];
        if (d.buildingType == theme && (d.ratingRequirement <= level) == unlocked && !d.eventItem)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

std::vector<int> ShopPage::Listed() const { return OfTab(true); }

std::vector<int> ShopPage::Locked() const {
    std::vector<int> locked = OfTab(false);
    if (locked.empty()) return locked;  // also when there is no catalogue
    const auto& catalogue = uses_.Get<SceneParts>().Structures()->structureData;
    // The stable sort keeps structures that unlock at the same level in catalogue order, so their
    // cards do not swap places between redraws.
    std::stable_sort(locked.begin(), locked.end(), [&catalogue](int a, int b) {
        return catalogue[static_cast<size_t>(a)].ratingRequirement < catalogue[static_cast<size_t>(b)].ratingRequirement;
    });
    return locked;
}

// Goes back to the first page and previews its first structure. The list must be rebuilt before
// the slots are drawn, since SetupSlot and DisplayImage both read it.
void ShopPage::SetupStall() {
    // A tab set up while the panel is hidden does not count as seen, so its marks survive until
    // the player can look at them.
    if (static_cast<size_t>(theme) < std::size(tabsShown_) && gameObject()->ActiveInHierarchy())
        tabsShown_[static_cast<size_t>(theme)] = true;
    if (!uses_ || !uses_.Get<SceneParts>().Structures()) Log::Warning("the build shop has no structure catalogue; the tab lists nothing");
    structures = Listed();
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].SlotNum = static_cast<int>(i);
        SetupSlot(static_cast<int>(i));
    }
    // With an empty list this index is out of range, and DisplayImage then just clears the old
    // preview.
    DisplayImage(slots.empty() ? 0 : slots[0].SlotNum);
    SetPageButtons();
}

// Here i is the place on the panel and SlotNum the position in the list. With 8 listed structures
// and six slots, page two covers positions 6 to 11: 6 and 7 show structures, 8 shows the first
// locked one, 9 the second, and places beyond the locked ones stay blank.
void ShopPage::SetupSlot(int i) {
    if (i < 0 || i >= static_cast<int>(slots.size())) return;
    Slot& slot = slots[static_cast<size_t>(i)];
    int k = slot.SlotNum;
    const StructureData::Data* d = k >= 0 && k < static_cast<int>(structures.size()) ? Record(structures[k]) : nullptr;
    // Hidden up front because the same card is reused from page to page and may still show a
    // locked structure.
    Show(slot.lockedObject, false);
    Show(slot.newObject, d && d->ratingRequirement > SeenLevel());
    if (!d) {
        if (Image* image = slot.slotImage.Get()) {
            image->sprite = SpriteRef();
            image->color = Color(0, 0, 0, 0);
        }
        Show(slot._priceObject, false);
        SetLabel(slot.priceTMP, "");
        // The room after the listed structures shows what comes next, with its level; it
        // is not for sale, so choosing it still previews nothing.
        const int next = k - static_cast<int>(structures.size());
        // A card without a lockedObject has no way to show the level, so it stays blank instead of
        // looking for a locked structure.
        std::vector<int> locked = slot.lockedObject && next >= 0 ? Locked() : std::vector<int>{};
        if (next >= 0 && next < static_cast<int>(locked.size())) {
            // No null test is needed, as Locked returns numbers taken from this same catalogue.
            const StructureData::Data* l = Record(locked[static_cast<size_t>(next)]);
            if (Image* image = slot.slotImage.Get()) {
                image->sprite = l->_icon;
                image->color = Color(0.45f, 0.42f, 0.48f, 0.55f);
            }
            std::string text = levelText.Get();
            // the level as the player counts it, from 1
            if (size_t at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, Readout::Number(l->ratingRequirement + 1));
            SetLabel(slot.lockedTMP, text);
            Show(slot.lockedObject, true);
        }
        return;
    }
    // The colour is restored as well as the sprite, because the card may have been made clear or
    // grey on an earlier page.
    if (Image* image = slot.slotImage.Get()) {
        image->color = Color(1, 1, 1, 1);
        image->sprite = d->_icon;
    }
    Show(slot._priceObject, true);
    SetLabel(slot.priceTMP, Readout::Number(d->price));
}

// Reads the range from the first and last slots, so it must run after the SlotNums have changed.
// With six slots on page one, 6 structures give 5 < 5 and no next button, while 7 give 5 < 6 and
// show it. Locked structures do not count, so they never open a page of their own.
void ShopPage::SetPageButtons() {
    int listed = static_cast<int>(structures.size());
    Show(prvPageBtn, !slots.empty() && slots.front().SlotNum != 0);
    Show(nextPageBtn, !slots.empty() && slots.back().SlotNum < listed - 1);
}

// A page is as many structures as the panel has slots: six.
void ShopPage::NextPage() {
    // Positions 0 to 5 become 6 to 11. The end of the list is kept by SetPageButtons hiding the
    // button, and the preview and selection are untouched by paging.
    int page = static_cast<int>(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].SlotNum += page;
        SetupSlot(static_cast<int>(i));
    }
    SetPageButtons();
}

void ShopPage::PrvPage() {
    int page = static_cast<int>(slots.size());
    // Testing the first slot covers the whole page, since SetupStall numbers the slots
    // consecutively and paging moves them together.
    if (slots.empty() || slots.front().SlotNum - page < 0) {
        Log::Info("the build shop is on its first page already");
        return;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].SlotNum -= page;
        SetupSlot(static_cast<int>(i));
    }
    SetPageButtons();
}

// ---------------------------------------------------------------- preview

void ShopPage::SelectSlot(int slotNum) {
    // slotNum is the card's place on the panel; the page it is on comes in through its SlotNum.
    if (slotNum < 0 || slotNum >= static_cast<int>(slots.size())) {
        Log::Warning("the build shop has no page slot {}", slotNum);
        return;
    }
    // A locked or empty card is not for sale: the structure on preview stays, with its Build.
    const int index = slots[static_cast<size_t>(slotNum)].SlotNum;
    if (index < 0 || index >= static_cast<int>(structures.size())) return;
    DisplayImage(index);
}

// Takes a position in structures and stores the catalogue number found there, which is what
// EnterBuild and Build use later.
void ShopPage::DisplayImage(int index) {
    // A selection whose template could not be made is cleared the same way as a shown one.
    if (spawnObject || selectedStructure >= 0) {
        selectedStructure = -1;
        if (GameObject* preview = spawnObject.Get()) Destroy(preview);
        spawnObject.Reset();
        SetLabel(spawnObjectName, "");
        SetLabel(spawnObjectFood, "");
        SetLabel(spawnObjectPrice, "");
        SetLabel(spawnObjectRequirement, "");
    }
    // Hidden before the range check, so a position outside the list ends with nothing selected and
    // nothing to build.
    Show(buildButton, false);
    if (index < 0 || index >= static_cast<int>(structures.size())) return;
    const StructureData::Data* d = Record(structures[static_cast<size_t>(index)]);
    if (!d) return;
    selectedStructure = structures[static_cast<size_t>(index)];
    // A missing parent or template costs only the preview: the texts are still filled in and the
    // structure can still be built.
    if (!spawnTransform) Log::Warning("the build shop has no place for its preview");
    else if (!d->structurePrefab.IsSet()) Log::Warning("structure {} has no template to preview", selectedStructure);
    else spawnObject.Reset(Instantiate(d->structurePrefab, spawnTransform.Get()));
    SetLabel(spawnObjectName, d->_name.Get());
    SetLabel(spawnObjectPrice, Readout::Number(d->price));
    SetLabel(spawnObjectFood, Readout::Number(d->food));
    SetLabel(spawnObjectRequirement, Readout::Number(d->structureRating));
    Show(buildButton, true);
}

// ---------------------------------------------------------------- build mode

void ShopPage::EnterBuild() {
    // Checks the selection and the balance but takes nothing; the price is charged when the
    // structure is placed, so leaving build mode costs nothing.
    if (selectedStructure < 0) return;
    const StructureData::Data* d = Record(selectedStructure);
    const SaveManager::Data* saved = Saved();
    if (!d || !saved) {
        Log::Warning("structure {} cannot be built: it is not in the catalogue", selectedStructure);
        return;
    }
    // A balance equal to the price is enough: 50 happiness pays for a price of 50.
    if (saved->happiness < d->price) {
        ShortOfHappiness::Tell(d->price, saved->happiness, uses_.Get<SceneParts>().Screen(), uses_.Get<Travel>());
        return;
    }
    EnterBuildMode();
}

void ShopPage::EnterBuildMode() {
    IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    if (!island) {
        Log::Warning("build mode needs an island on screen");
        return;
    }
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    // Icons left hidden by the last build go with the list that held them.
    for (const Ref<GameObject>& icon : buildicons)
        if (GameObject* o = icon.Get()) Destroy(o);
    buildicons = {};
    for (const IslandController::IslandSlot& slot : island->islandSlots) {
        // An anchorless slot keeps its place in the list so icon i stays slot i.
        GameObject* anchor = slot.structureTransform.Get();
        buildicons.emplace_back(anchor ? Instantiate(ui.buildIcon, anchor) : nullptr);
    }
    Show(ui.FoodObject, false);
    Show(ui.homePageUI, false);
    // Cleared first, so an offer remembered from an earlier build is not brought back on leaving.
    upgradeIcon.Reset();
    for (const IslandController::IslandUpgrade& upgrade : island->islandUpgrades) {
        GameObject* offer = upgrade.buyObject.Get();
        // An offer that is already hidden is not remembered, and so leaving build mode will not
        // reveal it.
        if (offer && offer->ActiveInHierarchy()) {
            upgradeIcon.Reset(offer);
            offer->SetActive(false);
        }
    }
    // Hidden rather than destroyed, so that leaving build mode or finishing a build can show the
    // same pop-ups again.
    for (const Ref<GameObject>& popUp : island->happinessPopUps) Show(popUp, false);
    Show(ui.backToShopBtn, true);
    inBuildMode_ = true;
    uses_.Get<Travel>().ExitShop();
}

// Only brings the icons back. Build mode goes on, and another slot can still be picked.
void ShopPage::CloseBuild() {
    for (const Ref<GameObject>& icon : buildicons) Show(icon, true);
}

void ShopPage::ExitBuildMode() {
    // Lowered before anything else, so a confirmation that arrives after leaving builds nothing.
    inBuildMode_ = false;
    for (const Ref<GameObject>& icon : buildicons)
        if (GameObject* o = icon.Get()) Destroy(o);
    buildicons = {};
    if (!uses_) return;
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    Show(ui.FoodObject, true);
    Show(ui.homePageUI, true);
    if (IslandController* island = uses_.Get<IslandOnScreen>().Island())
        for (const Ref<GameObject>& popUp : island->happinessPopUps) Show(popUp, true);
    Show(ui.backToShopBtn, false);
    Show(upgradeIcon, true);
    uses_.Get<Travel>().EnterShop();
}

// The checks come before inBuildMode_ is lowered, so a refused build leaves the mode on and
// another slot can be tried. Once they pass, the steps below can use the island and the services
// without testing them again.
void ShopPage::Build() {
    IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    const int s = selectedStructure;
    const int p = selectedSlot;
    const StructureData::Data* r = Record(s);
    if (!island) {
        Log::Warning("nothing is built: no island is on screen");
        return;
    }
    if (!r) {
        Log::Warning("nothing is built: structure {} is not in the catalogue", s);
        return;
    }
    if (p < 0 || p >= static_cast<int>(island->islandSlots.size())) {
        Log::Warning("nothing is built: {} has no slot {}", island->SceneName(), p);
        return;
    }
    if (!inBuildMode_) {
        Log::Info("nothing is built: the build was confirmed already");
        return;
    }
    // Lowered before the price is taken, so a second confirmation stops at the test above and is
    // not charged.
    inBuildMode_ = false;
    ShowNextTutorialStep();
    PlaceStructure(p, s, *r);
    // The count of fluffies sent off is handed on because they need new places once the slot has
    // been recorded as rebuilt.
    const int moved = RecordBuild(p, s);
    ReturnHomeAfterBuild(moved);
}

// Saved cannot be null here, since Build found its island through the same uses_.
void ShopPage::ShowNextTutorialStep() {
    if (Saved()->tutorialPart1Completed) return;
    GameObject* overlay = uses_.Get<SceneParts>().Screen().Tutorial.Get();
    if (auto* tutorial = overlay ? overlay->GetComponent<TutorialScript>() : nullptr)
        if (GameObject* next = tutorial->TutorialObject4.Get()) next->SetActive(true);
}

void ShopPage::PlaceStructure(int slotNum, int structureNum, const StructureData::Data& r) {
    IslandController* island = uses_.Get<IslandOnScreen>().Island();
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    // EnterBuild checked the balance; the price is taken in full, also over an old structure.
    uses_.Get<IslandProgress>().AddHappiness(-r.price);
    IslandController::IslandSlot& slot = island->islandSlots[static_cast<size_t>(slotNum)];
    // The old object is destroyed and its reference cleared even if no new one can be made, so the
    // slot never points at a destroyed structure.
    if (GameObject* old = slot._structure.Get()) Destroy(old);
    slot._structure.Reset();
    GameObject* anchor = slot.structureTransform.Get();
    uses_.Get<IslandOnScreen>().SpawnStar(r.structureRating, anchor);
    if (!anchor) Log::Warning("{}: slot {} has no anchor; the structure is recorded but not shown", island->SceneName(), slotNum);
    if (anchor && ui.contruction.IsSet()) Instantiate(ui.contruction, anchor);
    // Set with or without an anchor, so the slot's number matches what RecordBuild saves.
    slot.structureNum = structureNum;
    if (anchor && r.structurePrefab.IsSet()) slot._structure.Reset(Instantiate(r.structurePrefab, anchor));
}

// Changes the record in memory only; ReturnHomeAfterBuild does the saving. Without a record for
// this island it reports 0 moved, and the return home still runs.
int ShopPage::RecordBuild(int slotNum, int structureNum) {
    IslandController* island = uses_.Get<IslandOnScreen>().Island();
    SaveManager::IslandSave* record = SaveManager::GetIsland(*Saved(), island->SceneName());
    if (!record) {
        Log::Warning("{} has no save record; the structure is not saved", island->SceneName());
        return 0;
    }
    // Slots skipped by the growth are filled with -1, which is no structure number. A list of 2
    // that receives slot 4 grows to 5, with -1 at positions 2 and 3.
    if (slotNum >= static_cast<int>(record->islandSlotStructure.size())) record->islandSlotStructure.resize(static_cast<size_t>(slotNum) + 1, -1);
    record->islandSlotStructure[static_cast<size_t>(slotNum)] = structureNum;
    int moved = 0;
    // Backwards, so the entries still to visit keep the numbers their pop-ups carry.
    auto& fluffies = record->activeFluffies;
    // If entries 1 and 3 both stand in the slot, 3 goes first and 1 keeps its number. Going
    // forwards, erasing 1 would turn 3 into 2, and its pop-up, still carrying 3, would not be
    // found.
    for (int j = static_cast<int>(fluffies.size()) - 1; j >= 0; --j) {
        if (fluffies[static_cast<size_t>(j)].slotNum != slotNum) continue;
        auto& popUps = island->happinessPopUps;
        for (auto it = popUps.begin(); it != popUps.end();) {
            GameObject* o = it->Get();
            auto* h = o ? o->GetComponent<HappinessPopUp>() : nullptr;
            if (h && h->fluffyNum == j) {
                Destroy(o);
                // Erasing returns the next pop-up, so the iterator advances by itself only when
                // nothing was removed.
                it = popUps.erase(it);
            } else {
                ++it;
            }
        }
        fluffies.erase(fluffies.begin() + j);
        ++moved;
    }
    return moved;
}

void ShopPage::ReturnHomeAfterBuild(int movedFluffies) {
    IslandController* island = uses_.Get<IslandOnScreen>().Island();
    const MainScreen& ui = uses_.Get<SceneParts>().Screen();
    SavedRecord& saved = uses_.Get<SavedRecord>();
    Show(ui.FoodObject, true);
    Show(ui.homePageUI, true);
    Show(ui.backToShopBtn, false);
    Show(upgradeIcon, true);
    // Saves the price and the new structure before the fluffies are moved, so the build itself
    // does not wait for that step.
    saved.Save();

    if (movedFluffies > 0) {
        // The new places are chosen before LoadFluffy runs, and the save after it records them.
        island->RandomFluffy(movedFluffies, false);
        island->LoadFluffy();
        // The new places are kept at once rather than with the next save.
        saved.Save();
    } else {
        // Nobody moved, so the pop-ups that EnterBuildMode hid still fit and are simply shown
        // again.
        for (const Ref<GameObject>& popUp : island->happinessPopUps) Show(popUp, true);
    }
    // Comes last, when the structure and the fluffies' places are both settled.
    island->DisplayFood();
}

}  // namespace game
