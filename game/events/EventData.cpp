/*
 * Loads the event catalogue and plays out one event when its pop-up is tapped. RunEvent draws a
 * side and an amount, opens the result panel, then lets the event type decide which side really
 * applies, changing happiness or the island's fluffies on the way. It ends by adding an event card
 * for the applied side and saving the record. The catalogue itself stays unchanged during a run;
 * the lasting state is in the saved record, including the counter that makes early draws good.
 */
#include "game/events/EventData.h"

#include "game/core/MainScreen.h"
#include "game/core/IslandProgress.h"
#include "engine/core/Codecs.h"
#include "engine/core/ValueRules.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/DataAsset.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/services/AdsController.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void EventData::Interaction::Describe(RecordBuilder<Interaction>& r) {
    r.Field("actionSprite", &Interaction::actionSprite);
    r.Field("description", &Interaction::description);
}

void EventData::Data::Describe(RecordBuilder<Data>& r) {
    r.Field("eventSprite", &Data::eventSprite);
    r.Field("eventType", &Data::eventType);
    r.Field("min", &Data::min, NotNegative);
    r.Field("max", &Data::max, NotNegative);
    r.Field("goodInteraction", &Data::goodInteraction);
    r.Field("badInteraction", &Data::badInteraction);
}

void EventData::Describe(RecordBuilder<EventData>& r) {
    r.Field("data", &EventData::data);
    r.Field("dataToBeFound", &EventData::dataToBeFound);
    r.Field("imageToFind", &EventData::imageToFind);
}

std::shared_ptr<EventData> EventData::FromText(const std::string& text, ReadContext& ctx) {
    return ReadDataAsset<EventData>(text, ctx, "event catalogue");
}

namespace {

// An island draws its events from this list, and each amount from min up to max.
void EventRules(const EventData& events, ReadContext& ctx) {
    ListNotEmpty(events.data, "data", "the catalogue lists no events", ctx);
    ReadContext::Scope s(ctx, "data");
    for (size_t i = 0; i < events.data.size(); ++i)
        if (events.data[i].min > events.data[i].max) {
            // Equal bounds pass: RunEvent then takes min without a draw.
            ReadContext::Scope si(ctx, std::to_string(i));
            ctx.Error(fmt::format("min {} is above max {}", events.data[i].min, events.data[i].max));
        }
}

}  // namespace

std::shared_ptr<EventData> EventData::Load(const std::string& name) {
    return LoadDataAsset<EventData>(name, "event catalogue", EventRules);
}

void EventData::ClearCache() { DataAssetCache<EventData>().clear(); }

bool EventData::FindObject() {
    // Without this, an unset search picture would be compared with the outcomes that have no
    // picture of their own.
    if (!imageToFind.IsSet()) return false;
    bool found = false;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].goodInteraction.actionSprite.Name() == imageToFind.Name() ||
            data[i].badInteraction.actionSprite.Name() == imageToFind.Name()) {
            dataToBeFound = static_cast<int>(i);
            found = true;
        }
    return found;
}

// Called once for each valid run, before the event type is looked at, so events that ignore the
// side also use up one of the early good draws.
bool EventData::DrawGoodSide(SavedRecord& saved) {
    bool good = Random::Range(0, 2) == 0;
    SaveManager::Data& d = saved.Record();
    // From a count of 0, the runs that find 0, 1, 2, 3 and 4 are made good and leave it at 5; the
    // sixth run keeps its even draw and the counter stops moving.
    if (d.eventsNum <= 4) {
        ++d.eventsNum;
        saved.Save();
        good = true;
    }
    return good;
}

namespace {

// The result panel's picture and text for one side.
void ShowOutcome(const EventData& events, const MainScreen& ui, const EventData::Interaction& side) {
    // One size for every outcome the card can tell.
    {
        std::vector<std::string> outcomes;
        for (const EventData::Data& each : events.data)
            for (const EventData::Interaction* s : {&each.goodInteraction, &each.badInteraction})
                outcomes.push_back(s->description.Get());
        FitGroupTo(ui.eventText, std::move(outcomes));
    }
    if (Image* image = ui.eventImage.Get()) image->sprite = side.actionSprite;
    SetLabel(ui.eventText, side.description.Get());
}

// An amount of 0 hides the whole quantity object, so the label can keep its old text unseen.
void ShowAmount(const MainScreen& ui, int amount) {
    Show(ui.happinessQtyObj, amount > 0);
    if (amount > 0)
        SetLabel(ui.eventQtyText, Readout::Number(amount));
}

// One more fluffy on the island, placed at a free spot with its pop-up.
void GainFluffy(SaveManager::IslandSave& record, IslandController& island) {
    // Changes the record in memory without saving; the save at the end of RunEvent writes it.
    ++record.fluffyCount;
    island.RandomFluffy(1, false);
    island.LoadFluffy();
    island.DisplayFood();
}

}  // namespace

