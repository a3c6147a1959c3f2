#pragma once
// A PNG of a sound to look at: the waveform, a close-up of its edges (for a loop, the seam
// with the end on the left and the start on the right), and a spectrogram on a note scale
// with a faint line at every C (C1 at the bottom) and a tick every second.
#include <string>

#include "AudioBuffer.h"

namespace synth {

class Picture {
 public:
  // Throws std::runtime_error when the file cannot be written.
  static void Save(const std::string& path, const AudioBuffer& audio, bool loop);
};

}  // namespace synth
