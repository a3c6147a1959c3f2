/*
 * Shows one catalogue event at a time and reveals only what the save record says the player has
 * met. currentpageNum is the catalogue index of the event on show and also the number looked up in
 * the record's cards. NxtPage() and PrvPage() move that index, let SetupPage() redraw everything
 * from catalogue and record, and then set the arrow buttons, which SetupPage() leaves alone.
 */
#include "game/books/EventCollectionBook.h"

#include <algorithm>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/Show.h"
#include "game/events/EventData.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void EventCollectionBook::EventCardDisplay::Describe(RecordBuilder<EventCardDisplay>& r) {
    r.Field("cardObject", &EventCardDisplay::cardObject);
    r.Field("eventCardImage", &EventCardDisplay::eventCardImage);
    r.Field("eventCardDesciption", &EventCardDisplay::eventCardDesciption);
}

void EventCollectionBook::Describe(ClassBuilder<EventCollectionBook>& c) {
    c.Field("eventImage", &EventCollectionBook::eventImage);
    c.Field("pageNum", &EventCollectionBook::pageNum);
    c.Field("nxtBtn", &EventCollectionBook::nxtBtn);
    c.Field("prbBtn", &EventCollectionBook::prbBtn);
    c.Field("GoodEvent", &EventCollectionBook::GoodEvent);
    c.Field("BadEvent", &EventCollectionBook::BadEvent);
    c.Field("hiddenCard", &EventCollectionBook::hiddenCard);
    c.Field("hiddenEvent", &EventCollectionBook::hiddenEvent);
    c.Field("currentpageNum", &EventCollectionBook::currentpageNum);
    c.Operation("SetupPage", &EventCollectionBook::SetupPage);
    c.Operation("NxtPage", &EventCollectionBook::NxtPage);
    c.Operation("PrvPage", &EventCollectionBook::PrvPage);
}
TINY_CLASS(EventCollectionBook);

const EventData* EventCollectionBook::Catalogue() const { return uses_ ? uses_.Get<SceneParts>().Events() : nullptr; }

namespace {

// One card: face up with its outcome once met, face down before; hidden when the event has
// no such outcome.
void FillCard(EventCollectionBook::EventCardDisplay& card, const EventData::Interaction& side, bool met,
              const SpriteRef& faceDown) {
    // The sprite decides whether an outcome exists at all, so an outcome with a description but no
    // sprite gets no card.
    if (!side.actionSprite.IsSet()) {
        Show(card.cardObject, false);
        return;
    }
    Show(card.cardObject, true);
    if (Image* image = card.eventCardImage.Get()) image->sprite = met ? side.actionSprite : faceDown;
    // The text is cleared as well as the picture turned, since the same label may still hold the
    // words of the page shown before.
    SetLabel(card.eventCardDesciption, met ? side.description.Get() : "");
}

}  // namespace

void EventCollectionBook::OnFirstRun() {
    currentpageNum = 0;
    SetupPage();
    Show(prbBtn, false);
    Show(nxtBtn, true);
}

// Finds the record's card for the current page, or null if there is none. The pointer leads into
// the record's own list, so use it at once and do not keep it across a change of that list.
const SaveManager::EventCard* EventCollectionBook::SelectedEvent() const {
    if (!uses_) return nullptr;
    for (const SaveManager::EventCard& card : uses_.Get<SavedRecord>().Record().eventsCollected)
        if (card.eventNum == currentpageNum) return &card;
    return nullptr;
}

int EventCollectionBook::MetCount(int count) const {
    if (!uses_) return 0;
    // One flag per event makes repeated cards count once, and max() keeps a negative count from
    // turning into a huge size. With count 3 and met cards for events 0, 0 and 5, only flag 0 is
    // set and the result is 1.
    std::vector<bool> met(static_cast<size_t>(std::max(count, 0)), false);
    for (const SaveManager::EventCard& card : uses_.Get<SavedRecord>().Record().eventsCollected)
        if (card.eventNum >= 0 && card.eventNum < count && (card.goodInteractionCollected || card.badInteractionCollected))
            met[static_cast<size_t>(card.eventNum)] = true;
    return static_cast<int>(std::count(met.begin(), met.end(), true));
}

void EventCollectionBook::SetupPage() {
    const EventData* catalogue = Catalogue();
    int count = catalogue ? static_cast<int>(catalogue->data.size()) : 0;
    // Like the other books' counters: the events met so far, of all there are to meet.
    SetLabel(pageNum, Readout::Counter(MetCount(count), count));
    // The counter is already written by now, so it is right even when there is no page to draw.
    // Past this line the catalogue is not null, because without one count is 0 and every index is
    // out of range.
    if (currentpageNum < 0 || currentpageNum >= count) return;
    // Texts are gathered from the whole catalogue, not just this page, so what the labels are
    // fitted to stays the same from page to page. Outcomes without a sprite are left out, as
    // FillCard() never shows their words.
    std::vector<std::string> outcomes;
    for (const EventData::Data& each : catalogue->data)
        for (const EventData::Interaction* side : {&each.goodInteraction, &each.badInteraction})
            if (side->actionSprite.IsSet()) outcomes.push_back(side->description.Get());
    FitGroupTo(GoodEvent.eventCardDesciption, outcomes);
    // The list is moved only in this second call; the first one still needs to leave it whole.
    FitGroupTo(BadEvent.eventCardDesciption, std::move(outcomes));
    const EventData::Data& e = catalogue->data[static_cast<size_t>(currentpageNum)];
    const SaveManager::EventCard* c = SelectedEvent();
    // A card in the record is enough to reveal the event's picture, while each outcome card also
    // needs its own flag. With no card at all, c is null and both outcomes stay face down.
    if (Image* picture = eventImage.Get()) picture->sprite = c ? e.eventSprite : hiddenEvent;
    FillCard(GoodEvent, e.goodInteraction, c && c->goodInteractionCollected, hiddenCard);
    FillCard(BadEvent, e.badInteraction, c && c->badInteractionCollected, hiddenCard);
}

void EventCollectionBook::NxtPage() {
    ++currentpageNum;
    SetupPage();
    Show(prbBtn, true);
    const EventData* catalogue = Catalogue();
    // Pages count from 0, so the last of 10 events is page 9, and 9 + 1 == 10 hides the button.
    if (catalogue && static_cast<int>(catalogue->data.size()) == currentpageNum + 1) Show(nxtBtn, false);
}

void EventCollectionBook::PrvPage() {
    --currentpageNum;
    SetupPage();
    // Having stepped back, there is a page ahead again, so the next button returns without a test.
    Show(nxtBtn, true);
    if (currentpageNum == 0) Show(prbBtn, false);
}

}  // namespace game
