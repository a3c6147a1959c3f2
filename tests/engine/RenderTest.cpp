/*
 * Draws small scenes on an off-screen device and checks the pixels and the device's draw counts. A
 * typical test opens a screen, registers SVG squares as sprites, loads a JSON scene, runs frames
 * and then reads colours or Stats; a change to an object shows only after another frame. On the
 * 540×960 screen a world unit is 96 pixels, the origin is at (270, 480) and y grows upwards, which
 * is how the expected positions are worked out. The tests of SVG sizes compare the header with
 * what SDL_image draws, and the last one sorts GL renderer names.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <optional>

#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WindowPlatform.h"
#include "support/RenderFixture.h"

using namespace engine;
using test::EngineTest;

namespace {

// A 192×192 square (one world unit) in one colour, left half and right half different
// when asked, so flips and offsets show.
std::string Square(const char* left, const char* right) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">)";
    // The left colour fills the whole square and the right half is painted over it, so no
    // background can show through where the halves meet.
    svg += std::string("<rect x=\"0\" y=\"0\" width=\"192\" height=\"192\" fill=\"") + left + "\"/>";
    // Turned into a string so that the text is compared and not the two pointers.
    if (std::string(left) != right)
        svg += std::string("<rect x=\"96\" y=\"0\" width=\"96\" height=\"192\" fill=\"") + right + "\"/>";
    return svg + "</svg>";
}

class RenderTest : public test::RenderTestBase {
protected:
    // A call and not part of SetUp, because the tests need different screen sizes; it has to come
    // before a scene is loaded.
    void Open(int w, int h) {
        OpenScreen(w, h);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "red", Square("#FF0000", "#FF0000"));
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "blue", Square("#0000FF", "#0000FF"));
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "redblue", Square("#FF0000", "#0000FF"));
    }
};

// Spliced in as the first entry of a scene's object list. No sprite in these tests is green, so
// the background colour marks where nothing was drawn.
const char* kCamera = R"({"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#00FF00"}]})";

}  // namespace

TEST_F(RenderTest, ASpriteIsDrawnWhereItsWorldPositionPutsIt) {
    Open(540, 960);  // half the reference canvas: 96 screen pixels per world unit
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "position": [1, 2], "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    Frames(1);
    // Centre of the screen is (270, 480); (1, 2) world is 96 and 192 pixels off it.
    EXPECT_EQ(At(366, 672), "#FF0000");
    // 40 pixels from the centre on both axes is within the 48 that the square reaches, so this
    // corner is red too.
    EXPECT_EQ(At(366 + 40, 672 - 40), "#FF0000");
    EXPECT_EQ(At(366 + 52, 672), "#00FF00") << "half a unit is 48 pixels";
    EXPECT_EQ(At(270, 480), "#00FF00");
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The two conversions must undo each other; the tolerance below is for float rounding.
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
    // BlueHigh comes before RedLow in the list, so going by the hierarchy alone would leave red on
    // top; only the sorting order explains blue. A and B tie on order, so for them the list
    // decides.
    Frames(1);
    EXPECT_EQ(At(270, 480), "#0000FF") << "higher sorting order is drawn last";
    EXPECT_EQ(At(270 + 192, 480), "#0000FF") << "same order: later in the hierarchy on top";
    // Puts A behind B in the list, so A is now drawn last and covers it.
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
    // 1.5 units are 144 pixels. Each half of the square is 48 wide, so 24 pixels either side of
    // its centre is the middle of a half.
    int flipX = 270 - 144;
    EXPECT_EQ(At(flipX - 24, 480), "#0000FF") << "flipped: blue on the left";
    EXPECT_EQ(At(flipX + 24, 480), "#FF0000");
    // With an offset of 0.5 the left half of the sprite shows the picture from 0.5 to 1, which is
    // blue, and the right half shows 1 to 1.5, which wraps to 0 to 0.5 and is red.
    int seaX = 270 + 144;
    EXPECT_EQ(At(seaX - 24, 480), "#0000FF") << "shifted half a width: the right half wraps to the left";
    EXPECT_EQ(At(seaX + 24, 480), "#FF0000");
    EXPECT_EQ(At(seaX + 60, 480), "#00FF00") << "the wrap stays inside the sprite's own rect";
}

TEST_F(RenderTest, TheWorldFillsAWiderScreenAndOnlyNoWorldShowsTheLetterbox) {
    Open(960, 540);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + "]}");
    // The canvas spans about x = 328 to 632 here. Of the columns checked, 335 and 480 lie in it
    // and the others lie beside it, where the background must reach as well.
    Frames(1);
    // 1080×1920 scaled to 540 high is 303.75 wide, centred; the world reaches past it.
    for (int x : {2, 100, 335, 480, 860, 957}) EXPECT_EQ(At(x, 270), "#00FF00") << x;
    EXPECT_EQ(At(480, 2), "#00FF00");
    // The camera has to go with its scene, or its background would go on filling the screen.
    app->Scenes().UnloadAll();
    LoadSceneText("S", R"({"objects": [{"name": "Nothing"}]})");
    Frames(1);
    EXPECT_EQ(At(100, 270), Hex(RenderSystem::kLetterbox)) << "no camera: nothing to draw but the letterbox";
    EXPECT_EQ(At(480, 270), Hex(RenderSystem::kLetterbox));
}

TEST_F(RenderTest, AnSvgIsRasterisedOncePerSizeDrawn) {
    Open(540, 960);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    // Ten frames at one size must share a single raster.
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
    // From 0.5 to 1.5 is a factor of 3, or about 1.58 octaves. In steps of 1/8 octave that is
    // close to 13 sizes, so 15 leaves a little room, where a raster per frame would give about 61.
    EXPECT_LE(red->RasterCount(), 15);
    EXPECT_EQ(At(270, 480), "#FF0000");
}

TEST_F(RenderTest, ScreenshotsAreWritten) {
    Open(108, 192);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + "]}");
    Frames(1);
    std::string path = ::testing::TempDir() + "/render-shot.png";
    // SavePng answers with an error text, and an empty one means that the file was written.
    EXPECT_EQ(device->SavePng(path), "");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[4] = {};
    EXPECT_EQ(std::fread(sig, 1, 4, f), 4u);
    std::fclose(f);
    // A PNG file's signature has the letters PNG from its second byte on.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_NE(device->SavePng("/no/such/folder/x.png"), "");
}

TEST_F(RenderTest, SteadySpritesAreCopiedPixelForPixelAndScalingOnesReuseRasters) {
    Open(540, 960);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "position": [0, 2], "scale": [1.3, 1.3], "components": [{"type": "SpriteRenderer", "sprite": "redblue", "flipX": true}]},
      {"name": "Grow", "position": [0, -2], "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    // Stats tell of the last frame, and a frame equal to the one before draws nothing and counts
    // no blits. Counts in a still scene are therefore read after DrawnFrames rather than Frames.
    DrawnFrames(2);
    EXPECT_EQ(device->Stats().blits, 2);
    EXPECT_EQ(device->Stats().scaledBlits, 0) << "a steady sprite is drawn from a raster of its own size, mirrored in it";
    // 1.3 units are 124.8 pixels: a raster of 125, blue (flipped) on the left.
    EXPECT_EQ(At(270 - 50, 672), "#0000FF");
    // Half of 125 is 62.5, so 50 pixels out is still on the sprite and 66 is past its edge.
    EXPECT_EQ(At(270 + 50, 672), "#FF0000");
    EXPECT_EQ(At(270 + 66, 672), "#00FF00");

    Sprite* red = Find("Grow")->GetComponent<SpriteRenderer>()->sprite.Get();
    // The raster for scale 1 exists already, so only those added by the animation are counted.
    int before = red->RasterCount();
    for (int i = 0; i <= 60; ++i) {
        float k = 0.5f + i / 60.0f;
        Find("Grow")->transform.localScale = {k, k, 1};
        Frames(1);
    }
    EXPECT_LE(red->RasterCount() - before, 15) << "an animated scale uses stepped rasters, 1/8 octave apart";
    // The loop ended at a scale of 1.5 and nothing changes it here, so this is the first frame in
    // which the scale has held still.
    Frames(1);
    EXPECT_EQ(device->Stats().scaledBlits, 0) << "once the scale holds, the exact raster again";
    EXPECT_EQ(At(270, 288), "#FF0000");
}

TEST_F(RenderTest, AnOpaqueSeaCoveringTheCanvasHidesWhatIsBehindIt) {
    Open(540, 960);
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "sea", Square("#0000FF", "#00FFFF"));
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Behind", "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": -5}]},
      {"name": "Sea", "components": [{"type": "SpriteRenderer", "sprite": "sea", "sortingOrder": -1, "size": [12, 12],
                                      "tiling": [6, 6], "textureOffset": [0.25, 0]}]},
      {"name": "Front", "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    // The sea is 12 units or 1152 pixels square, more than the screen both ways, and every pixel
    // of it is opaque. That is what allows the background and the sprite behind it to be skipped.
    DrawnFrames(2);
    const DrawStats& drawn = device->Stats();
    EXPECT_EQ(drawn.fills, 0) << "no background under an opaque sea";
    EXPECT_EQ(drawn.scaledBlits, 0);
    // The screen is 518400 pixels and the front sprite 9216, so the tenth added on top is ample
    // for it but far too small for a second full layer.
    EXPECT_LE(drawn.pixels, 540.0 * 960 * 1.1) << "the sea once, the front sprite, nothing behind";
    EXPECT_EQ(At(270, 480), "#FF0000");
    // Tiles of 192 pixels shifted a quarter: the colours change every 96 pixels.
    EXPECT_EQ(At(10, 100), "#00FFFF");
    // The sea's left edge is at 270 - 576 = -306, so x = 60 is 366 pixels in: 366 / 192 + 0.25 =
    // 2.16, which is 0.16 into a tile and in its blue left half. For x = 10 the sum is 1.90, in
    // the cyan right half.
    EXPECT_EQ(At(60, 100), "#0000FF");
    EXPECT_EQ(At(150, 100), "#00FFFF");
    // Half alpha means that the sea no longer hides anything, although its picture is the same.
    Find("Sea")->GetComponent<SpriteRenderer>()->color = {1, 1, 1, 0.5f};
    Frames(1);
    EXPECT_GE(device->Stats().fills, 1) << "a see-through sea has the background under it";
}

// The size the picture library gives an SVG drawn at its own size.
Vec2 DrawnSize(const std::string& svg) {
    // The stream borrows the string's memory and the loader does not close it, so it is closed
    // here once the surface is made.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    // A text that cannot be drawn turns up as a size that does not match, rather than a crash in
    // the middle of the table.
    if (!s) return {0, 0};
    Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    return size;
}

TEST_F(RenderTest, AnSvgSizeIsReadFromItsHeaderAsDrawingItWouldGiveIt) {
    // Starts with the bracket that closes the root tag, so that each head below can end after any
    // attribute.
    const std::string body = R"(><rect x="1" y="1" width="5" height="5"/></svg>)";
    // One entry has stroke-width ahead of width: a search for the bare word would read 4 where the
    // width is 10.
    struct Case {
        const char* head;
        bool plain;  // the header says the size plainly
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" viewBox="0 0 12 8")", true},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="12.5px" height='7.2')", true},
        {R"(<?xml version="1.0"?><svg viewBox="0 0 300.5 150" xmlns="http://www.w3.org/2000/svg")", true},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="4" width="10" height="20")", true},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in")", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="20")", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" viewBox="0 0 20 20")", false},
        {R"(<svg xmlns="http://www.w3.org/2000/svg")", false},
    };
    for (const Case& c : cases) {
        std::string svg = c.head + body;
        auto header = Sprite::SvgHeaderSize(svg);
        // When the header is not plain the function must give no value rather than a guess. The
        // sprite still has to get the right size some other way, which the checks below hold it
        // to.
        EXPECT_EQ(header.has_value(), c.plain) << svg;
        auto sprite = Sprite::FromBytes("case", svg);
        ASSERT_NE(sprite, nullptr) << svg;
        Vec2 drawn = DrawnSize(svg);
        // Equal exactly, with no tolerance: a drawn surface has whole pixels, so a width of 12.5
        // must be rounded the way the library rounds it.
        EXPECT_EQ(sprite->Size().x, drawn.x) << svg;
        EXPECT_EQ(sprite->Size().y, drawn.y) << svg;
    }
    EXPECT_FALSE(Sprite::SvgHeaderSize("not a picture"));
}

TEST(ArtSizes, EveryPictureOfTheGameHasTheSizeItsDrawingHas) {
    // An index of its own, opened on the assets folder, so sprites that other tests register in
    // memory are not part of the check.
    AssetIndex index;
    ASSERT_TRUE(index.Open(TEST_ASSETS_DIR));
    int pictures = 0;
    for (const std::string& name : index.Names(AssetKind::Sprite)) {
        auto text = index.ReadText(AssetKind::Sprite, name);
        ASSERT_TRUE(text) << name;
        auto header = Sprite::SvgHeaderSize(*text);
        // Stricter than for pictures in general: a size in percent or inches would be refused here
        // even though it can be drawn.
        ASSERT_TRUE(header) << name << ": the art's header should say its size";
        Vec2 drawn = DrawnSize(*text);
        EXPECT_EQ(header->x, drawn.x) << name;
        EXPECT_EQ(header->y, drawn.y) << name;
        ++pictures;
    }
    // Without this, an index that found no sprites would pass, as the loop would check nothing.
    EXPECT_GT(pictures, 0);
}

TEST_F(RenderTest, TheClearPartsOfALargePictureAreLeftOut) {
    Open(540, 960);
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "frame", R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="384">
      <rect x="0" y="0" width="384" height="384" fill="#0000FF"/></svg>)");
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Frame", "components": [{"type": "SpriteRenderer", "sprite": "frame"}]}]})");
    Frames(2);
    EXPECT_EQ(At(270, 480), "#0000FF") << "opaque: drawn whole";
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "ring", R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="384">
      <rect x="20" y="20" width="344" height="344" fill="none" stroke="#0000FF" stroke-width="40"/></svg>)");
    // Swaps the picture on the same object, so the ring takes the place and size of the opaque
    // square.
    Find("Frame")->GetComponent<SpriteRenderer>()->sprite = SpriteRef("ring");
    DrawnFrames(2);
    // 192×192 on the screen, the ring 20 pixels wide: the middle shows the background.
    EXPECT_EQ(At(270, 480), "#00FF00");
    EXPECT_EQ(At(270 - 86, 480), "#0000FF");
    EXPECT_EQ(At(270, 480 + 86), "#0000FF");
    EXPECT_EQ(At(270 + 100, 480), "#00FF00");
    // The ring covers 192² - 152² = 13760 of 36864 pixels, about 37 percent, so the limit of 90
    // percent leaves plenty of room for a coarse cut.
    EXPECT_LT(device->Stats().pixels, 192.0 * 192 * 0.9) << "the clear middle is not drawn";
}

TEST_F(RenderTest, WhatALaterOpaquePictureHidesIsNotDrawn) {
    Open(540, 960);
    // A 384-pixel opaque square over a red one of 192; a ring (clear middle) beside them.
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "big", R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="384">
      <rect x="0" y="0" width="384" height="384" fill="#0000FF"/></svg>)");
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "blob", R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="384">
      <circle cx="192" cy="192" r="190" fill="#0000FF"/></svg>)");
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Under", "position": [1, 0], "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": 1}]},
      {"name": "Over", "components": [{"type": "SpriteRenderer", "sprite": "big", "sortingOrder": 2}]}]})");
    DrawnFrames(2);
    // Over: 192×192 at the centre; Under: 96×96 reaching 48 pixels past Over's right edge.
    double over = 192.0 * 192;
    EXPECT_EQ(At(270 + 60, 480), "#0000FF");
    EXPECT_EQ(At(270 + 100, 480), "#FF0000") << "the part left uncovered is drawn";
    EXPECT_EQ(At(270 + 150, 480), "#00FF00");
    // 48×96 is half of Under's 9216 pixels. The extra 8×96 allows the cut to fall up to 8 pixels
    // inside Over's edge.
    EXPECT_LE(device->Stats().pixels, over + 48.0 * 96 + 8 * 96) << "only Under's uncovered strip, to a cell";

    struct Case {
        const char* name;
        const char* sprite;
        float alpha;
        bool hides;
    } cases[] = {
        {"see-through colour", "big", 0.5f, false},
        {"a round picture's opaque middle", "blob", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = Find("Over")->GetComponent<SpriteRenderer>();
        r->sprite = SpriteRef(c.sprite);
        r->color = {1, 1, 1, c.alpha};
        // Moved to the centre, Under reaches 48 pixels each way, well within both the square and
        // the circle of radius 95.
        Find("Under")->transform.localPosition = {0, 0, 0};  // wholly under Over's middle
        DrawnFrames(2);
        double under = 96.0 * 96;
        // A hidden Under may cost at most a tenth of its pixels. Under a see-through picture it
        // must be drawn in full, as leaving any of it out would change the blend.
        if (c.hides) EXPECT_LT(device->Stats().pixels, over + 0.1 * under);
        else EXPECT_GE(device->Stats().pixels, over + under);
        // Blue at half alpha over red: 128 of blue is 0x80, and 127 of red is left, 0x7F.
        EXPECT_EQ(At(270, 480), c.hides ? "#0000FF" : "#7F0080");
    }
    // Near the round picture's edge, where its square blocks are part clear, its opaque rows
    // still hide a small picture under them.
    Find("Under")->transform.localPosition = {-80 / 96.0f, 0, 0};
    // 19 pixels square and centred 80 to the left, it reaches about 90 from the middle at its far
    // corners, still inside the circle of 95. Over keeps the round picture and full alpha from the
    // loop's last case.
    Find("Under")->transform.localScale = {0.2f, 0.2f, 1};
    DrawnFrames(2);
    // A fifth of 361 is about 72 pixels, all that the small picture may add.
    EXPECT_LT(device->Stats().pixels, over + 0.2 * 19 * 19) << "19 pixels square, next to nothing left";
    EXPECT_EQ(At(270 - 80, 480), "#0000FF");
}

// A picture half under an opaque one: the software renderer draws only the pieces that
// show, a GPU draws it whole and lets the later one cover it; the picture is the same.
TEST_F(RenderTest, AHalfHiddenPictureIsCutIntoPiecesOnlyWhereThatPays) {
    Open(540, 960);
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "big", R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="384">
      <rect x="0" y="0" width="384" height="384" fill="#0000FF"/></svg>)");
    // Under's lower-left quarter lies under Over's upper-right corner: what shows is an L.
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Under", "position": [1, 1], "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": 1}]},
      {"name": "Over", "components": [{"type": "SpriteRenderer", "sprite": "big", "sortingOrder": 2}]}]})");
    EXPECT_TRUE(device->CutsPieces()) << "an off-screen device draws in software";
    struct Case {
        bool pieces;
        long blits;  // Over, and Under whole or as the two arms of its L
    } cases[] = {{true, 3}, {false, 2}};
    // The same scene is drawn both ways by switching the flag on one device, so only the number of
    // blits may differ and the colours must not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces ? "software" : "GPU");
        device->SetCutsPieces(c.pieces);
        DrawnFrames(2);
        EXPECT_EQ(device->Stats().blits, c.blits);
        EXPECT_EQ(At(270 + 60, 480 + 60), "#0000FF") << "Over stays on top";
        // This point and the two below lie in the L's right arm, its upper arm and the corner
        // where they meet.
        EXPECT_EQ(At(270 + 130, 480 + 60), "#FF0000");
        EXPECT_EQ(At(270 + 60, 480 + 130), "#FF0000");
        EXPECT_EQ(At(270 + 130, 480 + 130), "#FF0000");
    }
    // Wholly hidden, it is left out on both.
    Find("Under")->transform.localPosition = {0, 0, 0};
    for (bool pieces : {true, false}) {
        device->SetCutsPieces(pieces);
        DrawnFrames(2);
        // The one blit is Over. Leaving out a picture that is hidden completely does not depend on
        // cutting.
        EXPECT_EQ(device->Stats().blits, 1) << pieces;
    }
}

TEST_F(RenderTest, AFrameTheSameAsTheLastIsNotDrawnAgain) {
    Open(108, 192);
    LoadSceneText("S", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "R", "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
    // The first frame draws the scene and the second has nothing new, so the checks below are
    // about the second.
    Frames(2);
    EXPECT_FALSE(device->FrameChanged()) << "nothing moved";
    EXPECT_EQ(device->Stats().blits, 0);
    EXPECT_EQ(At(54, 96), "#FF0000") << "the picture drawn before is still there";
    // On this screen a unit is 19.2 pixels, so the move is only about 2 pixels and still has to
    // count as a change.
    Find("R")->transform.localPosition = {0.1f, 0, 0};
    Frames(1);
    EXPECT_TRUE(device->FrameChanged()) << "moved";
    Frames(1);
    EXPECT_FALSE(device->FrameChanged());
    // Nothing in the scene changes here, so the redraw can only come from this call.
    device->Invalidate();  // the window was uncovered
    Frames(1);
    EXPECT_TRUE(device->FrameChanged());
    // A freed texture's place may go to a new one: the next frame is drawn whatever it holds.
    Frames(1);
    // The scene never uses this texture, so it is the destruction alone that must force the next
    // frame to be drawn.
    SDL_Texture* spare = SDL_CreateTexture(device->Sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    RenderDevice::DestroyTexture(spare);
    Frames(1);
    EXPECT_TRUE(device->FrameChanged());
}

// The GL renderer strings of software rasterisers, beside real GPUs'.
TEST(WindowRendererChoice, AGlThatIsASoftwareRasteriserIsKnownByItsName) {
    // A real GPU's string can name LLVM too, as its driver may use it, so that word alone must not
    // be taken for a software rasteriser.
    struct Case {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Mesa softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowPlatform::IsSoftwareGl(c.glRenderer), c.software) << c.glRenderer;
}
