/*
 * Checks that SVG pictures can be drawn a piece at a time, outside the frame, and still come out
 * right. The SvgStrips tests draw bands until the picture is done, take the surface and compare it
 * with what SDL_image makes of the same text in one go. The fixture tests switch RasterQueue to
 * paced mode and follow a picture from the request, made by a frame or by ExactRaster, through
 * slices of work to the raster that a later request finds. The queue's settings are shared by the
 * whole process, so teardown puts them back.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/RasterQueue.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SvgStrips.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

// Round shapes, a gradient and thin strokes: edges on every row, so bands that do not meet
// where the whole picture's rows are show.
std::string Puffs(const char* root = R"(width="400" height="300" viewBox="0 0 400 300")") {
    // The root's attributes are the parameter, so the same drawing can be tried with roots that
    // allow bands and roots that do not.
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root + R"svg(>
      <defs><radialGradient id="g"><stop offset="0" stop-color="#FF5A7A"/><stop offset="1" stop-color="#2A8FC4" stop-opacity="0.2"/></radialGradient></defs>
      <circle cx="120" cy="150" r="110" fill="url(#g)"/>
      <ellipse cx="280" cy="130" rx="100" ry="70" fill="#FFD34D" stroke="#3B2A3F" stroke-width="9"/>
      <path d="M10,290 C100,200 300,280 390,10" fill="none" stroke="#3B2A3F" stroke-width="3"/>
    </svg>)svg";
}

// 192 picture pixels are one world unit, which the fixture's screen shows as 96 pixels.
std::string Square(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">)") +
           "<rect x=\"0\" y=\"0\" width=\"192\" height=\"192\" fill=\"" + fill + "\"/></svg>";
}

// The whole picture as the library draws it in one go, in the renderer's format.
SDL_Surface* Whole(const std::string& svg, int w, int h) {
    // The stream reads straight from the string's memory, so the string must outlive it. The SVG
    // loader leaves the stream open, hence the close after it.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    // Conversion makes a new surface, so the loaded one is freed here and the caller frees the
    // result.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, RenderDevice::kTextureFormat, 0);
    SDL_FreeSurface(s);
    return argb;
}

struct Difference {
    int largest = 0;       // in any channel of any pixel, as seen over any background
    double share = 0;      // of pixels differing by more than 8 in a channel
};

// Colours weighted by their alpha: a clear pixel's colour is never seen.
Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    long off = 0;
    // Walks the size of the first surface only, so callers assert equal sizes before comparing.
    // Rows are found by pitch, as a row may be longer in memory than four bytes a pixel.
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch + 4 * x;
            const Uint8* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch + 4 * x;
            const int pa = p[3], qa = q[3];  // ARGB8888 in memory: B, G, R, A
            int most = std::abs(pa - qa);
            // For example, a channel of 200 at alpha 51 against 200 at alpha 102 gives |10200 -
            // 20400| / 255 = 40; the alphas themselves differ by 51, so 51 is kept. Two pixels of
            // alpha 0 give 0 whatever their colours.
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(p[c] * pa - q[c] * qa) / 255);
            d.largest = std::max(d.largest, most);
            if (most > 8) ++off;
        }
    d.share = static_cast<double>(off) / (a->w * a->h);
    return d;
}

class PacedRasterTest : public test::RenderTestBase {
protected:
    void SetUp() override {
        // The camera shows 5 units above and 5 below its middle: 10 units over 960 pixels is 96
        // pixels a unit, with the world's origin at (270, 480).
        OpenScreen(540, 960);
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, "red", Square("#FF0000"));
        LoadSceneText("S", R"({"objects": [
          {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#00FF00"}]},
          {"name": "R", "components": [{"type": "SpriteRenderer", "sprite": "red"}]}]})");
        RasterQueue::SetPaced(true);
    }
    void TearDown() override {
        // Requests still waiting and both settings would otherwise carry over into the next test.
        RasterQueue::Clear();
        RasterQueue::SetStartHidden(false);
        RasterQueue::SetPaced(false);
    }
    Sprite* Red() { return Find("R")->GetComponent<SpriteRenderer>()->sprite.Get(); }
    // Slices of work until nothing waits; how many it took.
    static int WorkUntilDone() {
        int slices = 0;
        // The bound keeps a queue that never empties from hanging the run; a test that then checks
        // Pending or the raster fails instead.
        while (RasterQueue::Pending() && slices < 10000) {
            RasterQueue::Work(0);
            ++slices;
        }
        return slices;
    }
};

}  // namespace

TEST(SvgStripsTest, BandsPutTogetherAreTheWholePicture) {
    const std::string svg = Puffs();
    struct Case {
        int w, h, rows;
        int largest;  // at most, in a channel
    } cases[] = {
        {400, 300, 300, 0},   // one band: exactly the whole
        {400, 300, 64, 32},   // rounding at a band's edge moves an edge pixel's coverage a little
        {761, 571, 7, 32},
        {123, 91, 1, 32},
        {800, 300, 50, 32},   // the picture keeps its aspect: 400×300 at 300 rows
    };
    // The loop asks Done rather than counting bands: 300 rows in bands of 64 leave 44 for the
    // fifth, and the last case ends up with fewer columns than it asked for.
    for (const Case& c : cases) {
        SvgStrips strips(svg, c.w, c.h);
        EXPECT_TRUE(strips.Splits());
        while (!strips.Done()) ASSERT_TRUE(strips.DrawRows(c.rows));
        // Take hands the surface over, so it is freed at the end of the round together with the
        // whole picture.
        SDL_Surface* bands = strips.Take();
        SDL_Surface* whole = Whole(svg, c.w, c.h);
        ASSERT_NE(bands, nullptr);
        // Compared with the library's own result, not with the table, because 800×300 is only the
        // box that the picture has to fit.
        ASSERT_EQ(bands->w, whole->w) << c.w << "x" << c.h;
        ASSERT_EQ(bands->h, whole->h) << c.w << "x" << c.h;
        Difference d = Compare(bands, whole);
        EXPECT_LE(d.largest, c.largest) << c.w << "x" << c.h << " in bands of " << c.rows;
        // At 400×300 this allows fewer than 120 of the 120000 pixels to differ by more than 8.
        EXPECT_LT(d.share, 0.001) << c.w << "x" << c.h << " in bands of " << c.rows;
        SDL_FreeSurface(bands);
        SDL_FreeSurface(whole);
    }
}

TEST(SvgStripsTest, APictureWhoseRootIsNotPlainIsDrawnWhole) {
    for (const char* root : {R"(width="400" height="300" viewBox="0 0 400 300" preserveAspectRatio="none")",
                             R"(width="400" height="300" viewBox="0 0 200 300")",  // centred by the library
                             R"(width="100%" height="300" viewBox="0 0 400 300")", R"(viewBox="0 0 400 300")"}) {
        const std::string svg = Puffs(root);
        SvgStrips strips(svg, 200, 150);
        EXPECT_FALSE(strips.Splits()) << root;
        // Eight rows of 150 are asked for, yet this one call must finish the picture: a root that
        // does not split ignores the limit.
        ASSERT_TRUE(strips.DrawRows(8)) << root;
        EXPECT_TRUE(strips.Done()) << root << ": one band, the whole picture";
        SDL_Surface* made = strips.Take();
        SDL_Surface* whole = Whole(svg, 200, 150);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->w, whole->w);
        ASSERT_EQ(made->h, whole->h);
        // With no band edges there is no rounding to forgive, so not even a difference of 1
        // passes.
        EXPECT_EQ(Compare(made, whole).largest, 0) << root;
        SDL_FreeSurface(made);
        SDL_FreeSurface(whole);
    }
}

TEST(SvgStripsTest, TextThatIsNoPictureFailsWithoutAPicture) {
    // The root tag is never closed, so the text cannot be parsed.
    SvgStrips strips("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"", 10, 10);
    EXPECT_FALSE(strips.DrawRows(10));
    // Done must turn true on failure as well, or a caller looping until Done would never get out.
    EXPECT_TRUE(strips.Done());
    EXPECT_EQ(strips.Take(), nullptr);
}

TEST_F(PacedRasterTest, BehindAHiddenStartAPictureWaitsAndIsMadeBetweenFrames) {
    // Set before the first frame, because without it that frame would make the raster on the spot,
    // as the next test shows.
    RasterQueue::SetStartHidden(true);
    Frames(1);
    EXPECT_EQ(At(270, 480), "#00FF00") << "left out, never drawn half made";
    EXPECT_TRUE(RasterQueue::TakeMissed());
    EXPECT_TRUE(RasterQueue::Pending());
    EXPECT_EQ(Red()->RasterCount(), 0) << "nothing rasterised inside the frame";
    EXPECT_GE(WorkUntilDone(), 1);
    // The raster was made outside a frame, so it takes another frame to show it.
    Frames(1);
    EXPECT_FALSE(RasterQueue::TakeMissed());
    EXPECT_EQ(At(270, 480), "#FF0000");
    // The square reaches 48 pixels from its centre: 45 is inside it and 50 is outside.
    EXPECT_EQ(At(270 + 45, 480 + 45), "#FF0000");
    EXPECT_EQ(At(270 + 50, 480), "#00FF00") << "one unit is 96 pixels: its own size";
    EXPECT_EQ(Red()->RasterCount(), 1);
}

TEST_F(PacedRasterTest, OnceTheGameIsUncoveredAFirstPictureIsMadeAtOnce) {
    // Hidden start is still off here. Even in paced mode a picture with no raster to stretch from
    // is then made inside the frame, as leaving it out would be seen.
    Frames(1);
    EXPECT_EQ(At(270, 480), "#FF0000");
    EXPECT_FALSE(RasterQueue::TakeMissed());
    EXPECT_FALSE(RasterQueue::Pending());
    EXPECT_EQ(Red()->RasterCount(), 1);
}

TEST_F(PacedRasterTest, ANewSizeIsStretchedFromAnotherUntilItsOwnRasterIsMade) {
    Frames(1);
    ASSERT_EQ(Red()->RasterCount(), 1);
    Find("R")->transform.localScale = {1.5f, 1.5f, 1};
    DrawnFrames(3);
    EXPECT_EQ(Red()->RasterCount(), 1) << "the frame does not rasterise";
    EXPECT_TRUE(RasterQueue::Pending());
    EXPECT_FALSE(RasterQueue::TakeMissed()) << "nothing left out";
    // 1.5 units are 144 pixels: at its new size already.
    EXPECT_EQ(At(270 + 69, 480), "#FF0000");
    // Half of 144 is 72, so 69 pixels out is red and 76 is background. The old 96-pixel raster
    // drawn unstretched would end at 48.
    EXPECT_EQ(At(270 + 76, 480), "#00FF00");
    EXPECT_EQ(device->Stats().scaledBlits, 1) << "stretched from the raster it has";
    WorkUntilDone();
    DrawnFrames(2);
    // One raster for the 96-pixel size and one for the 144-pixel size.
    EXPECT_EQ(Red()->RasterCount(), 2);
    EXPECT_EQ(device->Stats().scaledBlits, 0) << "its own raster, pixel for pixel";
    EXPECT_EQ(At(270 + 69, 480), "#FF0000");
    EXPECT_EQ(At(270 + 76, 480), "#00FF00");
    Frames(5);
    EXPECT_EQ(Red()->RasterCount(), 2) << "once per size drawn";
}

TEST_F(PacedRasterTest, ASizeNoLongerDrawnIsNotMade) {
    Frames(1);
    Find("R")->transform.localScale = {1.5f, 1.5f, 1};
    // These frames put the 144-pixel raster in the queue. The three after the scale goes back need
    // only the 96-pixel one, which exists, so the waiting request must not lead to any work.
    Frames(2);
    ASSERT_TRUE(RasterQueue::Pending());
    Find("R")->transform.localScale = {1, 1, 1};
    Frames(3);
    WorkUntilDone();
    EXPECT_EQ(Red()->RasterCount(), 1) << "the size it only passed through was dropped";
    EXPECT_FALSE(RasterQueue::Pending());
}

TEST_F(PacedRasterTest, ALargePictureIsMadeInSeveralSlicesAndMatchesTheWhole) {
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "puffs", Puffs());
    auto puffs = Sprite::Load("puffs");
    ASSERT_NE(puffs, nullptr);
    RasterQueue::SetStartHidden(true);
    // Asked for directly, with no frame running: the request is queued and null comes back.
    // 1600×1200 is sixteen times the picture's own area, enough to need several slices.
    EXPECT_EQ(puffs->ExactRaster(device->Sdl(), 1600, 1200), nullptr);
    EXPECT_GT(WorkUntilDone(), 1) << "no slice draws it all";
    const SpriteRaster* made = puffs->ExactRaster(device->Sdl(), 1600, 1200);
    ASSERT_NE(made, nullptr);
    // This is the raster of the size asked for, not one stretched in its place.
    EXPECT_FALSE(made->standIn);
    EXPECT_EQ(made->pixelsW, 1600);
    EXPECT_EQ(made->pixelsH, 1200);
    EXPECT_EQ(puffs->RasterCount(), 1);
}

TEST_F(PacedRasterTest, ASpriteThatGoesTakesItsWaitingPicturesWithIt) {
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "puffs", Puffs());
    RasterQueue::SetStartHidden(true);
    {
        // Both this pointer and the sprite cache have to let go before the sprite is destroyed,
        // which is why the cache is cleared inside the block and the check on the queue follows
        // it.
        auto puffs = Sprite::Load("puffs");
        EXPECT_EQ(puffs->ExactRaster(device->Sdl(), 800, 600), nullptr);
        ASSERT_TRUE(RasterQueue::Pending());
        Sprite::ClearCache();
    }
    EXPECT_FALSE(RasterQueue::Pending());
    EXPECT_EQ(WorkUntilDone(), 0);
}

TEST_F(PacedRasterTest, APictureThatCannotBeDrawnNeverHoldsTheStart) {
    // The header says a size, but there is no picture element to draw (a root with a style
    // is drawn whole, by the library, which finds nothing).
    auto broken = Sprite::FromBytes("broken", R"(<!-- <svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" style="fill:red"> -->)");
    // The size is found in the text of an XML comment, so the sprite is created and the failure
    // shows only when it is drawn.
    ASSERT_NE(broken, nullptr);
    RasterQueue::SetStartHidden(true);
    EXPECT_EQ(broken->ExactRaster(device->Sdl(), 10, 10), nullptr);
    EXPECT_TRUE(RasterQueue::TakeMissed());
    WorkUntilDone();
    // The failure must be remembered. If this second request counted as missed or was queued
    // again, a start that waits until nothing is missing would never be uncovered.
    EXPECT_EQ(broken->ExactRaster(device->Sdl(), 10, 10), nullptr);
    EXPECT_FALSE(RasterQueue::TakeMissed()) << "logged once, not waited for again";
    EXPECT_FALSE(RasterQueue::Pending());
}
