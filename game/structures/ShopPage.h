#pragma once
// The build shop on its panel: four tabs of structures, six to a page, a live preview of the
// chosen one, and build mode, where every island slot shows a build icon and confirming
// places the structure, takes its price, releases its stars and moves the fluffies that stood
// in the slot. The panel's buttons and the confirmation pop-up call the operations by name.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"
#include "game/core/IslandProgress.h"
#include "game/structures/StructureData.h"
#include "game/text/StringT.h"

namespace game {

class ShopPage : public engine::Behaviour {
public:
    // One place on a page.
    struct Slot {
        int SlotNum = 0;  // index into structures: page start plus position
        engine::Ref<engine::Image> slotImage;
        engine::Ref<engine::GameObject> _priceObject;
        engine::Ref<engine::Label> priceTMP;
        // a structure not yet unlocked, shown after the listed ones: the level that unlocks it
        engine::Ref<engine::GameObject> lockedObject;
        engine::Ref<engine::Label> lockedTMP;
        // "New!": unlocked since the player last saw this tab
        engine::Ref<engine::GameObject> newObject;
        static void Describe(engine::RecordBuilder<Slot>& r);
    };

    engine::Ref<engine::GameObject> spawnTransform;  // parent of the preview
    engine::Ref<engine::GameObject> spawnObject;     // the preview, or none
    engine::Ref<engine::Label> spawnObjectName;
    engine::Ref<engine::Label> spawnObjectPrice;
    engine::Ref<engine::Label> spawnObjectFood;
    engine::Ref<engine::Label> spawnObjectRequirement;  // the rating the structure gives
    engine::Ref<engine::GameObject> buildButton;        // shown while something is previewed
    std::vector<Slot> slots;
    // Run-time state; -1 keeps the build button inert until something is previewed.
    int selectedStructure = -1;
    int selectedSlot = 0;                 // island slot picked in build mode (set by the tap)
    std::vector<int> structures;          // what the current tab lists, in catalogue order
    StructureData::Data::BuildingType theme = StructureData::Data::BuildingType::Monument;
    engine::Ref<engine::GameObject> monumentTab;
    engine::Ref<engine::GameObject> residentialTab;
    engine::Ref<engine::GameObject> relaxationTab;
    engine::Ref<engine::GameObject> entertainmentTab;
    engine::Ref<engine::GameObject> nextPageBtn;
    engine::Ref<engine::GameObject> prvPageBtn;
    std::vector<engine::Ref<engine::GameObject>> buildicons;  // entry i sits on island slot i
    engine::Ref<engine::GameObject> upgradeIcon;  // the upgrade offer hidden by build mode, or none
    StringT levelText;  // "Level {n}", on a locked structure's card
    // Buttons and the confirmation pop-up.
    void SelectMonument();
    void SelectResidential();
    void SelectRelaxation();
    void SelectEntertainment();
    void SelectSlot(int slotNum);
    void NextPage();
    void PrvPage();
    void EnterBuild();
    void CloseBuild();
    void Build();
    void ExitBuildMode();

    // Internal steps, public for the tutorial and tests.
    void SetupStall();
    void SetupSlot(int i);
    void DisplayImage(int SlotNum);
    void EnterBuildMode();

    void OnShow() override;
    // What was shown with a "New!" mark in this opening counts as seen.
    void OnHide() override;

    static void Describe(engine::ClassBuilder<ShopPage>& c);

private:
    void SelectTab(StructureData::Data::BuildingType tab, const engine::Ref<engine::GameObject>& chosen);
    void SetPageButtons();
    // The structures the current tab offers at the player's level, in catalogue order.
    std::vector<int> Listed() const;
    // The tab's structures above the player's level, soonest unlocked first.
    std::vector<int> Locked() const;
    // The tab's shop structures at or below the player's level (unlocked), or above it.
    std::vector<int> OfTab(bool unlocked) const;
    // The catalogue record of a structure number, or nullptr.
    const StructureData::Data* Record(int structureNum) const;
    // The player's record, or null without the main scene.
    SaveManager::Data* Saved() const;

    // The steps of a confirmed build, on the island on screen.
    void ShowNextTutorialStep();
    // Takes the price, puts the structure (and its construction dust and stars) in the slot.
    void PlaceStructure(int slotNum, int structureNum, const StructureData::Data& r);
    // Saves the structure in the island's record and sends off the fluffies that stood in the
    // slot, with their pop-ups; returns how many went.
    int RecordBuild(int slotNum, int structureNum);
    // The home screen again; fluffies sent off find new places.
    void ReturnHomeAfterBuild(int movedFluffies);

    // The level up to which the current tab's structures have been seen.
    int SeenLevel() const;
    bool tabsShown_[4] = {false, false, false, false};  // in this opening
    bool setUp_ = false;  // the first showing builds the list; later ones keep tab and page
    bool inBuildMode_ = false;  // one build per entry into build mode, however often confirm is tapped
    // The record it charges and marks, progress for the price and stars, travel between the
    // shop and build mode, the island built on, and the catalogue and screen.
    Uses<SavedRecord, IslandProgress, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
