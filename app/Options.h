#pragma once
// The command line of tiny-isles.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;     // empty: the platform's per-user folder
    std::string assetsDir;   // empty: "assets" next to the program
    std::optional<std::string> clock;
    std::optional<uint64_t> seed;
    double dt = 1.0 / 60.0;
    int width = 540;
    int height = 960;
    std::string script;
    long frames = -1;        // -1: until quit
    std::string screenshot;
    std::string logFile;
    bool dev = false;
    std::string language;    // a game language code (EN, JPN, THAI, ...); empty: the system's
    std::string scene;       // empty: the main scene
    std::string previewLayout;  // an island scene to lay out with test structures
    long bench = 0;          // frames to measure; 0: no benchmark
    std::string saveFile;    // a JSON save record to start with, replacing the stored one
    bool desktopNotifications = false;  // headless: reminders on the desktop's service too
    bool strict = false;     // load all content and fail on any content error
};

// The most frames a run or benchmark may ask for (a day of play at 120 frames a second).
constexpr long kMaxFrames = 10'368'000;
// The largest file --save accepts.
constexpr std::uintmax_t kMaxSaveFileBytes = 8u << 20;
// The largest file --script accepts (the longest shipped script is a few kilobytes).
constexpr std::uintmax_t kMaxScriptFileBytes = 1u << 20;

// A value as quoted in a message: long texts are cut, so a 300-digit number stays one line.
std::string QuoteValue(const std::string& text);

// Parses argv; returns the exit code to stop with (0 for --help/--version, 2 for errors),
// or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
