// Drawing cost: an empty frame beside frames of N sprites, off-screen at 540×960 through
// the software renderer (the headless path; a window's GPU renderer is faster).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"

using namespace engine;

namespace {

const char* kFluffy = R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
<circle cx="60" cy="62" r="50" fill="#F7A8C8" stroke="#3B2A3F" stroke-width="7"/>
<circle cx="44" cy="55" r="9" fill="#3B2A3F"/><circle cx="76" cy="55" r="9" fill="#3B2A3F"/></svg>)";

// With 0 sprites the scene holds just the camera, which gives the baseline for the other counts.
void RunFrames(benchmark::State& state, int sprites) {
    Log::SetStderr(false);
    AssetIndex::Current().Clear();
    AssetIndex::Current().AddInMemory(AssetKind::Sprite, "fluffy", kFluffy);
    // The camera comes first, so each sprite can begin with its own comma and the list stays valid
    // JSON.
    std::string objects = R"({"name": "Camera", "components": [{"type": "Camera"}]})";
    // Ten sprites to a row, with i / 10 as whole-number division: i = 23 is column 3 of row 2, at
    // x = -2.5 + 1.65 = -0.85 and y = -4.5 + 1.2 = -3.3. Doubled braces are fmt's way of writing a
    // literal one.
    for (int i = 0; i < sprites; ++i)
        objects += fmt::format(R"(,{{"name": "F{}", "position": [{}, {}], "components": [{{"type": "SpriteRenderer", "sprite": "fluffy"}}]}})",
                               i, -2.5 + (i % 10) * 0.55, -4.5 + (i / 10) * 0.6);
    AssetIndex::Current().AddInMemory(AssetKind::Scene, "Bench", "{\"objects\": [" + objects + "]}");
    {
        auto device = RenderDevice::CreateOffscreen(540, 960);
        ScreenMapping::Current() = ScreenMapping{540, 960};
        Application app;
        RenderSystem render(app, *device);
        app.Scenes().LoadNow("Bench", false);
        // Untimed, so the work of the first frames stays out of the figures.
        app.RunFrames(3);
        for (auto _ : state) app.RunFrame();
        state.counters["sprites"] = sprites;
        // The scene goes before the sprite cache, and both go while the device still exists.
        app.Scenes().UnloadAll();
        Sprite::ClearCache();
    }
    AssetIndex::Current().Clear();
}

void BM_EmptyFrame(benchmark::State& state) { RunFrames(state, 0); }
void BM_SpriteFrame(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0))); }

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
// Each Arg is a sprite count, read back through state.range(0).
BENCHMARK(BM_SpriteFrame)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
