/*
 * Checks a fish book that shows three entries per page, for catalogues of different sizes. Small
 * builders assemble the catalogue and scene JSON, and the fixture's Open resets shared state,
 * installs them with a save of caught fish and activates the book. Page condenses the three
 * displays into one string, so a test can compare a whole page at once. Open may be called
 * repeatedly within one test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/books/FishCollectionBook.h"
#include "game/core/GameManager.h"
#include "game/fishing/FishData.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::FishCollectionBook;
using game::FishData;
using game::SaveManager;

namespace {

// The separator goes before every entry but the first, so n = 0 still gives a valid empty array.
// Names follow the index: n = 2 gives "Fish 0" and "Fish 1".
std::string Catalogue(int n) {
    std::string out = R"({"data": [)";
    for (int i = 0; i < n; ++i)
        out += std::string(i ? ", " : "") + R"({"fishName": {"ID": "n", "EN": "Fish )" + std::to_string(i) +
               R"("}, "fishDesc": {"ID": "d", "EN": "Words )" + std::to_string(i) + R"("}})";
    return out + "]}";
}

// Each display takes a block of ten ids: i = 1 gives object 20, icon 21, name 22 and description
// 23. Starting at 10 keeps them clear of ids 2 to 4, used by the count and page buttons.
std::string Display(int i) {
    std::string n = std::to_string(i), id = std::to_string(10 + 10 * i);
    return R"({"id": )" + id + R"(, "name": "Fish)" + n + R"(", "children": [
        {"name": "Icon", "components": [{"type": "Image", "id": )" + std::to_string(11 + 10 * i) + R"(}]},
        {"name": "Name", "components": [{"type": "Label", "id": )" + std::to_string(12 + 10 * i) + R"(}]},
        {"name": "Desc", "components": [{"type": "Label", "id": )" + std::to_string(13 + 10 * i) + R"(}]}]})";
}

// Repeats the id arithmetic of Display, so the two must change together or the refs point at the
// wrong parts.
std::string Record(int i) {
    return R"({"slotObject": {"ref": )" + std::to_string(10 + 10 * i) + R"(}, "fishIcon": {"ref": )" + std::to_string(11 + 10 * i) +
           R"(}, "nameTMP": {"ref": )" + std::to_string(12 + 10 * i) + R"(}, "desc": {"ref": )" + std::to_string(13 + 10 * i) + "}}";
}

std::string Main() {
    return R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "fishData": "fc"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Book", "active": false, "components": [{"type": "FishCollectionBook", "collectionNum": {"ref": 2},
        "nxtBtn": {"ref": 3}, "prvBtn": {"ref": 4}, "fishes": [)" + Record(0) + ", " + Record(1) + ", " + Record(2) + R"(]}],
     "children": [{"name": "Count", "components": [{"type": "Label", "id": 2}]}, {"id": 3, "name": "Next"}, {"id": 4, "name": "Prev"},
                  )" + Display(0) + ", " + Display(1) + ", " + Display(2) + "]}]}]}";
}

class FishBookTest : public test::GameTest {
protected:
    // Clearing comes first because the save data and fish cache are static and the asset name "fc"
    // is reused: a catalogue left from an earlier call could otherwise hide the new count. It also
    // covers leftovers from a previous test.
    void Open(int fishCount, const std::string& caught) {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        FishData::ClearCache();
        AssetIndex::Current().AddInMemory(AssetKind::Data, "fc", Catalogue(fishCount));
        AddScene("Main", Main());
        store.SetString("save", R"({"fishesCollected": )" + caught + "}");
        app->Scenes().LoadNow("Main", false);
        Frames(1);
        Find("Canvas/Book")->SetActive(true);
        // Fetched anew on each call, since the previous book went away with its unloaded scene.
        book = Get<FishCollectionBook>("Canvas/Book");
    }
    // What the page shows: each display's name, "-" for a hidden one.
    std::string Page() {
        std::string out;
        for (int i = 0; i < 3; ++i) {
            std::string path = "Canvas/Book/Fish" + std::to_string(i);
            out += (i ? "|" : "") + (Shown(path) ? Text(path + "/Name") : std::string("-"));
        }
        return out;
    }
    FishCollectionBook* book = nullptr;
};

}  // namespace

TEST_F(FishBookTest, ANewPlayerSeesSilhouettesAndTheCount) {
    Open(5, "[]");
    EXPECT_EQ(Text("Canvas/Book/Count"), "0 / 5");
    EXPECT_EQ(Page(), "???|???|???");
    EXPECT_EQ(Text("Canvas/Book/Fish0/Desc"), "???");
    // A red channel near zero stands for the darkened icon of an uncaught fish.
    EXPECT_LT(Get<Image>("Canvas/Book/Fish0/Icon")->color.r, 0.2f);
    EXPECT_TRUE(Shown("Canvas/Book/Next"));
    EXPECT_FALSE(Shown("Canvas/Book/Prev"));
}

TEST_F(FishBookTest, PagesOfThreeWithThePageButtonsAtTheEnds) {
    struct Case {
        int fish;
        // A null entry ends the list early. Seven fish split 3 + 3 + 1, so the third page has one
        // display; three fish fill the first page, and one press leads to a page with every
        // display hidden.
        const char* pages[3];  // pages after 0, 1 and 2 presses of Next
        bool nextOnLastPage;
    } cases[] = {
        {6, {"Fish 0|???|Fish 2", "???|???|???", nullptr}, false},
        {7, {"Fish 0|???|Fish 2", "???|???|???", "???|-|-"}, false},
        {3, {"Fish 0|???|Fish 2", "-|-|-", nullptr}, false},
    };
    for (const Case& c : cases) {
        // Adds the fish count to failure messages, which would otherwise not tell which case
        // failed.
        SCOPED_TRACE(c.fish);
        Open(c.fish, "[0, 2]");
        EXPECT_EQ(Text("Canvas/Book/Count"), "2 / " + std::to_string(c.fish));
        EXPECT_EQ(Page(), c.pages[0]);
        EXPECT_TRUE(Shown("Canvas/Book/Next")) << "shown when the book opens";
        int presses = 0;
        // The bound is tested first, so pages[3] is never read when two presses have been made.
        while (presses < 2 && c.pages[presses + 1]) {
            book->NextPage();
            ++presses;
            EXPECT_EQ(Page(), c.pages[presses]);
            EXPECT_TRUE(Shown("Canvas/Book/Prev"));
        }
        EXPECT_EQ(Shown("Canvas/Book/Next"), c.nextOnLastPage);
        // Undoes exactly as many presses as were made, which must lead back to the first page with
        // its original content.
        for (; presses > 0; --presses) book->PreviousPage();
        EXPECT_FALSE(Shown("Canvas/Book/Prev"));
        EXPECT_EQ(Page(), c.pages[0]);
    }
}
