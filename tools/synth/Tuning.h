#pragma once
// Checks that every written note sounds at its pitch: each (track, note) is played alone on
// its instrument and its strongest partial compared with the note (or a harmonic of it).
#include <string>
#include <vector>

#include "Sound.h"

namespace synth {

struct TuningReading {
  std::string track;
  int midi = 69;
  double hz = 0.0;   // strongest partial measured
  int harmonic = 1;  // which multiple of the note it is
  double cents = 0.0;
  int line = 0;
};

class Tuning {
 public:
  static constexpr double kToleranceCents = 5.0;
  // Unpitched tracks (noise, 'x' hits) and notes too short to measure are left out.
  static std::vector<TuningReading> Measure(const Sound& sound);
};

}  // namespace synth
