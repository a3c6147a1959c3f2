/*
 * Measures spectra and finds the strongest frequency in a stretch of samples. DominantFrequency
 * picks a transform size and hands the samples to Magnitudes, which windows and pads them, runs
 * Fft in place and keeps the lower half of the bins. Nothing is stored between calls.
 */
#include "Fourier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Sound.h"

namespace synth {

void Fourier::Fft(std::vector<std::complex<double>>& data) {
  const size_t n = data.size();
  // Here j counts in bit-reversed order beside i, and swapping only when i < j stops a pair being
  // swapped back. With n = 8, items 1 and 4 trade places, as do 3 and 6.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> a = data[i + k];
        std::complex<double> b = data[i + k + len / 2] * w;
        data[i + k] = a + b;
        data[i + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
}

std::vector<double> Fourier::Magnitudes(const float* samples, size_t count, size_t size) {
  std::vector<std::complex<double>> data(size, 0.0);
  count = std::min(count, size);
  for (size_t i = 0; i < count; ++i) {
    // A single sample gets weight 1, since count - 1 would divide by zero.
    double hann = count > 1 ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1)) : 1.0;
    data[i] = samples[i] * hann;
  }
  Fft(data);
  std::vector<double> magnitudes(size / 2 + 1);
  for (size_t k = 0; k < magnitudes.size(); ++k) magnitudes[k] = std::abs(data[k]);
  return magnitudes;
}

double Fourier::DominantFrequency(const float* samples, size_t count, double lo, double hi) {
  if (count < 64) return 0.0;
  // A second is plenty to pin a pitch to a fraction of a cent; zero padding past the segment
  // keeps the peak's shape smooth for the refinement.
  count = std::min<size_t>(count, kSampleRate);
  // A full second of 44100 samples needs 176400 points, so size grows to 262144 and bins lie about
  // 0.17 Hz apart.
  size_t size = 8192;
  while (size < count * 4) size <<= 1;
  std::vector<double> mag = Magnitudes(samples, count, size);
  double binHz = static_cast<double>(kSampleRate) / size;
  size_t first = std::max<size_t>(1, static_cast<size_t>(lo / binHz));
  // These limits leave a neighbour on each side of the peak for the parabola.
  size_t last = std::min(mag.size() - 2, static_cast<size_t>(hi / binHz));
  size_t best = first;
  for (size_t k = first; k <= last; ++k) {
    if (mag[k] > mag[best]) best = k;
  }
  if (mag[best] <= 1e-9) return 0.0;
  // A parabola through the log magnitudes of the peak and its neighbours.
  double a = std::log(mag[best - 1] + 1e-300), b = std::log(mag[best]), c = std::log(mag[best + 1] + 1e-300);
  double denom = a - 2.0 * b + c;
  // The offset is a fraction of a bin towards the higher neighbour: a = 1, b = 3, c = 2 gives 0.5
  // * -1 / -3, a sixth of a bin up.
  double offset = denom < 0.0 ? 0.5 * (a - c) / denom : 0.0;
  return (static_cast<double>(best) + offset) * binHz;
}

}  // namespace synth
