/*
 * Mixes both inputs to mono and runs the result through two banks of delays, one per output. The
 * right bank's buffers are 23 samples longer, so the two sides differ even for mono input. Process
 * must be called once per frame, as all buffers advance together.
 */
#include "Reverb.h"

#include <cmath>

namespace synth {
namespace {
constexpr int kCombSizes[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassSizes[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;

// Turns vanishing values into exact zero, so decaying tails do not linger in tiny, slow-to-compute
// floats.
float Flush(float x) { return std::fabs(x) < 1e-18f ? 0.0f : x; }
}  // namespace

// Size 0..1 maps to feedback 0.7..0.98, below 1 so the combs die away; size 0.5 gives 0.84.
Reverb::Reverb(const ReverbSettings& settings)
    : feedback_(static_cast<float>(0.7 + 0.28 * settings.size)), damp_(static_cast<float>(0.4 * settings.damp)) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) combs_[side][i].buffer.assign(kCombSizes[i] + side * kStereoSpread, 0.0f);
    for (int i = 0; i < 4; ++i) allpasses_[side][i].buffer.assign(kAllpassSizes[i] + side * kStereoSpread, 0.0f);
  }
}

float Reverb::ProcessSide(float input, Comb* combs, Allpass* allpasses) {
  float sum = 0.0f;
  for (int i = 0; i < 8; ++i) {
    Comb& c = combs[i];
    // Reading before overwriting the slot makes the delay the full buffer length.
    float out = c.buffer[c.index];
    c.store = Flush(out * (1.0f - damp_) + c.store * damp_);
    c.buffer[c.index] = input + c.store * feedback_;
    c.index = (c.index + 1) % c.buffer.size();
    sum += out;
  }
  for (int i = 0; i < 4; ++i) {
    Allpass& a = allpasses[i];
    float delayed = a.buffer[a.index];
    a.buffer[a.index] = Flush(sum + delayed * 0.5f);
    sum = delayed - sum;
    a.index = (a.index + 1) % a.buffer.size();
  }
  return sum;
}

void Reverb::Process(float inLeft, float inRight, float& outLeft, float& outRight) {
  float input = (inLeft + inRight) * kInputGain;
  outLeft = ProcessSide(input, combs_[0], allpasses_[0]);
  outRight = ProcessSide(input, combs_[1], allpasses_[1]);
}

}  // namespace synth
