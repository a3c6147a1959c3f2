#pragma once
// Said when a purchase costs more happiness than the player has: how much is missing and
// how to earn it. The in-app shop is offered beside it only while the store can sell.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class ShortOfHappiness : public engine::Behaviour {
public:
    engine::Ref<engine::Label> needText;
    engine::Ref<engine::GameObject> shopButton;
    // stands alone in the middle when no shop is offered, else beside the shop button
    engine::Ref<engine::GameObject> okButton;
    float pairedX = -180;
    // "You need {n} more happiness"
    StringT need;

    // Shows how much of the price the balance misses, on the screen's pop-up; where the game
    // has no such pop-up, opens the in-app shop.
    static void Tell(int price, int happiness, const MainScreen& screen, Travel& travel);

    void Open(int missing);
    // The pop-up's shop button: closes it and opens the in-app shop.
    void ToShop();

    static void Describe(engine::ClassBuilder<ShortOfHappiness>& c);
private:
    // The way to the in-app shop.
    Uses<Travel> uses_;
};

}  // namespace game
