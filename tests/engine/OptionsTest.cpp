/*
 * Feeds the command-line parser made-up arguments and checks what comes back: an exit status, the
 * text on stderr and the filled options. A table of bad values must each give status 2 and a short
 * message, and a set of good values must give no status at all. Both tests go through one helper,
 * which puts a program name in front of the arguments and captures stderr around the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// An empty status means that parsing did not ask the program to stop. That is not the same as a
// status of 0, which EXPECT_FALSE on the optional would also refuse.
struct Parsed {
    std::optional<int> status;
    std::string stderrText;
    app::Options options;
};

Parsed Parse(std::vector<std::string> args) {
    // The name goes in before the pointers are collected: an insert can move the strings, and argv
    // points into their buffers.
    args.insert(args.begin(), "tiny-isles");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed r;
    ::testing::internal::CaptureStderr();
    r.status = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), r.options);
    r.stderrText = ::testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace

TEST(Options, ValuesOutsideASaneRangeStopWithStatusTwoAndAShortMessage) {
    // Longer than the 200 characters allowed for all of stderr, so a message that echoed the value
    // in full would fail the size check.
    const std::string big(300, '9');
    struct Case {
        std::vector<std::string> args;
        // Looked for anywhere in stderr, so an entry may be just the option's name or a piece from
        // the middle of the message.
        const char* message;
    } cases[] = {
        {{"--dt", "nan"}, "--dt: \"nan\" is not a number from 0.001 to 1"},
        {{"--dt", "0"}, "--dt:"},
        {{"--dt", "-1"}, "--dt:"},
        {{"--dt", "inf"}, "--dt:"},
        {{"--frames", "99999999999999999999"}, "--frames: \"99999999999999999999\" is not a whole number"},
        {{"--frames", "-2"}, "--frames:"},
        {{"--frames", "1.5"}, "is not a whole number"},
        {{"--bench", "2000000000"}, "--bench: \"2000000000\" is not a whole number from 1 to"},
        {{"--bench", "0"}, "--bench:"},
        {{"--bench", big}, "...\""},
        {{"--size", "99999x99999"}, "--size:"},
        {{"--size", "0x10"}, "--size:"},
        {{"--seed", big}, "--seed: \"999999999999999999999999...\" is not a whole number"},
        {{"--seed", "-1"}, "--seed:"},
        {{"--clock", big}, "--clock: \"999999999999999999999999...\" is not a local time"},
        {{"--save", "/dev/zero"}, "--save: \"/dev/zero\" is not a save record file"},
        {{"--save", "/"}, "--save:"},
        {{"--save", "/no/such/file"}, "--save:"},
        {{"--script", "/dev/zero"}, "--script: \"/dev/zero\" is not a script file"},
        {{"--script", "/"}, "--script:"},
        {{"--script", "/no/such/file"}, "--script:"},
        {{"--frames", "0x10"}, "--frames: \"0x10\" is not a whole number"},
        {{"--frames", "1e3"}, "--frames:"},
        {{"--frames", " 5"}, "--frames:"},
        {{"--frames", "5 "}, "--frames:"},
        {{"--frames", "+5"}, "--frames:"},
        {{"--bench", "0x10"}, "--bench:"},
        {{"--bench", "1e3"}, "--bench:"},
        {{"--dt", "0x1p-6"}, "--dt:"},
        {{"--dt", " 0.02"}, "--dt:"},
        {{"--dt", "2e-2"}, "--dt:"},
        {{"--frames", ""}, "--frames: the value is empty"},
        {{"--bench", ""}, "--bench: the value is empty"},
        {{"--preview-layout", ""}, "--preview-layout: the value is empty"},
        {{"--data-dir", ""}, "--data-dir: the value is empty"},
        {{"--save", ""}, "--save: the value is empty"},
        {{"--script", ""}, "--script: the value is empty"},
        {{"--assets", ""}, "--assets: the value is empty"},
    };
    for (const Case& c : cases) {
        const Parsed r = Parse(c.args);
        // Has to stop the test here, since the next line dereferences the status.
        ASSERT_TRUE(r.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(*r.status, 2) << c.args[1];
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_LT(r.stderrText.size(), 200u) << "no value is echoed whole: " << r.stderrText;
    }
}

TEST(Options, SaneValuesAreTaken) {
    const std::string file = ::testing::TempDir() + "options-test.save.json";
    // Both --save and --script refuse a path that does not exist, so a real file has to be there
    // before parsing.
    std::ofstream(file) << "{}";
    const Parsed r = Parse({"--seed", "18446744073709551615", "--dt", "0.02", "--frames", "0", "--bench", "100", "--size", "300x400", "--save", file, "--script", file});
    EXPECT_FALSE(r.status) << r.stderrText;
    // The seed given is 2^64 - 1, the largest that fits; one more digit or a sign would not.
    EXPECT_EQ(r.options.seed, UINT64_MAX);
    EXPECT_EQ(r.options.dt, 0.02);
    // Zero frames is a legal value, while the table above has --bench refuse zero.
    EXPECT_EQ(r.options.frames, 0);
    EXPECT_EQ(r.options.bench, 100);
    EXPECT_EQ(r.options.width, 300);
    EXPECT_EQ(r.options.saveFile, file);
    EXPECT_EQ(r.options.script, file);
    // No argument here asks for headless by name; it must come out true all the same.
    EXPECT_TRUE(r.options.headless);
    std::filesystem::remove(file);
}
