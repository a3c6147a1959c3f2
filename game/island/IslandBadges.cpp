#include "game/island/IslandBadges.h"

#include "engine/core/Codecs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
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

int IslandBadges::UpgradesOf(const std::string& islandName) {
    GameManager* gm = GameManager::instance;
    if (!gm) return 0;
    for (const Ref<IslandButton>& button : gm->islandButtons)
        if (IslandButton* b = button.Get(); b && b->islandName == islandName)
            if (auto* badges = b->gameObject()->GetComponent<IslandBadges>()) return badges->upgrades;
    return 0;
}

void IslandBadges::Refresh() {
    auto* button = gameObject()->GetComponent<IslandButton>();
    const SaveManager::Data* d = SaveManager::data.get();
    const SaveManager::IslandSave* island = button && d ? SaveManager::GetIsland(button->islandName) : nullptr;
    LocalMs now = Clock::Current().Now();
    const Ref<GameObject>* badges[] = {&hearts, &event, &upgrade};
    bool shown[] = {island && IslandWaits::Hearts(*island, *d, now), island && IslandWaits::Event(*island, *d, now),
                    island && IslandWaits::Upgrade(*island, *d, upgrades, now)};
    if (island) {
        GameManager* gm = GameManager::instance;
        const int perPopUp = gm ? std::max(0, gm->happinessCollectAmount) : 0;
        SetLabel(heartsCount, Readout::Number(IslandWaits::PopUps(*island, *d, now) * perPopUp));
        SetLabel(eventCount, Readout::Number(IslandWaits::Events(*island, *d, now)));
    }
    int count = 0;
    for (bool s : shown) count += s ? 1 : 0;
    float x = -(count - 1) * step / 2;
    for (int i = 0; i < 3; ++i) {
        Show(*badges[i], shown[i]);
        GameObject* badge = badges[i]->Get();
        if (!shown[i] || !badge) continue;
        if (auto* rect = badge->GetComponent<RectTransform>()) {
            Vec2 at = rect->AnchoredPosition();
            if (at.x != x) rect->SetAnchoredPosition({x, at.y});
        }
        x += step;
    }
}

}  // namespace game
