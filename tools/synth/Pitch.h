#pragma once
// Note names and frequencies, equal temperament with A4 = 440 Hz.
#include <optional>
#include <string>
#include <string_view>

namespace synth {

class Pitch {
 public:
  // "C4", "F#5", "Bb3" -> MIDI number (C4 = 60); nothing for anything else.
  static std::optional<int> ParseName(std::string_view name);
  static double Frequency(int midi);
  static double Frequency(double midi);
  static std::string Name(int midi);
  // Nearest note to a frequency and the offset from it in cents.
  static int NearestMidi(double hz);
  static double Cents(double hz, double referenceHz);
};

}  // namespace synth
