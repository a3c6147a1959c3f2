/*
 * Starts a small scene with a stored balance, calls ShortOfHappiness::Tell with a price, and
 * checks which panel comes up. The pop-up must answer first and lead to the shop only through
 * ToShop, while a manager without a pop-up reference goes to the shop at once. The save data and
 * the manager instance are static and shared, so Start has to run before a test reads either.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <string>

#include "game/core/GameManager.h"
#include "game/core/ShortOfHappiness.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using game::GameManager;
using game::SaveManager;
using game::ShortOfHappiness;

namespace {

// The refs join the parts: the manager's ui points at objects 2, 3 and 4, the pop-up at label 5
// and button 6. Without withPopUp only the manager's reference goes; the Short object stays in the
// canvas.
std::string Main(bool withPopUp) {
    return std::string(R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager",
     "ui": {"CashShop": {"ref": 2}, "fadeObject": {"ref": 3})") +
           (withPopUp ? R"(, "shortOfHappiness": {"ref": 4})" : "") + R"(}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 2, "name": "CashShop", "active": false},
    {"id": 4, "name": "Short", "active": false, "components": [{"type": "ShortOfHappiness", "needText": {"ref": 5},
       "shopButton": {"ref": 6}, "need": {"EN": "You need {n} more happiness"}}],
     "children": [{"name": "Need", "components": [{"type": "Label", "id": 5}]}, {"id": 6, "name": "Shop"}]},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 3}]}]}]})";
}

class ShortOfHappinessTest : public test::GameTest {
protected:
    // Old scenes and save data go first, and the save text is stored before LoadNow, so the new
    // scene starts from this balance.
    void Start(bool withPopUp, int happiness) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        AddScene("GameManager", Main(withPopUp));
        store.SetString("save", R"({"happiness": )" + std::to_string(happiness) + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
    }
};

TEST_F(ShortOfHappinessTest, SaysHowMuchIsMissingBeforeAnyShop) {
    struct Case {
        int happiness, price;
        const char* said;
    } cases[] = {{975, 1000, "You need 25 more happiness"}, {0, 1200, "You need 1200 more happiness"},
                 {-5, 10, "You need 15 more happiness"}};
    for (const Case& c : cases) {
        // For -5 the save holds 0 and the balance is set afterwards, so Tell works out 10 - (-5) =
        // 15.
        Start(true, std::max(0, c.happiness));
        SaveManager::data->happiness = c.happiness;  // a stored balance below zero is mended on loading
        GameManager* gm = GameManager::instance;
        ShortOfHappiness::Tell(c.price, SaveManager::data->happiness, gm->ui, gm->Panels());
        Frames(60);
        EXPECT_TRUE(Shown("Canvas/Short")) << c.price;
        EXPECT_EQ(Text("Canvas/Short/Need"), c.said);
        EXPECT_FALSE(Shown("Canvas/CashShop")) << "the shop is not opened for the player";
        EXPECT_EQ(SaveManager::data->happiness, c.happiness) << "nothing taken";
    }
    // Carries on in the scene of the last case, whose pop-up is still open.
    Get<ShortOfHappiness>("Canvas/Short")->ToShop();
    Frames(60);
    EXPECT_FALSE(Shown("Canvas/Short"));
    EXPECT_TRUE(Shown("Canvas/CashShop")) << "the shop, when the player asks for it";

    Start(false, 975);
    ShortOfHappiness::Tell(1000, SaveManager::data->happiness, GameManager::instance->ui, GameManager::instance->Panels());
    Frames(60);
    EXPECT_TRUE(Shown("Canvas/CashShop")) << "a screen without the pop-up keeps the shop as the answer";
}

}  // namespace
