// The busiest Greenland: every slot built with the grandest structures, every fluffy place
// filled, then every pop-up collected at once so 40-odd hearts fly, each saving the record to
// a real settings store on disk as it lands. Reports each frame's update time while they fly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/UiSystem.h"
#include "engine/anim/AnimationSystem.h"
#include "game/core/HappinessPopUp.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"

using namespace engine;

namespace {

// The same prepared record as `tiny-isles --bench` takes with bench/scenes/busiest_greenland.script.
std::string BusySave() {
    // The path is joined by the compiler, so the macro has to be a string literal.
    std::ifstream in(TINY_ISLES_BENCH_SCENES "/busiest_greenland.save.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Nearest rank on a sorted copy, so the caller's samples keep their order. For 450 samples and q =
// 0.99, 0.99 * 449 + 0.5 = 445.01 picks index 445. No samples give 0.
double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

void BM_BusyIslandHeartsInFlight(benchmark::State& state) {
    Log::SetStderr(false);
    std::string dir = (std::filesystem::temp_directory_path() / "tiny-isles-busy-bench").string();
    // Removes what an interrupted run may have left, so the store starts without old records.
    std::filesystem::remove_all(dir);
    std::vector<double> update;
    size_t hearts = 0;
    {
        // The inner scope destroys the store before its directory is deleted below.
        SettingsStore store(dir);
        SettingsStore::SetCurrent(&store);
        AssetIndex::Current().Open(TINY_ISLES_ASSETS_DIR);
        ScreenMapping::Current() = ScreenMapping{540, 960};
        for (auto _ : state) {
            state.PauseTiming();
            // Written again for each iteration, before the scene loads, because collecting the
            // hearts saves over it.
            store.SetString("save", BusySave());
            {
                Application app;
                InstallUi();
                InstallAnimation(app);
                // A fixed time keeps the run independent of the day it is started.
                app.GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
                app.Scenes().LoadNow("GameManager", false);
                // Untimed frames for the scene to start up before the pop-ups are read.
                app.RunFrames(90);
                auto* island = game::IslandController::instance;
                // A copy, so the loop does not depend on the island's own list staying unchanged
                // while pop-ups are collected.
                std::vector<Ref<GameObject>> popUps = island->happinessPopUps;
                for (auto& p : popUps)
                    if (GameObject* o = p.Get()) o->GetComponent<game::HappinessPopUp>()->CollectHappiness();
                // Worked out as three hearts for each listed pop-up, not counted in flight: 14
                // pop-ups would give 42.
                hearts += popUps.size() * 3;
                state.ResumeTiming();
                for (int i = 0; i < 90; ++i) {
                    app.RunFrame();
                    // Ninety samples an iteration, so 450 over the five registered below.
                    update.push_back(app.LastFrameTimes().update * 1000.0);
                }
                state.PauseTiming();
                app.Scenes().UnloadAll();
            }
            // This static record outlives the Application, so it is dropped here or the next
            // iteration would start with it still set.
            game::SaveManager::data.reset();
            // The timer has to be running when the loop comes round, as the next pass begins by
            // pausing it.
            state.ResumeTiming();
        }
        SettingsStore::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(dir);
    AssetIndex::Current().Clear();
    state.counters["hearts_per_run"] = static_cast<double>(hearts) / state.iterations();
    state.counters["update_p50_ms"] = Percentile(update, 0.5);
    state.counters["update_p99_ms"] = Percentile(update, 0.99);
    // With q = 1.0 the rank lands on the last sorted sample, the maximum.
    state.counters["update_max_ms"] = Percentile(update, 1.0);
}

}  // namespace

BENCHMARK(BM_BusyIslandHeartsInFlight)->Iterations(5)->Unit(benchmark::kMillisecond);
