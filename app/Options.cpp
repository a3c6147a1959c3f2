#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

#include "engine/runtime/Clock.h"

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tiny Isles: look after a chain of small islands and their fluffies.", "tiny-isles"};
    cli.set_version_flag("--version", std::string("tiny-isles ") + TINY_ISLES_VERSION);
    std::string clock, size;
    cli.add_flag("--headless", o.headless, "run without a window or audio device, at a fixed time step");
    cli.add_option("--data-dir", o.dataDir, "folder for settings.sqlite, analytics.jsonl (default: per-user folder)");
    cli.add_option("--assets", o.assetsDir, "folder of the game's assets (default: assets beside the program, else the installed data folder)");
    cli.add_option("--clock", clock, "start the local clock at this time, e.g. 2026-12-23T10:00:00");
    cli.add_option("--seed", o.seed, "seed of the random generator");
    cli.add_option("--dt", o.dt, "seconds per frame when headless")->check(CLI::PositiveNumber);
    cli.add_option("--size", size, "screen size WxH when headless (default 540x960)");
    cli.add_option("--script", o.script, "run a headless script (one command a line)")->check(CLI::ExistingFile);
    cli.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the last frame when the run ends");
    cli.add_option("--log", o.logFile, "also append the debug log to this file");
    cli.add_flag("--dev", o.dev, "show the developer panel");
    cli.add_option("--language", o.language, "show the game in this language: EN SP FR ptBR RU CNSimplified CNTaiwan JPN GER ITA KOR VIET MY THAI");
    cli.add_option("--scene", o.scene, "open this scene instead of the main scene (showcases, layout previews)");
    cli.add_option("--preview-layout", o.previewLayout,
                   "headless: fill ISLAND's slots with test structures and spawn points with test events, then write --screenshot (default ISLAND-layout.png)");
    cli.add_option("--bench", o.bench,
                   "run this many frames headless (after --script, if given) and print update, render and save time percentiles")
        ->check(CLI::PositiveNumber);
    cli.add_option("--save", o.saveFile, "start with this JSON save record in place of the stored one (which is kept as save.replaced)")
        ->check(CLI::ExistingFile);
    cli.add_flag("--desktop-notifications", o.desktopNotifications,
                 "headless: show due reminders through the desktop's notification service too, as a window does");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    if (!clock.empty()) {
        if (!engine::CivilTime::Parse(clock)) {
            std::fprintf(stderr, "--clock: \"%s\" is not a local time such as 2026-12-23T10:00:00\n", clock.c_str());
            return 2;
        }
        o.clock = clock;
    }
    if (!size.empty()) {
        std::smatch m;
        if (!std::regex_match(size, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) || std::stoi(m[1]) < 1 || std::stoi(m[2]) < 1) {
            std::fprintf(stderr, "--size: \"%s\" is not WIDTHxHEIGHT, e.g. 540x960\n", size.c_str());
            return 2;
        }
        o.width = std::stoi(m[1]);
        o.height = std::stoi(m[2]);
    }
    // Scripts and benchmarks drive the loop themselves, so they always run headless.
    if (!o.script.empty() || o.bench > 0 || !o.previewLayout.empty()) o.headless = true;
    if (!o.previewLayout.empty()) {
        if (o.screenshot.empty()) o.screenshot = o.previewLayout + "-layout.png";
        if (o.frames < 0) o.frames = 3;
    }
    return std::nullopt;
}

}  // namespace app
