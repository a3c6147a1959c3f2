// A screen built from the real UI art: a cream panel with a title ribbon, a counter, a level
// bar, a slider, buttons and labels in every script the game ships. Set TINY_UI_SHOTS=DIR
// to get the pictures (540×960 and 1080×1920) to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/ScreenMapping.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;

namespace {

// RectTransform numbers are in a 1080×1920 layout with y going up. Where the anchors stretch an
// axis, sizeDelta is added to the anchor span: Volume inside the 940 wide Panel gets 940 - 200 =
// 740. The rows under Lines step down by 88, an 80 high row plus a gap of 8, so the seventh ends
// at 528 + 80 = 608 of the 620 available. The Slider finds its parts through ids 101 and 102,
// which belong to RectTransforms of its own children. Check() has positions worked out from Panel
// and Volume, so moving either means changing the probes there.
const char* kShowcase = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Sea", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                 {"type": "Image", "color": "#4FC3E0", "raycastTarget": false}]},
  {"name": "Hearts", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [250, -90], "sizeDelta": [320, 110]},
                                    {"type": "Image", "sprite": "ui/counter", "slice": {"left": 56, "top": 55, "right": 56, "bottom": 55}}],
   "children": [
     {"name": "Icon", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [10, 4], "sizeDelta": [120, 120]},
                                     {"type": "Image", "sprite": "icons/heart"}]},
     {"name": "Value", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, 0], "anchoredPosition": [30, 0]},
                                      {"type": "Label", "text": "1,250", "fontSize": 52, "bold": true}]}]},
  {"name": "Panel", "components": [{"type": "RectTransform", "anchoredPosition": [0, -60], "sizeDelta": [940, 1440]},
                                   {"type": "Image", "sprite": "ui/panel", "slice": {"left": 64, "top": 64, "right": 64, "bottom": 64}}],
   "children": [
     {"name": "Ribbon", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, 10], "sizeDelta": [640, 120]},
                                       {"type": "Image", "sprite": "ui/panel_header", "slice": {"left": 120, "top": 60, "right": 120, "bottom": 60}}],
      "children": [{"name": "Title", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-240, -20], "anchoredPosition": [0, 4]},
                                                    {"type": "Label", "text": "Settings", "fontSize": 60, "bold": true, "color": "#FFFFFF", "autoSize": true}]}]},
     {"name": "Lines", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -110], "sizeDelta": [-120, 620]}],
      "children": [
        {"name": "EN", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "Build a <color=#FF5A7A>cosy</color> home", "fontSize": 48}]},
        {"name": "RU", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -88], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "Построить уютный дом", "fontSize": 48}]},
        {"name": "VI", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -176], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "Xây một ngôi nhà ấm cúng", "fontSize": 48}]},
        {"name": "JA", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -264], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "居心地のいい家を建てよう", "fontSize": 48, "language": "JP"}]},
        {"name": "KO", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -352], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "아늑한 집을 지어요", "fontSize": 48, "language": "KO"}]},
        {"name": "ZH", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -440], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "建造一个温馨的家", "fontSize": 48, "language": "CN"}]},
        {"name": "TH", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -528], "sizeDelta": [0, 80]},
                                      {"type": "Label", "text": "สร้างบ้านแสนอบอุ่น", "fontSize": 48}]}]},
     {"name": "LevelText", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 560], "sizeDelta": [-160, 60]},
                                          {"type": "Label", "text": "Level 7", "fontSize": 44, "alignment": "MiddleLeft", "bold": true}]},
     {"name": "Level", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 490], "sizeDelta": [-160, 56]},
                                      {"type": "Image", "sprite": "ui/bar_back", "slice": {"left": 28, "top": 28, "right": 28, "bottom": 28}}],
      "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.62, 1], "sizeDelta": [0, 0], "pivot": [0, 0.5]},
                                                   {"type": "Image", "sprite": "ui/bar_fill", "slice": {"left": 28, "top": 28, "right": 28, "bottom": 28}}]}]},
     {"name": "VolumeText", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 400], "sizeDelta": [-160, 60]},
                                           {"type": "Label", "text": "Music", "fontSize": 44, "alignment": "MiddleLeft", "bold": true}]},
     {"name": "Volume", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 340], "sizeDelta": [-200, 40]},
                                       {"type": "Image", "sprite": "ui/slider_track", "slice": {"left": 20, "top": 20, "right": 20, "bottom": 20}},
                                       {"type": "Slider", "value": 0.4, "fillRect": {"ref": 101}, "handleRect": {"ref": 102}}],
      "children": [
        {"name": "Fill", "components": [{"type": "RectTransform", "id": 101, "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0, 0.5]},
                                        {"type": "Image", "sprite": "ui/slider_track", "color": "#8FD694", "slice": {"left": 20, "top": 20, "right": 20, "bottom": 20}}]},
        {"name": "Handle", "components": [{"type": "RectTransform", "id": 102, "sizeDelta": [80, 80]}, {"type": "Image", "sprite": "ui/slider_knob"}]}]},
     {"name": "Play", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [-200, 170], "sizeDelta": [360, 120]},
                                     {"type": "Image", "sprite": "ui/button", "slice": {"left": 48, "top": 48, "right": 48, "bottom": 48}},
                                     {"type": "Button", "pressedSprite": "ui/button_pressed", "pressedContentOffset": [0, -7]}],
      "children": [{"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40], "anchoredPosition": [0, 9]},
                                                   {"type": "Label", "text": "Play", "fontSize": 56, "bold": true, "color": "#FFFFFF", "autoSize": true}]}]},
     {"name": "Locked", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [200, 170], "sizeDelta": [360, 120]},
                                       {"type": "Image", "sprite": "ui/button", "slice": {"left": 48, "top": 48, "right": 48, "bottom": 48}},
                                       {"type": "Button", "interactable": false, "disabledSprite": "ui/button_disabled"}],
      "children": [{"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40], "anchoredPosition": [0, 9]},
                                                   {"type": "Label", "text": "Locked", "fontSize": 56, "bold": true, "color": "#FFFFFF", "autoSize": true}]}]}]}]}]})";

