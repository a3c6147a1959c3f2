/*
 * Opens the event collection book in a small scene and checks what its pages show for a given
 * save. The fixture registers the catalogue and sprites, stores the save, loads the scene and only
 * then switches the book on, so a test just chooses the saved cards and turns pages. Results are
 * read from labels, images and visibility by scene path, which ties the tests to what the player
 * sees. Event data is cached outside the scene, so the fixture clears it when it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/books/EventCollectionBook.h"
#include "game/core/GameManager.h"
#include "game/events/EventData.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::EventCollectionBook;
using game::EventData;
using game::SaveManager;

namespace {

// Event 0 has both outcomes, event 1 only a good one, event 2 both.
const char* kCatalogue = R"({"data": [
  {"eventSprite": "e0", "goodInteraction": {"actionSprite": "g0", "description": {"ID": "a", "EN": "Good 0"}},
                        "badInteraction": {"actionSprite": "b0", "description": {"ID": "b", "EN": "Bad 0"}}},
  {"eventSprite": "e1", "goodInteraction": {"actionSprite": "g1", "description": {"ID": "c", "EN": "Good 1"}}},
  {"eventSprite": "e2", "goodInteraction": {"actionSprite": "g2", "description": {"ID": "d", "EN": "Good 2"}},
                        "badInteraction": {"actionSprite": "b2", "description": {"ID": "e", "EN": "Bad 2"}}}]})";

// Each "ref" in the book's component names an "id" further down, so both ends must change
// together. Ref 10 is the whole Good card, which can be hidden, while 11 and 12 are the picture
// and text inside it.
const char* kMain = R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "eventData": "ev"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Book", "active": false, "components": [{"type": "EventCollectionBook", "eventImage": {"ref": 2},
        "pageNum": {"ref": 3}, "nxtBtn": {"ref": 4}, "prbBtn": {"ref": 5}, "hiddenCard": "back", "hiddenEvent": "unknown",
        "GoodEvent": {"cardObject": {"ref": 10}, "eventCardImage": {"ref": 11}, "eventCardDesciption": {"ref": 12}},
        "BadEvent": {"cardObject": {"ref": 20}, "eventCardImage": {"ref": 21}, "eventCardDesciption": {"ref": 22}}}],
     "children": [
      {"name": "Event", "components": [{"type": "Image", "id": 2}]},
      {"name": "Page", "components": [{"type": "Label", "id": 3}]},
      {"id": 4, "name": "Next"}, {"id": 5, "name": "Prev"},
      {"id": 10, "name": "Good", "children": [{"name": "Image", "components": [{"type": "Image", "id": 11}]},
                                              {"name": "Text", "components": [{"type": "Label", "id": 12}]}]},
      {"id": 20, "name": "Bad", "children": [{"name": "Image", "components": [{"type": "Image", "id": 21}]},
                                             {"name": "Text", "components": [{"type": "Label", "id": 22}]}]}]}]}]})";

class EventBookTest : public test::GameTest {
protected:
    // The argument is pasted in as the value of eventsCollected, so it must be a complete JSON
    // array, "[]" for none. The book pointer stays null until this has run.
    void Open(const std::string& cards) {
        AssetIndex::Current().AddInMemory(AssetKind::Data, "ev", kCatalogue);
        for (const char* s : {"e0", "e1", "e2", "g0", "g1", "g2", "b0", "b2", "back", "unknown"})
            AssetIndex::Current().AddInMemory(AssetKind::Sprite, s, R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)");
        AddScene("Main", kMain);
        // Stored before the scene loads, so that the cards are there when the save is first read.
        store.SetString("save", R"({"eventsCollected": )" + cards + "}");
        app->Scenes().LoadNow("Main", false);
        // The manager gets a frame while the book is still inactive; the book then gets one of its
        // own before its labels are read.
        Frames(1);
        Find("Canvas/Book")->SetActive(true);
        Frames(1);
        book = Get<EventCollectionBook>("Canvas/Book");
    }
    ~EventBookTest() override { EventData::ClearCache(); }
    std::string Sprite(const std::string& path) { return Get<Image>(path)->sprite.Name(); }
    EventCollectionBook* book = nullptr;
};

}  // namespace

TEST_F(EventBookTest, ANewPlayerSeesThePlaceholderAndCardsFaceDown) {
    Open("[]");
    // The 3 is the number of events in the catalogue.
    EXPECT_EQ(Text("Canvas/Book/Page"), "0 / 3") << "the counter counts events met, not pages";
    EXPECT_EQ(Sprite("Canvas/Book/Event"), "unknown");
    EXPECT_EQ(Sprite("Canvas/Book/Good/Image"), "back");
    EXPECT_EQ(Sprite("Canvas/Book/Bad/Image"), "back");
    EXPECT_EQ(Text("Canvas/Book/Good/Text"), "");
    EXPECT_TRUE(Shown("Canvas/Book/Next"));
    EXPECT_FALSE(Shown("Canvas/Book/Prev"));
}

TEST_F(EventBookTest, MetOutcomesTurnTheirCardsAndOneSidedEventsShowOneCard) {
    // A card twice and a card of an event no longer in the catalogue count once and not at all.
    Open(R"([{"eventNum": 0, "goodInteractionCollected": false, "badInteractionCollected": true},
             {"eventNum": 1, "goodInteractionCollected": true}, {"eventNum": 1, "goodInteractionCollected": true},
             {"eventNum": 7, "goodInteractionCollected": true}])");
    // Only the bad side met: the event's own picture, the bad card up, the good one down.
    EXPECT_EQ(Sprite("Canvas/Book/Event"), "e0");
    EXPECT_EQ(Sprite("Canvas/Book/Bad/Image"), "b0");
    EXPECT_EQ(Text("Canvas/Book/Bad/Text"), "Bad 0");
    EXPECT_EQ(Sprite("Canvas/Book/Good/Image"), "back");
    // Four saved entries give 2: events 0 and 1 count, the repeat of 1 adds nothing, and 7 lies
    // outside 0 to 2.
    EXPECT_EQ(Text("Canvas/Book/Page"), "2 / 3");
    book->NxtPage();
    EXPECT_EQ(Text("Canvas/Book/Page"), "2 / 3") << "the same on every page";
    // Event 1 has no badInteraction, so the card object itself is hidden. An outcome that exists
    // but is not met keeps its card, with the back showing.
    EXPECT_FALSE(Shown("Canvas/Book/Bad")) << "no bad outcome, no card";
    EXPECT_EQ(Text("Canvas/Book/Good/Text"), "Good 1");
    EXPECT_TRUE(Shown("Canvas/Book/Prev"));
    book->NxtPage();
    EXPECT_TRUE(Shown("Canvas/Book/Bad")) << "the next event has both cards again";
    // Two steps from page 0 reach page 2, the last of three.
    EXPECT_FALSE(Shown("Canvas/Book/Next")) << "the last page";
    book->PrvPage();
    EXPECT_TRUE(Shown("Canvas/Book/Next"));
    book->PrvPage();
    EXPECT_FALSE(Shown("Canvas/Book/Prev"));
}
