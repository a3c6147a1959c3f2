#pragma once
// Said when a purchase costs more happiness than the player has: how much is missing and
// how to earn it. The in-app shop is offered beside it only while the store can sell.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"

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

    // Shows how much is missing; where the game has no such pop-up, opens the in-app shop.
    static void Tell(int price);

    void Open(int missing);
    // The pop-up's shop button: closes it and opens the in-app shop.
    void ToShop();

    static void Describe(engine::ClassBuilder<ShortOfHappiness>& c);
};

}  // namespace game
