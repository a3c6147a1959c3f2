/*
 * Keeps one circular delay line per channel and feeds its low-passed output back in, so Process
 * must be called once per frame for each channel in use.
 */
#include "Echo.h"

#include <algorithm>
#include <cmath>

#include "Sound.h"

namespace synth {

Echo::Echo(double delaySeconds, double feedback, double damp)
    : feedback_(static_cast<float>(feedback)), damp_(static_cast<float>(damp)) {
  // At least one slot is kept, because Process wraps its index modulo the length.
  size_t length = std::max<size_t>(1, static_cast<size_t>(std::lround(delaySeconds * kSampleRate)));
  for (auto& b : buffers_) b.assign(length, 0.0f);
}

float Echo::Process(int channel, float input) {
  auto& buffer = buffers_[channel];
  size_t& i = index_[channel];
  float delayed = buffer[i];
  float& lp = lowpass_[channel];
  lp += (1.0f - damp_) * (delayed - lp);
  if (std::fabs(lp) < 1e-18f) lp = 0.0f;
  buffer[i] = input + feedback_ * lp;
  i = (i + 1) % buffer.size();
  return lp;
}

}  // namespace synth
