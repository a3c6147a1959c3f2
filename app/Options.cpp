/*
 * Turns the command line into an Options value, refusing bad input with a message on stderr before
 * the game starts. CLI11 stores flags and plain texts directly, while numbers, the clock and the
 * size arrive as text and are checked here one after another. The first bad value ends the parsing
 * with 2, so the Options may then be partly filled. Settings implied by others are worked out
 * last, once the values they depend on are final.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <type_traits>

#include "engine/runtime/Clock.h"

namespace app {

// A text of 24 bytes is shown whole; one of 25 shows its first 24 and then "..." inside the
// quotes.
std::string QuoteValue(const std::string& text) {
    return "\"" + (text.size() > 24 ? text.substr(0, 24) + "...\"" : text + "\"");
}

namespace {

std::string Quote(const std::string& text) { return QuoteValue(text); }

// Reads a number from lo to hi (whole when asked); prints why not and returns nothing.
template <typename T>
std::optional<T> Ranged(const char* option, const std::string& text, T lo, T hi) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text, so "12x" is refused. isfinite turns away "inf",
    // "nan" and values too large for a double, such as "1e999".
    const bool number = !text.empty() && end && *end == '\0' && std::isfinite(v);
    // Judges the value, not the spelling: for a whole type "1e3" passes as 1000 and "2.5" fails.
    const bool whole = !std::is_integral_v<T> || v == std::floor(v);
    // The range is tested while the value is still a double, because casting one that does not fit
    // T would be undefined.
    if (number && whole && v >= static_cast<double>(lo) && v <= static_cast<double>(hi)) return static_cast<T>(v);
    std::fprintf(stderr, "%s: %s is not %s from %s to %s\n", option, Quote(text).c_str(),
                 std::is_integral_v<T> ? "a whole number" : "a number", fmt::format("{}", lo).c_str(),
                 fmt::format("{}", hi).c_str());
    return std::nullopt;
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tiny Isles: look after a chain of small islands and their fluffies.", "tiny-isles"};
    cli.set_version_flag("--version", std::string("tiny-isles ") + TINY_ISLES_VERSION);
    // Kept as text so the checks below can word their own messages. Empty text counts as not given
    // and leaves the default in Options.
    std::string clock, size, dt, frames, bench, seed;
    cli.add_flag("--headless", o.headless, "run without a window or audio device, at a fixed time step");
    cli.add_option("--data-dir", o.dataDir, "folder for settings.sqlite, analytics.jsonl (default: per-user folder)");
    cli.add_option("--assets", o.assetsDir, "folder of the game's assets (default: assets beside the program, else the installed data folder)");
    cli.add_option("--clock", clock, "start the local clock at this time, e.g. 2026-12-23T10:00:00");
    cli.add_option("--seed", seed, "seed of the random generator (a whole number from 0)");
    cli.add_option("--dt", dt, "seconds per frame when headless (0.001 to 1)");
    cli.add_option("--size", size, "screen size WxH when headless (default 540x960)");
    cli.add_option("--script", o.script, "run a headless script (one command a line)")->check(CLI::ExistingFile);
    cli.add_option("--frames", frames, "stop after this many frames");
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the last frame when the run ends");
    cli.add_option("--log", o.logFile, "also append the debug log to this file");
    cli.add_flag("--dev", o.dev, "show the developer panel");
    cli.add_option("--language", o.language, "show the game in this language: EN SP FR ptBR RU CNSimplified CNTaiwan JPN GER ITA KOR VIET MY THAI");
    cli.add_option("--scene", o.scene, "open this scene instead of the main scene (showcases, layout previews)");
    cli.add_option("--preview-layout", o.previewLayout,
                   "headless: fill ISLAND's slots with test structures and spawn points with test events, then write --screenshot (default ISLAND-layout.png)");
    cli.add_option("--bench", bench,
                   "run this many frames headless (after --script, if given) and print update, render and save time percentiles");
    cli.add_option("--save", o.saveFile, "start with this JSON save record in place of the stored one (which is kept as save.replaced)");
    cli.add_flag("--strict", o.strict,
                 "load every scene, template, catalogue and animation, and exit with status 1 on any content error");
    cli.add_flag("--desktop-notifications", o.desktopNotifications,
                 "headless: show due reminders through the desktop's notification service too, as a window does");
    // Help and version requests are thrown as exceptions derived from ParseError, so their
    // handlers must come first or both would end with 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its own exit code is dropped in favour of 2.
        cli.exit(e);
        return 2;
    }
    if (!clock.empty()) {
        // The parsed time is thrown away and the text kept. Session::HandleLifecycle parses it
        // again and uses the result without a test, so no unparsable text may get past this point.
        if (!engine::CivilTime::Parse(clock)) {
            std::fprintf(stderr, "--clock: %s is not a local time such as 2026-12-23T10:00:00\n", Quote(clock).c_str());
            return 2;
        }
        o.clock = clock;
    }
    if (!size.empty()) {
        std::smatch m;
        // The pattern must match the whole text before the groups are read, and its limit of five
        // digits keeps stoi from overflowing. "540x960" gives 540 and 960, while "8x960" matches
        // but falls below the minimum of 16.
        if (!std::regex_match(size, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) || std::stoi(m[1]) < 16 || std::stoi(m[2]) < 16 ||
            std::stoi(m[1]) > 8192 || std::stoi(m[2]) > 8192) {
            std::fprintf(stderr, "--size: %s is not WIDTHxHEIGHT from 16x16 to 8192x8192, e.g. 540x960\n", Quote(size).c_str());
            return 2;
        }
        o.width = std::stoi(m[1]);
        o.height = std::stoi(m[2]);
    }
    if (!seed.empty()) {
        uint64_t v = 0;
        // Read as an integer and not through Ranged, since a double holds whole numbers exactly
        // only up to 2^53 and larger seeds would be rounded.
        const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), v);
        // Overflow sets the error, and "12x" leaves end before the last character. A minus sign is
        // not accepted for an unsigned type, so "-1" fails too.
        if (error != std::errc() || end != seed.data() + seed.size()) {
            std::fprintf(stderr, "--seed: %s is not a whole number from 0 to %ju\n", Quote(seed).c_str(),
                         static_cast<std::uintmax_t>(UINT64_MAX));
            return 2;
        }
        o.seed = v;
    }
    if (!dt.empty()) {
        auto v = Ranged<double>("--dt", dt, 0.001, 1.0);
        if (!v) return 2;
        o.dt = *v;
    }
    if (!frames.empty()) {
        // Zero is allowed and ends the run before its first frame. The -1 that means no limit
        // cannot be asked for, only left as the default.
        auto v = Ranged<long>("--frames", frames, 0, kMaxFrames);
        if (!v) return 2;
        o.frames = *v;
    }
    if (!bench.empty()) {
        // Starts at 1 because 0 in Options means no benchmark.
        auto v = Ranged<long>("--bench", bench, 1, kMaxFrames);
        if (!v) return 2;
        o.bench = *v;
    }
    if (!o.saveFile.empty()) {
        // A record is a small text: anything else (a device, a folder, a huge file) is refused
        // before it is read.
        std::error_code ec;
        // The size is asked only of a regular file. If that fails, file_size returns the largest
        // possible value, which the limit below refuses.
        const auto bytes = std::filesystem::is_regular_file(o.saveFile, ec) ? std::filesystem::file_size(o.saveFile, ec)
                                                                             : std::uintmax_t{0};
        // A file of exactly 8,388,608 bytes still passes.
        if (!std::filesystem::is_regular_file(o.saveFile, ec) || ec || bytes > kMaxSaveFileBytes) {
            std::fprintf(stderr, "--save: %s is not a save record file (a regular file of at most %ju bytes)\n",
                         Quote(o.saveFile).c_str(), static_cast<std::uintmax_t>(kMaxSaveFileBytes));
            return 2;
        }
    }
    // Scripts and benchmarks drive the loop themselves, so they always run headless.
    if (!o.script.empty() || o.bench > 0 || !o.previewLayout.empty()) o.headless = true;
    // Fills in only what was not given: for an island named X the picture becomes X-layout.png.
    // Without a frame count the run would have no end of its own, so it gets three; an explicit 0
    // is kept.
    if (!o.previewLayout.empty()) {
        if (o.screenshot.empty()) o.screenshot = o.previewLayout + "-layout.png";
        if (o.frames < 0) o.frames = 3;
    }
    return std::nullopt;
}

}  // namespace app
