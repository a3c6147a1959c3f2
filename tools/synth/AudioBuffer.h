/*
 * Holds a whole sound with its channels woven together: frame 3, channel 1 of a stereo buffer is
 * samples[7], and At() does no bounds check.
 */
#pragma once
// Interleaved float samples in -1..1 at kSampleRate.
#include <cstddef>
#include <vector>

#include "Sound.h"

namespace synth {

struct AudioBuffer {
  int channels = 1;
  std::vector<float> samples;

  size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }
  float At(size_t frame, int channel) const { return samples[frame * channels + channel]; }
  float& At(size_t frame, int channel) { return samples[frame * channels + channel]; }
};

}  // namespace synth
