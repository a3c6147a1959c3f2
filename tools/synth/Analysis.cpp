/*
 * Measure() takes level, offset, steps and loop seam from the samples, then has FindClicks() look
 * for isolated spikes. Problems() judges the resulting Report against fixed limits, and Describe()
 * turns it into text. HearNotes() is a separate pass that adds onsets and pitches to the same
 * Report, so Describe() lists notes only if it ran before; Problems() does not look at them.
 */
#include "Analysis.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "Loudness.h"
#include "Pitch.h"
#include "Fourier.h"

namespace synth {
namespace {

// Zero has no logarithm, so silence is given -120. Full scale 1.0 gives 0 dB, and 0.5 about -6 dB.
double Db(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -120.0; }

// Averages the channels, so equal channels keep their level while opposite ones cancel out.
std::vector<float> Mono(const AudioBuffer& audio) {
  std::vector<float> mono(audio.Frames());
  for (size_t n = 0; n < mono.size(); ++n) {
    float sum = 0.0f;
    for (int c = 0; c < audio.channels; ++c) sum += audio.At(n, c);
    mono[n] = sum / audio.channels;
  }
  return mono;
}

// Clicks: the second difference turns any sudden step into a spike. Each block's spike is
// compared with the blocks around it (not the adjacent ones, where its own ringing lives),
// so buzzy waves, noise and note onsets, whose neighbours look alike, do not count.
void FindClicks(const AudioBuffer& audio, bool loop, Report& report) {
  const size_t frames = audio.Frames();
  constexpr size_t kBlock = 32;
  constexpr long kReach = 32;
  if (frames < 3) return;
  // Rounds up so that a short last block counts: 100 frames make 4 blocks, the last with 4 frames.
  size_t blocks = (frames + kBlock - 1) / kBlock;
  for (int c = 0; c < audio.channels; ++c) {
    std::vector<float> blockMax(blocks, 0.0f);
    for (size_t n = 0; n < frames; ++n) {
      // The first two frames of a one-shot have too few samples before them. In a loop they take
      // them from its end, so a bad seam shows up as a spike in block 0.
      if (!loop && n < 2) continue;
      auto at = [&](size_t k) { return audio.At((k + frames) % frames, c); };
      // frames is added before subtracting because n is unsigned: with 100 frames and n = 0 this
      // reads frames 0, 99 and 98.
      float e = std::fabs(at(n) - 2.0f * at(n + frames - 1) + at(n + frames - 2));
      blockMax[n / kBlock] = std::max(blockMax[n / kBlock], e);
    }
    for (size_t b = 0; b < blocks; ++b) {
      if (blockMax[b] < Analysis::kClickLevel) continue;
      float around = 0.0f;
      for (long d = 2; d <= kReach; ++d) {
        for (long side : {-d, d}) {
          long k = static_cast<long>(b) + side;
          if (loop) {
            // The % of a negative number is negative, hence the second round: with 40 blocks, k =
            // -3 becomes 37.
            k = (k % static_cast<long>(blocks) + static_cast<long>(blocks)) % static_cast<long>(blocks);
          } else if (k < 0 || k >= static_cast<long>(blocks)) {
            continue;
          }
          around = std::max(around, blockMax[k]);
        }
      }
      // The floor keeps silent surroundings from dividing by zero; a spike of 0.01 in silence gets
      // a ratio of about 10000.
      double ratio = blockMax[b] / std::max(around, 1e-6f);
      if (ratio > report.clickRatio) {
        report.clickRatio = ratio;
        report.clickLevel = blockMax[b];
        report.clickAt = static_cast<double>(b * kBlock) / kSampleRate;
      }
    }
  }
}

}  // namespace

// Finds onsets as sudden rises in the energy of 256-sample frames, then measures the pitch between
// each onset and the next. Samples after the last whole frame are not used for finding onsets.
void Analysis::HearNotes(const AudioBuffer& audio, Report& report) {
  std::vector<float> mono = Mono(audio);
  constexpr size_t kFrame = 256;
  size_t count = mono.size() / kFrame;
  std::vector<double> energy(count, 0.0);
  double loudest = 0.0;
  for (size_t f = 0; f < count; ++f) {
    for (size_t i = 0; i < kFrame; ++i) energy[f] += mono[f * kFrame + i] * mono[f * kFrame + i];
    energy[f] /= kFrame;
    loudest = std::max(loudest, energy[f]);
  }
  std::vector<size_t> onsets;
  const size_t minGap = static_cast<size_t>(0.06 * kSampleRate / kFrame);
  for (size_t f = 0; f < count; ++f) {
    double before = f == 0 ? 0.0 : energy[f - 1];
    // before ends up as the lowest energy of up to eight preceding frames, so an attack that
    // builds over several frames still counts as a rise.
    for (size_t k = 2; k <= 8 && k <= f; ++k) before = std::min(before, energy[f - k]);
    // The rise must be more than 2.5 times (about 4 dB), and the frame no more than about 45 dB
    // below the loudest one.
    bool rising = energy[f] > 2.5 * before + 1e-12 && energy[f] > loudest * 3e-5;
    if (rising && (onsets.empty() || f - onsets.back() >= minGap)) onsets.push_back(f);
  }
  for (size_t i = 0; i < onsets.size(); ++i) {
    // The pitch window starts 12 ms after the onset, lasts at most half a second and stops at the
    // next onset, so the following note does not mix in. An onset with no room for a window gets
    // no note.
    size_t start = onsets[i] * kFrame + static_cast<size_t>(0.012 * kSampleRate);
    size_t end = i + 1 < onsets.size() ? onsets[i + 1] * kFrame : mono.size();
    end = std::min(end, start + static_cast<size_t>(0.5 * kSampleRate));
    if (start >= end) continue;
    HeardNote note;
    note.seconds = static_cast<double>(onsets[i] * kFrame) / kSampleRate;
    note.hz = Fourier::DominantFrequency(mono.data() + start, end - start);
    report.notes.push_back(note);
  }
}

Report Analysis::Measure(const AudioBuffer& audio, bool loop) {
  Report r;
  r.loop = loop;
  r.channels = audio.channels;
  r.seconds = audio.Seconds();
  const size_t frames = audio.Frames();
  // Nothing below can run without a frame, as it divides by the sample count and reads frame
  // frames - 1. seconds stays 0, which Problems() reports as "no samples".
  if (frames == 0) return r;
  double sum = 0.0, squares = 0.0;
  for (float v : audio.samples) {
    r.peak = std::max(r.peak, static_cast<double>(std::fabs(v)));
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  r.dcOffset = sum / audio.samples.size();
  r.rms = std::sqrt(squares / audio.samples.size());
  r.loudness = Loudness::MomentaryMax(audio, loop);

  std::vector<float> jumps;
  jumps.reserve(audio.samples.size());
  for (int c = 0; c < audio.channels; ++c) {
    r.startLevel = std::max(r.startLevel, static_cast<double>(std::fabs(audio.At(0, c))));
    r.endLevel = std::max(r.endLevel, static_cast<double>(std::fabs(audio.At(frames - 1, c))));
    r.seamJump = std::max(r.seamJump, static_cast<double>(std::fabs(audio.At(0, c) - audio.At(frames - 1, c))));
    for (size_t n = 1; n < frames; ++n) {
      float jump = std::fabs(audio.At(n, c) - audio.At(n - 1, c));
      jumps.push_back(jump);
      if (jump > r.maxJump) {
        r.maxJump = jump;
        r.maxJumpAt = static_cast<double>(n) / kSampleRate;
      }
    }
  }
  if (!jumps.empty()) {
    // nth_element puts just the k-th smallest step in its place, without a full sort: of 1500
    // steps, k is 1498. It reorders jumps, so the position of the largest step is recorded in the
    // loop above.
    size_t k = std::min(jumps.size() - 1, static_cast<size_t>(jumps.size() * 0.999));
    std::nth_element(jumps.begin(), jumps.begin() + k, jumps.end());
    r.typicalJump = jumps[k];
  }
  FindClicks(audio, loop, r);
  return r;
}

std::vector<std::string> Analysis::Problems(const Report& r) {
  std::vector<std::string> problems;
  if (r.seconds <= 0.0) {
    problems.push_back("no samples");
    return problems;
  }
  // The limit is half a 16-bit step below full scale, so a peak that would round to 32767 already
  // counts as clipping.
  if (r.peak >= 32766.5 / 32767.0) problems.push_back(fmt::format("clips (peak {:.1f} dBFS)", Db(r.peak)));
  else if (Db(r.peak) > -0.5) problems.push_back(fmt::format("peak {:.1f} dBFS leaves no headroom", Db(r.peak)));
  if (Db(r.peak) < -40.0) problems.push_back(fmt::format("nearly silent (peak {:.1f} dBFS)", Db(r.peak)));
  if (std::fabs(r.dcOffset) > 0.01) problems.push_back(fmt::format("DC offset {:.4f}", r.dcOffset));
  if (r.clickRatio > kClickRatio) {
    problems.push_back(fmt::format("click at {:.3f} s (a step of {:.3f}, {:.1f}x its surroundings)", r.clickAt,
                                   r.clickLevel, r.clickRatio));
  }
  if (r.loop) {
    // With a typical step of 0.01, a seam of 0.02 passes and 0.021 is reported. The 0.002 keeps
    // very smooth or quiet loops from failing over a tiny step.
    if (r.seamJump > std::max(2.0 * r.typicalJump, 0.002)) {
      problems.push_back(fmt::format("loop seam jumps by {:.4f} (inside the loop 99.9% of steps are below {:.4f})",
                                     r.seamJump, r.typicalJump));
    }
  } else {
    if (r.startLevel > 0.001) problems.push_back(fmt::format("starts at {:.4f}, not silence", r.startLevel));
    if (r.endLevel > 0.001) problems.push_back(fmt::format("ends at {:.4f}, not silence", r.endLevel));
  }
  return problems;
}

std::string Analysis::Describe(const Report& r) {
  std::string text = fmt::format(
      "  length {:.3f} s, {} channel{}{}\n"
      "  peak {:.2f} dBFS, RMS {:.2f} dBFS, loudness {:.1f} LUFS (loudest 400 ms), DC {:+.5f}\n"
      "  largest step {:.4f} at {:.3f} s (99.9% of steps below {:.4f})\n"
      "  worst isolated spike {:.1f}x its surroundings (level {:.4f}) at {:.3f} s; clicks start at {:.0f}x\n",
      r.seconds, r.channels, r.channels == 1 ? "" : "s", r.loop ? ", loop" : "", Db(r.peak), Db(r.rms),
      r.loudness, r.dcOffset, r.maxJump, r.maxJumpAt, r.typicalJump, r.clickRatio, r.clickLevel, r.clickAt,
      kClickRatio);
  if (r.loop) {
    text += fmt::format("  loop seam: last {:.4f} -> first, step {:.4f}\n", r.endLevel, r.seamJump);
  } else {
    text += fmt::format("  first sample {:.5f}, last sample {:.5f}\n", r.startLevel, r.endLevel);
  }
  size_t shown = std::min<size_t>(r.notes.size(), 48);
  if (shown) text += fmt::format("  notes heard ({} onsets{}):\n", r.notes.size(), shown < r.notes.size() ? ", first 48" : "");
  for (size_t i = 0; i < shown; ++i) {
    const HeardNote& n = r.notes[i];
    // Onsets without a pitch get no line but still count towards the total and the 48, so the list
    // can be shorter than its heading says.
    if (n.hz <= 0.0) continue;
    int midi = Pitch::NearestMidi(n.hz);
    text += fmt::format("    {:7.3f} s  {:8.2f} Hz  {:<4} {:+5.1f} cents\n", n.seconds, n.hz, Pitch::Name(midi),
                        Pitch::Cents(n.hz, Pitch::Frequency(midi)));
  }
  return text;
}

}  // namespace synth
