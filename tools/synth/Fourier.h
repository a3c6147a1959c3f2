#pragma once
// Frequency measurements: FFT, magnitude spectra and the strongest partial of a segment.
#include <complex>
#include <cstddef>
#include <vector>

namespace synth {

class Fourier {
 public:
  // In place; the size must be a power of two.
  static void Fft(std::vector<std::complex<double>>& data);
  // Magnitudes (bins 0..size/2) of a Hann-windowed segment zero-padded to `size`.
  static std::vector<double> Magnitudes(const float* samples, size_t count, size_t size);
  // The strongest partial between lo and hi Hz, refined between bins; 0 if the segment is silent.
  static double DominantFrequency(const float* samples, size_t count, double lo = 30.0, double hi = 12000.0);
};

}  // namespace synth
