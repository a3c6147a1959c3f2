// The settings store's write cost against a bare write() of the same bytes.
//
// The game rewrites its whole save (a few KB of JSON) after every change, so the
// figure that matters is one SetString of a 4 KB value to the same key. The raw
// baseline is pwrite() of 4 KB at offset 0 of a file opened once, without fsync:
// with synchronous=NORMAL the store does not fsync per commit either.
//
// The game calls OnIdle when a frame has time to spare, and that runs the WAL
// checkpoint. The benchmarks' argument is how many writes pass between idle calls
// (0: never); the idle call itself is not timed, as it never runs inside a save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kValueSize = 4096;

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/settings-store-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A save-sized text that differs on every write (the store skips unchanged ones).
void Stamp(std::string& value, uint64_t n) {
    for (int i = 0; i < 16; ++i, n /= 10) value[static_cast<size_t>(i)] = static_cast<char>('0' + n % 10);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Percentile(std::vector<double> samples, double p) {
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(index), samples.end());
    return samples[index];
}

double MaxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

class RawFile {
public:
    explicit RawFile(const std::string& path) : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        if (fd_ < 0) std::abort();
    }
    ~RawFile() { close(fd_); }
    void Write(const std::string& bytes) {
        if (pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
    }

private:
    int fd_;
};

void Quiet() { engine::Log::SetStderr(false); }

void BM_SettingsStoreSetString4K(benchmark::State& state) {
    Quiet();
    TempDir dir;
    engine::SettingsStore store(dir.Path());
    const auto idleEvery = static_cast<uint64_t>(state.range(0));
    std::string value(kValueSize, 'x');
    uint64_t n = 0;
    double worst = 0;
    for (auto _ : state) {
        Stamp(value, ++n);
        const auto start = Clock::now();
        store.SetString("save", value);
        const double took = Seconds(start, Clock::now());
        state.SetIterationTime(took);
        worst = std::max(worst, took);
        if (idleEvery && n % idleEvery == 0) store.OnIdle();
    }
    if (!store.IsPersistent()) state.SkipWithError("the store is not writing to disk");
    state.counters["worst_us"] = worst * 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kValueSize));
}

void BM_RawPwrite4K(benchmark::State& state) {
    TempDir dir;
    RawFile file(dir.Path() + "/raw.bin");
    std::string value(kValueSize, 'x');
    uint64_t n = 0;
    double worst = 0;
    for (auto _ : state) {
        Stamp(value, ++n);
        const auto start = Clock::now();
        file.Write(value);
        const double took = Seconds(start, Clock::now());
        state.SetIterationTime(took);
        worst = std::max(worst, took);
    }
    state.counters["worst_us"] = worst * 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kValueSize));
}

// 10,000 saves one after another, each timed alone, next to 10,000 raw writes
// interleaved with them so both see the same machine. Reports the per-write
// median and the single worst write of each, and the ratio of the medians.
void BM_SettingsStore10000Saves(benchmark::State& state) {
    Quiet();
    constexpr int kWrites = 10'000;
    const auto idleEvery = static_cast<uint64_t>(state.range(0));
    std::vector<double> store(kWrites), raw(kWrites);
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        auto settings = std::make_unique<engine::SettingsStore>(dir.Path());
        RawFile file(dir.Path() + "/raw.bin");
        std::string value(kValueSize, 'x');
        state.ResumeTiming();
        for (int i = 0; i < kWrites; ++i) {
            Stamp(value, static_cast<uint64_t>(i) + 1);
            auto start = Clock::now();
            settings->SetString("save", value);
            auto end = Clock::now();
            store[static_cast<size_t>(i)] = Seconds(start, end);
            start = Clock::now();
            file.Write(value);
            end = Clock::now();
            raw[static_cast<size_t>(i)] = Seconds(start, end);
            if (idleEvery && (static_cast<uint64_t>(i) + 1) % idleEvery == 0) settings->OnIdle();
        }
        state.PauseTiming();
        if (!settings->IsPersistent()) state.SkipWithError("the store is not writing to disk");
        settings.reset();
        state.ResumeTiming();
    }
    const double storeMedian = Percentile(store, 0.5);
    const double rawMedian = Percentile(raw, 0.5);
    state.counters["store_median_us"] = storeMedian * 1e6;
    state.counters["store_p99_us"] = Percentile(store, 0.99) * 1e6;
    state.counters["store_max_us"] = MaxOf(store) * 1e6;
    state.counters["raw_median_us"] = rawMedian * 1e6;
    state.counters["raw_max_us"] = MaxOf(raw) * 1e6;
    state.counters["median_ratio"] = storeMedian / rawMedian;
}

// Frames of a game that saves every frame and calls OnIdle every 30th (the program does
// every five seconds): each frame's time is its save plus the idle call. The argument
// says where the checkpoint runs: 1 on the worker, 0 inside the call (as before).
void BM_IdleCheckpointFrames(benchmark::State& state) {
    Quiet();
    TempDir dir;
    engine::SettingsStore store(dir.Path());
    store.SetCheckpointOnWorker(state.range(0) != 0);
    std::string value(kValueSize, 'x');
    std::vector<double> frames, idleFrames;
    uint64_t n = 0;
    for (auto _ : state) {
        Stamp(value, ++n);
        const auto start = Clock::now();
        store.SetString("save", value);
        if (n % 30 == 0) store.OnIdle();
        const double took = Seconds(start, Clock::now());
        state.SetIterationTime(took);
        frames.push_back(took * 1e3);
        if (n % 30 == 0) idleFrames.push_back(took * 1e3);
    }
    store.WaitForIdleCheckpoint();
    if (!store.IsPersistent()) state.SkipWithError("the store is not writing to disk");
    state.counters["frame_p50_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frames, 0.99);
    state.counters["frame_max_ms"] = MaxOf(frames);
    if (!idleFrames.empty()) state.counters["idle_frame_max_ms"] = MaxOf(idleFrames);
}

}  // namespace

BENCHMARK(BM_SettingsStoreSetString4K)
    ->ArgName("idle_every")
    ->Arg(0)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", MaxOf)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawPwrite4K)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", MaxOf)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SettingsStore10000Saves)
    ->ArgName("idle_every")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", MaxOf);
BENCHMARK(BM_IdleCheckpointFrames)
    ->ArgName("worker")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