void EventData::RunEvent(int eventNum, SavedRecord& saved, IslandProgress& progress, IslandOnScreen& here,
                         const SceneParts& parts) const {
    const MainScreen& ui = parts.Screen();
    // Tested before the draw, so a bad number neither advances the early-event counter nor leaves
    // a card.
    if (eventNum < 0 || eventNum >= static_cast<int>(data.size())) {
        Log::Warning("event {} is not in the event catalogue", eventNum);
        return;
    }
    const Data& e = data[static_cast<size_t>(eventNum)];
    bool good = DrawGoodSide(saved);
    // With min 3 and max 6 the draw is 3, 4 or 5, giving 30, 40 or 50 happiness; with both at 3 it
    // is 30.
    int amount = 10 * (e.max > e.min ? Random::Range(e.min, e.max) : e.min);
    Show(ui.eventImagePop, true);
    if (GameObject* panel = ui.eventImagePop.Get()) panel->SetAsLastSibling();

    IslandController* island = here.Island();
    // Null when no island is on screen, so the fluffy cases test it before they touch the island.
    SaveManager::IslandSave* record = island ? SaveManager::GetIsland(saved.Record(), island->SceneName()) : nullptr;
    auto showOutcome = [&](const Interaction& side) { ShowOutcome(*this, ui, side); };
    auto showAmount = [&](int shown) { ShowAmount(ui, shown); };
    // Tells which side was applied, not which was drawn: a bad draw on a GainHappiness event still
    // pays and is recorded as good.
    bool badCard = false;
    int paid = 0;
    switch (e.eventType) {
        case EventType::GainOrLoseHappiness:
            if (!good) {
                showAmount(0);
                showOutcome(e.badInteraction);
                badCard = true;
                break;
            }
            [[fallthrough]];
        // Reached directly or from a good draw above; the drawn side no longer matters from here
        // on.
        case EventType::GainHappiness:
            progress.AddHappiness(amount);
            paid = amount;
            showAmount(amount);
            showOutcome(e.goodInteraction);
            break;
        case EventType::GainOrLoseFluffy:
            // A bad draw needs someone to lose. With a fluffyCount of 0, or no island record, it
            // falls through to the gain instead, so an empty island goes from 0 to 1. The same
            // test keeps the count from dropping below zero.
            if (!good && record && record->fluffyCount > 0) {
                showAmount(0);
                showOutcome(e.badInteraction);
                auto& placed = record->activeFluffies;
                // With nobody placed there is no one to take away, but one fewer lives here.
                if (!placed.empty()) placed.erase(placed.begin() + Random::Range(0, static_cast<int>(placed.size())));
                // A record exists only if the island does, so island needs no test here. All the
                // fluffy objects are hidden because the one removed was picked from the record,
                // not from this list; LoadFluffy then works from the shortened record.
                for (const Ref<GameObject>& f : island->activeFluffy) Show(f, false);
                --record->fluffyCount;
                island->LoadFluffy();
                island->DisplayFood();
                badCard = true;
                break;
            }
            [[fallthrough]];
        case EventType::GainFluffy:
            showAmount(0);
            showOutcome(e.goodInteraction);
            if (record) GainFluffy(*record, *island);
            break;
        case EventType::WatchAdsForHappiness:
            // The reward comes with the video; the card is recorded now.
            Show(ui.eventImagePop, false);
            // Only the event number is handed on. The amount drawn above is not used, and the log
            // line below reports 0 happiness for this run.
            if (AdsController* ads = parts.Ads()) ads->CollectReward(eventNum);
            break;
        case EventType::LoseHappinness:
            showAmount(0);
            showOutcome(e.badInteraction);
            badCard = true;
            break;
    }
    // Every event type gets here, the video one included, and the one save below covers both the
    // card and the fluffy changes made in the switch.
    SaveManager::AddEventCard(saved.Record(), eventNum, badCard ? 1 : 0);
    saved.Save();
    // Balance tools read outcomes from the log to see how often an event brings nothing.
    Log::Info("event {} ran: {} side, {} happiness", eventNum, badCard ? "bad" : "good", paid);
}

}  // namespace game
