/*
 * Applies one gain to all channels of a frame, which keeps the stereo balance, and carries that
 * gain from one Process call to the next.
 */
#include "engine/audio/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

MixLimiter::MixLimiter(int sampleRate, int channels) : channels_(std::max(1, channels)) {
    // The gap to unity shrinks by e each release time.
    release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, sampleRate))));
}

void MixLimiter::Process(float* samples, size_t count) {
    const float makeup = 1.0f / kHeadroom;
    for (size_t frame = 0; frame + channels_ <= count; frame += channels_) {
        float peak = 0;
        bool broken = false;
        for (int c = 0; c < channels_; ++c) {
            float a = std::fabs(samples[frame + c]);
            broken |= !std::isfinite(a);
            peak = std::max(peak, a);
        }
        peak *= makeup;
        gain_ += (1.0f - gain_) * release_;
        // Anything not a number is silence, never a burst.
        if (broken) {
            // Skipping the rest keeps an infinite peak from driving the gain to zero.
            for (int c = 0; c < channels_; ++c) samples[frame + c] = 0;
            continue;
        }
        // Tested after the recovery step, so the ceiling has the last word: a sample of 0.7
        // doubles to 1.4, the gain falls to about 0.636 and 0.89 comes out.
        if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
        const float k = makeup * gain_;
        for (int c = 0; c < channels_; ++c) samples[frame + c] *= k;
    }
}

}  // namespace engine
