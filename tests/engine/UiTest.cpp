/*
 * Checks the UI layer from scene text to finished pixels: each test opens a screen of a chosen
 * size, loads a scene written as JSON, runs frames and then reads back pixels, rects, counters or
 * draw statistics. Layout is written for a 1080×1920 reference canvas, so in the usual 540×960
 * window one reference px is half a screen px, and screen y grows upwards from the bottom. Open
 * comes first in a test, because the scenes name sprites that it registers, and a frame has to run
 * between a change and the pixels that show it. The pointer helpers run their own frames. The
 * tests on dims also depend on time, counting frames of a sixtieth of a second against a tenth of
 * a second.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>

#include "engine/core/ActionList.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenMapping.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldViewport.h"
#include "support/RenderFixture.h"

using namespace engine;
using test::EngineTest;

namespace {

// 96×96: red 32 px corners, green edges, blue middle, so nine-slice pieces can be told apart.
const char* kNineSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
  <rect x="0" y="0" width="96" height="96" fill="#00FF00"/>
  <rect x="32" y="32" width="32" height="32" fill="#0000FF"/>
  <rect x="0" y="0" width="32" height="32" fill="#FF0000"/><rect x="64" y="0" width="32" height="32" fill="#FF0000"/>
  <rect x="0" y="64" width="32" height="32" fill="#FF0000"/><rect x="64" y="64" width="32" height="32" fill="#FF0000"/>
</svg>)";
const char* kRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64"><rect width="64" height="64" fill="#FF0000"/></svg>)";
const char* kBlueSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64"><rect width="64" height="64" fill="#0000FF"/></svg>)";

// A canvas holding a white full-screen backdrop and the given objects.
std::string CanvasScene(const std::string& children, int sortingOrder = 0, const std::string& name = "Canvas") {
    // Back is written as the first child, so what the caller passes is drawn over it, and it takes
    // no taps. The children are JSON objects separated by commas with no leading comma; for an
    // empty string the joining comma is left out too, since a trailing one would not be valid
    // JSON.
    return R"({"objects": [)" + std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Canvas", "sortingOrder": )" +
           std::to_string(sortingOrder) + R"(}], "children": [
      {"name": "Back", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                      {"type": "Image", "color": "#FFFFFF", "raycastTarget": false}]})" +
           (children.empty() ? "" : ", " + children) + "]}]}";
}

// Shared by the tests below, ScreenShapeTest included: it adds the test sprites, pointer gestures
// that run their own frames, and a count of dark pixels for text, whose exact shape a test should
// not depend on.
class UiTest : public test::RenderTestBase {
protected:
    // Registers the sprites in memory under the ids that scene text uses, so the tests need no
    // picture files. Call it before loading a scene that names one of them.
    void Open(int w, int h) {
        OpenScreen(w, h);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "test/nine", kNineSvg);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "test/red", kRedSvg);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "test/blue", kBlueSvg);
    }
    // Pixels inside a screen rect darker than mid-grey (text ink on white).
    int InkIn(const ScreenRect& r) const {
        // The bounds are cut to whole pixels and the far edges are left out, so two rects that
        // meet at a whole pixel do not count the same column or row twice.
        int ink = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) {
                Color c = device->ReadPixel(x, y);
                // The three channels of mid-grey add up to 1.5. Strong colours count as ink as
                // well: pure red adds up to 1, while a faint glyph edge nearer white than black
                // does not count.
                if (c.r + c.g + c.b < 1.5f) ++ink;
            }
        return ink;
    }
    // Runs a frame after the event, so a test can look at the pressed state straight away. Pixels
    // that show the press may want one frame more, which the held-button test adds itself.
    void Press(Vec2 p) {
        app->GetInput().PointerDown(p);
        Frames(1);
    }
    void Move(Vec2 p) {
        app->GetInput().PointerMove(p);
        Frames(1);
    }
    // Runs two frames, not one: the held-button test reads pixels straight after a release and
    // expects the normal look to be back on the screen.
    void Release(Vec2 p) {
        app->GetInput().PointerUp(p);
        Frames(2);
    }
    // Writes nothing when the variable is unset, so an ordinary run leaves no files. With it set,
    // the name "image" gives ui-image.png in that directory.
    void Shot(const char* name) const {
        // Set TINY_UI_SHOTS=DIR to look at what the tests draw.
        if (const char* dir = std::getenv("TINY_UI_SHOTS")) device->SavePng(std::string(dir) + "/ui-" + name + ".png");
    }
};

}  // namespace

// ---------------------------------------------------------------- layout

TEST_F(UiTest, UiPositionsAreScreenPixelsAndRectsFollowAnchors) {
    Open(540, 960);  // half the reference canvas
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Centre", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}]},
      {"name": "TopRight", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                           "anchoredPosition": [-20, -40], "sizeDelta": [300, 100]}]},
      {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                        "anchoredPosition": [0, 100], "sizeDelta": [-80, 400]}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}]},
                    {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-30, 30]}]}]}
    )"));
    // With no anchors given the object sits at the canvas's middle, 540 × 960 halved. The 200×100
    // reference size is 100×50 on the screen, so the rect starts at 270 - 50 = 220 and 480 - 25 =
    // 455.
    Vec3 centre = Find("Canvas/Centre")->transform.Position();
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 480);
    ScreenRect r = Get<RectTransform>("Canvas/Centre")->GetScreenRect();
    EXPECT_FLOAT_EQ(r.x, 220);
    EXPECT_FLOAT_EQ(r.y, 455);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 50);

    // Pivot at its top-right corner, 20 and 40 reference px in from the canvas's.
    Vec3 tr = Find("Canvas/TopRight")->transform.Position();
    EXPECT_FLOAT_EQ(tr.x, 540 - 10);
    EXPECT_FLOAT_EQ(tr.y, 960 - 20);
    // The position is the pivot's, but the rect is given by its bottom-left corner. With the pivot
    // at the top right that corner lies a whole size away: 300 × 100 reference px are 150 × 50 on
    // the screen.
    r = Get<RectTransform>("Canvas/TopRight")->GetScreenRect();
    EXPECT_FLOAT_EQ(r.x, 530 - 150);
    EXPECT_FLOAT_EQ(r.y, 940 - 50);

    // Stretched across with 40 px margins; its stretched child fills it less 10 each side.
    RectTransform* panel = Get<RectTransform>("Canvas/Panel");
    // Size is in reference px, unlike GetScreenRect: the anchors span 1080 and the size delta of
    // -80 leaves 1000. On the screen the panel runs from x = 20 to 520 and from y = 50 to 250, and
    // Fill is 5 screen px inside that on each side.
    EXPECT_EQ(panel->Size(), (Vec2{1000, 400}));
    r = Get<RectTransform>("Canvas/Panel/Fill")->GetScreenRect();
    EXPECT_FLOAT_EQ(r.x, 25);
    EXPECT_FLOAT_EQ(r.y, 55);
    EXPECT_FLOAT_EQ(r.w, 490);
    EXPECT_FLOAT_EQ(r.h, 190);

    // Resizing the parent keeps a child's place against its anchors (bottom-right here).
    Vec3 corner = Find("Canvas/Panel/Corner")->transform.Position();
    // The anchor is the panel's bottom-right corner, (520, 50) on the screen, and the offset of
    // (-30, 30) reference px is (-15, 15) there.
    EXPECT_FLOAT_EQ(corner.x, 520 - 15);
    EXPECT_FLOAT_EQ(corner.y, 50 + 15);
    // The width becomes 1080 - 280 = 800 reference px, so the panel now spans x = 70 to 470. It
    // grows upwards from its bottom pivot, which is why the child's y must not change.
    panel->SetSizeDelta({-280, 600});  // 100 screen px narrower, taller
    // No frame runs between the resize and the next read, so the child is brought up to date by
    // hand.
    Get<RectTransform>("Canvas/Panel/Corner")->Sync();
    corner = Find("Canvas/Panel/Corner")->transform.Position();
    EXPECT_FLOAT_EQ(corner.x, 470 - 15);
    EXPECT_FLOAT_EQ(corner.y, 50 + 15);
    // The anchors now span 0 to 540 reference px, whose middle is 270, or 135 on the screen. The
    // anchored position is an offset from the anchors and stays as it was; the place on the screen
    // is what moves.
    panel->SetAnchors({0, 0}, {0.5f, 0});  // half as wide, still centred on the anchors' span
    EXPECT_EQ(panel->AnchoredPosition(), (Vec2{0, 100}));
    EXPECT_FLOAT_EQ(Find("Canvas/Panel")->transform.Position().x, 135);
}

TEST_F(UiTest, SettingTheScreenPositionMovesTheUiObjectThere) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Heart", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image", "color": "#FF0000"}]},
      {"name": "Counter", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [200, -100]}]},
      {"name": "Late", "active": false, "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-100, 100]}]}
    )"));
    GameObject* heart = Find("Canvas/Heart");
    Vec3 target = Find("Canvas/Counter")->transform.Position();
    // The anchor is the canvas's top-left corner, (0, 1920) in reference px; adding (200, -100)
    // gives (200, 1820), which halves to (100, 910).
    EXPECT_FLOAT_EQ(target.x, 100);
    EXPECT_FLOAT_EQ(target.y, 910);
    // Written in screen px straight to the transform, past the RectTransform. The layout has to
    // take this over as a new anchored position, or the next frame would put the object back.
    heart->transform.SetPosition({100, 200, 0});
    Frames(1);
    EXPECT_EQ(At(100, 200), "#FF0000");
    // The heart reaches 10 screen px to each side of its centre, so 12 px along is already
    // backdrop.
    EXPECT_EQ(At(100 + 12, 200), "#FFFFFF") << "40 reference px is 20 screen px";
    // Back from screen to reference px the point (100, 200) doubles to (200, 400), and the centre
    // anchor at (540, 960) is taken off, giving (-340, -560).
    EXPECT_EQ(heart->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{200 - 540, 400 - 960}));
    // The target was read from another UI object's transform and goes in unchanged: both speak
    // screen px, though the two objects have different anchors.
    heart->transform.SetPosition(target);
    Frames(1);
    EXPECT_EQ(At(100, 910), "#FF0000");
    // Hidden when loaded: still in its place when asked before it is shown.
    EXPECT_FLOAT_EQ(Find("Canvas/Late")->transform.Position().x, 490);
    // The y is read right after the object is shown, with no frame in between, so its place must
    // not depend on a later layout pass.
    Find("Canvas/Late")->SetActive(true);
    EXPECT_FLOAT_EQ(Find("Canvas/Late")->transform.Position().y, 50);
}

// ---------------------------------------------------------------- drawing

TEST_F(UiTest, AnImageFillsItsRectAndAPlainOneIsItsColour) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Red", "components": [{"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [200, 100]},
                                     {"type": "Image", "sprite": "test/red"}]},
      {"name": "Fade", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                      {"type": "Image", "color": [0, 0, 0, 0]}]}
    )"));
    // Fade already covers the whole screen here with alpha 0. The colours read below show that a
    // fully clear image leaves what is under it alone.
    Frames(1);
    Shot("image");
    // Centre (320, 480), 100×50 on the screen.
    EXPECT_EQ(At(320, 480), "#FF0000");
    // The rect spans x = 270 to 370 and y = 455 to 505. The points inside and outside it lie 2 or
    // 3 px from an edge, which catches a wrong size or a small shift but not a blended edge row.
    EXPECT_EQ(At(272, 457), "#FF0000");
    EXPECT_EQ(At(367, 503), "#FF0000");
    EXPECT_EQ(At(267, 480), "#FFFFFF");
    EXPECT_EQ(At(373, 480), "#FFFFFF");
    EXPECT_EQ(At(320, 508), "#FFFFFF");
    EXPECT_EQ(At(320, 452), "#FFFFFF");
    // The game fades the screen by animating the plain image's colour.
    Get<Image>("Canvas/Fade")->SetColor({0, 0, 0, 1});
    // Fade is the last sibling, so once opaque it covers both the red image and the backdrop.
    Frames(1);
    EXPECT_EQ(At(320, 480), "#000000");
    EXPECT_EQ(At(5, 5), "#000000");
}

TEST_F(UiTest, FillAmountShowsOnlyThatPartOfTheImage) {
    // The image spans x = 170 to 370 and y = 380 to 580. Half a horizontal fill ends at x = 270,
    // so the plain image's points at 265 and 275 lie on either side of that edge; half a vertical
    // fill counts from the bottom and ends at y = 480.
    struct Case {
        const char* method;
        const char* sprite;
        Vec2 filled, empty;  // screen points in a 200×200 px image centred at (270, 480)
    } cases[] = {
        {"Horizontal", "test/red", {175, 480}, {365, 480}},
        {"Horizontal", "", {265, 400}, {275, 560}},
        {"Vertical", "test/red", {270, 385}, {270, 575}},
        {"Radial360", "test/red", {300, 560}, {240, 560}},  // a quarter: clockwise from the top
        {"Radial360", "", {360, 500}, {360, 460}},
    };
    Open(540, 960);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.sprite);
        // A quarter turn clockwise from the top fills the upper right quadrant alone, so (300,
        // 560) is filled and (240, 560) is not. In the second radial case (360, 500) and (360,
        // 460) lie on either side of the sweep's last edge at y = 480.
        float amount = std::string(c.method) == "Radial360" ? 0.25f : 0.5f;
        // An empty sprite name leaves the key out and colours a plain image red instead. Both
        // kinds are drawn red that way and can share the same expected colours, though one has a
        // picture and the other has none.
        std::string sprite = *c.sprite ? std::string(R"("sprite": ")") + c.sprite + "\", " : R"("color": "#FF0000", )";
        LoadSceneText("S", CanvasScene(R"({"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [400, 400]},
            {"type": "Image", )" + sprite + R"("fillMethod": ")" + c.method + R"(", "fillAmount": )" + std::to_string(amount) + "}]}"));
        Frames(1);
        EXPECT_EQ(At(int(c.filled.x), int(c.filled.y)), "#FF0000");
        EXPECT_EQ(At(int(c.empty.x), int(c.empty.y)), "#FFFFFF");
        // Starts the next case from an empty scene, so Canvas/Bar and the pixels belong to that
        // case alone.
        app->Scenes().UnloadAll();
    }
}

TEST_F(UiTest, NineSliceCornersKeepTheirSizeWhenStretched) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [800, 400]},
        {"type": "Image", "sprite": "test/nine", "slice": {"left": 32, "top": 32, "right": 32, "bottom": 32}}]},
      {"name": "Small", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "anchoredPosition": [20, 20], "sizeDelta": [40, 40]},
        {"type": "Image", "sprite": "test/nine", "slice": {"left": 32, "top": 32, "right": 32, "bottom": 32}}]}
    )"));
    Frames(1);
    Shot("nine-slice");
    // 400×200 on the screen from (70, 380); corners are 32 reference px = 16 screen px.
    EXPECT_EQ(At(72, 382), "#FF0000");
    // The corner ends at x = 86 and y = 396, so this point is just within it and the next one, at
    // x = 88, just past it. If the whole picture were stretched, a corner would take a third of
    // the width, 133 px, and (88, 382) would still be red.
    EXPECT_EQ(At(84, 394), "#FF0000");
    EXPECT_EQ(At(88, 382), "#00FF00") << "past the corner: the bottom edge";
    EXPECT_EQ(At(72, 398), "#00FF00") << "above the corner: the left edge";
    EXPECT_EQ(At(467, 577), "#FF0000");
    EXPECT_EQ(At(455, 565), "#FF0000");
    // The right-hand corners begin at x = 470 - 16 = 454, so 450 is on the top edge and 455 above
    // is in the corner.
    EXPECT_EQ(At(450, 577), "#00FF00");
    EXPECT_EQ(At(270, 480), "#0000FF") << "the middle stretches";
    EXPECT_EQ(At(270, 384), "#00FF00");
    // The bottom border is 16 px high from y = 380. At 400 the middle has begun, while 384 is
    // still in the edge.
    EXPECT_EQ(At(270, 400), "#0000FF");
    // Smaller than its borders: corners shrink to share the rect, no middle at all.
    EXPECT_EQ(At(11, 11), "#FF0000");
    // The rect is 20 screen px square from (10, 10), but two borders of 16 would need 32. Each
    // corner gets 10 px instead, so this point is in the top-right corner, while (11, 11) is in
    // the bottom-left one.
    EXPECT_EQ(At(28, 28), "#FF0000");
}

TEST_F(UiTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    Open(540, 960);
    // A spans x = 220 to 320 and B x = 270 to 370, so they overlap from 270 to 320. The test reads
    // x = 290, where both lie, and x = 250, where there is A alone.
    const char* boxes = R"(
      {"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "color": "#FF0000"}]},
      {"name": "B", "components": [{"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [200, 200]}, {"type": "Image", "color": "#0000FF"}]})";
    LoadSceneText("S", CanvasScene(boxes));
    Frames(1);
    EXPECT_EQ(At(290, 480), "#0000FF");
    EXPECT_EQ(At(250, 480), "#FF0000");
    Find("Canvas/A")->SetAsLastSibling();
    Frames(1);
    EXPECT_EQ(At(290, 480), "#FF0000") << "brought to front";

    // A second canvas, loaded later but sorted below: the first one covers it.
    AddScene("Under", R"({"objects": [{"name": "Under", "components": [{"type": "Canvas", "sortingOrder": -1}], "children": [
      {"name": "G", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [200, 200]}, {"type": "Image", "color": "#00FF00"}]}]}]})");
    // The first scene stays loaded, so the two canvases are on the screen together and their
    // sorting orders decide. G is centred at y = 480 + 150 = 630, clear of A and B, which end at
    // 530.
    app->Scenes().LoadNow("Under", true);
    Frames(1);
    EXPECT_EQ(At(270, 630), "#FFFFFF") << "under the first canvas's backdrop";
    // The order is a plain field with no setter, so the new value has to be noticed when the next
    // frame is drawn.
    Get<Canvas>("Under")->sortingOrder = 1;
    Frames(1);
    EXPECT_EQ(At(270, 630), "#00FF00");
}

TEST_F(UiTest, TheInterfaceKeepsToTheCanvasInALandscapeWindowAndItsBackdropFillsIt) {
    Open(960, 540);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Mid", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "color": "#FF0000"}]},
      {"name": "Wide", "components": [{"type": "RectTransform", "anchoredPosition": [0, 500], "sizeDelta": [3000, 100]}, {"type": "Image", "color": "#0000FF"}]}
    )"));
    Frames(1);
    Shot("letterbox");
    // 1080×1920 at 540/1920: 303.75 px wide, from x = 328.1; the white backdrop over all of it
    // reaches the window's edges.
    EXPECT_EQ(At(480, 270), "#FF0000");
    EXPECT_EQ(At(335, 100), "#FFFFFF");
    EXPECT_EQ(At(625, 100), "#FFFFFF");
    EXPECT_EQ(At(2, 100), "#FFFFFF");
    EXPECT_EQ(At(957, 537), "#FFFFFF");
    // Wide is centred at y = 270 + 500 × 0.28125 = 410.6, so row 411 runs through it. The canvas
    // starts at x = 328.1: 320 is just outside it, where the backdrop shows, and 335 just inside.
    EXPECT_EQ(At(320, 411), "#FFFFFF") << "UI wider than the canvas is cut at its edge";
    EXPECT_EQ(At(335, 411), "#0000FF");
    Vec3 mid = Find("Canvas/Mid")->transform.Position();
    // The transform's position counts from the window's corner, not from the canvas's, so the
    // middle is 960 / 2 and not half of 303.75.
    EXPECT_FLOAT_EQ(mid.x, 480);
    EXPECT_FLOAT_EQ(mid.y, 270);
}

TEST_F(UiTest, ALabelDrawsItsGlyphsInsideItsBoxOnly) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Title", "components": [{"type": "RectTransform", "sizeDelta": [600, 120]},
                                       {"type": "Label", "text": "Hello <b>isles</b>", "fontSize": 72}]},
      {"name": "Left", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [600, 100]},
                                      {"type": "Label", "text": "Left", "alignment": "MiddleLeft"}]},
      {"name": "Free", "position": [540, 300], "components": [{"type": "Label", "text": "Free"}]}
    )"));
    Frames(1);
    Shot("label");
    ScreenRect box = Get<RectTransform>("Canvas/Title")->GetScreenRect();  // 300×60 at (120, 450)
    EXPECT_GT(InkIn(box), 300);
    // The four bands checked here are 18 px wide and begin 2 px off the box, one on each side, so
    // glyphs spilling over an edge would be counted.
    EXPECT_EQ(InkIn({box.x - 20, box.y - 20, box.w + 40, 18}), 0);
    EXPECT_EQ(InkIn({box.x - 20, box.y + box.h + 2, box.w + 40, 18}), 0);
    EXPECT_EQ(InkIn({box.x - 20, box.y, 18, box.h}), 0);
    EXPECT_EQ(InkIn({box.x + box.w + 2, box.y, 18, box.h}), 0);
    ScreenRect left = Get<RectTransform>("Canvas/Left")->GetScreenRect();
    // The box is 300 px wide. Ink in the first 60 px and none in the last 100 tells left alignment
    // from centred text, which would leave the two ends alike.
    EXPECT_GT(InkIn({left.x, left.y, 60, left.h}), 50) << "left aligned";
    EXPECT_EQ(InkIn({left.x + left.w - 100, left.y, 100, left.h}), 0);
    EXPECT_EQ(Get<Label>("Canvas/Title")->Metrics().missingGlyphs, 0);
    // No rect of its own: the text's own size, centred on the object at (270, 150).
    EXPECT_GT(InkIn({220, 130, 50, 40}), 20);
    // Ink on both sides of x = 270 shows that the text is centred there and not started there. The
    // empty strips further out show that its box fits the text and is less than 120 px wide.
    EXPECT_GT(InkIn({270, 130, 50, 40}), 20);
    EXPECT_EQ(InkIn({150, 130, 60, 40}), 0);
    EXPECT_EQ(InkIn({330, 130, 60, 40}), 0);
}

TEST_F(UiTest, ALabelTooSmallForItsTextSaysSoOncePerText) {
    Open(540, 960);
    // Opened before the scene is loaded, so a message from the first layout is caught as well.
    LogCapture log;
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Tight", "components": [{"type": "RectTransform", "sizeDelta": [200, 60]},
        {"type": "Label", "text": "Far too many words for so small a box", "fontSize": 60, "autoSize": true, "minFontSize": 36}]}
    )"));
    // Several frames with the same text, so that a message given on each frame would be counted
    // more than once.
    Frames(3);
    EXPECT_FALSE(Get<Label>("Canvas/Tight")->Metrics().fits);
    EXPECT_EQ(log.Count("Canvas/Tight: the text does not fit its box even at 36 px"), 1);
    Get<Label>("Canvas/Tight")->SetText("Fits");
    Frames(1);
    // The capture is not emptied in between, so a count that stays at 1 means the new text added
    // nothing.
    EXPECT_EQ(log.Count("does not fit"), 1) << "a text that fits says nothing";
}

// A text typed into a label a letter at a time (a dialogue box) is laid out once as the
// whole: each letter shows where it will stay, none before it is typed, and the label is
// rasterised once for the sentence.
TEST_F(UiTest, ATypedTextShowsEachLetterWhereItStaysAndIsRasterisedOnce) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"({"name": "Box", "components": [{"type": "RectTransform", "sizeDelta": [800, 400]},
      {"type": "Label", "text": "", "fontSize": 50, "autoSize": true, "minFontSize": 30}]})"));
    Label* label = Get<Label>("Canvas/Box");
    const ScreenRect box{270 - 200, 480 - 100, 400, 200};
    // The box's pixels, one call.
    auto picture = [&] {
        // The pixels are read straight from SDL in one go and compared as whole numbers. The box
        // is the label's 800×400 reference px, which is 400×200 on the screen.
        std::vector<Uint32> px(400 * 200);
        // SDL counts rows from the top while the screen rects here count from the bottom. The
        // box's upper edge at y = 580 is therefore row 960 - 580 = 380.
        SDL_Rect r{70, 960 - 580, 400, 200};
        SDL_RenderReadPixels(device->Sdl(), &r, SDL_PIXELFORMAT_ARGB8888, px.data(), 400 * 4);
        return px;
    };
    auto ink = [](const std::vector<Uint32>& px) {
        // The mask drops the alpha byte. Any pixel that is not pure white counts, so faint glyph
        // edges are included, which InkIn would leave out.
        return std::count_if(px.begin(), px.end(), [](Uint32 p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
    };
    struct Typed {
        std::string text;
        bool more = true;  // shows more than the one before (false: the same)
    };
    // Each case types growing beginnings of one text. The second stops in the middle of opening
    // and closing tags, where the shown picture must stay the same until the next real letter
    // arrives.
    struct Case {
        const char* name;
        std::string whole;
        std::vector<Typed> typed;  // in order
    } cases[] = {
        {"sentences over three lines, centred and shrunk to fit",
         "Welcome to Tiny Isles! This little island has no fluffies yet. Let's build something they will love!",
         {{"W"}, {"Welcome to Tiny"}, {"Welcome to Tiny Isles! This little island"},
          {"Welcome to Tiny Isles! This little island has no fluffies yet. Let's"}}},
        {"typed into a tag, no letter of it shows", "Tap <b>Build</b> now",
         {{"Tap"}, {"Tap <", false}, {"Tap <b", false}, {"Tap <b>", false}, {"Tap <b>B"}, {"Tap <b>Build"}, {"Tap <b>Build</", false}, {"Tap <b>Build</b", false}, {"Tap <b>Build</b> n"}}},
        {"Thai marks above and below", "ยินดีต้อนรับสู่เกาะเล็กๆ นี้ ยังไม่มีฟลัฟฟี่เลย",
         {{"ยิ"}, {"ยินดีต้อน"}, {"ยินดีต้อนรับสู่เกาะเล็กๆ นี้ ยังไม่"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the goal cleared, the whole text is laid out on its own first. Its picture is what
        // each typed step is compared with, so it must not come from the typing path that is being
        // tested.
        label->SetTypingGoal("");
        label->SetText(c.whole);
        Frames(1);
        const std::vector<Uint32> whole = picture();
        // Stops here if the text drew next to nothing: on a blank picture the check for pixels
        // astray would pass without proving a thing.
        ASSERT_GT(ink(whole), 100);
        // Taken after the whole text has been drawn on its own, so what is counted from here on is
        // the typing. One more raster is allowed for the goal and none for the letters.
        const uint64_t rasters = Label::RasterCount();
        label->SetTypingGoal(c.whole);
        long before = 0;
        for (const Typed& typed : c.typed) {
            SCOPED_TRACE(typed.text);
            label->SetText(typed.text);
            Frames(1);
            const std::vector<Uint32> now = picture();
            long shown = 0, astray = 0;
            for (size_t i = 0; i < now.size(); ++i) {
                // White means that nothing shows here yet, which is right at any step. What does
                // show must match the finished picture exactly, so a letter that moved by one
                // pixel, or a line that broke elsewhere, is found.
                if ((now[i] & 0xFFFFFF) == 0xFFFFFF) continue;
                ++shown;
                if (now[i] != whole[i]) ++astray;
            }
            EXPECT_EQ(astray, 0) << "every pixel shown is the whole text's";
            // Measured against the step before, not against the whole. "Tap <b>" must show as much
            // as "Tap", and "Tap <b>B" must show more.
            if (typed.more) EXPECT_GT(shown, before) << "the letter typed shows, those before stay";
            else EXPECT_EQ(shown, before) << "no letter was typed";
            EXPECT_LT(shown, ink(whole)) << "what is still to come does not show";
            before = shown;
        }
        label->SetText(c.whole);
        Frames(1);
        // The full comparison, white pixels included: the steps above would pass with a letter
        // missing, and this one would not.
        EXPECT_EQ(picture(), whole) << "typed to the end, the whole";
        EXPECT_LE(Label::RasterCount(), rasters + 1) << "once for the sentence";
        (void)box;
    }
    // A text that leaves the goal is laid out on its own.
    label->SetText("Something else");
    // The label still has the last case's goal, and the new text is not the beginning of it. It
    // has to be drawn all the same and not hidden as letters still to come.
    Frames(1);
    EXPECT_GT(InkIn(box), 50);
}

TEST_F(UiTest, LabelPicturesGoBeforeTheirRenderer) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"({"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label", "text": "Bye"}]})"));
    Frames(1);
    Label* label = Get<Label>("Canvas/T");
    // Makes sure there is a picture to lose; without one the rest of the test would prove nothing.
    EXPECT_TRUE(label->HasPicture());
    // The renderer goes first; the label, destroyed later, must not free its picture again.
    system.reset();
    // SDL frees a renderer's textures together with it. The label outlives the renderer here, so
    // it has to let go of its texture by this point.
    device.reset();
    EXPECT_FALSE(label->HasPicture());
    // The label is destroyed here, after its renderer. A picture it still held would be freed a
    // second time, so the order of the two resets and this call is the point of the test.
    app->Scenes().UnloadAll();
}

TEST_F(UiTest, LabelsRasteriseOnlyWhenTheirPictureChanges) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Count", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "Label", "text": "12"}]},
      {"name": "Other", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [400, 100]}, {"type": "Label", "text": "Shop"}]}
    )"));
    Frames(1);
    // The count is shared by all labels, so redrawing the untouched "Shop" label would show up in
    // it as well.
    uint64_t start = Label::RasterCount();
    Frames(5);
    EXPECT_EQ(Label::RasterCount(), start) << "nothing changed";
    Label* count = Get<Label>("Canvas/Count");
    count->SetText("13");
    Frames(3);
    EXPECT_EQ(Label::RasterCount(), start + 1);
    // Moving, scaling and fading reuse the picture.
    Find("Canvas/Count")->transform.SetPosition({100, 100, 0});
    Find("Canvas/Count")->transform.localScale = {1.2f, 1.2f, 1};
    // The red, green and blue are the label's own ink colour and alpha alone differs, so the
    // picture can be reused. The change to red further down alters the colour itself and needs a
    // new raster.
    count->SetColor({Label::kInk.r, Label::kInk.g, Label::kInk.b, 0.5f});
    Frames(2);
    EXPECT_EQ(Label::RasterCount(), start + 1);
    // Colour, box and size do not.
    count->SetColor({1, 0, 0, 1});
    // Each change gets a frame of its own, so that each is counted. One raster for "13" and one
    // each for colour, box, font size and alignment make the five expected below.
    Frames(1);
    Get<RectTransform>("Canvas/Count")->SetSizeDelta({500, 100});
    Frames(1);
    count->fontSize = 60;
    Frames(1);
    count->alignment = TextAnchor::UpperLeft;
    Frames(2);
    EXPECT_EQ(Label::RasterCount(), start + 5);
    // A copy draws its own picture; the original keeps its.
    GameObject* copy = Instantiate(Find("Canvas/Count"), Find("Canvas"));
    Frames(2);
    // One more, for the copy. The original is not drawn anew although the two have the same text
    // and settings.
    EXPECT_EQ(Label::RasterCount(), start + 6);
    DestroyNow(copy);
    // A frame runs after the copy is gone, to show that the original still has its picture and
    // does not need a new one.
    Frames(1);
    EXPECT_EQ(Label::RasterCount(), start + 6);
}

TEST_F(UiTest, LabelsInEveryScriptShowInk) {
    Open(540, 960);
    // The Japanese, Korean and Chinese lines name their language in the scene; the others leave it
    // empty.
    struct Line {
        const char* name;
        const char* text;
        const char* language;
    } lines[] = {
        {"EN", "Build a home", ""},
        {"RU", "Построить дом", ""},
        {"VI", "Xây một ngôi nhà", ""},
        {"JA", "家を建てる", "JP"},
        {"KO", "집을 짓다", "KO"},
        {"ZH", "建造房屋", "CN"},
        {"TH", "สร้างบ้าน", ""},
    };
    std::string objects;
    int i = 0;
    for (const Line& l : lines) {
        if (!objects.empty()) objects += ",";
        // The boxes hang from the top edge of the canvas, 220 reference px apart and 160 high, so
        // 60 px stay free between them. The seventh is centred at -150 - 6 × 220 = -1470 and still
        // fits into the 1920.
        objects += std::string(R"({"name": ")") + l.name + R"(", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, )" +
                   std::to_string(-150 - i * 220) + R"(], "sizeDelta": [900, 160]}, {"type": "Label", "text": ")" + l.text +
                   R"(", "fontSize": 64, "language": ")" + l.language + R"("}]})";
        ++i;
    }
    LoadSceneText("S", CanvasScene(objects));
    Frames(1);
    Shot("scripts");
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        // Each line is measured in its own box, so a script that draws nothing cannot be hidden by
        // the ink of its neighbours.
        EXPECT_GT(InkIn(Get<RectTransform>(std::string("Canvas/") + l.name)->GetScreenRect()), 200);
    }
}

// ---------------------------------------------------------------- taps

namespace {
// Target has no picture and is just the counter that the button's action bumps, found through id
// 50. Ok covers x = 170 to 370 and y = 430 to 530, and its label takes taps itself, so a tap on
// the text has to be passed up to the button. Far, centred at (270, 780), is something else to
// press.
const char* kButtonScene = R"(
  {"name": "Target", "id": 50, "components": [{"type": "Probe", "label": "target"}]},
  {"name": "Ok", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]},
    {"type": "Image", "sprite": "test/red"},
    {"type": "Button", "onClick": [{"target": {"ref": 50}, "call": "Probe.Bump"}]}],
   "children": [{"name": "Text", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Label", "text": "OK", "raycastTarget": true}]}]},
  {"name": "Far", "components": [{"type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [400, 200]}, {"type": "Image", "color": "#00FF00"}]}
)";
}  // namespace

TEST_F(UiTest, AButtonFiresOnlyWhenPressAndReleaseAreBothOnIt) {
    Open(540, 960);
    // The point edge is 5 px inside the button's left side and clear of its label. The point off
    // is on Far, another image that takes taps, and nothing has just the backdrop under it.
    Vec2 on{270, 480}, onText{270, 470}, edge{175, 440}, off{270, 780}, nothing{30, 30};
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press, moves..., release
        bool interactable;
        int clicks;
    } cases[] = {
        {"tap", {on, on}, true, 1},
        {"tap on its label", {onText, onText}, true, 1},
        {"slide within", {on, edge}, true, 1},
        {"press elsewhere, release on it", {off, on}, true, 0},
        {"press on nothing, release on it", {nothing, on}, true, 0},
        {"press on it, release elsewhere", {on, off}, true, 0},
        {"out and back", {on, off, on}, true, 1},
        {"not interactable", {on, on}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so the counter starts from zero and each expected number
        // stands for that case alone.
        LoadSceneText("S", CanvasScene(kButtonScene));
        Frames(1);
        Find("Canvas/Ok")->GetComponent<Button>()->interactable = c.interactable;
        Press(c.path.front());
        // The first point was the press and the last is the release, so a two-point path makes no
        // move at all. "Slide within" and "press on it, release elsewhere" therefore let go at a
        // place the pointer was never moved to. A path needs at least two points.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) Move(c.path[i]);
        Release(c.path.back());
        EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, c.clicks);
        app->Scenes().UnloadAll();
    }
}

TEST_F(UiTest, AHeldButtonShowsItsPressedLookAndANonInteractableOneItsDisabledLook) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(kButtonScene));
    Frames(1);
    Image* image = Get<Image>("Canvas/Ok");
    Button* button = Get<Button>("Canvas/Ok");
    EXPECT_EQ(image->DrawnColor(), (Color{1, 1, 1, 1}));
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(button->IsPressed());
    // The button's colour is laid over the image's own when drawing. The red sprite's 255 comes
    // out as CC, which is 204 or 0.8 of it.
    EXPECT_EQ(image->DrawnColor(), button->pressedColor) << "darker while held";
    // At rest the button begins at x = 170, so 174 is inside it. While held that pixel is backdrop
    // and 187 is still button, so the shrinking is towards the centre and takes more than 4 px but
    // less than 17 off the side.
    EXPECT_EQ(At(174, 480), "#FFFFFF") << "and drawn a little smaller";
    EXPECT_EQ(At(187, 480), "#CC0000");
    Move({270, 800});
    EXPECT_FALSE(button->IsPressed()) << "dragged off: back to normal";
    EXPECT_EQ(image->DrawnColor(), (Color{1, 1, 1, 1}));
    // Let go away from the button, so this press must not count as a click. The counter check
    // below relies on it.
    Release({270, 800});

    button->pressedSprite = SpriteRef("test/blue");
    Press({270, 480});
    Frames(1);
    // The label's box ends at y = 505, so at 515 the button's own picture is read and not its
    // text.
    EXPECT_EQ(At(190, 515), "#0000FF") << "the pressed sprite is swapped in";
    Release({270, 480});
    EXPECT_EQ(At(190, 515), "#FF0000");

    button->SetInteractable(false);
    Frames(1);
    EXPECT_EQ(image->DrawnColor(), button->disabledColor);
    button->Click();
    // The one click is the tap made with the blue sprite. The first press was released elsewhere,
    // and the Click just above came while the button was not interactable.
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 1) << "Click obeys interactable";
    button->SetInteractable(true);
    Frames(1);
    EXPECT_TRUE(InvokeOnObject(Find("Canvas/Ok"), "", "Click", {})) << "callable by name";
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 2);
}

TEST_F(UiTest, UiOnTopShieldsWhatIsBeneathIt) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(std::string(kButtonScene) + R"(,
      {"name": "Popup", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [0, -150], "sizeDelta": [300, 300]},
                                                         {"type": "Image", "color": "#0000FF"}]},
      {"name": "Ghost", "components": [{"type": "RectTransform", "anchoredPosition": [0, -700], "sizeDelta": [300, 300]},
                                       {"type": "Image", "color": "#00FFFF", "raycastTarget": false}]}
    )"));
    // Gives the world something under the interface, in a scene of its own that is loaded beside
    // the first.
    AddScene("World", R"({"objects": [{"name": "Rock", "components": [{"type": "CircleCollider", "radius": 100}]}]})");
    app->Scenes().LoadNow("World", true);
    Frames(1);
    EXPECT_TRUE(UiSystem::RaycastAt({270, 480}) != nullptr);
    // Sent to the input directly and not through Move, so the answers are read with no frame
    // between the pointer moving and the question.
    app->GetInput().PointerMove({270, 480});
    EXPECT_TRUE(Input::PointerOverUI()) << "the button is over the world";
    app->GetInput().PointerMove({270, 130});
    EXPECT_FALSE(Input::PointerOverUI()) << "an image that takes no taps lets them through";
    app->GetInput().PointerMove({30, 30});
    EXPECT_FALSE(Input::PointerOverUI()) << "the backdrop takes no taps either";

    // A panel over the lower half of the button takes the tap there.
    Find("Canvas/Popup")->SetActive(true);
    Frames(1);
    // The popup covers y = 330 to 480 and the button y = 430 to 530, so this tap falls where both
    // lie, and the later sibling takes it. The second tap at y = 520 is above the popup and
    // reaches the button.
    Press({270, 430});
    Release({270, 430});
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 0);
    Press({270, 520});
    Release({270, 520});
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 1);
}

TEST_F(UiTest, DraggingTheSliderSetsItsValueAndTellsItsActions) {
    Open(540, 960);
    // The fill and handle refs point at ids on RectTransform components, 11 and 12, while the
    // actions point at ids on objects, 30 and 50. The meter's action has no argument of its own,
    // but the probe's has 2.
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Meter", "id": 30, "components": [{"type": "RectTransform", "anchoredPosition": [0, 400], "sizeDelta": [400, 40]},
                                       {"type": "Image", "color": "#888888", "fillMethod": "Horizontal", "fillAmount": 0}]},
      {"name": "Target", "id": 50, "components": [{"type": "Probe", "label": "target"}]},
      {"name": "Volume", "components": [{"type": "RectTransform", "sizeDelta": [800, 80]}, {"type": "Image", "color": "#CCCCCC"},
          {"type": "Slider", "value": 0.25, "fillRect": {"ref": 11}, "handleRect": {"ref": 12},
           "onValueChanged": [{"target": {"ref": 30}, "call": "Image.SetFillAmount"}, {"target": {"ref": 50}, "call": "Probe.Add", "arg": 2}]}],
       "children": [
          {"name": "Fill", "components": [{"type": "RectTransform", "id": 11, "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0, 0.5]},
                                          {"type": "Image", "color": "#FF0000"}]},
          {"name": "Handle", "components": [{"type": "RectTransform", "id": 12, "sizeDelta": [60, 100]}, {"type": "Image", "color": "#0000FF"}]}]}
    )"));
    Frames(1);
    // The slider spans x 70..470 on the screen; the fill's right edge and the handle sit at 25%.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 0.25f);
    // The value of 0.25 puts the handle at 70 + 0.25 × 400 = 170. It is 30 px wide, from 155 to
    // 185, so the pixels read at 120 and 200 show the fill and the bare track.
    EXPECT_FLOAT_EQ(Find("Canvas/Volume/Handle")->transform.Position().x, 170);
    EXPECT_EQ(At(120, 480), "#FF0000");
    EXPECT_EQ(At(200, 480), "#CCCCCC");

    Slider* slider = Get<Slider>("Canvas/Volume");
    // The press already sets the value, here (300 - 70) / 400 = 0.575. This is the first of the
    // four changes counted below.
    Press({300, 480});
    EXPECT_TRUE(slider->IsDragging());
    Move({370, 490});
    EXPECT_FLOAT_EQ(slider->value, 0.75f);
    // Far outside the slider, and even outside the window, yet the drag goes on; the value stops
    // at 1.
    Move({900, 490});
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "clamped";
    Move({370, 900});
    Release({370, 900});
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FLOAT_EQ(slider->value, 0.75f) << "off the slider vertically still follows x";
    EXPECT_FLOAT_EQ(Get<Image>("Canvas/Meter")->fillAmount, 0.75f) << "given the value";
    // Four changes: 0.575 on the press, then 0.75, 1 and 0.75 again on the moves. The release adds
    // none, and neither did loading at 0.25. Each adds 2, the argument given in the scene, and not
    // the slider's value.
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 2 * 4) << "its own argument kept; one call per change";
    EXPECT_FLOAT_EQ(Find("Canvas/Volume/Handle")->transform.Position().x, 370);
    // The handle now covers x = 355 to 385, with the fill on its left and the bare track on its
    // right.
    EXPECT_EQ(At(340, 470), "#FF0000");
    EXPECT_EQ(At(370, 470), "#0000FF");
    EXPECT_EQ(At(420, 470), "#CCCCCC");

    Move({100, 480});
    EXPECT_FLOAT_EQ(slider->value, 0.75f) << "moving without a press does nothing";
    // A value set from code runs the same actions and moves the same fill as a drag does.
    slider->SetValue(0.1f);
    EXPECT_FLOAT_EQ(Get<Image>("Canvas/Meter")->fillAmount, 0.1f);
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 0.1f);
}

TEST_F(UiTest, ScriptedTapsFindTheCentreOfUiObjects) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "anchoredPosition": [100, 200], "sizeDelta": [200, 100]}, {"type": "Image"}]}
    )"));
    Frames(1);
    auto centre = RenderSystem::ScreenCentreOf(Find("Canvas/Corner"));
    // An assertion that stops the test, since the value is read through on the next lines.
    ASSERT_TRUE(centre.has_value());
    // The rect runs from (50, 100) to (150, 150). Its centre is (100, 125), while the object's own
    // position, at its bottom-left pivot, is (50, 100).
    EXPECT_FLOAT_EQ(centre->x, 100);
    EXPECT_FLOAT_EQ(centre->y, 125);
    Find("Canvas/Corner")->SetActive(false);
    // An object that is not shown has no centre to tap, so a script gets an empty answer and not a
    // place where something else may lie.
    EXPECT_FALSE(RenderSystem::ScreenCentreOf(Find("Canvas/Corner")).has_value());
}

// ---------------------------------------------------------------- world viewport

TEST_F(UiTest, AWorldViewportFitsItsBranchIntoItsRectInSortingOrder) {
    Open(540, 960);
    // A red square 0.64 units wide with a blue one half its size on top, far off the camera.
    LoadSceneText("World", R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera"}]},
      {"id": 1, "name": "Anchor", "position": [40, 0], "children": [
        {"name": "Blue", "scale": [0.5, 0.5], "components": [{"type": "SpriteRenderer", "sprite": "test/blue", "sortingOrder": 2}]},
        {"name": "Red", "components": [{"type": "SpriteRenderer", "sprite": "test/red", "sortingOrder": 1}]}]}]})");
    GameObject* anchor = app->Scenes().Find("Anchor");
    ASSERT_NE(anchor, nullptr);
    AddScene("S", CanvasScene(R"({"name": "View", "components": [{"type": "RectTransform", "sizeDelta": [240, 240]},
        {"type": "WorldViewport", "padding": 20}]})"));
    app->Scenes().LoadNow("S", true);
    // The anchor lives in the other scene, so the target is set from code once both scenes are
    // loaded.
    Get<WorldViewport>("Canvas/View")->target.Reset(anchor);
    Frames(1);
    Shot("world-viewport");
    // The view is 120 px square at the screen's centre (270, 480), the red square fitted to
    // 100 px inside its 10 px padding, the blue one half that on top.
    EXPECT_EQ(At(270, 480), "#0000FF");
    // Red reaches 50 px from the centre and blue 25, so 40 along shows red, and 55 falls in the
    // padding, where the backdrop is seen. Blue comes first in the scene but has the higher
    // sorting order, and that is why it is on top.
    EXPECT_EQ(At(270 + 40, 480), "#FF0000");
    EXPECT_EQ(At(270 - 48, 480 + 48), "#FF0000");
    EXPECT_EQ(At(270 + 55, 480), "#FFFFFF");

    // Another picture in the branch is fitted anew: a red one twice as wide shrinks the rest.
    GameObject* wide = app->Scenes().Find("Anchor/Red");
    wide->transform.localScale = {2, 1, 1};
    Destroy(app->Scenes().Find("Anchor/Blue"));
    Frames(1);
    Shot("world-viewport-refit");
    // Red is now 1.28 by 0.64 units. Its width decides the fit at 100 px, which leaves 50 px of
    // height, so it ends 25 px above the centre and 40 up is backdrop. The viewport is not told of
    // the change; one frame is enough.
    EXPECT_EQ(At(270 + 48, 480), "#FF0000");
    EXPECT_EQ(At(270, 480 + 40), "#FFFFFF");  // 100 × 50 now
}

TEST_F(UiTest, APlainPictureStretchedOverTheScreenIsAFillAndSteadyImagesAreNotStretched) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Icon", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
                                      {"type": "Image", "sprite": "test/nine"}]},
      {"name": "Panel", "components": [{"type": "RectTransform", "anchoredPosition": [300, 500], "sizeDelta": [400, 300]},
                                       {"type": "Image", "sprite": "test/nine", "slice": {"left": 32, "top": 32, "right": 32, "bottom": 32}}]},
      {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "sprite": "test/blue", "color": [1, 1, 1, 0.5]}]}
    )"));
    DrawnFrames(2);
    // The statistics are what prove the cheap path was taken, since the pixels would look the same
    // either way. The dim has a sprite, but of one plain colour, and must not appear among the
    // three blits.
    const DrawStats& drawn = device->Stats();
    // The icon and the panel are pictures; held still under the dim, they are drawn into the
    // picture kept of what is under it, and that is drawn too.
    EXPECT_EQ(drawn.blits, 3) << "the icon and the panel are pictures";
    EXPECT_EQ(drawn.scaledBlits, 0) << "the icon from a raster of its size, the panel's nine pieces put together once";
    EXPECT_GE(drawn.fillPixels, 540.0 * 960) << "the dimming is a fill over the screen";
    // Blending rounds to whole colour steps, so the pixels are compared with a leeway of 0.02,
    // about 5 steps of 255.
    auto near = [](Color c, Color want) {
        return std::fabs(c.r - want.r) < 0.02f && std::fabs(c.g - want.g) < 0.02f && std::fabs(c.b - want.b) < 0.02f;
    };
    EXPECT_TRUE(near(device->ReadPixel(400, 480), {0.5f, 0.5f, 1, 1})) << At(400, 480) << ": half blue over white";
    // The icon starts at (70, 430), and a third of its 100 px is the red corner, so this point is
    // well inside it. Half of red and half of blue give (0.5, 0, 0.5).
    EXPECT_TRUE(near(device->ReadPixel(75, 435), {0.5f, 0, 0.5f, 1})) << At(75, 435) << ": half blue over the red corner";
    // The panel: 200×150 at (420, 730), corners of 16, green edges, a blue middle.
    EXPECT_TRUE(near(device->ReadPixel(325, 660), {0.5f, 0, 0.5f, 1})) << At(325, 660) << ": its corner";
    EXPECT_TRUE(near(device->ReadPixel(420, 660), {0, 0.5f, 0.5f, 1})) << At(420, 660) << ": its bottom edge";
    EXPECT_TRUE(near(device->ReadPixel(420, 730), {0, 0, 1, 1})) << At(420, 730) << ": its middle";
}

// A pop-up over a dim: what lies under the dim is drawn once while it holds still, and the
// frames after draw that picture and the pop-up; a change under the dim is drawn at once.
// Behind a still dim the picture of what lies under it is kept: what is over the dim keeps
// every frame, what is under it moves at a quiet screen's rate (ten frames a second).
TEST_F(UiTest, WhatLiesUnderAStillDimIsDrawnOnceAndFollowsItsChangesAtAQuietScreensRate) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Under", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
                                       {"type": "Image", "sprite": "test/red"}]},
      {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0.5]}]},
      {"name": "Over", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 200]},
                                      {"type": "Image", "sprite": "test/red"}]}
    )"));
    auto near = [&](int x, int y, Color want) {
        Color c = device->ReadPixel(x, y);
        return std::fabs(c.r - want.r) < 0.02f && std::fabs(c.g - want.g) < 0.02f && std::fabs(c.b - want.b) < 0.02f;
    };
    // Black at half alpha halves what is under it, so red becomes 0.5 red and the white backdrop
    // 0.5 grey. Over lies above the dim and keeps its full red.
    const Color dimRed{0.5f, 0, 0}, dimWhite{0.5f, 0.5f, 0.5f}, red{1, 0, 0};
    auto* over = Get<RectTransform>("Canvas/Over");
    auto* under = Get<RectTransform>("Canvas/Under");
    Frames(3);
    float shownUnderX = -300;  // where the screen shows Under
    // The steps build on each other and on the time passed. Counting the first as frame 0, the
    // sixth falls on frame 6, because the fourth takes two; six sixtieths are the tenth of a
    // second after which the picture is made again. Adding, dropping or moving a step shifts that
    // moment.
    struct Step {
        const char* what;
        RectTransform* moved;
        float x;
        int frames;   // at 60 a second
        long blits;   // of the last: Under (into the picture or not), the picture, Over
        bool filled;  // the white back and the dim drawn (not taken from the picture)
        bool underShown;  // Under is seen where it now is
    } steps[] = {
        {"the pop-up moves over a still scene: the picture is made and drawn", over, 320, 1, 3, true, true},
        {"again: the picture and the pop-up only", over, 340, 1, 2, false, true},
        {"what is under the dim moves: the picture stands for it a while, nothing is drawn", under, -260, 1, 0, false, false},
        {"and on the frames after", under, -250, 2, 0, false, false},
        {"the pop-up moves meanwhile: over the picture as it was", over, 350, 1, 2, false, false},
        {"a tenth of a second on, the picture is made again", under, -240, 1, 3, true, true},
        {"what is over it still has every frame", over, 360, 1, 2, false, true},
        {"nothing moves: nothing is drawn", over, 360, 1, 0, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.moved->SetAnchoredPosition({s.x, 0});
        Frames(s.frames);
        // The statistics are those of the last frame run. Where 0 is expected nothing was drawn,
        // and the pixel checks below then read what the earlier frame left on the screen.
        EXPECT_EQ(device->Stats().blits, s.blits);
        EXPECT_EQ(device->Stats().fills > 0, s.filled);
        // While the kept picture stands, the screen shows Under at its old place. The expected
        // place moves on only at steps whose picture has the new one in it.
        if (s.underShown) shownUnderX = under->AnchoredPosition().x;
        // From an anchored x in reference px to screen px: the centre anchor is at 270 and offsets
        // are halved, so -300 gives 120.
        float underX = 270 + shownUnderX / 2, overX = 270 + over->AnchoredPosition().x / 2;
        EXPECT_TRUE(near(static_cast<int>(underX), 480, dimRed)) << At(static_cast<int>(underX), 480);
        EXPECT_TRUE(near(static_cast<int>(overX), 480, red)) << At(static_cast<int>(overX), 480);
        // Both squares reach 50 px from their centre, so 60 to the left is dimmed backdrop. A
        // square drawn at two places at once, or left behind, would show there.
        EXPECT_TRUE(near(static_cast<int>(underX) - 60, 480, dimWhite)) << "left of Under";
        EXPECT_TRUE(near(static_cast<int>(overX) - 60, 480, dimWhite)) << "left of Over";
    }
    // On a quiet screen, frames a tenth of a second apart, no picture pays: each is drawn whole.
    static_cast<HeadlessPlatform&>(app->GetPlatform()).SetStep(0.1);
    for (float x : {-230.0f, -220.0f}) {
        under->SetAnchoredPosition({x, 0});
        Frames(1);
        // Making the picture would take three blits: Under into it, the picture itself and Over.
        // With changes this far apart the picture would hardly be used again, and drawing straight
        // takes two.
        EXPECT_EQ(device->Stats().blits, 2) << "Under and Over, straight";
        EXPECT_TRUE(near(static_cast<int>(270 + x / 2), 480, dimRed));
    }
    // Back to sixty frames a second, so that the last part is checked at the rate where pictures
    // are kept.
    static_cast<HeadlessPlatform&>(app->GetPlatform()).SetStep(1.0 / 60);
    // The dim itself changing (fading out) is drawn in full, what is under it as it now is.
    under->SetAnchoredPosition({-300, 0});
    Frames(2);
    // Under and the dim change before the same frame. Since the dim no longer holds still, the
    // picture of what lies under it cannot stand in for this frame.
    under->SetAnchoredPosition({-290, 0});
    Get<Image>("Canvas/Dim")->color.a = 0.25f;
    Frames(1);
    EXPECT_GT(device->Stats().fills, 0);
    // Black at a quarter alpha leaves 1 - 0.25 = 0.75 of the red.
    EXPECT_TRUE(near(270 - 145, 480, {0.75f, 0, 0})) << At(270 - 145, 480);
}

// On a GPU no picture is kept (switching to a target texture waits for the GPU): a frame
// whose only changes lie under a still dim is not drawn until they are a tenth of a second
// old, and one where what is over the dim changes is drawn whole.
TEST_F(UiTest, OnAGpuChangesUnderAStillDimWaitForAQuietScreensFrame) {
    Open(540, 960);
    // Turns off the kept pictures on the test's own renderer, so the path for a GPU can be tested
    // without one.
    device->SetKeepsPicturesUnderDim(false);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Under", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
                                       {"type": "Image", "sprite": "test/red"}]},
      {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0.5]}]},
      {"name": "Over", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 200]},
                                      {"type": "Image", "sprite": "test/red"}]}
    )"));
    auto* over = Get<RectTransform>("Canvas/Over");
    auto* under = Get<RectTransform>("Canvas/Under");
    Frames(3);
    // The steps run one frame each, and time counts from the last frame drawn. The fourth step
    // draws and starts the wait anew, so the two after it are still inside the tenth of a second.
    struct Step {
        const char* what;
        RectTransform* moved;
        float x;
        bool drawn;
        float shownUnderX;
    } steps[] = {
        {"what is over the dim moves: drawn whole", over, 320, true, -300},
        {"what is under it moves: the screen keeps the last frame", under, -280, false, -300},
        {"and again", under, -270, false, -300},
        {"over moves: drawn whole, under as it is", over, 330, true, -270},
        {"under moves", under, -260, false, -270},
        {"nothing moves", under, -260, false, -270},
    };
    // Under's right edge: red (no green) where it is shown, dimmed white beyond.
    auto shownRightEdge = [&](float x) {
        // Under is 50 screen px wide on each side of its centre. The smallest move in the steps is
        // 10 reference px, or 5 on the screen, more than the 2 px by which the points miss the
        // edge, so an old place cannot pass for a new one.
        const int edge = static_cast<int>(270 + x / 2 + 50);
        return device->ReadPixel(edge - 2, 480).g < 0.1f && device->ReadPixel(edge + 2, 480).g > 0.4f;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.moved->SetAnchoredPosition({s.x, 0});
        Frames(1);
        // Says whether this frame put anything new on the screen. When it did not, the edge check
        // below reads the picture that is still standing there.
        EXPECT_EQ(device->FrameChanged(), s.drawn);
        if (s.drawn) {
            // Under and Over drawn straight, with no third blit for a kept picture. The statistics
            // are looked at just for frames that were drawn.
            EXPECT_EQ(device->Stats().blits, 2);
        }
        EXPECT_TRUE(shownRightEdge(s.shownUnderX));
    }
    // A tenth of a second after the last frame drawn (six at 60 a second), under catches up.
    Frames(3);
    // The fourth step was the last one drawn. The two steps after it and these three frames make
    // five sixtieths of a second, one short of the tenth.
    EXPECT_FALSE(device->FrameChanged());
    EXPECT_TRUE(shownRightEdge(-270));
    Frames(1);
    // The sixth frame since the last one drawn, where the wait ends. Under goes from -270 to -260
    // although nothing has changed on this very frame.
    EXPECT_TRUE(device->FrameChanged());
    EXPECT_TRUE(shownRightEdge(-260));
    Frames(1);
    // The change is used up once it has been drawn, so the next frame is quiet again.
    EXPECT_FALSE(device->FrameChanged()) << "and holds";
}

// A backdrop fading out over a pop-up's still dim (the opening's cloud cover) changes every
// frame; the picture under the dim below it still stands.
TEST_F(UiTest, AFadingBackdropOverAStillDimKeepsThePictureUnderTheDim) {
    Open(540, 960);
    LoadSceneText("S", CanvasScene(R"(
      {"name": "Under", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
                                       {"type": "Image", "sprite": "test/red"}]},
      {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0.5]}]},
      {"name": "Backdrop", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                          {"type": "Image", "color": [1, 1, 1, 0.9]}]}
    )"));
    auto* backdrop = Get<Image>("Canvas/Backdrop");
    auto* under = Get<RectTransform>("Canvas/Under");
    Frames(3);
    // Two frames to find the dim that holds and make its picture, then the picture stands.
    backdrop->color.a = 0.85f;
    Frames(2);
    // Four frames at sixty a second take 0.067 s, less than the tenth of a second a picture may
    // stand. A longer list of alphas would reach the point where it is made again.
    for (float alpha : {0.8f, 0.7f, 0.6f, 0.5f}) {
        SCOPED_TRACE(alpha);
        backdrop->color.a = alpha;
        // Under moves too, on each frame. If that were drawn at once, the blits would go up and
        // the count of one below would fail.
        under->SetAnchoredPosition({under->AnchoredPosition().x + 1, 0});
        Frames(1);
        EXPECT_EQ(device->Stats().blits, 1) << "the picture, Under only inside it";
        EXPECT_EQ(device->Stats().fills, 1) << "the backdrop alone";
        Color c = device->ReadPixel(270 - 150 + 20, 480);
        // White at the given alpha over red dimmed to 0.5: with 0.8 that is 0.5 × 0.2 + 0.8 = 0.9.
        // The point is 20 px right of Under's centre, inside it throughout its small moves.
        EXPECT_NEAR(c.r, 0.5f * (1 - alpha) + alpha, 0.02f) << "dimmed red under the backdrop";
    }
}

// On a tall phone and a wide tablet, a tap lands on what is drawn where the finger is: a
// button of the canvas, the world under it, and the dim of a pop-up beyond the canvas's edge.
class ScreenShapeTest : public UiTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ScreenShapeTest, ATapLandsOnWhatIsDrawn) {
    struct Size {
        int w, h;
    } size{GetParam().first, GetParam().second};
    {
        Open(size.w, size.h);
        // Written out in full and not through CanvasScene, whose white backdrop would hide the
        // world that this test needs to see around and behind the canvas.
        LoadSceneText("S", std::string(R"({"objects": [
          {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#00FF00"}]},
          {"name": "Rock", "position": [0, -3], "components": [{"type": "SpriteRenderer", "sprite": "test/blue"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Target", "id": 50, "components": [{"type": "Probe", "label": "target"}]},
            {"name": "Ok", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                           "anchoredPosition": [-40, -40], "sizeDelta": [200, 120]},
              {"type": "Image", "sprite": "test/red"},
              {"type": "Button", "onClick": [{"target": {"ref": 50}, "call": "Probe.Bump"}]}]},
            {"name": "PopUp", "active": false,
             "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
              {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                             {"type": "Image", "color": [0, 0, 0, 0.5]}]}]}]}]})"));
        Frames(2);
        const ScreenMapping& m = ScreenMapping::Current();
        // The button's top-right corner sits 40 reference pixels in from the canvas's, which
        // stays 9:16 inside the screen.
        Vec2 button = m.ReferenceTopLeftToScreen({1080 - 40 - 100, 40 + 60});
        // The point is the button's centre, counted from the canvas's top-left corner: 40 px of
        // margin and half of 200 in from the right, 40 and half of 120 down from the top. The
        // mapping turns it into screen px for each shape.
        EXPECT_EQ(At(int(button.x), int(button.y)), "#FF0000") << "the button is drawn there";
        EXPECT_EQ(UiSystem::HandlerAt(button), Find("Canvas/Ok")->GetComponent<Selectable>());
        Press(button);
        Release(button);
        EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 1);
        // The world: the rock where the camera puts it, and the sea colour to every edge.
        Vec2 rock = *RenderSystem::ScreenCentreOf(Find("Rock"));
        EXPECT_EQ(At(int(rock.x), int(rock.y)), "#0000FF");
        // The way back: the rock's screen centre has to lead to its world place (0, -3) again, so
        // drawing and tapping agree on where the world is.
        Vec3 world = Camera::Main()->ScreenToWorldPoint(rock);
        EXPECT_NEAR(world.x, 0, 0.02f);
        EXPECT_NEAR(world.y, -3, 0.02f);
        // Two opposite corners of the screen. In all three sizes they lie outside the 9:16 canvas,
        // which leaves bars above and below on the phones and at the sides on the tablet.
        EXPECT_EQ(At(1, 1), "#00FF00");
        EXPECT_EQ(At(size.w - 2, size.h - 2), "#00FF00");
        EXPECT_EQ(UiSystem::HandlerAt({1, 1}), nullptr);
        EXPECT_EQ(UiSystem::RaycastAt({1, 1}), nullptr) << "beyond the canvas, the world takes the tap";
        // A pop-up's dim covers the whole screen and takes every tap, inside the canvas or not.
        Find("Canvas/PopUp")->SetActive(true);
        Frames(1);
        // Black at half alpha over the green background: half of 255 is 127, or 7F.
        EXPECT_EQ(At(1, 1), "#007F00") << "dimmed to the edge";
        EXPECT_NE(UiSystem::RaycastAt({1, 1}), nullptr);
        // The opposite corner as well, so the dim takes taps past the canvas on both sides and not
        // just on one.
        EXPECT_NE(UiSystem::RaycastAt({size.w - 2.0f, size.h - 2.0f}), nullptr);
    }
}

// 19.5:9 and 20:9 phones, a 4:3 tablet.
INSTANTIATE_TEST_SUITE_P(TallAndWide, ScreenShapeTest,
                         ::testing::Values(std::pair{390, 844}, std::pair{360, 800}, std::pair{768, 1024}));

// On a phone whose notch takes more than the bar above the 9:16 canvas, the canvas keeps
// clear of it (and of the rounded corners' strip below), and taps still land where it is drawn.
TEST_F(UiTest, TheCanvasKeepsClearOfTheNotch) {
    Open(360, 720);
    ScreenMapping& m = ScreenMapping::Current();
    // Without insets the canvas would be 360×640 with bars of 40 px above and below. The top inset
    // of 47 is more than its bar, and 720 - 47 - 34 = 639 is one px less than the canvas needs, so
    // it has to shrink as well as move down.
    m.insetTop = 47, m.insetBottom = 34;
    LoadSceneText("S", CanvasScene(kButtonScene));
    Frames(2);
    ScreenRect ok = Get<RectTransform>("Canvas/Ok")->GetScreenRect();
    ScreenRect canvas = Graphic::CanvasOnScreen();
    EXPECT_LE(canvas.y + canvas.h, 720 - 47 + 0.01f) << "below the notch";
    EXPECT_GE(canvas.y, 34 - 0.01f) << "above the rounded corners";
    // The shrinking must take the same share off the width as off the height, or the layout would
    // be squashed.
    EXPECT_NEAR(canvas.h / canvas.w, 16.0f / 9, 0.01f) << "still 9:16";
    Vec2 centre{ok.x + ok.w / 2, ok.y + ok.h / 2};
    // 10 px in from the bottom-left corner is still outside the label's box, so the button's own
    // red is read.
    EXPECT_EQ(At(int(ok.x) + 10, int(ok.y) + 10), "#FF0000") << "the button is drawn where it takes taps";
    Press(centre);
    Release(centre);
    EXPECT_EQ(Get<test::Probe>("Canvas/Target")->counter, 1);
    // The canvas ends at 673 or lower here, so this row is in the strip beside the notch, where no
    // other part of the interface may go.
    EXPECT_EQ(At(180, 715), "#FFFFFF") << "the backdrop still reaches under the notch";
}

// A branch marked ScreenOverflow (the opening clouds) is drawn past the canvas into the bar
// above it on a tall phone; an unmarked one is cut at the canvas.
TEST_F(UiTest, AnOverflowingBranchReachesPastTheCanvasAndOthersAreCut) {
    Open(390, 844);  // the canvas is 390×693, from y = 75.5 to 768.5
    for (bool overflow : {true, false}) {
        // The scene is the same both times but for the marker, so the difference in the bar can
        // come from nothing else.
        SCOPED_TRACE(overflow ? "overflowing" : "cut");
        std::string marker = overflow ? R"(, {"type": "ScreenOverflow"})" : "";
        // The marker goes on Cover, the parent, while the picture is on its child Cloud: it has to
        // hold for the whole branch. Cloud is centred on the canvas's top edge and is 300 × 390 /
        // 1080 = 108 px high, so it reaches about 54 px into the bar.
        LoadSceneText("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Cover", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})" +
                               marker + R"(], "children": [
            {"name": "Cloud", "components": [{"type": "RectTransform", "anchoredPosition": [0, 960], "sizeDelta": [600, 300]},
                                             {"type": "Image", "color": "#FF0000"}]}]}]}]})");
        Frames(1);
        // Row 800 is within Cloud but above the canvas, which ends at 768.5. With no backdrop and
        // no camera in the scene, a cut branch leaves the letterbox colour there.
        EXPECT_EQ(At(195, 800), overflow ? "#FF0000" : Hex(RenderSystem::kLetterbox)) << "in the bar above the canvas";
        EXPECT_EQ(At(195, 760), "#FF0000") << "on the canvas";
        app->Scenes().UnloadAll();
    }
}
