#pragma once
// Plays every track of a sound into one buffer: voices, panning, echo and reverb sends,
// loop folding, trimming and level. The result never clips.
#include <string>

#include "AudioBuffer.h"
#include "Sound.h"

namespace synth {

struct RenderOptions {
  std::string soloTrack;  // empty renders every track; a solo keeps its level in the full mix
  bool normalise = true;
};

class Mixer {
 public:
  static AudioBuffer Render(const Sound& sound, const RenderOptions& options = {});
  // The loop length in frames (0 when the sound does not loop).
  static size_t LoopFrames(const Sound& sound);
};

}  // namespace synth
