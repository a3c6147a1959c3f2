/*
 * Finds the loudest window by passing each channel through two filters, adding the squared results
 * into one power value per frame, and sliding a window over running sums. Because channels add,
 * the same signal in two channels reads about 3 dB higher than in one.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {
namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0, z2 = 0.0;
  // z1 and z2 carry the filter's past from sample to sample, so every channel needs its own fresh
  // pair of filters.
  double Process(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages, worked out for our sample rate.
Biquad HighShelf() {
  const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(std::numbers::pi * f0 / kSampleRate);
  double vh = std::pow(10.0, gain / 20.0);
  double vb = std::pow(vh, 0.4996667741545416);
  // Dividing by a0 scales the leading feedback coefficient to 1, which Process takes for granted.
  double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass() {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  double k = std::tan(std::numbers::pi * f0 / kSampleRate);
  double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

double Loudness::MomentaryMax(const AudioBuffer& audio, bool loop) {
  size_t frames = audio.Frames();
  if (frames == 0) return -120.0;
  const size_t window = kSampleRate * 4 / 10;
  const size_t hop = kSampleRate / 10;
  // A loop is weighted twice over so the filters start warm at the seam.
  size_t passes = loop ? 2 : 1;
  std::vector<double> power(frames, 0.0);
  for (int c = 0; c < audio.channels; ++c) {
    Biquad shelf = HighShelf(), pass = HighPass();
    for (size_t p = 0; p < passes; ++p) {
      for (size_t n = 0; n < frames; ++n) {
        double y = pass.Process(shelf.Process(audio.At(n, c)));
        // Only the last pass is measured; an earlier one just settles the filters.
        if (p + 1 == passes) power[n] += y * y;
      }
    }
  }
  // Windows running past the end of a short sound hear silence there.
  size_t total = loop ? frames : frames + window;
  // Either way this holds frames + window + 1 sums, so a window starting on the last frame still
  // has its full length.
  std::vector<double> prefix(total + (loop ? window : 0) + 1, 0.0);
  for (size_t n = 0; n + 1 < prefix.size(); ++n) {
    double v = loop ? power[n % frames] : (n < frames ? power[n] : 0.0);
    prefix[n + 1] = prefix[n] + v;
  }
  double best = 0.0;
  size_t last = loop ? frames : std::max<size_t>(hop, frames);
  for (size_t start = 0; start < last; start += hop) {
    size_t end = std::min(start + window, prefix.size() - 1);
    // Two lookups give the window's sum whatever its length. Windows of 17640 frames start every
    // 4410, so neighbours overlap by three quarters.
    best = std::max(best, (prefix[end] - prefix[start]) / window);
  }
  // Silence gets a floor value, as the logarithm of zero is not finite.
  return best > 0.0 ? -0.691 + 10.0 * std::log10(best) : -120.0;
}

}  // namespace synth
