/*
 * Checks fonts found through a fonts.json list, from reading the list to drawing text with the
 * faces it names. The fixture makes a temporary folder of links to installed fonts; a test writes
 * its list there and then builds a BundledFontFinder, used directly or handed to a FontLibrary and
 * a TextRasterizer. The list must be written first, since a finder works from what it found when
 * built. Tests are skipped where the three system fonts are not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/Arrivals.h"
#include "engine/ui/text/FontFinder.h"
#include "engine/ui/text/FontLibrary.h"
#include "engine/ui/text/TextRasterizer.h"

// The bundled font list the browser build finds its fonts with, on a folder of Debian's fonts.
namespace engine {
namespace {

namespace fs = std::filesystem;

// The three files must exist on the machine, as the tests use real glyphs.
const char* kComfortaa = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
const char* kComfortaaBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
const char* kThai = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";

class BundledFontsTest : public ::testing::Test {
protected:
    // Links stand in for copies, so a test can take a font away by removing its link without
    // touching the installed file. The old folder is removed first, because creating a link over
    // an existing one fails.
    void SetUp() override {
        for (const char* font : {kComfortaa, kComfortaaBold, kThai})
            if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed";
        folder_ = fs::temp_directory_path() / ("tiny-isles-fonts-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* font : {kComfortaa, kComfortaaBold, kThai})
            fs::create_symlink(font, folder_ / fs::path(font).filename());
    }
    void TearDown() override {
        // This runs after a skipped SetUp as well, when folder_ was never set.
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // The temporary stream closes at the end of the statement, so the list is complete before a
    // finder reads it.
    void WriteList(const std::string& json) { std::ofstream(folder_ / "fonts.json") << json; }
    std::string Folder() const { return folder_.string(); }

    fs::path folder_;
};

// The optional keys are left out in places: the Thai entry has no "bold" and counts as regular,
// and the Comfortaa entries have no "index".
const char* kList = R"({"fonts": [
    {"family": "Comfortaa", "bold": false, "file": "Comfortaa-Regular.ttf"},
    {"family": "Comfortaa", "bold": true, "file": "Comfortaa-Bold.ttf"},
    {"family": "Noto Sans Thai", "file": "NotoSansThai-Regular.ttf", "index": 0}
]})";

TEST_F(BundledFontsTest, MatchesFamilyAndWeightExactly) {
    WriteList(kList);
    BundledFontFinder finder(Folder());
    ASSERT_TRUE(finder.Ready());
    // Case is ignored in the question, and the answer carries the family name as the list spells
    // it.
    auto regular = finder.Match("comfortaa", false);
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->family, "Comfortaa");
    EXPECT_EQ(regular->file, Folder() + "/Comfortaa-Regular.ttf");
    auto bold = finder.Match("Comfortaa", true);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->file, Folder() + "/Comfortaa-Bold.ttf");
    // Asking for a weight that is not listed gives nothing rather than the regular face, so the
    // caller can tell that it has to make the bold itself. Likewise a longer name does not match
    // by its first word.
    EXPECT_FALSE(finder.Match("Noto Sans Thai", true)) << "no bold file listed: bold is synthesised";
    EXPECT_FALSE(finder.Match("Comfortaa Light", false));
    // Candidates for a character no chain face has: the regular faces, in list order.
    auto candidates = finder.Candidates(U'\u0E01');
    // Three entries give two candidates, because the bold one is left out.
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1].family, "Noto Sans Thai");
}

// The browser fetches the fonts of other scripts after the first frame.
TEST_F(BundledFontsTest, AListedFontThatIsNotHereYetIsLeftOutUntilItHasCome) {
    fs::remove(folder_ / fs::path(kThai).filename());
    WriteList(kList);
    // Clears the flag on every way out, including an ASSERT that returns early. It is set before
    // the finder is built, so the absent file is taken as late and not as an error.
    struct PendingFiles {
        PendingFiles() { Arrivals::SetPending(true); }
        ~PendingFiles() { Arrivals::SetPending(false); }
    } pending;
    LogCapture log;
    BundledFontFinder finder(Folder());
    EXPECT_FALSE(log.Contains("which is not there")) << "only not here yet";
    ASSERT_TRUE(finder.Ready());
    EXPECT_FALSE(finder.Match("Noto Sans Thai", false));
    EXPECT_EQ(finder.Candidates(U'\u0E01').size(), 1u) << "only the Comfortaa that is here";
    EXPECT_FALSE(finder.HasNewFiles());

    // The existing finder notices the new file but is not asked to match it; a second finder,
    // built afterwards, has the font and so reports nothing new.
    fs::create_symlink(kThai, folder_ / fs::path(kThai).filename());
    EXPECT_TRUE(finder.HasNewFiles());
    BundledFontFinder again(Folder());
    EXPECT_TRUE(again.Match("Noto Sans Thai", false));
    EXPECT_FALSE(again.HasNewFiles());
}

TEST_F(BundledFontsTest, TheLibraryDrawsWithTheListedFontsAndFallsBackThroughThem) {
    WriteList(kList);
    // The library takes ownership of the finder. Its chain names Comfortaa alone, so other scripts
    // have to come through the finder's candidates.
    FontLibrary fonts({{FontRole::Rounded, {"Comfortaa"}}}, std::make_unique<BundledFontFinder>(Folder()));
    ASSERT_TRUE(fonts.HasFonts());
    const FontFace* rounded = fonts.FaceForRole(FontRole::Rounded);
    ASSERT_NE(rounded, nullptr);
    // Known from the bold entry in the list, so real bold is used here instead of a made one.
    EXPECT_TRUE(rounded->hasBoldFile);
    TextRasterizer rasterizer(fonts);
    EXPECT_EQ(rasterizer.MissingGlyphs("Build"), 0);
    // Thai is not in the chain here: the listed Thai face fills in for it.
    EXPECT_EQ(rasterizer.MissingGlyphs("สร้าง"), 0);
    TextRequest request;
    request.text = "สร้าง";
    request.fontSize = 40;
    EXPECT_FALSE(rasterizer.Rasterize(request).Empty());
}

TEST_F(BundledFontsTest, DamagedListsAreLoggedAndNeverCrash) {
    struct Case {
        const char* name;
        const char* list;  // nullptr: no fonts.json at all
        const char* logged;
        bool usable;  // the one good entry still counts
    };
    const char* good = R"({"family": "Comfortaa", "file": "Comfortaa-Regular.ttf"})";
    // Five bad entries come before the good one: a path that leaves the folder, an absolute path,
    // a "bold" that is not true or false, a missing family, and a bare number. The string is named
    // because the table keeps a pointer into it.
    const std::string withBad = std::string(R"({"fonts": [)") + R"({"family": "Comfortaa", "file": "../Comfortaa-Regular.ttf"},)" +
                                R"({"family": "Comfortaa", "file": "/usr/share/fonts/x.ttf"},)" +
                                R"({"family": "Comfortaa", "bold": "yes", "file": "Comfortaa-Bold.ttf"},)" +
                                R"({"file": "Comfortaa-Regular.ttf"}, 7, )" + good + "]}";
    const Case cases[] = {
        {"missing", nullptr, "no font list", false},
        {"not json", "{\"fonts\": [", "is not a", false},
        {"not a list", R"({"fonts": {"family": "Comfortaa"}})", "is not a", false},
        {"bad entries", withBad.c_str(), "does not describe properly", true},
        {"listed file absent", R"({"fonts": [{"family": "Comfortaa", "file": "Gone.ttf"}]})", "lists Gone.ttf, which is not there", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so a case with no list cannot pick up the one written before
        // it.
        fs::remove(folder_ / "fonts.json");
        if (c.list) WriteList(c.list);
        // Starts before the library is built, as the list is read and its faults are logged during
        // construction.
        LogCapture log;
        FontLibrary fonts({{FontRole::Rounded, {"Comfortaa"}}}, std::make_unique<BundledFontFinder>(Folder()));
        TextRasterizer rasterizer(fonts);
        TextRequest request;
        request.text = "Build";
        request.fontSize = 40;
        // Without a usable face the result is simply empty, so the game can go on without that
        // text.
        const bool drawn = !rasterizer.Rasterize(request).Empty();
        EXPECT_EQ(drawn, c.usable);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back());
        if (c.usable) {
            // One line for each bad entry: reading goes on past a bad one, or the good entry at
            // the end would not be reached.
            EXPECT_EQ(log.Count("does not describe properly"), 5u);
        }
    }
}

}  // namespace
}  // namespace engine
