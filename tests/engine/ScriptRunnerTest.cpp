/*
 * Checks ScriptRunner from both ends: Parse must refuse bad text with an error that names the
 * source and line, and a parsed script must drive the engine one frame at a time. The running
 * tests share one loop: BeforeFrame carries out commands until one needs a frame and returns true,
 * the test runs that frame, and false means the script has ended or failed. Failed and Error are
 * then read. What a script needs from its host, such as where an object is on screen or what lies
 * on top of it, comes from callbacks in ScriptEnvironment, which the tests fill with small
 * lambdas. The last part writes real files and forks a child to see how dump-save behaves when the
 * disk refuses.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/ScriptRunner.h"
#include "engine/input/Input.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "support/EngineFixture.h"

using namespace engine;
using app::ScriptRunner;
using test::EngineTest;

TEST(ScriptRunner, BadLinesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 1\nfly away\n", "s.script:2: unknown command: \"fly away\""},
        {"# comment\n\nwait\n", "s.script:3: wait takes 1 argument"},
        {"wait soon\n", "s.script:1: wait takes a number of seconds"},
        {"frames 2.5\n", "s.script:1: frames takes a whole number"},
        {"tap 10\n", "s.script:1: tap takes 2 arguments"},
        {"clock tomorrow\n", "s.script:1: clock takes a local time"},
        {"clock +2x\n", "s.script:1: clock takes a local time"},
        {"tap-tag Pop one\n", "s.script:1: tap-tag takes a tag and a whole number from 0"},
        {"tap-tag Pop 0.5\n", "s.script:1: tap-tag takes a tag and a whole number from 0"},
        {"tap-tag Pop -1\n", "s.script:1: tap-tag takes a tag and a whole number from 0"},
        {"quit now\n", "s.script:1: quit takes 0 arguments"},
        {"wait-for A soon\n", "s.script:1: wait-for takes a path and a number of seconds"},
        {"show\n", "s.script:1: show takes 1 argument"},
        // Values that would run for ever or leave the calendar.
        {"wait 1e15\n", "s.script:1: wait takes a number of seconds from 0 to 86400"},
        {"wait nan\n", "s.script:1: wait takes a number of seconds"},
        {"frames 99999999999999999999\n", "s.script:1: frames takes a whole number from 0 to"},
        {"tap 1e300 5\n", "s.script:1: tap takes two numbers from"},
        {"clock +99999999999999999999d\n", "s.script:1: clock takes a local time from 1900 to 9999"},
        {"clock +101y\n", "s.script:1: clock takes"},
        {"clock -36700d\n", "s.script:1: clock takes"},
        {"clock 0001-01-01T00:00:00\n", "s.script:1: clock takes"},
        {"try wait 1\n", "s.script:1: try goes before tap-object, tap-tag or wait-for"},
        {"try\n", "s.script:1: try goes before tap-object, tap-tag or wait-for"},
        {"try tap-tag Pop one\n", "s.script:1: tap-tag takes a tag and a whole number from 0"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(ScriptRunner::Parse("s.script", c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // One accepted script covers Windows line ends, an offset made of two units, an absolute time,
    // and an expect-log text that keeps its spaces instead of being split into arguments.
    EXPECT_TRUE(ScriptRunner::Parse("s.script", "wait 0.5\r\nclock +4m59s\nclock 2026-12-24T10:00:00\nexpect-log some text here\n", error));
    // The offset of 36500 days passes while the table above has 36700 days and 101 years refused,
    // so the accepted span ends somewhere between them.
    EXPECT_TRUE(ScriptRunner::Parse("s.script", "\xEF\xBB\xBFwait 0.5\nclock +36500d\ntap-tag Pop 2\n", error))
        << "a byte-order mark at the start is not part of the first command: " << error;
}

TEST_F(EngineTest, ScriptsRunBetweenFramesAndStopOnAFailedExpectation) {
    std::string error;
    auto script = ScriptRunner::Parse("s.script", "clock 2026-12-23T10:00:00\nwait 0.5\nclock +2h\nexpect-log clock set to 2026-12-23T12:00:00.\nexpect-log never logged\nframes 5\n", error);
    ASSERT_TRUE(script) << error;
    app::ScriptEnvironment env;
    int frames = 0;
    while (script->BeforeFrame(*app, env)) {
        app->RunFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_TRUE(script->Failed());
    EXPECT_EQ(script->Error(), "s.script:5: the log has no line containing \"never logged\"");
}

TEST_F(EngineTest, ScriptTapsPressForOneFrameAndTapTagFindsTheNthShownObject) {
    // H carries the tag but is inactive, so it must not take a number. Counting from 0 over shown
    // objects, A is 0 and B is 1, and number 2 does not exist.
    LoadSceneText("S", R"({"objects": [{"name": "A", "tag": "Pop", "position": [100, 200]},
                                       {"name": "H", "tag": "Pop", "active": false, "position": [1, 1]},
                                       {"name": "B", "tag": "Pop", "position": [300, 400]}]})");
    std::string error;
    auto script = ScriptRunner::Parse("s.script", "tap-tag Pop 1\ntap-tag Pop 2\n", error);
    ASSERT_TRUE(script);
    app::ScriptEnvironment env;
    // The world position serves as the screen position, so a tap is expected at exactly the
    // coordinates written in the scene text.
    env.screenCentre = [](GameObject* o) -> std::optional<Vec2> { return o->transform.Position().xy(); };
    std::vector<std::pair<bool, Vec2>> frames;
    while (script->BeforeFrame(*app, env)) {
        app->RunFrame();
        frames.emplace_back(Input::PointerBegan(), Input::PointerPosition());
    }
    // The first tap takes two frames, one pressed and one released. The second command fails
    // before asking for a frame, so it adds none.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Input::PointerPosition(), (Vec2{300, 400}));
    EXPECT_TRUE(script->Failed());
    EXPECT_EQ(script->Error(), "s.script:2: there are 2 shown objects tagged \"Pop\"; no number 2");
}

TEST_F(EngineTest, ATriedTapWithNothingToHitIsSkippedAndTheScriptGoesOn) {
    LoadSceneText("S", R"({"objects": [{"name": "A", "tag": "Pop", "position": [100, 200]},
                                       {"name": "Gone", "active": false, "position": [5, 5]}]})");
    std::string error;
    auto script = ScriptRunner::Parse(
        "s.script", "try tap-object Gone\ntry tap-tag Pop 3\ntry wait-for Gone 0.1\ntry tap-tag Pop\ntap-object Gone\n", error);
    ASSERT_TRUE(script) << error;
    app::ScriptEnvironment env;
    env.screenCentre = [](GameObject* o) -> std::optional<Vec2> { return o->transform.Position().xy(); };
    while (script->BeforeFrame(*app, env)) app->RunFrame();
    // The one tap that had something to hit landed.
    EXPECT_EQ(Input::PointerPosition(), (Vec2{100, 200}));
    EXPECT_TRUE(Log::HistoryContains("script: skipped: s.script:1: no shown object at \"Gone\""));
    // Without "try" the same miss stops the script.
    EXPECT_TRUE(script->Failed());
    EXPECT_TRUE(Log::HistoryContains("script: skipped: s.script:3: \"Gone\" was not shown in time"));
    EXPECT_EQ(script->Error(), "s.script:5: no shown object at \"Gone\"");
}

TEST_F(EngineTest, ScriptsShowAndHideObjectsAndWaitUntilOneIsShown) {
    LoadSceneText("S", R"({"objects": [{"name": "A"}, {"name": "H", "active": false}, {"name": "Late", "active": false}]})");
    std::string error;
    // The first two commands need no frame of their own. The script then waits for Late, which the
    // loop below shows, and ends by waiting for Never, which is not in the scene, so that wait
    // must run its full half second.
    auto script = ScriptRunner::Parse("s.script", "hide A\nshow H\nwait-for Late 1\nframes 1\nwait-for Never 0.5\n", error);
    ASSERT_TRUE(script) << error;
    app::ScriptEnvironment env;
    int frames = 0, framesWhenLateWasSeen = -1;
    while (script->BeforeFrame(*app, env)) {
        // BeforeFrame has already returned for this frame when Late is switched on, so the script
        // can notice it only at the next call. Frames 0 to 10 therefore all run during the wait,
        // which makes 11 and not 10.
        if (frames == 10) Find("Late")->SetActive(true);
        if (framesWhenLateWasSeen < 0 && script->Failed()) break;
        app->RunFrame();
        ++frames;
        if (framesWhenLateWasSeen < 0 && Find("Late")->ActiveSelf()) framesWhenLateWasSeen = frames;
    }
    EXPECT_FALSE(Find("A")->ActiveSelf());
    EXPECT_TRUE(Find("H")->ActiveSelf());
    // Waited for "Late" (shown on frame 10), one frame more, then half a second for nothing.
    EXPECT_EQ(frames, 11 + 1 + 30);
    EXPECT_TRUE(script->Failed());
    EXPECT_EQ(script->Error(), "s.script:5: \"Never\" was not shown in time");
}

TEST_F(EngineTest, MovesThatWouldLeaveTheCalendarStopTheScript) {
    std::string error;
    auto script = ScriptRunner::Parse("s.script", "clock 9999-12-30T00:00:00\nclock +36500d\n", error);
    ASSERT_TRUE(script) << error << " (each line alone is fine)";
    app::ScriptEnvironment env;
    while (script->BeforeFrame(*app, env)) app->RunFrame();
    EXPECT_TRUE(script->Failed());
    EXPECT_EQ(script->Error(), "s.script:2: moving the clock by +36500d leaves the years 1900 to 9999");
}

TEST_F(EngineTest, ScriptTapsGoToWhatIsOnTopAndACoveredObjectIsAnErrorNamingTheCover) {
    LoadSceneText("S", R"({"objects": [{"name": "Island", "children": [{"name": "Pop", "position": [100, 200],
                                           "children": [{"name": "Bubble"}]}]},
                                       {"name": "Award", "children": [{"name": "Panel"}]}]})");
    GameObject* pop = app->Scenes().Find("Island/Pop");
    // The tap goes through when the object on top is the target itself, something inside it, or an
    // ancestor of it. An object from another branch counts as a cover and is named in the error.
    struct Case {
        const char* onTop;  // what a finger's press reaches; null: nothing takes it
        const char* error;  // "" when the tap goes through
    } cases[] = {
        {"Island/Pop", ""},
        {"Island/Pop/Bubble", ""},
        {"Island", ""},
        {"Award/Panel", "s.script:1: \"Island/Pop\" is covered by \"Award/Panel\" at "},
        {nullptr, "s.script:1: nothing at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onTop ? c.onTop : "(nothing)");
        std::string error;
        auto script = ScriptRunner::Parse("s.script", "tap-object Island/Pop\n", error);
        ASSERT_TRUE(script) << error;
        app::ScriptEnvironment env;
        env.screenCentre = [](GameObject* o) -> std::optional<Vec2> { return o->transform.Position().xy(); };
        GameObject* top = c.onTop ? app->Scenes().Find(c.onTop) : nullptr;
        // A value that no object here has, so the check below also fails if the script never asks
        // what is on top.
        Vec2 askedAt{-1, -1};
        // The answer is the same for any point. The point asked about is stored and compared with
        // the target's centre afterwards.
        env.objectOnTop = [&](Vec2 screen) {
            askedAt = screen;
            return top;
        };
        int frames = 0;  // a tap is a frame pressed and one released
        while (script->BeforeFrame(*app, env)) {
            app->RunFrame();
            ++frames;
        }
        EXPECT_EQ(askedAt, pop->transform.Position().xy());
        // A refused tap uses no frames: the cover is looked for before the pointer goes down, so
        // nothing is pressed by mistake.
        EXPECT_EQ(frames, *c.error == '\0' ? 2 : 0);
        EXPECT_EQ(script->Failed(), *c.error != '\0');
        // Searching backwards from position 0 tests for a prefix. An empty expected error matches
        // any text, so for the passing cases the check on Failed is the one that counts.
        EXPECT_EQ(script->Error().rfind(c.error, 0), 0u) << script->Error();
    }
}

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same to the caller.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs "dump-save TARGET" with this record; the script's error, empty when it went through.
std::string DumpSave(Application& app, const std::string& target, const std::string& record) {
    std::string error;
    auto script = ScriptRunner::Parse("s.script", "dump-save " + target + "\n", error);
    if (!script) return error;
    app::ScriptEnvironment env;
    env.savedRecord = [&] { return std::optional<std::string>(record); };
    while (script->BeforeFrame(app, env)) app.RunFrame();
    return script->Error();
}

}  // namespace

// A dump that cannot be written stops the script saying why, and a file already there stays
// whole: the record goes beside it first and only a complete write takes its place.
TEST_F(EngineTest, ADumpThatCannotBeWrittenStopsTheScriptAndLeavesTheOldFileWhole) {
    // mkdtemp replaces the X's in place, so it needs a writable string and the folder's name is
    // read back from it.
    std::string pattern = ::testing::TempDir() + "/dump-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string kept = dir + "/save.json";
    const std::string older = R"({"happiness":2000})";
    const std::string newer = R"({"happiness":2155,"islandSaves":[)" + std::string(400, ' ') + "]}";
    {
        std::ofstream(kept, std::ios::binary) << older;
    }
    struct Case {
        std::string target;
        const char* why;
    } cases[] = {
        {"/dev/full", "No space left on device"},
        {dir + "/no-such-folder/save.json", "No such file or directory"},
        {dir, "renaming failed"},  // a folder where the file would go
    };
    for (const Case& c : cases) {
        const std::string error = DumpSave(*app, c.target, newer);
        EXPECT_NE(error.find("s.script:1: cannot write " + c.target), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }

    // A disk that fills up part way through: a child whose files may not grow past 64 bytes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Growing past the limit raises SIGXFSZ, which would kill the child by default. Ignored,
        // it lets the write fail with an error the script can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string error = DumpSave(*app, kept, newer);
        // Leaves without running the test framework's or the engine's cleanup, which belongs to
        // the parent. The result travels in the exit code, 0 for the expected error and 7 for
        // anything else.
        _exit(error.find("cannot write " + kept) != std::string::npos ? 0 : 7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write stops the script";
    EXPECT_EQ(ReadText(kept), older) << "the file that was there is whole";
    // The partial record was written under this name, so the failed write must also remove it.
    EXPECT_FALSE(std::filesystem::exists(kept + ".tmp"));

    // Written whole over the old file, and in place to a device.
    EXPECT_EQ(DumpSave(*app, kept, newer), "");
    EXPECT_EQ(ReadText(kept), newer);
    EXPECT_EQ(DumpSave(*app, "/dev/null", newer), "");
    std::filesystem::remove_all(dir);
}
