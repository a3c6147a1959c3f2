/*
 * Renders each note to samples, adds them to a dry bus and to a send bus for each enabled effect,
 * then mixes the effect outputs back in. Render sets up the buses before PlayTracks runs, because
 * an empty bus is how later steps know an effect is off. A loop has a fixed length and folds its
 * tails round, while a one-shot grows as notes need, gains room for tails and is then trimmed.
 * Gain comes last, so it is measured on the final audio.
 */
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Echo.h"
#include "Loudness.h"
#include "Pitch.h"
#include "Reverb.h"
#include "Voice.h"

namespace synth {
namespace {

constexpr double kReverbTail = 4.0;    // seconds kept after the last note for the room to die away
constexpr double kSilenceDb = -60.0;   // a one-shot ends once everything after is this far below its peak
constexpr double kEndFade = 0.02;      // seconds of fade onto that end

// The buses in use are kept at equal lengths, so one frame index is valid in all of them.
struct Buses {
  AudioBuffer dry, reverb, echo;
};

// Only ever lengthens: a short note placed after a long one must not cut off what is already
// there. New frames are silent.
void Grow(AudioBuffer& buffer, size_t frames) {
  if (buffer.Frames() < frames) buffer.samples.resize(frames * buffer.channels, 0.0f);
}

void PlayTracks(const Sound& sound, const RenderOptions& options, size_t loopFrames, Buses& buses) {
  const double spb = sound.SecondsPerBeat();
  for (size_t t = 0; t < sound.tracks.size(); ++t) {
    const Track& track = sound.tracks[t];
    if (!options.soloTrack.empty() && track.name != options.soloTrack) continue;
    const Instrument& ins = sound.instruments[track.instrument];
    double panGains[2] = {1.0, 1.0};
    if (sound.channels == 2) {
      // Constant-power panning, scaled so the centre is unchanged: pan 0 gives both sides 1, while
      // pan -1 gives about 1.414 on the left and 0 on the right.
      double angle = (track.pan + 1.0) * std::numbers::pi / 4.0;
      panGains[0] = std::cos(angle) * std::numbers::sqrt2;
      panGains[1] = std::sin(angle) * std::numbers::sqrt2;
    }
    for (size_t k = 0; k < track.notes.size(); ++k) {
      const Note& note = track.notes[k];
      double hz = Pitch::Frequency(note.pitched ? note.midi : 69);
      // The seed depends only on track and note positions. Tracks skipped by a solo still count in
      // t, so a soloed note gets the same seed as in the full mix.
      uint32_t seed = static_cast<uint32_t>(t * 7919 + k * 104729 + 17);
      Voice voice(ins, hz, note.beats * track.gate * spb, seed);
      std::vector<float> samples = voice.Render();
      size_t start = static_cast<size_t>(std::lround(note.beat * spb * kSampleRate));
      // Loop buses already have their final size, so only a one-shot has to make room for this
      // note.
      if (!loopFrames) {
        for (auto* bus : {&buses.dry, &buses.reverb, &buses.echo}) {
          if (!bus->samples.empty() || bus == &buses.dry) Grow(*bus, start + samples.size());
        }
      }
      float gain = static_cast<float>(note.volume * track.volume);
      for (size_t i = 0; i < samples.size(); ++i) {
        // A loop's tails that run past its end come back in at its start.
        size_t frame = loopFrames ? (start + i) % loopFrames : start + i;
        for (int c = 0; c < sound.channels; ++c) {
          float v = samples[i] * gain * static_cast<float>(panGains[c]);
          buses.dry.At(frame, c) += v;
          if (!buses.reverb.samples.empty()) buses.reverb.At(frame, c) += v * static_cast<float>(track.reverbSend);
          if (!buses.echo.samples.empty()) buses.echo.At(frame, c) += v * static_cast<float>(track.echoSend);
        }
      }
    }
  }
}

// Echo, reverb and a gentle DC block. A loop runs through them twice and keeps the second
// pass, so the effects' tails from the end of the loop are already sounding at its start.
AudioBuffer ApplyEffects(const Sound& sound, const Buses& buses, bool loop) {
  AudioBuffer out;
  out.channels = sound.channels;
  size_t frames = buses.dry.Frames();
  out.samples.assign(buses.dry.samples.size(), 0.0f);
  // The effects and the DC filter's memory are created outside the pass loop, so what the first
  // pass leaves in them carries into the second.
  std::optional<Reverb> reverb;
  std::optional<Echo> echo;
  if (sound.reverb.enabled) reverb.emplace(sound.reverb);
  if (sound.echo.enabled) echo.emplace(sound.echo.beats * sound.SecondsPerBeat(), sound.echo.feedback, sound.echo.damp);
  const float reverbLevel = static_cast<float>(sound.reverb.level);
  const float echoLevel = static_cast<float>(sound.echo.level);
  // This puts the corner near 12 Hz: 1 - 2 * pi * 12 / 44100 is about 0.9983. A pole closer to 1
  // would remove an offset more slowly.
  const double dcPole = 1.0 - 2.0 * std::numbers::pi * 12.0 / kSampleRate;
  double dcIn[2] = {0, 0}, dcOut[2] = {0, 0};

  int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    bool keep = pass + 1 == passes;
    for (size_t n = 0; n < frames; ++n) {
      float mix[2] = {buses.dry.At(n, 0), sound.channels == 2 ? buses.dry.At(n, 1) : 0.0f};
      if (echo) {
        // Process returns just the delayed signal, so it is added to the dry sample rather than
        // replacing it.
        for (int c = 0; c < sound.channels; ++c) mix[c] += echoLevel * echo->Process(c, buses.echo.At(n, c));
      }
      if (reverb) {
        float inL = buses.reverb.At(n, 0);
        float inR = sound.channels == 2 ? buses.reverb.At(n, 1) : inL;
        float outL, outR;
        reverb->Process(inL, inR, outL, outR);
        if (sound.channels == 2) {
          mix[0] += reverbLevel * outL;
          mix[1] += reverbLevel * outR;
        } else {
          // Mono output takes the average of the two reverb sides.
          mix[0] += reverbLevel * 0.5f * (outL + outR);
        }
      }
      for (int c = 0; c < sound.channels; ++c) {
        double y = mix[c] - dcIn[c] + dcPole * dcOut[c];
        dcIn[c] = mix[c];
        dcOut[c] = y;
        if (keep) out.At(n, c) = static_cast<float>(y);
      }
    }
  }
  return out;
}

// Cuts a one-shot after its last audible frame. The threshold follows the peak: with a peak of
// 0.5, anything at or below 0.0005 counts as silence. A wholly silent buffer keeps its length.
void TrimSilence(AudioBuffer& audio) {
  float peak = 0.0f;
  for (float v : audio.samples) peak = std::max(peak, std::fabs(v));
  if (peak <= 0.0f) return;
  float threshold = peak * static_cast<float>(std::pow(10.0, kSilenceDb / 20.0));
  size_t last = 0;
  for (size_t n = 0; n < audio.Frames(); ++n) {
    for (int c = 0; c < audio.channels; ++c) {
      if (std::fabs(audio.At(n, c)) > threshold) last = n;
    }
  }
  size_t fade = static_cast<size_t>(kEndFade * kSampleRate);
  // The extra frames, 882 at this sample rate, make room for the fade after the last audible
  // frame. If the audio ends sooner, the fade reaches back into audible sound.
  size_t frames = std::min(audio.Frames(), last + fade + 1);
  audio.samples.resize(frames * audio.channels);
  size_t fadeStart = frames > fade ? frames - fade : 0;
  for (size_t n = fadeStart; n < frames; ++n) {
    // The gain reaches exactly 0 on the final frame, so the sound cannot end on a step.
    float g = static_cast<float>(frames - 1 - n) / static_cast<float>(fade);
    for (int c = 0; c < audio.channels; ++c) audio.At(n, c) *= g;
  }
}

// Returns the gain that brings the peak to its target, lowered if the loudness target asks for
// less. If the peak allows 3 dB more and loudness wants 4, the result is 3 dB. Silence gets 1,
// which avoids dividing by zero.
double NormalGain(const Sound& sound, const AudioBuffer& audio) {
  float peak = 0.0f;
  for (float v : audio.samples) peak = std::max(peak, std::fabs(v));
  if (peak <= 0.0f) return 1.0;
  double gain = std::pow(10.0, sound.peakDb / 20.0) / peak;
  if (sound.loudness) {
    double measured = Loudness::MomentaryMax(audio, sound.IsLoop());
    gain = std::min(gain, std::pow(10.0, (*sound.loudness - measured) / 20.0));
  }
  return gain;
}

void ApplyGain(AudioBuffer& audio, double gain) {
  // The clamp matters for a solo, whose gain comes from the full mix: a track can peak higher
  // alone than in a mix where parts cancel.
  for (float& v : audio.samples) v = std::clamp(static_cast<float>(v * gain), -1.0f, 1.0f);
}

}  // namespace

