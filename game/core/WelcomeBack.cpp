/*
 * Collects what happened while the player was away and shows it as one card. Expect opens the
 * gathering, NoteFluffies adds the arrivals and departures, and IslandSetUp closes it, fills in
 * the rest through WhileAway and, if there is news, holds the island until the screen is free.
 * Present then lays out the rows, and Close lets the hold go. The calls share news_ and
 * gathering_, so Expect must come first: it wipes whatever was noted before.
 */
#include "game/core/WelcomeBack.h"

#include <algorithm>
#include <iterator>

#include "game/structures/StructureData.h"
#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/SavedTime.h"
#include "game/core/Show.h"
#include "game/fishing/CountDownTimer.h"
#include "game/fishing/Fishing.h"
#include "game/island/IslandController.h"
#include "game/island/IslandWaits.h"
#include "game/island/UpgradePrices.h"
#include "game/text/Placeholder.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void WelcomeBack::Row::Describe(RecordBuilder<Row>& r) {
    r.Field("row", &Row::row);
    r.Field("value", &Row::value);
}

void WelcomeBack::Describe(ClassBuilder<WelcomeBack>& c) {
    c.Field("arrived", &WelcomeBack::arrived);
    c.Field("left", &WelcomeBack::left);
    c.Field("hearts", &WelcomeBack::hearts);
    c.Field("events", &WelcomeBack::events);
    c.Field("bait", &WelcomeBack::bait);
    c.Field("islands", &WelcomeBack::islands);
    c.Field("upgrades", &WelcomeBack::upgrades);
    c.Field("panel", &WelcomeBack::panel);
    c.Field("firstRowY", &WelcomeBack::firstRowY);
    c.Field("rowStep", &WelcomeBack::rowStep);
    c.Field("baseHeight", &WelcomeBack::baseHeight);
    c.Field("upgradesReady", &WelcomeBack::upgradesReady);
    c.Field("upgradesNeedText", &WelcomeBack::upgradesNeedText);
    c.Field("upgradesNeed", &WelcomeBack::upgradesNeed);
    c.Operation("Close", &WelcomeBack::Close);
}
TINY_CLASS(WelcomeBack);

// Returns the card only between Expect and IslandSetUp; null otherwise, also when the screen has
// no card or the object lacks this component.
WelcomeBack* WelcomeBack::Gathering(const MainScreen& screen) {
    GameObject* card = screen.welcomeBack.Get();
    auto* welcome = card ? card->GetComponent<WelcomeBack>() : nullptr;
    return welcome && welcome->gathering_ ? welcome : nullptr;
}

void WelcomeBack::Expect(bool returning) {
    gathering_ = returning;
    news_ = {};
}

void WelcomeBack::NoteFluffies(int arrivedCount, int leftCount) {
    news_.arrived = arrivedCount;
    news_.left = leftCount;
}

// Works only from its arguments and returns fresh News, leaving news_ untouched. It fills bait,
// islands, upgrades and upgradeShort; the other counts come from NoteFluffies and IslandSetUp.
WelcomeBack::News WelcomeBack::WhileAway(const SaveManager::Data& d, const StructureData* catalogue,
                                         const std::string& currentIsland,
                                         const std::function<std::vector<int>(const std::string&)>& upgradePricesOf,
                                         const CountDownTimer* baitTimer, LocalMs now) {
    News n;
    // A time away ahead of now (the clock was set back) leaves nothing that came meanwhile.
    LocalMs away = SavedTime::Since(d.awayOA, now);
    // Open at the start and closed at the end: with away 1000 and now 5000, a due time of 1000 is
    // old news, while 1001 and 5000 both count.
    auto cameWhileAway = [&](LocalMs due) { return due > away && due <= now; };
    int cheapest = -1;  // of the upgrades on offer anywhere, not only those that came due
    if (baitTimer && d.fishingTutorialPart02Completed)
        n.bait = std::max(0, baitTimer->GrantAt(d, now) - baitTimer->GrantAt(d, away));
    for (const SaveManager::IslandSave& island : d.islandSaves) {
        // The island being set up is left out, since IslandSetUp reports its reset through hearts
        // and events.
        if (island.islandName != currentIsland && cameWhileAway(IslandWaits::ResetDueAt(island, d, now)) &&
            IslandWaits::Food(island, catalogue) > 0)
            ++n.islands;
        const std::vector<int> prices = upgradePricesOf(island.islandName);
        if (!IslandWaits::Upgrade(island, d, static_cast<int>(prices.size()), now)) continue;
        // The index isn't checked here, so it relies on Upgrade refusing a level that has no price
        // in the count passed to it.
        int price = prices[static_cast<size_t>(island.upgradeLevel)];
        cheapest = cheapest < 0 ? price : std::min(cheapest, price);
        if (cameWhileAway(IslandWaits::UpgradeDueAt(island, now))) ++n.upgrades;
    }
    // With the cheapest offer at 300 and 120 happiness, 180 is short. A negative balance counts as
    // 0, so the shortfall never exceeds the price.
    if (n.upgrades > 0 && cheapest > d.happiness) n.upgradeShort = cheapest - std::max(0, d.happiness);
    return n;
}

