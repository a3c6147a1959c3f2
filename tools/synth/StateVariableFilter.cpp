/*
 * Runs samples one by one through a resonant filter whose two state values carry over between
 * calls.
 */
#include "StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

void StateVariableFilter::SetCutoff(double hz) {
  // The tangent below grows without limit towards half the sample rate, so the cutoff stops at
  // 0.45 of it.
  hz = std::clamp(hz, 10.0, 0.45 * kSampleRate);
  double g = std::tan(std::numbers::pi * hz / kSampleRate);
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

double StateVariableFilter::Process(double x) {
  double v3 = x - ic2_;
  double v1 = a1_ * ic1_ + a2_ * v3;
  double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  switch (mode_) {
    case FilterMode::LowPass: return v2;
    case FilterMode::BandPass: return v1;
    case FilterMode::HighPass: return x - k_ * v1 - v2;
    case FilterMode::None: break;
  }
  return x;
}

}  // namespace synth
