#pragma once
// 16-bit PCM WAV files, mono or stereo.
#include <string>

#include "AudioBuffer.h"

namespace synth {

class WavFile {
 public:
  // Writes through a temporary file, so a failed write never leaves half a sound behind.
  // Throws std::runtime_error naming the path.
  static void Write(const std::string& path, const AudioBuffer& audio);
  static AudioBuffer Read(const std::string& path);
  // The sample value a float becomes in the file.
  static int16_t Quantise(float value);
};

}  // namespace synth
