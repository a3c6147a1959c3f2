// A label's cost: a frame where its text changes (one rasterisation) beside a frame where
// nothing changes (none), off-screen at 540×960.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/TextRasterizer.h"

using namespace engine;

namespace {

// The starting text matches the balance that RunLabel counts up from.
const char* kScene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Counter", "components": [
    {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 100]},
    {"type": "Label", "text": "2000", "fontSize": 64}]}]}]})";

// Both label benchmarks share this set-up, so their difference comes down to the SetText call.
void RunLabel(benchmark::State& state, bool change) {
    Log::SetStderr(false);
    // The index is shared by the whole process; clearing it on both sides keeps this scene apart
    // from other benchmarks' assets.
    AssetIndex::Current().Clear();
    AssetIndex::Current().AddInMemory(AssetKind::Scene, "Bench", kScene);
    {
        auto device = RenderDevice::CreateOffscreen(540, 960);
        RenderDevice::SetCurrent(device.get());
        ScreenMapping::Current() = ScreenMapping{540, 960};
        Application app;
        // Locals are destroyed in reverse order: the render system goes first, then the
        // application, then the device they draw with.
        RenderSystem render(app, *device);
        InstallUi();
        app.Scenes().LoadNow("Bench", false);
        // Untimed, and run before the counter is read, so the label's first rasterisation is not
        // counted.
        app.RunFrames(3);
        // Looked up once outside the loop, which keeps the search out of the timing; the pointer
        // is used only until UnloadAll.
        Label* label = app.Scenes().Find("Canvas/Counter")->GetComponent<Label>();
        int balance = 2000;
        uint64_t before = Label::RasterCount();
        for (auto _ : state) {
            // The text becomes 2005, 2010 and so on, so no frame repeats the one before.
            if (change) label->SetText(std::to_string(balance += 5));
            app.RunFrame();
        }
        // kAvgIterations divides the total by the iterations, giving rasterisations per frame.
        state.counters["rasterisations"] =
            benchmark::Counter(static_cast<double>(Label::RasterCount() - before), benchmark::Counter::kAvgIterations);
        app.Scenes().UnloadAll();
        // Cleared while the device still exists, so the current pointer is not left dangling when
        // the scope ends.
        RenderDevice::SetCurrent(nullptr);
    }
    AssetIndex::Current().Clear();
}

void BM_LabelUnchangedFrame(benchmark::State& state) { RunLabel(state, false); }
void BM_LabelChangedFrame(benchmark::State& state) { RunLabel(state, true); }

// One rasterisation of a fish description that wraps and shrinks to fit its box: line
// breaking by language, each line measured whole, at 540×960's scale.
void BM_WrappedDescription(benchmark::State& state) {
    // Static, so it is built once and reused by all three languages and by the library's repeated
    // calls of this function.
    static TextRasterizer rasterizer;
    const char* texts[] = {"Trên mình nó có những chiếc cỏ ba lá may mắn. Các fluffies bảo bắt được nó thì trời sẽ nắng đẹp.",
                           "はらっぱの小川の王さま。雨あがりには、にじ色のしまもようがいちばん輝くよ。",
                           "มีคนฝากข้อความแสนอบอุ่นไว้ในขวด ฟลัฟฟี่ทุกตัวอ่านแล้วยิ้มกันใหญ่"};
    const char* languages[] = {"vi", "ja", "th"};
    TextRequest request;
    // The argument indexes both arrays, so texts and languages must keep the same order: 1 pairs
    // the Japanese text with "ja".
    request.text = texts[state.range(0)];
    request.language = languages[state.range(0)];
    request.fontSize = 36;
    request.minFontSize = 24;
    request.boxWidth = 490;
    request.boxHeight = 160;
    request.wrap = true;
    request.shrinkToFit = true;
    // 540 pixels across a 1080-wide reference canvas is a scale of 0.5.
    request.scale = 0.5f;
    // DoNotOptimize keeps the compiler from dropping a result that is otherwise unused.
    for (auto _ : state) benchmark::DoNotOptimize(rasterizer.Rasterize(request));
    state.SetLabel(request.language);
}

}  // namespace

BENCHMARK(BM_LabelUnchangedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelChangedFrame)->Unit(benchmark::kMicrosecond);
// Both ends are included, so 0 to 2 covers the three texts; a fourth needs a wider range.
BENCHMARK(BM_WrappedDescription)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
