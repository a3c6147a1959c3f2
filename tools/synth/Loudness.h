#pragma once
// Perceived loudness: K-weighted power over 400 ms windows (as in EBU R128 momentary loudness),
// in LUFS. Effects are matched on the loudest window, so short and long sounds sit together.
#include "AudioBuffer.h"

namespace synth {

class Loudness {
 public:
  // The loudest 400 ms window; a loop wraps around, anything else is padded with silence.
  static double MomentaryMax(const AudioBuffer& audio, bool loop);
};

}  // namespace synth
