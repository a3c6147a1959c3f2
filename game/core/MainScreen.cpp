/*
 * Pairs the fields of the main screen's record with string keys, so that the engine can reach them
 * by name. They are the objects, labels and templates the main scene's code shows, fills or
 * copies; IslandLife reads them through hub_.ui and tests several for being there before use.
 */
#include "game/core/MainScreen.h"

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"

namespace game {
using namespace engine;

// The keys are plain strings, so the compiler does not notice when one stops matching its member
// or the data that uses it.
void MainScreen::Describe(RecordBuilder<MainScreen>& r) {
    // Parent of the flying hearts and stars. Without it IslandLife creates no flyer, and the
    // happiness or rating point counts on the counter at once.
    r.Field("canvas", &MainScreen::canvas);
    r.Field("shopPage", &MainScreen::shopPage);
    r.Field("fadeObject", &MainScreen::fadeObject);
    r.Field("happinessPopUp", &MainScreen::happinessPopUp);
    r.Field("buildIcon", &MainScreen::buildIcon);
    r.Field("FoodObject", &MainScreen::FoodObject);
    r.Field("foodTMP", &MainScreen::foodTMP);
    r.Field("happinessTMP", &MainScreen::happinessTMP);
    r.Field("happinessTMP2", &MainScreen::happinessTMP2);
    r.Field("heartTarget", &MainScreen::heartTarget);
    r.Field("homePageUI", &MainScreen::homePageUI);
    r.Field("backToShopBtn", &MainScreen::backToShopBtn);
    r.Field("confirmationPopUp", &MainScreen::confirmationPopUp);
    // Template of a heart. A copy without a Flyer component is destroyed and its happiness shows
    // without a flight; _star is treated the same way.
    r.Field("heart", &MainScreen::heart);
    r.Field("_star", &MainScreen::_star);
    r.Field("contruction", &MainScreen::contruction);
    r.Field("newFluffyPopUp", &MainScreen::newFluffyPopUp);
    r.Field("newFluffyQty", &MainScreen::newFluffyQty);
    r.Field("fluffyLeftPopUp", &MainScreen::fluffyLeftPopUp);
    r.Field("lessFluffyQty", &MainScreen::lessFluffyQty);
    r.Field("diaryPopUp", &MainScreen::diaryPopUp);
    r.Field("eventLogBook", &MainScreen::eventLogBook);
    r.Field("CashShop", &MainScreen::CashShop);
    r.Field("fireWorks", &MainScreen::fireWorks);
    r.Field("Map", &MainScreen::Map);
    r.Field("clouds", &MainScreen::clouds);
    r.Field("eventPopUp", &MainScreen::eventPopUp);
    r.Field("eventImagePop", &MainScreen::eventImagePop);
    r.Field("eventImage", &MainScreen::eventImage);
    r.Field("happinessQtyObj", &MainScreen::happinessQtyObj);
    r.Field("eventText", &MainScreen::eventText);
    r.Field("eventQtyText", &MainScreen::eventQtyText);
    r.Field("Tutorial", &MainScreen::Tutorial);
    r.Field("mapTutorial", &MainScreen::mapTutorial);
    r.Field("upgradeTutorial", &MainScreen::upgradeTutorial);
    r.Field("requirementLocked", &MainScreen::requirementLocked);
    r.Field("IslandLevelUP", &MainScreen::IslandLevelUP);
    r.Field("nextLvl", &MainScreen::nextLvl);
    r.Field("islandLevelUpTutorial", &MainScreen::islandLevelUpTutorial);
    r.Field("fishingStage", &MainScreen::fishingStage);
    r.Field("fishingButton", &MainScreen::fishingButton);
    r.Field("fishingTutorial", &MainScreen::fishingTutorial);
    r.Field("fishingPopUpTutorial", &MainScreen::fishingPopUpTutorial);
    r.Field("baitQTYTmp2", &MainScreen::baitQTYTmp2);
    r.Field("fishingUpdateTutorial", &MainScreen::fishingUpdateTutorial);
    r.Field("shortOfHappiness", &MainScreen::shortOfHappiness);
    // StartUp looks for a WelcomeBack component on this object and tells it whether to expect a
    // returning player; with none, start-up goes on without the card.
    r.Field("welcomeBack", &MainScreen::welcomeBack);
}

}  // namespace game
