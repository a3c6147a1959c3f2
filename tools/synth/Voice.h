#pragma once
// One note played on one instrument, rendered from silence to silence.
#include <cstdint>
#include <vector>

#include "Sound.h"

namespace synth {

class Voice {
 public:
  // Notes never start or stop faster than this, so no note can click.
  static constexpr double kMinAttack = 0.002;
  static constexpr double kMinRelease = 0.005;

  Voice(const Instrument& instrument, double frequency, double holdSeconds, uint32_t seed);

  // Seconds from the note's start until its envelope is back at zero.
  double Seconds() const;
  // Envelope level 0..1 at a time after the note's start.
  double Level(double t) const;
  std::vector<float> Render() const;

 private:
  double LevelHeld(double t) const;

  const Instrument& instrument_;
  double frequency_;
  double hold_;
  uint32_t seed_;
  double attack_, decay_, sustain_, release_;
};

}  // namespace synth
