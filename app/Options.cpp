/*
 * Turns argv into an Options in three stages that must keep their order. CLI11 first fills plain
 * strings and flags straight into Options and puts the values that need strict reading into
 * RawValues as text. Those texts are then checked and converted, and the first bad one stops the
 * run with a message on stderr. Last, the modes that some options imply are filled in, which
 * relies on the converted numbers. On an error the Options may be partly filled, so the caller
 * must look at the exit code first.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <type_traits>

#include "engine/core/NumberText.h"
#include "engine/runtime/Clock.h"

namespace app {

// Up to 24 bytes are shown whole. A 300-digit number comes out as its first 24 digits and three
// dots, 29 characters with the quotes.
std::string QuoteValue(const std::string& text) {
    return "\"" + (text.size() > 24 ? text.substr(0, 24) + "...\"" : text + "\"");
}

namespace {

std::string Quote(const std::string& text) { return QuoteValue(text); }

// The texts of the options that take a value, before they are read.
struct RawValues {
    // Empty means the option was not given. NoEmptyValues has to run before these are read, or an
    // option typed with an empty value would pass for an absent one.
    std::string clock, size, dt, frames, bench, seed;
};

// A number from lo to hi, written as plain decimal digits (a whole number when T is one):
// "0x10", "1e3", " 5" and "+5" are refused, so what runs is what was typed.
template <typename T>
std::optional<T> Ranged(const char* option, const std::string& text, T lo, T hi) {
    std::optional<T> v;
    if constexpr (std::is_integral_v<T>) {
        T whole{};
        const auto r = std::from_chars(text.data(), text.data() + text.size(), whole);
        // Both tests are needed: "12abc" converts without an error but stops at the "a", and a
        // number too large for T reaches the end but sets an error.
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) v = whole;
    } else if (text.find_first_of("eE") == std::string::npos) {
        // The browser's library has no floating-point from_chars.
        v = engine::ParseDecimal(text);
    }
    // Both bounds are allowed. A text that could not be read leaves v empty and gets the same
    // message as one out of range.
    if (v && *v >= lo && *v <= hi) return v;
    std::fprintf(stderr, "%s: %s is not %s from %s to %s\n", option, Quote(text).c_str(),
                 std::is_integral_v<T> ? "a whole number" : "a number", fmt::format("{}", lo).c_str(),
                 fmt::format("{}", hi).c_str());
    return std::nullopt;
}

// A text file the run reads whole (a save record, a script): anything else (a device, a
// folder, a huge file) is refused before it is read.
bool SmallRegularFile(const char* option, const std::string& path, std::uintmax_t limit, const char* what) {
    // With an error code these calls report failure instead of throwing, so a missing path ends in
    // the message below.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t bytes = regular ? std::filesystem::file_size(path, ec) : 0;
    // ec is tested as well because file_size can fail after the first look has succeeded.
    if (regular && !ec && bytes <= limit) return true;
    std::fprintf(stderr, "%s: %s is not %s (a regular file of at most %ju bytes)\n", option, Quote(path).c_str(), what,
                 static_cast<std::uintmax_t>(limit));
    return false;
}

void DeclareOptions(CLI::App& cli, Options& o, RawValues& raw) {
    // CLI11 keeps references to the fields of o and raw and writes to them during parse, so both
    // must still exist then.
    cli.set_version_flag("--version", std::string("tiny-isles ") + TINY_ISLES_VERSION);
    cli.add_flag("--headless", o.headless, "run without a window or audio device, at a fixed time step");
    cli.add_option("--data-dir", o.dataDir, "folder for settings.sqlite, analytics.jsonl (default: per-user folder)");
    cli.add_option("--assets", o.assetsDir, "folder of the game's assets (default: assets beside the program, else the installed data folder)");
    cli.add_option("--clock", raw.clock, "start the local clock at this time, e.g. 2026-12-23T10:00:00");
    cli.add_option("--seed", raw.seed, "seed of the random generator (a whole number from 0)");
    cli.add_option("--dt", raw.dt, "seconds per frame when headless (0.001 to 1)");
    cli.add_option("--size", raw.size, "screen size WxH when headless (default 540x960)");
    cli.add_option("--script", o.script, "run a headless script (one command a line)");
    cli.add_option("--frames", raw.frames, "stop after this many frames");
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the last frame when the run ends");
    cli.add_option("--log", o.logFile, "also append the debug log to this file");
    cli.add_flag("--dev", o.dev, "show the developer panel");
    cli.add_option("--language", o.language, "show the game in this language: EN SP FR ptBR RU CNSimplified CNTaiwan JPN GER ITA KOR VIET MY THAI");
    cli.add_option("--scene", o.scene, "open this scene instead of the main scene (showcases, layout previews)");
    cli.add_option("--preview-layout", o.previewLayout,
                   "headless: fill ISLAND's slots with test structures and spawn points with test events, then write --screenshot (default ISLAND-layout.png)");
    cli.add_option("--bench", raw.bench,
                   "run this many frames headless (after --script, if given) and print update, render and save time percentiles");
    cli.add_option("--save", o.saveFile, "start with this JSON save record in place of the stored one (which is kept as save.replaced)");
    cli.add_flag("--strict", o.strict,
                 "load every scene, template, catalogue and animation, and exit with status 1 on any content error");
    cli.add_flag("--desktop-notifications", o.desktopNotifications,
                 "headless: show due reminders through the desktop's notification service too, as a window does");
}

// An option given with an empty value would otherwise read as one not given: a run without
// end, the player's own data folder.
bool NoEmptyValues(const CLI::App& cli) {
    for (const CLI::Option* option : cli.get_options()) {
        // Flags take no value, so they have no text to test.
        if (option->get_expected_min() == 0) continue;  // a flag
        for (const std::string& value : option->results())
            if (value.empty()) {
                std::fprintf(stderr, "%s: the value is empty\n", option->get_name().c_str());
                return false;
            }
    }
    return true;
}

bool ReadSize(const std::string& size, Options& o) {
    std::smatch m;
    // The pattern must match first: it fills m and allows at most five digits, so stoi cannot
    // overflow on 99999. "540x960" gives 540 and 960, while "8x960" matches but fails the minimum
    // of 16.
    if (!std::regex_match(size, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) || std::stoi(m[1]) < 16 || std::stoi(m[2]) < 16 ||
        std::stoi(m[1]) > 8192 || std::stoi(m[2]) > 8192) {
        std::fprintf(stderr, "--size: %s is not WIDTHxHEIGHT from 16x16 to 8192x8192, e.g. 540x960\n", Quote(size).c_str());
        return false;
    }
    o.width = std::stoi(m[1]);
    o.height = std::stoi(m[2]);
    return true;
}

bool ReadSeed(const std::string& seed, Options& o) {
    uint64_t v = 0;
    const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), v);
    // An unsigned from_chars takes no minus sign, so "-1" is refused here rather than wrapping to
    // a huge seed.
    if (error != std::errc() || end != seed.data() + seed.size()) {
        std::fprintf(stderr, "--seed: %s is not a whole number from 0 to %ju\n", Quote(seed).c_str(),
                     static_cast<std::uintmax_t>(UINT64_MAX));
        return false;
    }
    o.seed = v;
    return true;
}

// The values given as text, each read strictly; false (said why) at the first that is not sound.
bool ReadValues(const RawValues& raw, Options& o) {
    if (!raw.clock.empty()) {
        // Only the text is kept. Session::HandleLifecycle parses it again and uses the result
        // without testing it, so a text that does not parse must not get past this point.
        if (!engine::CivilTime::Parse(raw.clock)) {
            std::fprintf(stderr, "--clock: %s is not a local time such as 2026-12-23T10:00:00\n", Quote(raw.clock).c_str());
            return false;
        }
        o.clock = raw.clock;
    }
    if (!raw.size.empty() && !ReadSize(raw.size, o)) return false;
    if (!raw.seed.empty() && !ReadSeed(raw.seed, o)) return false;
    if (!raw.dt.empty()) {
        auto v = Ranged<double>("--dt", raw.dt, 0.001, 1.0);
        if (!v) return false;
        o.dt = *v;
    }
    if (!raw.frames.empty()) {
        // 0 is allowed and ends the run before its first frame. The default of -1, which means no
        // limit, cannot be typed.
        auto v = Ranged<long>("--frames", raw.frames, 0, kMaxFrames);
        if (!v) return false;
        o.frames = *v;
    }
    if (!raw.bench.empty()) {
        // Starts at 1 because 0 in Options stands for no benchmark.
        auto v = Ranged<long>("--bench", raw.bench, 1, kMaxFrames);
        if (!v) return false;
        o.bench = *v;
    }
    // These paths are already in o, so only the files are looked at here; their contents are read
    // later, by the session.
    if (!o.saveFile.empty() && !SmallRegularFile("--save", o.saveFile, kMaxSaveFileBytes, "a save record file"))
        return false;
    if (!o.script.empty() && !SmallRegularFile("--script", o.script, kMaxScriptFileBytes, "a script file")) return false;
    return true;
}

// Scripts, benchmarks and layout previews drive the loop themselves, so they always run headless.
void ApplyImpliedModes(Options& o) {
    // Needs o.bench, so ReadValues must have run before.
    if (!o.script.empty() || o.bench > 0 || !o.previewLayout.empty()) o.headless = true;
    if (!o.previewLayout.empty()) {
        // An island called "Home" is written to "Home-layout.png" unless --screenshot names
        // another file.
        if (o.screenshot.empty()) o.screenshot = o.previewLayout + "-layout.png";
        // Only a negative count is replaced, so --frames 0 given with a preview stays 0. Without a
        // count the run would have no frame limit and the picture would wait for a quit.
        if (o.frames < 0) o.frames = 3;
    }
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tiny Isles: look after a chain of small islands and their fluffies.", "tiny-isles"};
    RawValues raw;
    DeclareOptions(cli, o, raw);
    try {
        // Help and version requests arrive as exceptions too, and both types derive from
        // ParseError. Their handlers must stay ahead of the general one, or --help would end with
        // status 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its own code is dropped, so every parse error ends
        // with 2.
        cli.exit(e);
        return 2;
    }
    if (!NoEmptyValues(cli) || !ReadValues(raw, o)) return 2;
    ApplyImpliedModes(o);
    return std::nullopt;
}

}  // namespace app
