#pragma once
// Reads the .sound text format (see docs/sounds.md) into a Sound.
// Every mistake throws SoundError naming the file and line.
#include <string>
#include <string_view>

#include "Sound.h"

namespace synth {

class SoundParser {
 public:
  static Sound Parse(std::string_view text, const std::string& fileName);
  static Sound ParseFile(const std::string& path);
};

}  // namespace synth