size_t Mixer::LoopFrames(const Sound& sound) {
  if (!sound.IsLoop()) return 0;
  // Eight beats at tempo 120 last 4 seconds, or 176400 frames.
  return static_cast<size_t>(std::lround(sound.loopBeats * sound.SecondsPerBeat() * kSampleRate));
}

AudioBuffer Mixer::Render(const Sound& sound, const RenderOptions& options) {
  size_t loopFrames = LoopFrames(sound);
  Buses buses;
  for (auto* bus : {&buses.dry, &buses.reverb, &buses.echo}) bus->channels = sound.channels;
  // A one-shot starts with a single frame so that its enabled buses are not empty.
  size_t initial = loopFrames ? loopFrames : 1;
  buses.dry.samples.assign(initial * sound.channels, 0.0f);
  if (sound.reverb.enabled) buses.reverb.samples.assign(initial * sound.channels, 0.0f);
  if (sound.echo.enabled) buses.echo.samples.assign(initial * sound.channels, 0.0f);

  PlayTracks(sound, options, loopFrames, buses);

  if (!loopFrames) {
    double tail = 0.0;
    if (sound.reverb.enabled) tail += kReverbTail;
    if (sound.echo.enabled && sound.echo.feedback > 0.0) {
      // Counts repeats until the feedback has fallen by 60 dB, plus one. Feedback 0.3 gives about
      // 6.7 repeats; at 0.75 beats and tempo 120 that is roughly 2.5 seconds.
      double repeats = std::log(1e-3) / std::log(sound.echo.feedback) + 1.0;
      tail += repeats * sound.echo.beats * sound.SecondsPerBeat();
    }
    size_t frames = buses.dry.Frames() + static_cast<size_t>(tail * kSampleRate);
    for (auto* bus : {&buses.dry, &buses.reverb, &buses.echo}) {
      if (!bus->samples.empty()) Grow(*bus, frames);
    }
  }
  AudioBuffer out = ApplyEffects(sound, buses, loopFrames != 0);
  if (!loopFrames) TrimSilence(out);
  // For a solo, Render calls itself once with every track and normalising off. That second setting
  // ends the recursion and leaves the mix at its raw level for measuring.
  if (options.normalise) {
    // A solo track keeps the level it has in the whole mix, so parts can be compared.
    double gain = options.soloTrack.empty() ? NormalGain(sound, out)
                                            : NormalGain(sound, Render(sound, {"", false}));
    ApplyGain(out, gain);
  }
  return out;
}

}  // namespace synth
