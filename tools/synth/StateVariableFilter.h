#pragma once
// A resonant two-pole filter (trapezoidal state-variable form): stable while the cutoff moves,
// which the filter sweeps of splashes and plucks need.
#include "Sound.h"

namespace synth {

class StateVariableFilter {
 public:
  StateVariableFilter(FilterMode mode, double q) : mode_(mode), k_(1.0 / q) {}
  void SetCutoff(double hz);
  double Process(double x);

 private:
  FilterMode mode_;
  double k_;
  double a1_ = 1.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

}  // namespace synth
