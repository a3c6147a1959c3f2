/*
 * Draws the bait countdown from the shipped main scene and measures its legibility on the pixels
 * themselves. The badge is cut out of the scene's JSON, centred on a canvas of its own and
 * rendered twice, with its digits and without. Comparing the two pictures tells which pixels
 * belong to the digits and what lies behind them, which gives both their contrast and their
 * distance from the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Codecs.h"
#include "engine/scene/AssetIndex.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

// Undoes the sRGB curve of each channel and weights the results by how bright the eye finds them.
// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(Color c) {
    auto channel = [](float v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The brighter colour always goes on top, so the order of the arguments does not matter. Equal
// colours give 1, and black on white gives 1.05 / 0.05 = 21.
double Contrast(Color a, Color b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Searches depth first and returns the first object with that name, or null. The pointer leads
// into the given tree, which must outlive it.
const Json* FindNamed(const Json& j, const std::string& name) {
    if (j.is_object()) {
        if (j.value("name", "") == name) return &j;
        for (const auto& [k, v] : j.items())
            if (const Json* f = FindNamed(v, name)) return f;
    } else if (j.is_array()) {
        for (const Json& v : j)
            if (const Json* f = FindNamed(v, name)) return f;
    }
    return nullptr;
}

class CountDownBadgeTest : public test::RenderTestBase {};

}  // namespace

// The bait countdown as the main scene ships it, drawn alone: its digits stand out from the
// badge (a contrast of at least 4.5 : 1) and keep clear of the clock at its left end.
TEST_F(CountDownBadgeTest, TheShippedCountdownIsReadableAndClearOfItsClock) {
    ASSERT_TRUE(AssetIndex::Current().Open(TEST_ASSETS_DIR));
    std::ifstream in(std::filesystem::path(TEST_ASSETS_DIR) / "scenes" / "GameManager.scene.json");
    Json scene = Json::parse(in);
    // The search for the badge starts from this object, so that one of the same name elsewhere in
    // the scene is not taken.
    const Json* stage = FindNamed(scene, "FishingStage");
    ASSERT_TRUE(stage);
    const Json* shipped = FindNamed(*stage, "CountDown");
    ASSERT_TRUE(shipped);
    // Drawn in the middle of an empty canvas, without its timer (which needs a save).
    Json badge = *shipped;
    // Only the badge's own components are thinned out; its children, among them the clock and the
    // digits, stay as shipped.
    Json kept = Json::array();
    for (const Json& c : badge["components"])
        if (c["type"] == "RectTransform" || c["type"] == "Image") kept.push_back(c);
    badge["components"] = kept;
    for (Json& c : badge["components"])
        if (c["type"] == "RectTransform") {
            // Both anchors at the centre with no offset bring the badge fully onto the screen,
            // wherever the scene places it. Its size is left alone.
            c["anchorMin"] = c["anchorMax"] = Json::array({0.5, 0.5});
            c["anchoredPosition"] = Json::array({0, 0});
        }
    Json root = {{"objects", Json::array({{{"name", "Canvas"}, {"components", Json::array({{{"type", "Canvas"}}})},
                                           {"children", Json::array({badge})}}})}};
    OpenScreen(540, 960);
    LoadSceneText("Badge", root.dump());
    auto* text = Get<Label>("Canvas/CountDown/Time");
    ASSERT_TRUE(text);
    text->SetText("00: 00");
    ScreenRect r = Get<RectTransform>("Canvas/CountDown")->GetScreenRect();
    // Draws a frame and reads the badge's rectangle row by row, so that the same index means the
    // same pixel in both pictures.
    auto read = [&] {
        Frames(1);
        std::vector<Color> px;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) px.push_back(device->ReadPixel(x, y));
        return px;
    };
    std::vector<Color> with = read();
    text->gameObject()->SetActive(false);
    std::vector<Color> without = read();
    ASSERT_EQ(with.size(), without.size());

    // Computed from the same truncated bounds as the reading loop. A width rounded differently
    // would shift the columns found by i % w.
    const int w = int(r.x + r.w) - int(r.x);
    // The starting values mean "nothing found": contrast 1, ink beyond the right edge and a clock
    // that ends at column 0.
    double best = 1;
    int firstInk = w, clockEnd = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        int x = int(i) % w;
        const Color& a = with[i];
        const Color& b = without[i];
        // The clock's blue rim, on the badge alone.
        if (std::abs(b.r - 0x7C / 255.0f) < 0.08f && std::abs(b.g - 0xC8 / 255.0f) < 0.08f && std::abs(b.b - 0xF2 / 255.0f) < 0.08f)
            clockEnd = std::max(clockEnd, x);
        // Pixels that differ by more than 0.1 over the three channels count as digits. The best
        // contrast is kept because the soft edges of a glyph are blends with the badge and lower
        // than its core.
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f) {
            firstInk = std::min(firstInk, x);
            best = std::max(best, Contrast(a, b));
        }
    }
    ASSERT_LT(firstInk, w) << "the countdown draws something";
    ASSERT_GT(clockEnd, 0) << "the badge shows its clock";
    EXPECT_GE(best, 4.5) << "the digits against the badge behind them";
    EXPECT_GT(firstInk, clockEnd) << "the first digit starts right of the clock";
}
