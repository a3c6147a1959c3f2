/*
 * Checks text drawing by rasterising strings and counting or bounding the ink in the resulting
 * surfaces, and checks layout by reading the lines and runs that TextLayout returns. The fixture
 * keeps one rasterizer for a whole suite, and layouts built on its font library pick the same
 * faces as its images. That is why a test can lay the same text out a second time and use a run's
 * x or a line's top to cut the image into parts. Tests that depend on particular fonts skip where
 * those are not installed, and the last test can write a sheet for viewing by eye.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/TextRasterizer.h"
#include "engine/ui/text/Unicode.h"

namespace engine {
namespace {

// Without pixels the bounds mean nothing: by default right and bottom lie before left and top, and
// a scan that finds no ink leaves left and top at the image's size. Check Any before using them.
struct Ink {
    int pixels = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive bounds
    bool Any() const { return pixels > 0; }
};

// Expects 32-bit pixels, read by the callers as alpha, red, green and blue from the top byte down.
// Rows are stepped in bytes because pitch can exceed w * 4, so the offset is added before the
// cast. Coordinates are not checked.
Uint32 PixelAt(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Ink within columns [x0, x1) and rows [y0, y1) of the image (-1: to the edge).
Ink InkOf(const SDL_Surface* s, int x0 = 0, int x1 = -1, int minAlpha = 128, int y0 = 0, int y1 = -1) {
    Ink ink;
    if (!s) return ink;
    if (x1 < 0) x1 = s->w;
    if (y1 < 0) y1 = s->h;
    // Bounds start at opposite extremes so that the first pixel found sets all four. In an image
    // 100 wide, ink at x = 30 gives left min(100, 30) = 30 and right max(-1, 30) = 30.
    ink.left = s->w;
    ink.top = s->h;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The default of 128 drops the faint edge pixels of smoothed glyphs, so bounds follow
            // the solid part of a letter. A caller that must find the faintest trace passes 1;
            // passing 0 would count every pixel.
            if (static_cast<int>(PixelAt(s, x, y) >> 24) < minAlpha) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

int CountPixels(const SDL_Surface* s, bool (*match)(Uint8 r, Uint8 g, Uint8 b, Uint8 a)) {
    int n = 0;
    for (int y = 0; s && y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = PixelAt(s, x, y);
            if (match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24)) ++n;
        }
    }
    return n;
}

bool IsRed(Uint8 r, Uint8 g, Uint8 b, Uint8 a) { return a > 200 && r > 200 && g < 60 && b < 60; }

// Plain means default settings, not raw text: tags are still parsed, because richText is left as
// it is. A test that wants tags drawn literally turns it off itself.
TextRequest Plain(std::string text, float size = 48) {
    TextRequest r;
    r.text = std::move(text);
    r.fontSize = size;
    return r;
}

class TextRasterizerTest : public ::testing::Test {
protected:
    // Runs once for a suite rather than once for a test, so the tests share the fonts already
    // open. A test that changes a setting of the shared library has to put it back.
    static void SetUpTestSuite() { rasterizer_ = new TextRasterizer(); }
    static void TearDownTestSuite() {
        delete rasterizer_;
        rasterizer_ = nullptr;
    }
    static TextRasterizer& Raster() { return *rasterizer_; }
    static FontLibrary& Fonts() { return rasterizer_->Fonts(); }

    // Skips unless some installed font has every character of text.
    static bool Covered(const std::string& text, std::string_view language, std::string* missing) {
        // Spaces and ignorable characters are passed over, since they need no visible glyph. The
        // first character without a font ends the check and is named in missing, for example
        // U+5EFA. The skip itself is left to the caller, as GTEST_SKIP returns from the function
        // it stands in.
        for (char32_t cp : unicode::DecodeUtf8(text)) {
            if (cp == ' ' || unicode::IsDefaultIgnorable(cp) || Fonts().FontFor(cp, false, language)) continue;
            *missing = fmt::format("no installed font has U+{:04X}", static_cast<uint32_t>(cp));
            return false;
        }
        return true;
    }
    static bool HasRole(FontRole role) { return Fonts().FaceForRole(role) != nullptr; }

    static TextRasterizer* rasterizer_;
};
TextRasterizer* TextRasterizerTest::rasterizer_ = nullptr;

// --- every language's script draws real glyphs --------------------------------------

struct ScriptCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores; that is why TraditionalChinese has no space.
    const char* name;
    const char* text;
    const char* language;
    FontRole expectedRole;  // the face meant for it, checked when that face is installed
};

class TextScriptTest : public TextRasterizerTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(TextScriptTest, DrawsEveryCharacterWithAFontThatHasIt) {
    const ScriptCase& c = GetParam();
    std::string reason;
    if (!Covered(c.text, c.language, &reason)) GTEST_SKIP() << c.name << ": " << reason;

    EXPECT_EQ(Raster().MissingGlyphs(c.text, false, c.language), 0);
    EXPECT_EQ(Raster().MissingGlyphs(c.text, true, c.language), 0);
    TextRequest request = Plain(c.text);
    request.language = c.language;
    TextImage image = Raster().Rasterize(request);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.Metrics().missingGlyphs, 0);
    EXPECT_EQ(image.Metrics().lineCount, 1);
    const Ink ink = InkOf(image.Surface());
    EXPECT_GT(ink.pixels, 200) << "hardly any ink for " << c.name;

    if (HasRole(c.expectedRole)) {
        // The first character stands for the whole text, so a case has to begin with one that its
        // expected face should draw.
        const char32_t first = unicode::DecodeUtf8(c.text).front();
        const FontFace* face = Fonts().FontFor(first, false, c.language);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role, c.expectedRole) << c.name << " drawn with " << face->family;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextScriptTest,
                         ::testing::Values(ScriptCase{"English", "Build", "EN", FontRole::Rounded},
                                           ScriptCase{"Russian", "Постройка", "RU", FontRole::Rounded},
                                           ScriptCase{"Vietnamese", "Xây dựng công trình", "VI", FontRole::Rounded},
                                           ScriptCase{"Japanese", "建てる", "JP", FontRole::Japanese},
                                           ScriptCase{"Korean", "건설하기", "KO", FontRole::Korean},
                                           ScriptCase{"Chinese", "建造", "CN", FontRole::Chinese},
                                           ScriptCase{"TraditionalChinese", "建造島嶼", "zh-Hant", FontRole::TraditionalChinese},
                                           ScriptCase{"Thai", "สร้างสิ่งก่อสร้าง", "TH", FontRole::Thai}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(TextRasterizerTest, LanguageHintPicksTheCjkFace) {
    if (!HasRole(FontRole::Japanese) || !HasRole(FontRole::Korean) || !HasRole(FontRole::Chinese) ||
        !HasRole(FontRole::TraditionalChinese))
        GTEST_SKIP() << "Noto Sans CJK JP/KR/SC/TC not all installed";
    // The hints mix short upper-case codes with language tags, written with a hyphen or an
    // underscore and with a script or a region. The character asked for below is the same each
    // time, so the hint alone decides the face. An empty hint falls to Japanese.
    const struct {
        const char* language;
        FontRole role;
    } cases[] = {{"JP", FontRole::Japanese},  {"", FontRole::Japanese},  {"ja", FontRole::Japanese},
                 {"KO", FontRole::Korean},    {"ko_KR", FontRole::Korean}, {"CN", FontRole::Chinese},
                 {"zh-CN", FontRole::Chinese}, {"zh-Hans", FontRole::Chinese}, {"TW", FontRole::TraditionalChinese},
                 {"zh-Hant", FontRole::TraditionalChinese}, {"zh-TW", FontRole::TraditionalChinese},
                 {"zh_HK", FontRole::TraditionalChinese}};
    for (const auto& c : cases) {
        const FontFace* face = Fonts().FontFor(U'\u5EFA', false, c.language);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role, c.role) << "hint '" << c.language << "'";
    }
}

TEST_F(TextRasterizerTest, BoldUsesTheFacesBoldFileAndDrawsHeavier) {
    const FontFace* rounded = Fonts().FaceForRole(FontRole::Rounded);
    if (!rounded) GTEST_SKIP() << "Comfortaa not installed";
    EXPECT_TRUE(rounded->hasBoldFile) << "fontconfig should find Comfortaa Bold";

    TextImage regular = Raster().Rasterize(Plain("Build"));
    TextRequest boldRequest = Plain("Build");
    boldRequest.bold = true;
    TextImage bold = Raster().Rasterize(boldRequest);
    TextImage tagged = Raster().Rasterize(Plain("<b>Build</b>"));
    ASSERT_FALSE(regular.Empty());
    ASSERT_FALSE(bold.Empty());
    // Integer arithmetic for more than a tenth heavier: 1000 regular pixels need at least 1101
    // bold ones.
    EXPECT_GT(InkOf(bold.Surface()).pixels, InkOf(regular.Surface()).pixels * 11 / 10);
    EXPECT_EQ(InkOf(tagged.Surface()).pixels, InkOf(bold.Surface()).pixels);
}

// --- fonts are chosen per run, not per character --------------------------------------

TEST_F(TextRasterizerTest, PunctuationAndDigitsStayInTheRunAroundThem) {
    if (!HasRole(FontRole::Japanese)) GTEST_SKIP() << "Noto Sans CJK JP not installed";
    const struct {
        const char* text;
        // The whole text has one style, so runs split where the chosen font changes. "Build 建てる"
        // gives "Build " and "建てる", so 2, while brackets, full stops and digits inside Japanese
        // must not start a run of their own.
        size_t runs;
    } cases[] = {
        {"建てる。「島」、3個！", 1},  // CJK punctuation and a digit inside Japanese
        {"「建てる」", 1},             // an opening bracket joins what follows
        {"Build 建てる", 2},           // the space stays with the Latin word
        {"Hello, world!", 1},
    };
    for (const auto& c : cases) {
        TextLayout layout(Fonts(), RichTextParser::Plain(c.text, TextSpanStyle{}), "JP");
        // Width 0 means no wrapping, so one line is expected whatever the length.
        LayoutResult result = layout.Lay(1.0, 0, 1.0f);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_EQ(result.lines[0].runs.size(), c.runs) << c.text;
    }
    // Digits after a symbol borrowed from another font go back to the text's own face.
    if (HasRole(FontRole::Rounded)) {
        TextLayout layout(Fonts(), RichTextParser::Plain("\u2665 12", TextSpanStyle{}), "");
        const LayoutResult result = layout.Lay(1.0, 0, 1.0f);
        const LayoutRun& last = result.lines[0].runs.back();
        EXPECT_EQ(last.utf8.back(), '2');
        EXPECT_EQ(Fonts().Face(last.face).role, FontRole::Rounded);
    }
}

TEST_F(TextRasterizerTest, MixedFontsShareOneBaseline) {
    const char* cases[] = {
        "Hก",   // Comfortaa next to Noto Sans Thai (different ascents)
        "Ấก",   // a capital whose stacked accents rise above the rounded face's ascent
        "Hป่ี",   // Thai marks stacked by shaping above the Thai face's ascent
        "H建",  // a CJK face with a taller ascent
    };
    for (const char* text : cases) {
        std::string reason;
        if (!Covered(text, "JP", &reason)) GTEST_SKIP() << reason;
        // Laid out at the image's font size of 96 and at scale 1, so that a run's x can be used as
        // a column of the image.
        TextLayout layout(Fonts(), RichTextParser::Plain(text, TextSpanStyle{false, {0, 0, 0, 255}, 96}), "JP");
        LayoutResult result = layout.Lay(1.0, 0, 1.0f);
        ASSERT_EQ(result.lines.size(), 1u);
        ASSERT_EQ(result.lines[0].runs.size(), 2u) << text;
        const int split = result.lines[0].runs[1].x;

        // No language is set here, which selects the same Japanese face as the layout's "JP".
        TextImage image = Raster().Rasterize(Plain(text, 96));
        ASSERT_FALSE(image.Empty());
        const Ink left = InkOf(image.Surface(), 0, split);
        const Ink right = InkOf(image.Surface(), split, image.Width());
        ASSERT_TRUE(left.Any() && right.Any()) << text;
        // Latin and Thai letters sit on the baseline; ideographs dip a little below it.
        const int tolerance = std::string(text).find("建") != std::string::npos ? 14 : 3;
        EXPECT_NEAR(left.bottom, right.bottom, tolerance) << text;
        EXPECT_GE(left.top, 0);
        EXPECT_GT(left.top, 0) << text << ": accents clipped at the top";
    }
}

// --- rich text ---------------------------------------------------------------------

struct SpanExpect {
    std::string text;
    bool bold;
    // Red in the top byte and alpha in the lowest, so {1, 2, 3, 255} is 0x010203FF. Surface pixels
    // have alpha on top, so the two must not be compared directly.
    Uint32 rgba;
    float size;
};

TEST(RichTextParserTest, ParsesTagsAndKeepsEverythingElseAsText) {
    const TextSpanStyle base{false, {1, 2, 3, 255}, 40};
    const Uint32 baseRgba = 0x010203FF;
    const struct {
        const char* markup;
        // Percent sizes refer to the size in force: 50% of the base 40 is 20, but inside <size=80>
        // it is 40. Tags close independently, so in the crossed case y loses the bold and keeps
        // the colour. When an opening tag is rejected, its closing tag has no partner and stays
        // text too, and the whole string comes out as one span.
        std::vector<SpanExpect> spans;
    } cases[] = {
        {"plain", {{"plain", false, baseRgba, 40}}},
        {"a<b>b</b>c", {{"a", false, baseRgba, 40}, {"b", true, baseRgba, 40}, {"c", false, baseRgba, 40}}},
        {"<color=#FF0000>r</color>x", {{"r", false, 0xFF0000FF, 40}, {"x", false, baseRgba, 40}}},
        {"<color=#00FF0080>g</color>", {{"g", false, 0x00FF0080, 40}}},
        {"<size=60>big</size><size=50%>half</size>", {{"big", false, baseRgba, 60}, {"half", false, baseRgba, 20}}},
        {"<size=80><size=50%>n</size></size>", {{"n", false, baseRgba, 40}}},
        {"<b><color=#FF0000>x</b>y</color>", {{"x", true, 0xFF0000FF, 40}, {"y", false, 0xFF0000FF, 40}}},
        {"<B>caps</B>", {{"caps", true, baseRgba, 40}}},
        {"<b>unclosed", {{"unclosed", true, baseRgba, 40}}},
        // Malformed or unknown: shown exactly as typed.
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", false, baseRgba, 40}}},
        {"<color=red>x", {{"<color=red>x", false, baseRgba, 40}}},
        {"</b>x", {{"</b>x", false, baseRgba, 40}}},
        {"<size=0>x</size>", {{"<size=0>x</size>", false, baseRgba, 40}}},
        {"<size=-5>x", {{"<size=-5>x", false, baseRgba, 40}}},
        {"<size=abc>x", {{"<size=abc>x", false, baseRgba, 40}}},
        {"<i>x</i>", {{"<i>x</i>", false, baseRgba, 40}}},
        {"a < b <b>c</b>", {{"a < b ", false, baseRgba, 40}, {"c", true, baseRgba, 40}}},
        {"<b", {{"<b", false, baseRgba, 40}}},
        {"<>", {{"<>", false, baseRgba, 40}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const std::vector<TextSpan> spans = RichTextParser::Parse(c.markup, base);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.markup;
        for (size_t i = 0; i < spans.size(); ++i) {
            const TextSpan& s = spans[i];
            const Uint32 rgba =
                (Uint32(s.color.r) << 24) | (Uint32(s.color.g) << 16) | (Uint32(s.color.b) << 8) | s.color.a;
            EXPECT_EQ(s.text, c.spans[i].text) << c.markup;
            EXPECT_EQ(s.bold, c.spans[i].bold) << c.markup << " span " << i;
            EXPECT_EQ(rgba, c.spans[i].rgba) << c.markup << " span " << i;
            EXPECT_FLOAT_EQ(s.size, c.spans[i].size) << c.markup << " span " << i;
        }
    }
}

TEST_F(TextRasterizerTest, ColourTagPaintsRedPixelsOnlyWhereAsked) {
    TextImage red = Raster().Rasterize(Plain("<color=#FF0000>A</color>"));
    ASSERT_FALSE(red.Empty());
    EXPECT_GT(CountPixels(red.Surface(), IsRed), 50);

    TextImage mixed = Raster().Rasterize(Plain("A<color=#FF0000>A</color>"));
    TextImage dark = Raster().Rasterize(Plain("AA"));
    ASSERT_FALSE(mixed.Empty());
    EXPECT_GT(CountPixels(mixed.Surface(), IsRed), 50);
    EXPECT_EQ(CountPixels(dark.Surface(), IsRed), 0);
    const int half = mixed.Width() / 2;
    EXPECT_EQ(InkOf(mixed.Surface(), 0, half).pixels > 0, true);
    // The red A is the right one.
    int redLeft = mixed.Width();
    for (int y = 0; y < mixed.Height(); ++y)
        for (int x = 0; x < mixed.Width(); ++x) {
            const Uint32 p = PixelAt(mixed.Surface(), x, y);
            if (IsRed((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24)) redLeft = std::min(redLeft, x);
        }
    // With no red at all redLeft would stay at the image's width and pass, which the count above
    // rules out. The slack of four columns allows for half not being the exact seam between the
    // letters.
    EXPECT_GE(redLeft, half - 4);
}

TEST_F(TextRasterizerTest, FullyTransparentColourDrawsNothing) {
    TextImage image = Raster().Rasterize(Plain("<color=#FF000000>A</color>"));
    // The threshold of 1 catches even the faintest pixel. An image without a surface also counts
    // as no ink.
    EXPECT_FALSE(InkOf(image.Surface(), 0, -1, 1).Any());
}

TEST_F(TextRasterizerTest, MalformedTagsAreDrawnAsText) {
    TextRequest raw = Plain("<colour=red>Hi</b>");
    raw.richText = false;
    TextImage asTyped = Raster().Rasterize(raw);
    TextImage parsed = Raster().Rasterize(Plain("<colour=red>Hi</b>"));
    TextImage justHi = Raster().Rasterize(Plain("Hi"));
    ASSERT_FALSE(parsed.Empty());
    EXPECT_EQ(parsed.Width(), asTyped.Width());
    EXPECT_EQ(InkOf(parsed.Surface()).pixels, InkOf(asTyped.Surface()).pixels);
    // Both images would also be equal if both had dropped the tags, so the width must show that
    // the tags take up room.
    EXPECT_GT(parsed.Width(), justHi.Width() * 3);
}

TEST_F(TextRasterizerTest, SizeTagChangesGlyphHeight) {
    TextImage small = Raster().Rasterize(Plain("H<size=96>H</size>", 48));
    ASSERT_FALSE(small.Empty());
    TextLayout layout(Fonts(), RichTextParser::Parse("H<size=96>H</size>", TextSpanStyle{false, {0, 0, 0, 255}, 48}),
                      "");
    LayoutResult r = layout.Lay(1.0, 0, 1.0f);
    ASSERT_EQ(r.lines[0].runs.size(), 2u);
    const int split = r.lines[0].runs[1].x;
    const Ink a = InkOf(small.Surface(), 0, split);
    const Ink b = InkOf(small.Surface(), split, small.Width());
    // Bounds are inclusive, hence the + 1: rows 10 to 43 are 34 rows. The height of an H follows
    // the font size, so 96 against 48 gives about 2, with room for rounding to whole pixels.
    EXPECT_NEAR(double(b.bottom - b.top + 1) / (a.bottom - a.top + 1), 2.0, 0.15);
    EXPECT_NEAR(a.bottom, b.bottom, 2);  // same baseline
}

// --- layout --------------------------------------------------------------------------

TEST_F(TextRasterizerTest, WrapBreaksLinesToTheBoxWidth) {
    const char* paragraph = "Build a cosy little house for the fluffies on the island";
    TextRequest wide = Plain(paragraph, 40);
    TextImage oneLine = Raster().Rasterize(wide);
    EXPECT_EQ(oneLine.Metrics().lineCount, 1);

    TextRequest narrow = wide;
    narrow.boxWidth = 400;
    narrow.wrap = true;
    TextImage wrapped = Raster().Rasterize(narrow);
    EXPECT_GE(wrapped.Metrics().lineCount, 3);
    // A box sets the image's width exactly, even where the widest line is shorter; textWidth
    // reports the text itself.
    EXPECT_EQ(wrapped.Width(), 400);
    EXPECT_LE(wrapped.Metrics().textWidth, 400);
    EXPECT_GT(wrapped.Height(), oneLine.Height() * 2);

    narrow.wrap = false;  // a box without wrap keeps one line (and clips)
    EXPECT_EQ(Raster().Rasterize(narrow).Metrics().lineCount, 1);
}

TEST_F(TextRasterizerTest, LinesBreakAtNewlinesAndKeepEmptyLines) {
    // A final newline opens an empty line, so "a\n" counts 2, and "\r\n" is one break, not two. An
    // empty line takes a full line's height, which the comparison with three lines below relies
    // on.
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"a\nb", 2}, {"a\n\nb", 3}, {"a\r\nb", 2}, {"a\n", 2}, {"one line", 1}};
    for (const auto& c : cases) EXPECT_EQ(Raster().Rasterize(Plain(c.text)).Metrics().lineCount, c.lines) << c.text;

    TextImage one = Raster().Rasterize(Plain("a"));
    TextImage three = Raster().Rasterize(Plain("a\n\nb"));
    EXPECT_NEAR(three.Height(), one.Height() * 3, 6);
    TextRequest spaced = Plain("a\n\nb");
    spaced.lineSpacing = 1.5f;
    EXPECT_GT(Raster().Rasterize(spaced).Height(), three.Height());
}

TEST_F(TextRasterizerTest, CjkAndThaiWrapWithoutSpacesAndNeverSplitClusters) {
    const struct {
        const char* text;
        const char* language;
    } cases[] = {
        {"建てる建てる建てる建てる建てる建てる", "JP"},
        {"島に小さな家を建てましょう。「ふわふわ」が喜びます。", "JP"},
        {"สร้างสิ่งก่อสร้างสร้างสิ่งก่อสร้างสร้างสิ่งก่อสร้างน้ำปั้น", "TH"},
    };
    // Missing fonts are gathered and reported after the loop, because GTEST_SKIP leaves the test
    // at once and would drop the cases that can still run.
    std::string skipped;
    for (const auto& c : cases) {
        std::string reason;
        if (!Covered(c.text, c.language, &reason)) {
            skipped += reason + "; ";
            continue;
        }
        TextLayout layout(Fonts(), RichTextParser::Plain(c.text, TextSpanStyle{false, {0, 0, 0, 255}, 40}), c.language);
        // The first text has eighteen full-width characters, which at 40 px come to 720 px, so a
        // width of 240 needs at least three lines.
        LayoutResult result = layout.Lay(1.0, 240, 1.0f);
        EXPECT_GE(result.lines.size(), 3u) << c.text;
        const std::vector<bool> clusterStarts = LineBreaker::ClusterStarts(unicode::DecodeUtf8(c.text));
        std::string rejoined;
        for (const LayoutLine& line : result.lines) {
            ASSERT_FALSE(line.runs.empty());
            EXPECT_LE(line.width, 240 + 4) << c.text;
            std::u32string lineText;
            for (const LayoutRun& run : line.runs) lineText += unicode::DecodeUtf8(run.utf8);
            const char32_t first = lineText.front();
            const char32_t last = lineText.back();
            // clusterStarts is indexed by character, not by byte, so the earlier lines are decoded
            // before they are counted: after a first line of six characters, at is 6. This works
            // because the texts have no spaces for a break to swallow.
            const size_t at = unicode::DecodeUtf8(rejoined).size();
            EXPECT_TRUE(clusterStarts[at]) << "line starts mid-cluster";
            EXPECT_FALSE(unicode::IsThaiTrailing(first)) << "line starts on a trailing vowel";
            EXPECT_FALSE(unicode::IsThaiLeadingVowel(last)) << "line ends on a leading vowel";
            const auto firstClass = u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_LINE_BREAK);
            EXPECT_TRUE(firstClass != U_LB_CLOSE_PUNCTUATION && firstClass != U_LB_NONSTARTER &&
                        firstClass != U_LB_CONDITIONAL_JAPANESE_STARTER)
                << "kinsoku: closing punctuation or a small kana starts a line";
            EXPECT_FALSE(unicode::IsOpening(last)) << "kinsoku: opening bracket ends a line";
            rejoined += unicode::EncodeUtf8(lineText);
        }
        EXPECT_EQ(rejoined, c.text) << "wrapping lost or changed text";
    }
    if (!skipped.empty()) GTEST_SKIP() << "some cases skipped: " << skipped;
}

TEST_F(TextRasterizerTest, LinesBreakAtTheLastOpportunityThatFits) {
    // The line is made just wide enough for `room`; the first line must be `first`.
    const struct {
        const char* text;
        const char* room;
        const char* first;
        const char* language;
    } cases[] = {
        {"Build houses", "Build hou", "Build", ""},     // at the space, which hangs
        {"well-known fact", "well-kno", "well-", ""},   // after a hyphen
        {"สร้าง\u200Bสิ่งก่อสร้าง", "สร้างสิ่", "สร้าง", "TH"},  // at a designer's ZWSP
        {"建てる。建てる", "建てる", "建て", "JP"},     // "。" never starts a line
        {"建て「島」", "建て「", "建て", "JP"},         // "「" never ends one
    };
    std::string skipped;
    for (const auto& c : cases) {
        std::string reason;
        if (!Covered(c.text, c.language, &reason)) {
            skipped += reason + "; ";
            continue;
        }
        const TextSpanStyle style{false, {0, 0, 0, 255}, 40};
        TextLayout room(Fonts(), RichTextParser::Plain(c.room, style), c.language);
        // One pixel above the measured width of room, so that text is sure to fit but little more
        // is. With space for "Build hou" the rest of "houses" does not fit, and the break has to
        // go back to the space.
        const int width = room.Lay(1.0, 0, 1.0f).width + 1;
        TextLayout layout(Fonts(), RichTextParser::Plain(c.text, style), c.language);
        LayoutResult result = layout.Lay(1.0, width, 1.0f);
        ASSERT_GE(result.lines.size(), 2u) << c.text;
        std::string firstLine;
        for (const LayoutRun& run : result.lines[0].runs) firstLine += run.utf8;
        // The expected text has no trailing space or zero-width space, so the separator at a break
        // must not remain in the line's runs. A hyphen is visible and does remain.
        EXPECT_EQ(firstLine, c.first) << c.text;
    }
    if (!skipped.empty()) GTEST_SKIP() << "some cases skipped: " << skipped;
}

// The lines of a layout as text.
std::vector<std::string> LinesOf(const LayoutResult& result) {
    std::vector<std::string> lines;
    for (const LayoutLine& line : result.lines) {
        std::string text;
        for (const LayoutRun& run : line.runs) text += run.utf8;
        lines.push_back(text);
    }
    return lines;
}

TEST_F(TextRasterizerTest, LinesBreakOnlyWhereAReaderOfTheLanguageWould) {
    // Across many widths, no line boundary may fall inside any of the `whole` words (for
    // Japanese, phrases: a word and its particles).
    const struct {
        const char* language;
        const char* text;
        // Compared byte for byte with the laid-out text, non-breaking spaces included. A word that
        // does not occur in text can never be found cut, so a misspelled entry would pass
        // unnoticed.
        std::vector<std::string> whole;
    } cases[] = {
        {"ja", "フラッフィーが島にやってきた！新しいおうちを建てよう。", {"フラッフィーが", "島にやって", "建てよう。"}},
        {"ko", "새 복슬이가 왔어요! 집을 지어 주세요.", {"복슬이가", "왔어요!", "주세요."}},
        // Kana words ICU's dictionary does not know stay whole too, with the particles before
        // and after them that make one phrase.
        {"ja", "はじめてのフラッフィーが引っこしてきたよ。", {"引っこしてきたよ。"}},
        {"ja", "フラッフィーが出ていっちゃった", {"出ていっちゃった"}},
        {"ja", "しあわせを貯めて新しい島をひらこう！", {"島をひらこう！"}},
        // Keep-all holds for words that mix Hangul with digits and Latin letters.
        {"ko", "하트 10개를 모으면 Tiny\u00A0Isles에 새 섬이 열려요. 2시간 뒤에 와요.",
         {"10개를", "Tiny\u00A0Isles에", "2시간"}},
        {"th", "ฟลัฟฟี่ตัวใหม่มาแล้ว พวกมันได้ยินเรื่องเกาะแสนอบอุ่นของคุณ", {"ใหม่", "แล้ว", "ได้ยิน", "เรื่อง", "อบอุ่น"}},
        {"vi", "Những chú fluffies mới đã đến đảo của bạn!", {"Những", "fluffies", "của"}},
        // Words the text marks (zero-width spaces) stay whole, compounds included.
        {"th", "ชิงช้า\u200bจะ\u200bถูก\u200bรื้อ\u200bเพื่อ\u200bสร้าง\u200bกระดานลื่น ไม่\u200bคืน\u200bความสุข",
         {"ความสุข", "กระดานลื่น", "ชิงช้า"}},
    };
    std::string skipped;
    for (const auto& c : cases) {
        std::string reason;
        if (!Covered(c.text, c.language, &reason)) {
            skipped += reason + "; ";
            continue;
        }
        TextLayout layout(Fonts(), RichTextParser::Plain(c.text, TextSpanStyle{false, {0, 0, 0, 255}, 40}), c.language);
        const int full = layout.Lay(1.0, 0, 1.0f).width;
        for (int width = full / 6; width < full; width += 23) {
            const std::vector<std::string> lines = LinesOf(layout.Lay(1.0, width, 1.0f));
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                // The bar marks the break, so a cut word shows up as its two halves around it.
                // Lines "new fluf" and "fies come" give "new fluf|fies come", which contains
                // "fluf|fies", one of the splits tried for "fluffies".
                const std::string seam = lines[i] + "|" + lines[i + 1];
                for (const std::string& word : c.whole) {
                    // The cut moves by bytes, so some halves end inside a character. Those cannot
                    // match, since the lines hold whole characters.
                    for (size_t cut = 1; cut < word.size(); ++cut) {
                        const std::string split = word.substr(0, cut) + "|" + word.substr(cut);
                        if (seam.find(split) == std::string::npos) continue;
                        // A word wider than the whole line may still have to be cut.
                        TextLayout alone(Fonts(), RichTextParser::Plain(word, TextSpanStyle{false, {0, 0, 0, 255}, 40}),
                                         c.language);
                        EXPECT_GT(alone.Lay(1.0, 0, 1.0f).width, width)
                            << c.language << " cut \"" << word << "\" at width " << width << ": " << seam;
                    }
                }
            }
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "some cases skipped: " << skipped;
}

TEST_F(TextRasterizerTest, WrappedLinesFitTheirWidthAndNoneEndsAsALoneLetterOrShortWord) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        // Many short words at a small size: measured one by one they add up short of the line.
        {"vi", "Trên mình nó có những chiếc cỏ ba lá may mắn. Các fluffies bảo bắt được nó thì trời sẽ nắng đẹp."},
        {"de", "Dein allererster Fang! Diese freundliche Elritze begrüßt neue Angler besonders gern."},
        {"ja", "はらっぱの小川の王さま。雨あがりには、にじ色のしまもようがいちばん輝くよ。"},
        {"zh-Hant", "毛球們聽說了你溫暖的小島，今天又來了新朋友！"},
        {"th", "พวกมัน\u200bได้ยิน\u200bเรื่อง\u200bเกาะ\u200bแสน\u200bอบอุ่น\u200bของ\u200bคุณ!"},
    };
    std::string skipped;
    for (const auto& c : cases) {
        std::string reason;
        if (!Covered(c.text, c.language, &reason)) {
            skipped += reason + "; ";
            continue;
        }
        // The style stays at size 24 and the scale makes the pixel size: 12 px is 0.5 and 17 px
        // about 0.71. Uneven scales matter because rounded glyph widths then no longer add up
        // neatly.
        for (double px : {12.0, 17.0, 24.0}) {
            TextLayout layout(Fonts(), RichTextParser::Plain(c.text, TextSpanStyle{false, {0, 0, 0, 255}, 24}), c.language);
            const double scale = px / 24.0;
            const int full = layout.Lay(scale, 0, 1.0f).width;
            // Widths stay below the full width, so the text has to wrap, and the checks on the
            // last line and the one before it both have a line to look at.
            for (int width = full / 5; width < full; width += 7) {
                const LayoutResult result = layout.Lay(scale, width, 1.0f);
                const std::vector<std::string> lines = LinesOf(result);
                for (size_t i = 0; i < result.lines.size(); ++i)
                    EXPECT_LE(result.lines[i].width, width) << c.language << " " << px << " px: \"" << lines[i] << "\"";
                ASSERT_GE(lines.size(), 2u);
                // One letter or one short word alone (its punctuation aside) on the last line
                // reads as a leftover.
                std::u32string last;
                bool words = false;
                // Counts letters and digits but not punctuation or combining marks, so "đẹp."
                // counts 3. A space or zero-width space shows that the line holds more than one
                // word.
                for (char32_t cp : unicode::DecodeUtf8(lines.back())) {
                    if (u_isalnum(static_cast<UChar32>(cp))) last.push_back(cp);
                    words |= cp == U' ' || cp == U'\u200B';
                }
                // (Chinese and Japanese may end on a short word of two characters.)
                const bool cjk = std::string(c.language) == "ja" || std::string(c.language).rfind("zh", 0) == 0;
                // A line before that is one word itself has nothing to give.
                const std::string& before = lines[lines.size() - 2];
                const bool canGive = cjk || before.find(' ') != std::string::npos ||
                                     before.find("\u200B") != std::string::npos;
                // More than three letters pass by themselves. Two or three pass beside another
                // word, in Chinese or Japanese, or when the line before has nothing to give; a
                // single letter fails in every case. So "đẹp." alone, with 3, fails after a line
                // of several words, while "nắng đẹp." with 7 passes.
                EXPECT_TRUE(last.size() > 3u || ((words || cjk) && last.size() > 1u) || (!canGive && last.size() > 1u))
                    << c.language << " " << px << " px, width " << width << ": \"" << lines.back() << "\" alone after \""
                    << lines[lines.size() - 2] << "\"";
            }
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "some cases skipped: " << skipped;
}

TEST_F(TextRasterizerTest, ShrinkToFitReducesTheSizeUntilTheTextFits) {
    TextRequest request = Plain("Build the lighthouse", 60);
    request.boxWidth = 300;
    request.boxHeight = 100;
    request.shrinkToFit = true;
    TextImage image = Raster().Rasterize(request);
    EXPECT_TRUE(image.Metrics().fits);
    EXPECT_LT(image.Metrics().fontSize, 60.0f);
    EXPECT_GE(image.Metrics().fontSize, request.minFontSize);
    EXPECT_LE(image.Metrics().textWidth, 300);
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 100);
    // Largest size that fits: one pixel more would not.
    TextRequest bigger = request;
    bigger.shrinkToFit = false;
    // The scale is 1, so pixelFontSize can serve as a font size. With shrinking off, the text is
    // laid out exactly one size up and must report that it no longer fits.
    bigger.fontSize = static_cast<float>(image.Metrics().pixelFontSize + 1);
    EXPECT_FALSE(Raster().Rasterize(bigger).Metrics().fits);

    TextRequest wrapped = Plain("Build a cosy little house for the fluffies on the island", 60);
    wrapped.boxWidth = 400;
    wrapped.boxHeight = 160;
    wrapped.wrap = true;
    wrapped.shrinkToFit = true;
    TextImage w = Raster().Rasterize(wrapped);
    EXPECT_TRUE(w.Metrics().fits);
    EXPECT_LE(w.Metrics().textHeight, 160);
    EXPECT_LT(w.Metrics().pixelFontSize, 60);

    TextRequest hopeless = request;
    // The size that fits lies below 40, so shrinking stops at the minimum, reports that the text
    // does not fit, and leaves the image at the box's width with the rest cut off.
    hopeless.minFontSize = 40;
    TextImage clipped = Raster().Rasterize(hopeless);
    EXPECT_FALSE(clipped.Metrics().fits);
    EXPECT_FLOAT_EQ(clipped.Metrics().fontSize, 40.0f);
    EXPECT_EQ(clipped.Width(), 300);

    TextRequest alreadyFits = request;
    // Text that fits at the requested size must keep exactly that size.
    alreadyFits.boxWidth = 2000;
    EXPECT_FLOAT_EQ(Raster().Rasterize(alreadyFits).Metrics().fontSize, 60.0f);
}

TEST_F(TextRasterizerTest, AlignmentMovesTheInkWithinTheBox) {
    TextRequest request = Plain("Hi", 48);
    request.boxWidth = 600;
    request.boxHeight = 300;
    // Only the alignment changes between calls, so differences in the ink come from that alone.
    // The checks inside are nonfatal because ASSERT macros do not compile in a function that
    // returns a value.
    auto inkWith = [&](HorizontalAlign h, VerticalAlign v) {
        TextRequest r = request;
        r.horizontal = h;
        r.vertical = v;
        TextImage image = Raster().Rasterize(r);
        EXPECT_EQ(image.Width(), 600);
        EXPECT_EQ(image.Height(), 300);
        return InkOf(image.Surface());
    };
    const Ink topLeft = inkWith(HorizontalAlign::Left, VerticalAlign::Top);
    const Ink centre = inkWith(HorizontalAlign::Center, VerticalAlign::Middle);
    const Ink bottomRight = inkWith(HorizontalAlign::Right, VerticalAlign::Bottom);
    ASSERT_TRUE(topLeft.Any() && centre.Any() && bottomRight.Any());
    EXPECT_LT(topLeft.left, 20);
    EXPECT_LT(topLeft.top, 60);
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 300, 12);
    EXPECT_NEAR((centre.top + centre.bottom) / 2.0, 150, 20);
    EXPECT_GT(bottomRight.right, 600 - 20);
    EXPECT_GT(bottomRight.bottom, 300 - 40);
    // Equal counts also show that the text moves by whole pixels; a shift by part of one would
    // smooth the edges differently and change the number.
    EXPECT_EQ(topLeft.pixels, centre.pixels);  // moved, not redrawn differently

    // Each line is aligned on its own.
    TextRequest lines = request;
    lines.text = "Hi\nHello there";
    lines.horizontal = HorizontalAlign::Center;
    TextImage image = Raster().Rasterize(lines);
    TextLayout layout(Fonts(), RichTextParser::Plain(lines.text, TextSpanStyle{false, {}, 48}), "");
    LayoutResult r = layout.Lay(1.0, 0, 1.0f);
    ASSERT_EQ(r.lines.size(), 2u);
    // The layout's row is used directly as an image row, which holds only while the text block
    // starts at the top of the box.
    const int split = r.lines[1].top;
    const Ink first = InkOf(image.Surface(), 0, -1, 128, 0, split);
    const Ink second = InkOf(image.Surface(), 0, -1, 128, split, -1);
    ASSERT_TRUE(first.Any() && second.Any());
    EXPECT_NEAR((first.left + first.right) / 2.0, 300, 12);
    EXPECT_NEAR((second.left + second.right) / 2.0, 300, 12);
    // Centring the block as a whole would start both lines at one column. Centred singly, the
    // shorter "Hi" starts further right.
    EXPECT_GT(first.left, second.left + 50);
}

TEST_F(TextRasterizerTest, ScaleRasterisesAtTheShownPixelSize) {
    TextRequest reference = Plain("Build", 40);
    reference.boxWidth = 300;
    TextRequest doubled = reference;
    // Scale multiplies the pixels and leaves the request's own units alone: size 40 in a box of
    // 300 becomes 80 pixels in 600, while fontSize still reads 40.
    doubled.scale = 2.0f;
    TextImage a = Raster().Rasterize(reference);
    TextImage b = Raster().Rasterize(doubled);
    EXPECT_EQ(a.Metrics().pixelFontSize, 40);
    EXPECT_EQ(b.Metrics().pixelFontSize, 80);
    EXPECT_FLOAT_EQ(b.Metrics().fontSize, 40.0f);
    EXPECT_EQ(b.Width(), 600);
    EXPECT_NEAR(double(b.Metrics().textWidth) / a.Metrics().textWidth, 2.0, 0.1);
}

TEST_F(TextRasterizerTest, NothingToDrawGivesAnEmptyImage) {
    // None of these leaves a visible glyph. The answer is no surface at all rather than a
    // transparent one, so code that uses Surface has to check Empty first. The box further down
    // does not change that, though it would give a size to allocate.
    const char* cases[] = {"", " ", "   \n  ", "\n", "<b></b>", "\u200B"};
    for (const char* text : cases) {
        TextImage image = Raster().Rasterize(Plain(text));
        EXPECT_TRUE(image.Empty()) << "'" << text << "'";
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Surface(), nullptr);
    }
    TextRequest boxed = Plain("");
    boxed.boxWidth = 100;
    boxed.boxHeight = 100;
    EXPECT_TRUE(Raster().Rasterize(boxed).Empty());
}

// An image too large for a texture is clipped to the limits, and only on the side that is
// over them: a line too long for any texture keeps its height, a box too large in area keeps
// its width and loses height.
TEST_F(TextRasterizerTest, AnImageTooLargeIsClippedToTheLimitsOnTheSideOverThem) {
    constexpr int kSide = TextRasterizer::kMaxImageSide;
    constexpr int kPixels = TextRasterizer::kMaxImagePixels;
    // The area case asks for 6000 by 3000, which is 18,000,000 pixels and over the limit. The
    // width stands and the height becomes kPixels / 6000, rounded down so that the product stays
    // within it. The first case has no box: 400 letters outgrow the side limit by themselves.
    struct Case {
        const char* name;
        std::string text;
        float boxWidth, boxHeight;  // 0: the text's own size
        int width, height;          // expected; -1: the text's own height
    } cases[] = {
        {"a line wider than a texture", std::string(400, 'w'), 0, 0, kSide, -1},
        {"a box over the area", "Hi", 6000, 3000, 6000, kPixels / 6000},
        {"a box at the widest side", "Hi", static_cast<float>(kSide), 100, kSide, 100},
        {"a box within the limits", "Hi", 1000, 500, 1000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest r = Plain(c.text);
        r.boxWidth = c.boxWidth;
        r.boxHeight = c.boxHeight;
        TextImage image = Raster().Rasterize(r);
        ASSERT_FALSE(image.Empty());
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height < 0 ? image.Metrics().textHeight : c.height);
        // Widened before the multiplication, so that a wrong size with two large sides fails the
        // check and does not overflow int.
        EXPECT_LE(static_cast<int64_t>(image.Width()) * image.Height(), kPixels);
    }
}

TEST_F(TextRasterizerTest, OddInputNeverCrashes) {
    // The split literal keeps "abc" out of the hex escape, which would otherwise take a, b and c
    // as further hex digits. The text with a zero byte needs its length spelled out, 3 + 1 + 6 =
    // 10, because a string built from the bare literal would end at the zero.
    const std::string cases[] = {
        std::string("\xFF\xFE"
                    "abc"),
        std::string("trunc\xE3\x81"),
        std::string("nul\0inside", 10),
        "\t tab",
        "\u0301 leading mark",
        "\u0E40",
        "e\u0301\u0302\u0303\u0323 marks",
        "😀 emoji",
        "<size=1000>x</size>",
        std::string(2000, 'w'),
    };
    for (const std::string& text : cases) {
        TextRequest r = Plain(text, 20);
        // A narrow box with wrapping takes every string through line breaking as well as drawing.
        // The 2000 letters offer no place to break, so a line has to be cut by width.
        r.boxWidth = 200;
        r.wrap = true;
        TextImage image = Raster().Rasterize(r);
        EXPECT_LE(image.Width(), TextRasterizer::kMaxImageSide);
        EXPECT_LE(image.Height(), TextRasterizer::kMaxImageSide);
    }
    TextRequest weird = Plain("Hi");
    // With all of these unusable values at once, the text must still come out drawn rather than
    // empty.
    weird.fontSize = -3;
    weird.scale = 0;
    weird.lineSpacing = -1;
    weird.boxWidth = -50;
    EXPECT_FALSE(Raster().Rasterize(weird).Empty());
    EXPECT_FALSE(Raster()
                     .Rasterize(Plain("\xFF\xFE"
                                      "abc"))
                     .Empty());
}

TEST_F(TextRasterizerTest, OpenFontsStayWithinTheCacheBound) {
    // The library is shared by the suite, so its capacity is kept and restored at the end. The
    // check between is nonfatal, so a failure does not skip the restoring.
    const size_t capacity = Fonts().CacheCapacity();
    Fonts().SetCacheCapacity(8);
    // Sizes 20 to 59 are forty, and the text mixes two scripts, so far more than eight fonts are
    // asked for and older ones have to be closed along the way.
    for (int size = 20; size < 60; ++size) Raster().Rasterize(Plain("Build 建てる", static_cast<float>(size)));
    EXPECT_LE(Fonts().OpenFontCount(), 8u);
    Fonts().SetCacheCapacity(capacity);
}

// --- missing fonts -------------------------------------------------------------------

TEST(TextFontLibraryTest, WithNoFontsRasterisingIsEmptyAndLogged) {
    // Starts before the library is built, because the message about the missing family is expected
    // before anything is drawn.
    LogCapture log;
    FontLibrary fonts({{FontRole::Rounded, {"No Such Family Anywhere"}}});
    EXPECT_FALSE(fonts.HasFonts());
    EXPECT_TRUE(log.Contains("not installed"));
    TextRasterizer rasterizer(fonts);
    TextImage image = rasterizer.Rasterize(Plain("Build"));
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(log.Contains("no usable font"));
    // A second attempt fails in the same way but must not repeat the message, so the count stays
    // at 1.
    rasterizer.Rasterize(Plain("again"));
    EXPECT_EQ(log.Count("no usable font"), 1u);
}

TEST(TextFontLibraryTest, MissingChainFontsAreLoggedOnceAndOtherFontsFillIn) {
    // A default library finds out whether both fonts are installed. It is built before the capture
    // starts, so its own messages do not enter the counts.
    FontLibrary probe;
    if (!probe.FaceForRole(FontRole::Rounded) || !probe.FaceForRole(FontRole::Thai))
        GTEST_SKIP() << "needs Comfortaa and Noto Sans Thai";
    LogCapture log;
    FontLibrary fonts({{FontRole::Rounded, {"Comfortaa"}}, {FontRole::Thai, {"No Such Thai Family"}}});
    EXPECT_TRUE(log.Contains("No Such Thai Family"));
    EXPECT_TRUE(log.Contains("Thai"));
    EXPECT_EQ(log.Count("Text: fonts"), 1u);
    // fontconfig's own sort still finds a face for Thai characters.
    TextRasterizer rasterizer(fonts);
    EXPECT_EQ(rasterizer.MissingGlyphs("สร้าง"), 0);
    EXPECT_FALSE(rasterizer.Rasterize(Plain("สร้าง")).Empty());
}

// --- a sheet to look at --------------------------------------------------------------

// Set TINY_ISLES_TEXT_SHEET=/tmp/sheet.png to get a picture of every script, bold,
// colour, wrapping and alignment in one image.
TEST_F(TextRasterizerTest, SampleSheet) {
    std::vector<TextRequest> requests;
    // The returned pointer leads into the vector, and the next add may move the elements. Finish
    // changing one request before adding another, as the callers below do.
    auto add = [&](std::string text, std::string language = "") {
        TextRequest r = Plain(std::move(text), 44);
        r.language = std::move(language);
        r.boxWidth = 1000;
        requests.push_back(r);
        return &requests.back();
    };
    add("Build <b>Build</b> · Construir · Construire · Bauen");
    add("Постройка <b>Постройка</b> · İnşa et · Costruire");
    add("Xây dựng công trình <b>Xây dựng</b> ẤẦẨẪẬ");
    add("建てる <b>建てる</b>「島」、3個！", "JP");
    add("건설하기 <b>건설하기</b>", "KO");
    add("建造 <b>建造</b> 岛屿", "CN");
    add("สร้างสิ่งก่อสร้าง <b>สร้าง</b> น้ำ ปั้น ป่ี", "TH");
    add("Mixed: Build 建てる สร้าง Ấ 건설 Постройка", "JP");
    add("<color=#FF5A7A>♥ 12</color>  <color=#FFD34D>★ 3</color>  <size=60>big</size> <size=50%>small</size> "
        "<color=#GG>kept</color>");
    TextRequest* wrap =
        add("A wrapped paragraph: build a cosy little house for the fluffies, then watch them "
            "bounce around the island all day long.");
    wrap->wrap = true;
    wrap->boxWidth = 700;
    wrap->horizontal = HorizontalAlign::Center;
    TextRequest* wrapJa = add("島に小さな家を建てましょう。「ふわふわ」たちが一日中楽しく跳ね回ります。", "JP");
    wrapJa->wrap = true;
    wrapJa->boxWidth = 700;
    TextRequest* wrapTh = add("สร้างบ้านหลังเล็กๆ ให้เหล่าฟลัฟฟี่บนเกาะ แล้วดูพวกเขากระโดดไปมาทั้งวัน", "TH");
    wrapTh->wrap = true;
    wrapTh->boxWidth = 700;
    TextRequest* shrink = add("Shrink to fit this long label text");
    shrink->boxWidth = 400;
    shrink->boxHeight = 60;
    shrink->shrinkToFit = true;
    // The smallest text the design allows (36 px) as the default 540x960 window shows it.
    for (const char* small : {"Build · Постройка · Xây dựng công trình · İnşa et", "建てる · 건설하기 · 建造",
                              "สร้างสิ่งก่อสร้าง · <b>Bold</b> <color=#FF5A7A>♥ 12</color>"}) {
        TextRequest* r = add(small, "JP");
        // At scale 0.5 a size of 36 is drawn at 18 pixels, and the box of 1000 becomes an image
        // 500 wide.
        r->fontSize = 36;
        r->scale = 0.5f;
    }

    // Leaves 20 pixels on either side of the widest box, which is 1000. The height starts with 20
    // for the outer margins and grows by each image plus a gap of 16, the same step that y takes
    // when drawing.
    const int width = 1040;
    int height = 20;
    std::vector<TextImage> images;
    for (const TextRequest& r : requests) {
        images.push_back(Raster().Rasterize(r));
        ASSERT_FALSE(images.back().Empty()) << r.text;
        height += images.back().Height() + 16;
    }
    // Drawing every request and checking that none is empty happens in any run; only the picture
    // depends on the variable.
    const char* path = std::getenv("TINY_ISLES_TEXT_SHEET");
    if (!path) return;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(sheet, nullptr);
    SDL_FillRect(sheet, nullptr, 0xFFFFF7E6);  // panel cream
    int y = 10;
    for (TextImage& image : images) {
        SDL_Rect box{20, y, image.Width(), image.Height()};
        SDL_FillRect(sheet, &box, 0xFFF6E3B4);  // show the box
        // Blending lets the box colour show through the transparent parts of the text image. A
        // plain copy would overwrite the box with the image's empty pixels.
        SDL_SetSurfaceBlendMode(image.Surface(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(image.Surface(), nullptr, sheet, &box);
        y += image.Height() + 16;
    }
    EXPECT_TRUE(TextImage(sheet, {}).SavePng(path));
}

}  // namespace
}  // namespace engine
