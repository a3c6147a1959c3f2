#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/RenderFixture.h"

using namespace engine;
using test::EngineTest;

namespace {

// A 192×192 square (one world unit) in one colour, left half and right half different
// when asked, so flips and offsets show.
std::string Square(const char* left, const char* right) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">)";
    svg += std::string("<rect x=\"0\" y=\"0\" width=\"192\" height=\"192\" fill=\"") + left + "\"/>";
    if (std::string(left) != right)
        svg += std::string("<rect x=\"96\" y=\"0\" width=\"96\" height=\"192\" fill=\"") + right + "\"/>";
    return svg + "</svg>";
}

class RenderTest : public test::RenderTestBase {
protected:
    void Open(int w, int h) {
        OpenScreen(w, h);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "red", Square("#FF0000", "#FF0000"));
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "blue", Square("#0000FF", "#0000FF"));
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "redblue", Square("#FF0000", "#0000FF"));
    }
};

const char* kCamera = R"({"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#00FF00"}]})";

}  // namespace

TEST_F(RenderTest, ASpriteIsDrawnWhereItsWorldPositionPutsIt) {
    Open(540, 960);  // half the reference canvas: 96 screen pixels per world unit
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "position": [1, 2], "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    Frames(1);
    // Centre of the screen is (270, 480); (1, 2) world is 96 and 192 pixels off it.
    EXPECT_EQ(At(366, 672), "#FF0000");
    EXPECT_EQ(At(366 + 40, 672 - 40), "#FF0000");
    EXPECT_EQ(At(366 + 52, 672), "#00FF00") << "half a unit is 48 pixels";
    EXPECT_EQ(At(270, 480), "#00FF00");
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    Vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint({1, 2, 0}));
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 2, 1e-5);
}

TEST_F(RenderTest, SortingOrderThenHierarchyOrderDecidesWhatIsOnTop) {
    Open(540, 960);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "BlueHigh", "components": [{"type": "SpriteRenderer", "sprite": "blue", "sortingOrder": 2}]},
      {"name": "RedLow", "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": 1}]},
      {"name": "A", "position": [2, 0], "components": [{"type": "SpriteRenderer", "sprite": "red"}]},
      {"name": "B", "position": [2, 0], "components": [{"type": "SpriteRenderer", "sprite": "blue"}]}]})");
    Frames(1);
    EXPECT_EQ(At(270, 480), "#0000FF") << "higher sorting order is drawn last";
    EXPECT_EQ(At(270 + 192, 480), "#0000FF") << "same order: later in the hierarchy on top";
    Find("A")->SetAsLastSibling();
    Frames(1);
    EXPECT_EQ(At(270 + 192, 480), "#FF0000");
}

TEST_F(RenderTest, FlipAndTextureOffsetWrap) {
    Open(540, 960);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Flip", "position": [-1.5, 0], "components": [{"type": "SpriteRenderer", "sprite": "redblue", "flipX": true}]},
      {"name": "Sea", "position": [1.5, 0], "components": [{"type": "SpriteRenderer", "sprite": "redblue", "textureOffset": [0.5, 0]}]}]})");
    Frames(1);
    int flipX = 270 - 144;
    EXPECT_EQ(At(flipX - 24, 480), "#0000FF") << "flipped: blue on the left";
    EXPECT_EQ(At(flipX + 24, 480), "#FF0000");
    int seaX = 270 + 144;
    EXPECT_EQ(At(seaX - 24, 480), "#0000FF") << "shifted half a width: the right half wraps to the left";
    EXPECT_EQ(At(seaX + 24, 480), "#FF0000");
    EXPECT_EQ(At(seaX + 60, 480), "#00FF00") << "the wrap stays inside the sprite's own rect";
}

TEST_F(RenderTest, TheCanvasIsLetterboxedIntoALandscapeScreen) {
    Open(960, 540);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + "]}");
    Frames(1);
    // 1080×1920 scaled to 540 high is 303.75 wide, centred: bars left and right.
    std::string expected = Hex(RenderSystem::kLetterbox);
    EXPECT_EQ(At(100, 270), expected);
    EXPECT_EQ(At(860, 270), expected);
    EXPECT_EQ(At(480, 270), "#00FF00");
    EXPECT_EQ(At(480, 2), "#00FF00");
    EXPECT_EQ(At(335, 270), "#00FF00");
}

TEST_F(RenderTest, AnSvgIsRasterisedOncePerSizeDrawn) {
    Open(540, 960);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    Frames(10);
    Sprite* red = Find("R")->GetComponent<SpriteRenderer>()->sprite.Get();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->RasterCount(), 1);
    // A pop-in animation through 61 sizes (from half to one and a half times) uses a
    // small set of raster sizes, 1/8 octave apart.
    for (int i = 0; i <= 60; ++i) {
        float k = 0.5f + i / 60.0f;
        Find("R")->transform.localScale = {k, k, 1};
        Frames(1);
    }
    EXPECT_LE(red->RasterCount(), 15);
    EXPECT_EQ(At(270, 480), "#FF0000");
}

TEST_F(RenderTest, ScreenshotsAreWritten) {
    Open(108, 192);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + "]}");
    Frames(1);
    std::string path = ::testing::TempDir() + "/render-shot.png";
    EXPECT_EQ(device->SavePng(path), "");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[4] = {};
    EXPECT_EQ(std::fread(sig, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_NE(device->SavePng("/no/such/folder/x.png"), "");
}
