#pragma once
// Keeps the final mix of music and effects under full scale. Every sound goes into the mix
// at kHeadroom (so a few loud ones add up without saturating), and the sum comes back up by
// 1 / kHeadroom here; where that would pass kCeiling the gain drops at once and recovers
// over kReleaseSeconds, so overlapping sounds get quieter for a moment instead of clipping.
// A single sound leaves exactly as loud as it was made.
#include <cstddef>

namespace engine {

class MixLimiter {
public:
    static constexpr float kHeadroom = 0.5f;
    static constexpr float kCeiling = 0.89f;  // about -1 dBFS
    static constexpr float kReleaseSeconds = 0.08f;

    explicit MixLimiter(int sampleRate = 44100, int channels = 2);
    // Interleaved float frames, in place.
    void Process(float* samples, size_t count);
    float Gain() const { return gain_; }

private:
    int channels_;
    float release_;  // gain regained per frame, as a factor toward 1
    float gain_ = 1;
};

}  // namespace engine