// Render() does the whole run for one screen size, and Check() holds the pixel tests. They are
// separate so that the same probes, given in layout units, serve both sizes.
class UiShowcaseTest : public EngineTest {
protected:
    // Draws the scene at w by h, checks it at rest, then presses and releases Play. It has to
    // return void because the ASSERT_ macros leave the function with a plain return. The shot
    // argument only goes into the picture names.
    void Render(int w, int h, const char* shot) {
        auto device = RenderDevice::CreateOffscreen(w, h);
        ASSERT_NE(device, nullptr);
        // The current device and the screen mapping are global state, so both are set for this
        // size before the scene is loaded and drawn.
        RenderDevice::SetCurrent(device.get());
        ScreenMapping::Current() = ScreenMapping{w, h};
        {
            // Takes the application and the device by reference. The inner block ends its life
            // before device.reset() below, so it never outlasts the device it draws with.
            RenderSystem rs(*app, *device);
            // Opened before the scene is loaded, since the scene names its art by keys such as
            // ui/panel rather than by file.
            ASSERT_TRUE(AssetIndex::Current().Open(TEST_ASSETS_DIR));
            AddScene("Showcase", kShowcase);
            ASSERT_NE(app->Scenes().LoadNow("Showcase", true), nullptr);
            // Nothing can be read from the device until the loaded scene has been laid out and
            // drawn, so frames run before the picture and the pixel checks.
            Frames(2);
            // Without the variable no file is written and the test still checks everything. With
            // it, the "showcase" run gives ui-showcase.png here and ui-showcase-pressed.png
            // further down.
            if (const char* dir = std::getenv("TINY_UI_SHOTS")) device->SavePng(std::string(dir) + "/ui-" + shot + ".png");
            Check(*device);
            // Held: the pressed sprite, drawn a little smaller.
            auto play = RenderSystem::ScreenCentreOf(Find("Canvas/Panel/Play"));
            // The centre is optional, and it is dereferenced for both the press and the release,
            // so an empty result has to stop here.
            ASSERT_TRUE(play.has_value());
            // The point comes from the laid out button, not from fixed numbers, so the press lands
            // on Play at either size.
            app->GetInput().PointerDown(*play);
            Frames(2);
            // Read while the pointer is still down; after the PointerUp below the button would no
            // longer count as held.
            EXPECT_TRUE(Get<Button>("Canvas/Panel/Play")->IsPressed());
            if (const char* dir = std::getenv("TINY_UI_SHOTS")) device->SavePng(std::string(dir) + "/ui-" + shot + "-pressed.png");
            // Released at the same point, with frames after it so that the release is handled
            // before the scene is unloaded.
            app->GetInput().PointerUp(*play);
            Frames(2);
            app->Scenes().UnloadAll();
            // The frame loop keeps the render hook: a fresh application for the next size.
            app.reset();
            // The next Render() dereferences app straight away, so the fixture must not be left
            // with a null pointer.
            app = std::make_unique<Application>();
        }
        // The cache is static and would carry sprites over to the next size, which draws with
        // another device. It is emptied while this device still exists.
        Sprite::ClearCache();
        device.reset();
        // Puts the default mapping back so that this size does not leak into tests that run later
        // in the same process.
        ScreenMapping::Current() = ScreenMapping{};
    }
    void Check(const RenderDevice& device) {
        // Pixels per layout unit: 0.5 for the 540 wide device, 1 for the 1080 wide one. Width
        // alone is enough because both sizes are 9:16; another shape would need its own handling
        // for y.
        float k = device.Width() / 1080.0f;
        // Takes layout units with y counted from the bottom and cuts down to whole pixels. For the
        // slider: Panel's centre is at 960 - 60 = 900, its bottom at 900 - 720 = 180, and the 40
        // high track starts 340 above that, which puts its middle at 540. At half size a y of 545
        // becomes 272.
        auto at = [&](float refX, float refY) { return device.ReadPixel(int(refX * k), int(refY * k)); };
        Color cream = at(540, 1200);  // panel middle, between the lines of text
        // The expected colour is #FFF7E6. The scene gives the panel Image no colour of its own, so
        // it has to come from the sprite. A tolerance of 0.02 is about five steps out of 255.
        EXPECT_NEAR(cream.r, 1.0f, 0.02f);
        EXPECT_NEAR(cream.g, 0xF7 / 255.0f, 0.02f);
        EXPECT_NEAR(cream.b, 0xE6 / 255.0f, 0.02f);
        // The corner is clear of the panel, which starts at x 70 and y 180, so only the
        // full-screen Sea image shows here.
        Color sea = at(30, 30);
        EXPECT_NEAR(sea.b, 0xE0 / 255.0f, 0.02f);
        // The slider spans x 170..910 and sits at y 540: its orange knob at 40%, the track beyond.
        Color knob = at(170 + 0.4f * 740, 545);
        EXPECT_GT(knob.r, 0.9f) << "the knob sits at 40%";
        // Red alone can't tell the knob from the cream panel, whose red is 1.0. Low blue does, as
        // the cream has about 0.9.
        EXPECT_LT(knob.b, 0.4f);
        // x is 170 + 444 = 614. The 80 wide knob centred on 466 ends at 506, so this point is well
        // past it.
        Color track = at(170 + 0.6f * 740, 540);
        EXPECT_GT(track.b, 0.5f);
    }
};

}  // namespace

// Runs the same scene at half and full layout size, so the probes also show that the layout scales
// with the screen. The second run relies on the first having left a fresh application and an empty
// sprite cache.
TEST_F(UiShowcaseTest, TheArtLaysOutAsAScreen) {
    Render(540, 960, "showcase");
    Render(1080, 1920, "showcase-full");
}