void WelcomeBack::IslandSetUp(const IslandController& island, const SaveManager::IslandSave& record, bool resetRan) {
    if (!gathering_) return;
    // Cleared before anything can return, so a later island set-up in the same session adds
    // nothing until Expect is called again.
    gathering_ = false;
    if (!uses_) return;
    const SaveManager::Data* d = &uses_.Get<SavedRecord>().Record();
    const SceneParts& parts = uses_.Get<SceneParts>();
    if (resetRan) {
        int popUps = static_cast<int>(std::count_if(record.activeFluffies.begin(), record.activeFluffies.end(),
                                                    [](const auto& f) { return !f.happinessCollected; }));
        // Three uncollected pop-ups worth 5 each are reported as 15 hearts, not as 3.
        news_.hearts = popUps * uses_.Get<IslandOnScreen>().HappinessPerPopUp();
        news_.events = static_cast<int>(record.islandEvents.size());
    }
    const CountDownTimer* timer = nullptr;
    if (game::Fishing* fishing = parts.FishingStage())
        if (GameObject* countDown = fishing->countDownTimer.Get()) timer = countDown->GetComponent<CountDownTimer>();
    std::string here = record.islandName;
    std::vector<int> herePrices;
    for (const IslandController::IslandUpgrade& u : island.islandUpgrades) herePrices.push_back(u.cost);
    // The island on screen gives its prices from its own controller; the others are looked up by
    // name.
    News away = WhileAway(
        *d, parts.Structures(), here, [&](const std::string& name) { return name == here ? herePrices : UpgradePrices::Of(name); },
        timer, Clock::Current().Now());
    // Copied one by one, because assigning the whole result would wipe the arrivals, departures,
    // hearts and events already gathered.
    news_.bait = away.bait;
    news_.islands = away.islands;
    news_.upgrades = away.upgrades;
    news_.upgradeShort = away.upgradeShort;
    if (!news_.Any()) return;
    // Held from now, as the pop-ups it stands in for are: what waits for the screen comes after.
    Travel& travel = uses_.Get<Travel>();
    travel.HoldIsland(true);
    // The wait can outlast the card, so the callback keeps a Ref and checks it rather than
    // capturing this.
    Ref<WelcomeBack> self(this);
    travel.WhenIslandScreenFree([self] {
        if (WelcomeBack* card = self.Get()) card->Present();
    });
}

void WelcomeBack::Present() {
    // Both arrays must keep the same order, as row and value are paired by index; the order is
    // also the one on screen, top to bottom.
    Row* rows[] = {&arrived, &left, &hearts, &events, &bait, &islands, &upgrades};
    int values[] = {news_.arrived, news_.left, news_.hearts, news_.events, news_.bait, news_.islands, news_.upgrades};
    int shown = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        GameObject* row = rows[i]->row.Get();
        bool on = values[i] > 0;
        if (row) row->SetActive(on);
        if (!on) continue;
        SetLabel(rows[i]->value, Readout::Number(values[i]));
        // Only shown rows take a slot, so hidden ones leave no gap: with firstRowY 100 and rowStep
        // 40, three shown rows sit at 100, 60 and 20.
        if (auto* rect = row ? row->GetComponent<RectTransform>() : nullptr)
            rect->SetAnchoredPosition({rect->AnchoredPosition().x, firstRowY - shown * rowStep});
        ++shown;
    }
    // Ready but none affordable: the line says what the cheapest still needs instead.
    bool short_ = news_.upgrades > 0 && news_.upgradeShort > 0;
    Show(upgradesReady, !short_);
    if (Label* need = upgradesNeedText.Get()) {
        need->gameObject()->SetActive(short_);
        if (short_) need->SetText(Placeholder::Put(upgradesNeed.Get(), "n", Readout::Number(news_.upgradeShort)));
    }
    // The panel grows by one rowStep per shown row, so three rows of 40 add 120 to baseHeight.
    if (RectTransform* card = panel.Get()) card->SetSizeDelta({card->sizeDelta.x, baseHeight + shown * rowStep});
    gameObject()->SetActive(true);
    // Taken again because the hold is a single flag that something else, such as an animation's
    // UnWait, may have cleared during the wait.
    if (uses_) uses_.Get<Travel>().HoldIsland(true);
}

void WelcomeBack::Close() {
    gameObject()->SetActive(false);
    if (uses_) uses_.Get<Travel>().HoldIsland(false);
}

}  // namespace game
