#include "engine/render/RasterQueue.h"

#include <SDL.h>

#include <algorithm>
#include <list>

#include "engine/render/Sprite.h"
#include "engine/render/SvgStrips.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

struct Job {
    RasterQueue::Want want;
    uint64_t askedOnFrame = 0;
    std::unique_ptr<SvgStrips> strips;
    // What a band of this picture costs, measured: each band reads and flattens the whole
    // picture again (fixedMs), then fills its rows (msPerRow each).
    int bands = 0;
    double fixedMs = 0, msPerRow = 0;
};

struct State {
    bool paced = false;
    bool startHidden = false;
    bool missed = false;
    std::list<Job> jobs;  // in the order asked
};

State& S() {
    static State state;
    return state;
}

double NowMs() { return 1000.0 * static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// The first two bands of a picture are small and of different heights, to measure it.
constexpr int kFirstBandRows = 16;
constexpr int kSecondBandRows = 48;
// Pictures up to this many pixels (an icon, a button) are made in one band.
constexpr long kSmallPixels = 64 * 1000;

}  // namespace

void RasterQueue::SetPaced(bool paced) { S().paced = paced; }
bool RasterQueue::Paced() { return S().paced; }
void RasterQueue::SetStartHidden(bool hidden) { S().startHidden = hidden; }
bool RasterQueue::StartHidden() { return S().paced && S().startHidden; }

bool RasterQueue::TakeMissed() {
    bool missed = S().missed;
    S().missed = false;
    return missed;
}

void RasterQueue::NoteMissed() { S().missed = true; }

bool RasterQueue::Pending() { return !S().jobs.empty(); }

void RasterQueue::Clear() {
    S().jobs.clear();
    S().missed = false;
}

void RasterQueue::Ask(const Want& want) {
    for (Job& job : S().jobs)
        if (job.want == want) {
            job.askedOnFrame = Time::FrameCount();
            return;
        }
    Job job;
    job.want = want;
    job.askedOnFrame = Time::FrameCount();
    S().jobs.push_back(std::move(job));
}

bool RasterQueue::WaitingFor(const Sprite* sprite) {
    return std::any_of(S().jobs.begin(), S().jobs.end(), [&](const Job& j) { return j.want.sprite == sprite; });
}

void RasterQueue::Forget(const Sprite* sprite) {
    S().jobs.remove_if([sprite](const Job& j) { return j.want.sprite == sprite; });
}

void RasterQueue::Forget(const SDL_Renderer* renderer) {
    S().jobs.remove_if([renderer](const Job& j) { return j.want.renderer == renderer; });
}

bool RasterQueue::Work(double ms) {
    auto& jobs = S().jobs;
    const double start = NowMs();
    bool worked = false;
    while (!jobs.empty()) {
        Job& job = jobs.front();
        // A size only passed through (a cloud growing) is not worth its raster once gone by.
        if (job.askedOnFrame < Time::FrameCount()) {
            jobs.pop_front();
            continue;
        }
        if (!job.strips) job.strips = std::make_unique<SvgStrips>(job.want.sprite->bytes_, job.want.w, job.want.h);
        const double left = ms - (NowMs() - start);
        // One band at least per call, so the work always moves on.
        if (worked && left <= 0) break;
        if (job.strips->Done()) {
            // Made into a texture (an upload, and its blocks sorted) in a slice with room for it.
            if (worked && left < ms / 2) break;
            SDL_Surface* picture = job.strips->Take();
            Want want = job.want;
            jobs.pop_front();
            want.sprite->Finish(want, picture);
            worked = true;
            continue;
        }
        int rows = job.bands == 0 ? kFirstBandRows : job.bands == 1 ? kSecondBandRows
                 : std::max(8, static_cast<int>((left - job.fixedMs) / std::max(job.msPerRow, 1e-6)));
        // A small picture is cheap whole, and each band costs a reading of it.
        if (job.bands == 0 && static_cast<long>(job.strips->Width()) * job.strips->RowsLeft() <= kSmallPixels)
            rows = job.strips->RowsLeft();
        // Too little time left for a useful band: the next slice takes it.
        if (worked && (rows < 16 || left < job.fixedMs) && rows < job.strips->RowsLeft()) break;
        const double before = NowMs();
        const int had = job.strips->RowsLeft();
        job.strips->DrawRows(rows);
        const double took = NowMs() - before;
        const int drawn = had - job.strips->RowsLeft();
        if (drawn > 0) {
            if (job.bands == 0) {
                job.fixedMs = took;  // mostly the fixed part, at this height
            } else if (job.bands == 1) {
                job.msPerRow = std::max(0.0, took - job.fixedMs) / drawn;
                job.fixedMs = std::max(0.0, took - job.msPerRow * drawn);
            } else {
                job.msPerRow = 0.5 * job.msPerRow + 0.5 * std::max(0.0, took - job.fixedMs) / drawn;
                job.fixedMs = 0.5 * job.fixedMs + 0.5 * std::max(0.0, took - job.msPerRow * drawn);
            }
            ++job.bands;
        }
        worked = true;
    }
    return !jobs.empty();
}

}  // namespace engine
