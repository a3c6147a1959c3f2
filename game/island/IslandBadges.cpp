/*
 * Decides, for one island on the map, which of three badges to show and with what numbers, then
 * centres the shown ones in a row. Refresh takes the island's name from the IslandButton on its
 * own object, finds the saved record and asks IslandWaits about it with one reading of the clock.
 * Without a record no badge shows. UpgradesOf works from a name instead, searching the map's
 * buttons for the badges that hold the count.
 */
#include "game/island/IslandBadges.h"

#include "game/structures/StructureData.h"
#include "engine/core/Codecs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Show.h"
#include "game/island/IslandButton.h"
#include "game/island/IslandWaits.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void IslandBadges::Describe(ClassBuilder<IslandBadges>& c) {
    c.Field("hearts", &IslandBadges::hearts);
    c.Field("event", &IslandBadges::event);
    c.Field("upgrade", &IslandBadges::upgrade);
    c.Field("upgrades", &IslandBadges::upgrades);
    c.Field("heartsCount", &IslandBadges::heartsCount);
    c.Field("eventCount", &IslandBadges::eventCount);
    c.Field("step", &IslandBadges::step);
    c.Operation("Refresh", &IslandBadges::Refresh);
}
TINY_CLASS(IslandBadges);

int IslandBadges::UpgradesOf(const std::string& islandName) const {
    if (!uses_) return 0;
    for (const Ref<IslandButton>& button : uses_.Get<SceneParts>().IslandButtons())
        if (IslandButton* b = button.Get(); b && b->islandName == islandName)
            if (auto* badges = b->gameObject()->GetComponent<IslandBadges>()) return badges->upgrades;
    return 0;
}

void IslandBadges::Refresh() {
    auto* button = gameObject()->GetComponent<IslandButton>();
    SaveManager::Data* d = uses_ ? &uses_.Get<SavedRecord>().Record() : nullptr;
    const SaveManager::IslandSave* island = button && d ? SaveManager::GetIsland(*d, button->islandName) : nullptr;
    const StructureData* catalogue = d ? uses_.Get<SceneParts>().Structures() : nullptr;
    LocalMs now = Clock::Current().Now();
    // Same order as shown below: the loop pairs the two by index.
    const Ref<GameObject>* badges[] = {&hearts, &event, &upgrade};
    bool shown[] = {island && IslandWaits::Hearts(*island, *d, now, catalogue), island && IslandWaits::Event(*island, *d, now),
                    island && IslandWaits::Upgrade(*island, *d, upgrades, now)};
    if (island) {
        const int perPopUp = uses_.Get<IslandOnScreen>().HappinessPerPopUp();
        SetLabel(heartsCount, Readout::Number(IslandWaits::PopUps(*island, *d, now, catalogue) * perPopUp));
        SetLabel(eventCount, Readout::Number(IslandWaits::Events(*island, *d, now)));
    }
    int count = 0;
    for (bool s : shown) count += s ? 1 : 0;
    // Centre of the leftmost visible badge. With step 90, two badges stand at -45 and 45, three at
    // -90, 0 and 90.
    float x = -(count - 1) * step / 2;
    for (int i = 0; i < 3; ++i) {
        Show(*badges[i], shown[i]);
        GameObject* badge = badges[i]->Get();
        if (!shown[i] || !badge) continue;
        if (auto* rect = badge->GetComponent<RectTransform>()) {
            Vec2 at = rect->AnchoredPosition();
            // Only x is laid out; y stays as authored, and an unchanged x is not written again.
            if (at.x != x) rect->SetAnchoredPosition({x, at.y});
        }
        x += step;
    }
}

}  // namespace game
