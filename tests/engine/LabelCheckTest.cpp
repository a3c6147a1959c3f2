/*
 * Builds small canvas scenes as JSON text, runs them for a few frames and compares what
 * LabelCheck::Run() finds with the kinds expected. Scene and LabelIn make one plate with one
 * label, Cards makes two cards side by side, and the fixture supplies the plate's art under the
 * name the scenes use. Run() reads what the last frame showed, so each check loads a scene and
 * runs frames first. The later tests also read the font size each label settled on, alone or in a
 * size group.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/LabelCheck.h"
#include "engine/ui/UiSystem.h"
#include "support/RenderFixture.h"

namespace engine {
namespace {

const char* kPlateSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#FFB347"/></svg>)";

// One plate (400x120 reference px) and, as its child or its sibling drawn after it, a label.
std::string Scene(const std::string& label, bool labelIsChild = true, bool labelShown = true) {
    const std::string labelObject = R"({"name": "Text", "active": )" + std::string(labelShown ? "true" : "false") +
                                    R"(, "components": [)" + label + "]}";
    // Left without its closing brace, so that the label can still go inside the plate as a child
    // or, once the brace is added, follow it as a sibling.
    std::string plate = R"({"name": "Plate", "components": [{"type": "RectTransform", "sizeDelta": [400, 120]},
        {"type": "Image", "sprite": "test/plate"}])";
    plate += labelIsChild ? R"(, "children": [)" + labelObject + "]}" : "}, " + labelObject;
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + plate + "]}]}";
}

// Gives two components joined by a comma, to be put inside a "components" list. The text goes into
// the JSON unescaped, so it may hold no quote or backslash, and `extra` has to begin with its own
// comma.
std::string LabelIn(float w, float h, const std::string& text, const std::string& extra = "") {
    return R"({"type": "RectTransform", "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
           R"(]}, {"type": "Label", "text": ")" + text + R"(", "fontSize": 48)" + extra + "}";
}

class LabelCheckTest : public test::RenderTestBase {
protected:
    void SetUp() override {
        OpenScreen(540, 960);
        UiSystem::Install();
        // Has to be in the index before a scene that names "test/plate" is loaded.
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "test/plate", kPlateSvg);
    }
};

TEST_F(LabelCheckTest, FindsTextOffItsArtTooBigForItsBoxOrWithoutGlyphs) {
    using Kind = LabelFinding::Kind;
    // The plate is 400 wide. A centred box of 360 leaves 20 px on each side and one of 396 leaves
    // 2, so left-aligned text keeps off the edge in the first and touches it in the second. A box
    // of 700 reaches 150 px past both sides.
    const struct {
        const char* name;
        std::string scene;
        std::vector<Kind> expected;
    } cases[] = {
        {"fits its plate", Scene(LabelIn(360, 100, "Build")), {}},
        // The box is wider than the plate and the text fills it.
        {"runs past the plate", Scene(LabelIn(700, 100, "Build a cosy house", R"(, "wrap": false)")), {Kind::OffArt}},
        // Within the plate's rect but over its outline: a few px from the edge.
        {"touches the outline", Scene(LabelIn(396, 100, "Build", R"(, "alignment": "MiddleLeft")")), {Kind::OffArt}},
        {"keeps off the outline", Scene(LabelIn(360, 100, "Build", R"(, "alignment": "MiddleLeft")")), {}},
        // A label drawn on the plate counts even when it is not the plate's child.
        {"sibling on the plate", Scene(LabelIn(700, 100, "Build a cosy house", R"(, "wrap": false)"), false), {Kind::OffArt}},
        {"too long to shrink into its box",
         Scene(LabelIn(300, 60, "Build a cosy little house for everyone", R"(, "autoSize": true, "minFontSize": 40)")),
         {Kind::Overflow}},
        {"no font has the character", Scene(LabelIn(360, 100, "\U0010FFFD")), {Kind::MissingGlyphs}},
        // A word wider than the line shrinks rather than breaks, down to the smallest size.
        {"a long word shrinks whole", Scene(LabelIn(200, 100, "Espreguiçadeiras", R"(, "autoSize": true, "minFontSize": 12)")), {}},
        {"a long word cut at the smallest size",
         Scene(LabelIn(200, 110, "Espreguiçadeiras", R"(, "fontSize": 30, "autoSize": true, "minFontSize": 30)")), {Kind::CutWord}},
        {"hidden labels are not read", Scene(LabelIn(700, 100, "Build a cosy house", R"(, "wrap": false)"), true, false), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case's canvas would stay loaded and its label could be found
        // again.
        app->Scenes().UnloadAll();
        LoadSceneText("S", c.scene);
        Frames(2);
        std::vector<Kind> found;
        for (const LabelFinding& f : LabelCheck::Run()) {
            // A label under the plate has to be reported as "Canvas/Plate/Text" and a sibling as
            // "Canvas/Text", so the whole path is checked in either layout.
            EXPECT_EQ(f.path, "Canvas/" + std::string(f.path.find("Plate/") != std::string::npos ? "Plate/Text" : "Text"));
            found.push_back(f.kind);
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(LabelCheckTest, OnlyTheLabelsOfTheLastFrameAreRead) {
    LoadSceneText("S", Scene(LabelIn(700, 100, "Build a cosy house", R"(, "wrap": false)")));
    Frames(2);
    // Makes sure there is a finding to lose; otherwise the empty result below would prove nothing.
    ASSERT_EQ(LabelCheck::Run().size(), 1u);
    Find("Canvas/Plate/Text")->SetActive(false);
    Frames(1);
    EXPECT_TRUE(LabelCheck::Run().empty()) << "a label hidden since is not on the screen";
}


// Two cards side by side (a sliced plate 400x200 each, its face 30 px above the bottom), each with a
// label "Text" of the given box and text.
std::string Cards(const std::string& first, const std::string& second, const std::string& labelExtra = "",
                  float labelY = 0, float labelH = 100) {
    // `x` is the card's offset from the middle of the canvas. At -220 and 220 the 400 px cards
    // span -420 to -20 and 20 to 420, which leaves a gap of 40 between them.
    auto card = [&](const char* name, float x, const std::string& text) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [400, 200],
            "anchoredPosition": [)" + std::to_string(x) + R"(, 0]}, {"type": "Image", "sprite": "test/plate",
            "slice": {"left": 16, "top": 16, "right": 16, "bottom": 16},
            "frame": {"left": 10, "top": 10, "right": 10, "bottom": 30}}], "children": [{"name": "Text", "components": [
            {"type": "RectTransform", "sizeDelta": [360, )" + std::to_string(labelH) + R"(], "anchoredPosition": [0, )" +
               std::to_string(labelY) + R"(]}, {"type": "Label", "text": ")" + text +
               R"(", "fontSize": 40, "autoSize": true, "minFontSize": 16)" + labelExtra + "}]}]}";
    };
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           card("A", -220, first) + ", " + card("B", 220, second) + "]}]}";
}

TEST_F(LabelCheckTest, TextKeepsToTheFaceOfItsCardAndCardsOfAKindToOneSize) {
    using Kind = LabelFinding::Kind;
    // In the bottom band case the card reaches from -100 to 100 and its face starts at -70. A
    // label 100 high at y -45 spans -95 to 5, so text aligned to its lower edge lies below the
    // face though still inside the card.
    const std::string shortText = "Build", longText = "Build a cosy little house for every fluffy on the island";
    const struct {
        const char* name;
        std::string scene;
        std::vector<Kind> expected;
    } cases[] = {
        {"on the face", Cards(shortText, shortText), {}},
        // Inside the card's rect but down on its bottom band.
        {"on the bottom band", Cards(shortText, shortText, R"(, "alignment": "LowerCenter")", -45, 100),
         {Kind::OffArt, Kind::OffArt}},
        // The second card's text shrinks to fit; the first keeps its size.
        {"two sizes side by side", Cards(shortText, longText), {Kind::MixedSizes}},
        {"one size group", Cards(shortText, longText, R"(, "sizeGroup": "Cards")"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelCheck::Forget();
        app->Scenes().UnloadAll();
        LoadSceneText("S", c.scene);
        Frames(2);
        std::vector<Kind> found;
        for (const LabelFinding& f : LabelCheck::Run()) found.push_back(f.kind);
        EXPECT_EQ(found, c.expected);
    }
    // Grouped, both show the size the longer text needs.
    const auto* a = Find("Canvas/A/Text")->GetComponent<Label>();
    // This reads the scene the loop loaded last, so "one size group" has to stay the last case in
    // the table.
    const auto* b = Find("Canvas/B/Text")->GetComponent<Label>();
    EXPECT_LT(b->Metrics().fontSize, 40.0f);
    EXPECT_EQ(a->Metrics().fontSize, b->Metrics().fontSize);
}

TEST_F(LabelCheckTest, ASizeGroupFitsTheTextsOfPagesNotShown) {
    const std::string shortText = "Build", longText = "Build a cosy little house for every fluffy on the island";
    LabelCheck::Forget();
    LoadSceneText("S", Cards(shortText, shortText, R"(, "sizeGroup": "Pages")"));
    Frames(2);
    const auto* a = Find("Canvas/A/Text")->GetComponent<Label>();
    // Both shown texts are short, so the group keeps the full size of 40 that Cards asks for.
    EXPECT_EQ(a->Metrics().fontSize, 40.0f);
    // Hands the group a text that no label in the scene shows; from here on the shared size has to
    // fit it too.
    Label::SetGroupTexts("Pages", {longText});
    Frames(2);
    EXPECT_LT(a->Metrics().fontSize, 40.0f) << "a card on another page needs a smaller size";
    const float paged = a->Metrics().fontSize;
    // The group already allowed for this very text in a box of the same size, so really showing it
    // must leave the size exactly as it was.
    Find("Canvas/B/Text")->GetComponent<Label>()->SetText(longText);
    Frames(2);
    EXPECT_EQ(a->Metrics().fontSize, paged) << "turning to that page changes no size";
    // The texts were set by a static call and belong to no scene object, so they are emptied here
    // for the tests that come after.
    Label::SetGroupTexts("Pages", {});
}
}  // namespace
}  // namespace engine
