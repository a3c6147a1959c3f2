/*
 * Renders one note of an instrument into samples, from its attack until it is silent. The
 * constructor settles the envelope times, from which Seconds derives the buffer size and Level the
 * loudness at a given moment. For each sample, Render works out the pitch, then the FM offset, the
 * oscillator copies and partials, the filter, and finally the level. Phases count in cycles and
 * advance by small steps, so a changing pitch causes no jump in the wave.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "StateVariableFilter.h"

namespace synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// From 1 at x = 0 to exactly 0 at x = 1, shaped like an exponential decay.
double Fall(double x) {
  if (x <= 0.0) return 1.0;
  if (x >= 1.0) return 0.0;
  constexpr double k = 4.5;
  // What the raw curve still has left at x = 1; subtracting it and rescaling makes the end reach
  // zero.
  static const double floor = std::exp(-k);
  return (std::exp(-k * x) - floor) / (1.0 - floor);
}

// Softens the jumps of saw and square so high notes do not alias.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A xorshift generator: a state of zero would stay zero forever, so Render replaces it with 1.
struct Noise {
  uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

double Oscillate(const Instrument& ins, double phase, double dt, Noise& noise) {
  switch (ins.wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square: {
      double w = ins.pulseWidth;
      double v = phase < w ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      v -= PolyBlep(std::fmod(phase + 1.0 - w, 1.0), dt);
      // At width 0.25 the wave averages 0.25 - 0.75 = -0.5, which is exactly the amount removed.
      return v - (2.0 * w - 1.0);  // no DC whatever the width
    }
    case Wave::Noise: return noise.Next();
  }
  return 0.0;
}

double Wrap(double phase) { return phase - std::floor(phase); }

}  // namespace

Voice::Voice(const Instrument& instrument, double frequency, double holdSeconds, uint32_t seed)
    : instrument_(instrument), frequency_(frequency), hold_(std::max(holdSeconds, 0.0)), seed_(seed | 1u) {
  const Envelope& e = instrument.envelope;
  attack_ = std::max(e.attack, kMinAttack);
  sustain_ = e.sustain;
  // A drop straight from full to the sustain level would be a click.
  decay_ = sustain_ < 1.0 ? std::max(e.decay, kMinRelease) : e.decay;
  release_ = std::max(e.release, kMinRelease);
}

double Voice::Seconds() const {
  double released = hold_ + release_;
  // Without sustain the note is silent once the decay ends. Attack 0.01, decay 0.3, hold 2 and
  // release 0.5 give 0.31 seconds instead of 2.5.
  return sustain_ <= 0.0 ? std::min(attack_ + decay_, released) : released;
}

double Voice::LevelHeld(double t) const {
  if (t < attack_) return t / attack_;
  if (t < attack_ + decay_) return sustain_ + (1.0 - sustain_) * Fall((t - attack_) / decay_);
  return sustain_;
}

double Voice::Level(double t) const {
  if (t <= 0.0) return 0.0;
  if (t < hold_) return LevelHeld(t);
  // Falls from the level reached at the moment of release, so letting go halfway through the
  // attack starts from 0.5 without a jump.
  return LevelHeld(hold_) * Fall((t - hold_) / release_);
}

std::vector<float> Voice::Render() const {
  const Instrument& ins = instrument_;
  const double fs = kSampleRate;
  // The extra frames put the last sample past Seconds(), where Level is 0.
  size_t frames = static_cast<size_t>(Seconds() * fs) + 2;
  std::vector<float> out(frames);

  Noise noise{seed_ * 2654435761u + 12345u};
  if (noise.state == 0) noise.state = 1;
  // Detuned copies start at scattered phases, like separate players.
  double detune = std::exp2(ins.detuneCents / 1200.0);
  double copies[3] = {1.0, detune, 1.0 / detune};
  int copyCount = ins.detuneCents > 0.0 ? 3 : 1;
  // The centre copy leads, so the note is heard (and measures) at its written pitch.
  double copyLevels[3] = {copyCount > 1 ? 0.45 : 1.0, 0.28, 0.28};
  double phases[3] = {0.0, (seed_ % 997) / 997.0, (seed_ % 631) / 631.0};
  std::vector<double> partialPhases(ins.partials.size(), 0.0);
  double modPhase = 0.0;

  StateVariableFilter filter(ins.filter, ins.resonance);
  bool sweeping = ins.filter != FilterMode::None && ins.cutoffTo > 0.0;
  if (ins.filter != FilterMode::None) filter.SetCutoff(ins.cutoff);

  bool bending = ins.slideTime > 0.0 || ins.slideFrom != 0.0 || ins.slideTo != 0.0 || ins.vibratoDepth > 0.0;
  double hz = frequency_;
  for (size_t n = 0; n < frames; ++n) {
    double t = n / fs;
    double level = Level(t);
    if (bending) {
      double semis = ins.slideTo;
      if (ins.slideTime > 0.0 && t < ins.slideTime) {
        double x = t / ins.slideTime;
        // Starts fast and eases into the target: from -12 to 0, half the time already brings it to
        // -3.
        semis = ins.slideFrom + (ins.slideTo - ins.slideFrom) * x * (2.0 - x);
      }
      if (ins.vibratoDepth > 0.0 && t > ins.vibratoDelay) {
        double fadeIn = std::min(1.0, (t - ins.vibratoDelay) / 0.25);
        semis += fadeIn * ins.vibratoDepth / 100.0 * std::sin(kTwoPi * ins.vibratoRate * (t - ins.vibratoDelay));
      }
      hz = frequency_ * std::exp2(semis / 12.0);
    }
    // Updating every 16 samples saves the costly pow and tan calls.
    if (sweeping && n % 16 == 0) {
      double x = ins.cutoffTime > 0.0 ? std::min(1.0, t / ins.cutoffTime) : 1.0;
      // Moves by equal ratios, as pitch is heard: from 800 to 200 Hz, the halfway point is 400.
      filter.SetCutoff(ins.cutoff * std::pow(ins.cutoffTo / ins.cutoff, x));
    }

    double fm = 0.0;
    if (ins.fmRatio > 0.0) {
      double index = ins.fmIndex * (ins.fmDecay > 0.0 ? Fall(t / ins.fmDecay) : 1.0);
      fm = index * std::sin(kTwoPi * modPhase) / kTwoPi;  // in cycles
      modPhase = Wrap(modPhase + ins.fmRatio * hz / fs);
    }

    double value = 0.0;
    for (int c = 0; c < copyCount; ++c) {
      double dt = hz * copies[c] / fs;
      // The FM offset can push the phase outside 0 to 1, which the wave formulas require, hence
      // the extra Wrap.
      value += copyLevels[c] * Oscillate(ins, Wrap(phases[c] + fm), dt, noise);
      phases[c] = Wrap(phases[c] + dt);
    }
    for (size_t k = 0; k < ins.partials.size(); ++k) {
      const Partial& p = ins.partials[k];
      double amp = p.amp * (p.decay > 0.0 ? Fall(t / p.decay) : 1.0);
      if (amp > 0.0) value += amp * std::sin(kTwoPi * partialPhases[k]);
      partialPhases[k] = Wrap(partialPhases[k] + p.ratio * hz / fs);
    }
    if (ins.filter != FilterMode::None) value = filter.Process(value);
    out[n] = static_cast<float>(value * level * ins.gain);
  }
  return out;
}

}  // namespace synth
