/*
 * Gathers the scene's references in one record and holds no logic of its own. PanelsAndTravel
 * switches the pages on and off through Show, which skips a reference to nothing, and reads the
 * same objects' active state to decide whether the island screen is free and what Back() closes.
 */
#pragma once
// The main scene's screen: every panel, pop-up, label and template the game's parts reach,
// as the scene names them (GameManager's "ui"). Components reach it through SceneParts.
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace game {

struct MainScreen {
    // Back() tries this canvas's children from last to first, so sibling order decides which panel
    // closes first.
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::GameObject> shopPage;
    // Transit turns it on, fades its alpha 0 to 1 and back, then turns it off; while it is active,
    // Back() does nothing.
    engine::Ref<engine::Image> fadeObject;
    engine::TemplateRef happinessPopUp;
    engine::TemplateRef buildIcon;
    engine::Ref<engine::GameObject> FoodObject;
    engine::Ref<engine::Label> foodTMP;
    engine::Ref<engine::Label> happinessTMP;
    engine::Ref<engine::Label> happinessTMP2;
    engine::Ref<engine::GameObject> heartTarget;
    // Back() skips this layer when it looks for a close button.
    engine::Ref<engine::GameObject> homePageUI;
    engine::Ref<engine::GameObject> backToShopBtn;
    engine::Ref<engine::GameObject> confirmationPopUp;
    engine::TemplateRef heart;
    engine::TemplateRef _star;
    engine::TemplateRef contruction;
    engine::Ref<engine::GameObject> newFluffyPopUp;
    engine::Ref<engine::Label> newFluffyQty;
    engine::Ref<engine::GameObject> fluffyLeftPopUp;
    engine::Ref<engine::Label> lessFluffyQty;
    engine::Ref<engine::GameObject> diaryPopUp;
    engine::Ref<engine::GameObject> eventLogBook;  // the diary panel
    engine::Ref<engine::GameObject> CashShop;
    engine::Ref<engine::GameObject> fireWorks;
    engine::Ref<engine::GameObject> Map;
    // Needs a child "Backdrop" with an Image: its raycastTarget tells whether shown clouds still
    // cover the island.
    engine::Ref<engine::GameObject> clouds;
    engine::TemplateRef eventPopUp;
    engine::Ref<engine::GameObject> eventImagePop;
    engine::Ref<engine::Image> eventImage;
    engine::Ref<engine::GameObject> happinessQtyObj;
    engine::Ref<engine::Label> eventText;
    engine::Ref<engine::Label> eventQtyText;
    engine::Ref<engine::GameObject> Tutorial;
    engine::Ref<engine::GameObject> mapTutorial;
    engine::Ref<engine::GameObject> upgradeTutorial;
    engine::Ref<engine::GameObject> requirementLocked;
    engine::Ref<engine::GameObject> IslandLevelUP;
    engine::Ref<engine::Label> nextLvl;
    engine::Ref<engine::GameObject> islandLevelUpTutorial;
    engine::Ref<engine::GameObject> fishingStage;
    engine::Ref<engine::GameObject> fishingButton;
    engine::Ref<engine::GameObject> fishingTutorial;
    engine::Ref<engine::GameObject> fishingPopUpTutorial;
    engine::Ref<engine::Label> baitQTYTmp2;
    engine::Ref<engine::GameObject> fishingUpdateTutorial;
    // Without a ShortOfHappiness component here, Tell opens the in-app shop instead.
    engine::Ref<engine::GameObject> shortOfHappiness;
    engine::Ref<engine::GameObject> welcomeBack;

    static void Describe(engine::RecordBuilder<MainScreen>& r);
};

}  // namespace game
