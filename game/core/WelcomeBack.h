#pragma once
// The welcome back: when a player with a save comes back (a start, or the reload after an
// absence), one card lists what happened meanwhile instead of a pop-up for each. It gathers
// the first island set-up of the start (the fluffies that moved in or left, whose own pop-ups
// it stands in for, the fresh hearts, an event that appeared) and reads the rest from the
// record (bait regained, other islands' new hearts, upgrades that came due). Nothing it shows
// changes the game; it holds the island screen (`Travel::HoldIsland`) like the pop-ups it replaces,
// waits for the island screen, and does not show when nothing happened.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/save/SaveManager.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class CountDownTimer;
class IslandController;

class WelcomeBack : public engine::Behaviour {
public:
    // One line of the card: its object and the number it shows.
    struct Row {
        engine::Ref<engine::GameObject> row;
        engine::Ref<engine::Label> value;
        static void Describe(engine::RecordBuilder<Row>& r);
    };
    Row arrived, left, hearts, events, bait, islands, upgrades;
    // the card itself, as tall as its shown lines need
    engine::Ref<engine::RectTransform> panel;
    float firstRowY = -240;  // the first line's centre, from the card's top
    float rowStep = 136;
    float baseHeight = 400;  // the card without lines
    // The upgrades line's words: "Upgrades ready", or, when none is affordable yet, what the
    // cheapest still needs ({n}: the happiness missing).
    engine::Ref<engine::GameObject> upgradesReady;
    engine::Ref<engine::Label> upgradesNeedText;
    StringT upgradesNeed;

    struct News {
        int arrived = 0;   // fluffies that moved in on this island
        int left = 0;      // and that left it
        int hearts = 0;    // hearts its fresh pop-ups hold
        int events = 0;    // events that appeared with its reset
        int bait = 0;      // bait regained while away
        int islands = 0;   // other islands whose hearts came back while away
        int upgrades = 0;  // islands whose next upgrade came due while away
        // with upgrades come due: the happiness the cheapest one on offer still needs, 0 when
        // one is affordable
        int upgradeShort = 0;
        bool Any() const { return arrived || left || hearts || events || bait || islands || upgrades; }
    };

    // The card of this start while it gathers its first island set-up, else nullptr.
    static WelcomeBack* Gathering(const MainScreen& screen);
    // Start-up: whether the player is coming back to a save the card may speak of.
    void Expect(bool returning);
    // The population reset of the gathered set-up.
    void NoteFluffies(int arrivedCount, int leftCount);
    // The gathered set-up has placed its fluffies and events; the card holds the screen from
    // now if it will show, and shows once the island screen is free.
    void IslandSetUp(const IslandController& island, const SaveManager::IslandSave& record, bool resetRan);

    // What the record says came while away (from awayOA to now): bait regained, other
    // islands' hearts, upgrades come due. upgradePricesOf gives the prices of an island's
    // upgrades, in order.
    static News WhileAway(const SaveManager::Data& d, const StructureData* catalogue, const std::string& currentIsland,
                          const std::function<std::vector<int>(const std::string&)>& upgradePricesOf,
                          const CountDownTimer* baitTimer, engine::LocalMs now);

    void Present();
    // OK (and the back key through it): the card goes and the screen is free again.
    void Close();

    const News& news() const { return news_; }

    static void Describe(engine::ClassBuilder<WelcomeBack>& c);

private:
    bool gathering_ = false;
    News news_;
    // The record it tells of, the hold on the island screen, the hearts a pop-up gives, and the bait timer and catalogue.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
