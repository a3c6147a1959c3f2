/*
 * Renders real sounds and checks what can be measured in them, such as pitch, length, peak and
 * jumps between samples, instead of comparing against stored recordings. Voices are tested alone,
 * the mixer from short descriptions in text, and the analysis on waves with one known fault each.
 * The mixer tests also lean on the analysis, so a fault there can show up as a mixer failure. Only
 * the WAV test touches the disk, in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "Analysis.h"
#include "Mixer.h"
#include "Pitch.h"
#include "SoundParser.h"
#include "Fourier.h"
#include "Voice.h"
#include "WavFile.h"

namespace synth {
namespace {

// Starts at phase zero and does not limit the amplitude, so 1.2 really exceeds full scale. A
// length of 0.5 s gives 22050 samples.
AudioBuffer Sine(double hz, double seconds, double amplitude) {
  AudioBuffer audio;
  audio.samples.resize(static_cast<size_t>(seconds * kSampleRate));
  for (size_t n = 0; n < audio.samples.size(); ++n) {
    audio.samples[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * n / kSampleRate));
  }
  return audio;
}

// Noise is left out because it has no pitch to keep.
TEST(Voice, EveryWaveStartsAndEndsSilentAndKeepsItsPitch) {
  for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
    Instrument ins;
    ins.wave = wave;
    ins.envelope = {0.0, 0.1, 0.7, 0.0};  // asks for instant edges; the voice softens them
    std::vector<float> samples = Voice(ins, 440.0, 0.3, 1).Render();
    // Stops the test here if the render is too short for the fixed indexes below.
    ASSERT_GT(samples.size(), 100u);
    EXPECT_EQ(samples.front(), 0.0f);
    EXPECT_NEAR(samples.back(), 0.0f, 1e-6);
    // The first and last milliseconds ramp rather than jump.
    EXPECT_LT(std::fabs(samples[20]), 0.5f);
    // 20 samples last 0.45 ms, well inside both the 2 ms minimum attack and the 5 ms minimum
    // release.
    EXPECT_LT(std::fabs(samples[samples.size() - 20]), 0.5f);
    // Leaves out 2000 samples, about 45 ms, at each end so the ramps do not disturb the pitch
    // reading.
    double hz = Fourier::DominantFrequency(samples.data() + 2000, samples.size() - 4000);
    EXPECT_NEAR(Pitch::Cents(hz, 440.0), 0.0, 0.5) << static_cast<int>(wave);
  }
}

TEST(Voice, EnvelopeLengthFollowsHoldAndRelease) {
  Instrument ins;
  ins.envelope = {0.01, 0.2, 0.5, 0.3};
  // The hold time already includes attack and decay, so the length is 1.0 + 0.3.
  EXPECT_NEAR(Voice(ins, 440.0, 1.0, 1).Seconds(), 1.3, 1e-9);
  ins.envelope.sustain = 0.0;  // dies away after attack and decay, however long it is held
  EXPECT_NEAR(Voice(ins, 440.0, 1.0, 1).Seconds(), 0.21, 1e-9);
  Voice held(ins, 440.0, 0.05, 1);  // let go during the decay: the release starts from there
  // Attack plus decay still sets the end, as 0.05 + 0.3 would be later, at 0.35.
  EXPECT_NEAR(held.Seconds(), 0.21, 1e-9);
  EXPECT_GT(held.Level(0.06), 0.0);
  // Compares just after letting go with just before, so a jump back up at the release would fail.
  EXPECT_LT(held.Level(0.06), held.Level(0.049));
}

// A beat lasts 0.5 s, so the loop is 2 s long. C4 sounds from 1.5 to 2.0 s and its release would
// last until 3.0 s, a full second past the end.
const char* kLoop =
    "tempo 120\n"
    "loop 4\n"
    "reverb size=0.5\n"
    "instrument pad\n"
    "  wave saw\n"
    "  lowpass 2000\n"
    "  envelope attack=0.05 release=1.0\n"
    "end\n"
    "track t instrument=pad\n"
    "  r:3 C4:1\n"  // the last note's release runs past the loop end
    "end\n";

TEST(Mixer, LoopTailsFoldBackToTheStartSeamlessly) {
  Sound sound = SoundParser::Parse(kLoop, "loop.sound");
  AudioBuffer audio = Mixer::Render(sound);
  ASSERT_EQ(audio.Frames(), static_cast<size_t>(2.0 * kSampleRate));  // 4 beats at 120 bpm
  // The release of the last note sounds during the first, otherwise empty, beat.
  float early = 0.0f;
  for (size_t n = 0; n < kSampleRate / 4; ++n) early = std::max(early, std::fabs(audio.samples[n]));
  EXPECT_GT(early, 0.05f);
  Report report = Analysis::Measure(audio, true);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Analysis::Problems(report).empty()) << Analysis::Problems(report).front();
  // The seam may jump about as much as the sound does elsewhere. The small constant leaves room
  // when the typical jump is close to zero.
  EXPECT_LT(report.seamJump, 2.0 * report.typicalJump + 1e-3);
}

TEST(Mixer, NormalisesToThePeakOrLoudnessTarget) {
  std::string text =
      "instrument i\n  wave square\nend\n"
      "track t instrument=i\n  A4:1 C5+E5:1\nend\n";
  Sound sound = SoundParser::Parse("normalise peak=-6\n" + text, "a.sound");
  AudioBuffer audio = Mixer::Render(sound);
  Report report = Analysis::Measure(audio, false);
  EXPECT_NEAR(20.0 * std::log10(report.peak), -6.0, 0.01);
  EXPECT_TRUE(Analysis::Problems(report).empty());

  Sound quiet = SoundParser::Parse("normalise peak=-3 loudness=-30\n" + text, "b.sound");
  // Both targets are set and loudness is the stricter one here, so the gain stops at -30 and the
  // peak stays below its -3 dB limit, about 0.708.
  Report quietReport = Analysis::Measure(Mixer::Render(quiet), false);
  EXPECT_NEAR(quietReport.loudness, -30.0, 0.1);
  EXPECT_LT(quietReport.peak, std::pow(10.0, -3.0 / 20.0));
}

TEST(Analysis, FindsClicksClippingAndBrokenSeams) {
  AudioBuffer smooth = Sine(440.0, 0.5, 0.5);
  EXPECT_LT(Analysis::Measure(smooth, false).clickRatio, Analysis::kClickRatio);

  AudioBuffer clicked = smooth;
  // Raising everything from here on makes a single jump, at sample 10000. The sine itself moves at
  // most about 0.031 per sample, so 0.05 stands out although it is quiet.
  for (size_t n = 10000; n < clicked.samples.size(); ++n) clicked.samples[n] += 0.05f;  // a small step
  Report click = Analysis::Measure(clicked, false);
  EXPECT_GT(click.clickRatio, Analysis::kClickRatio);
  EXPECT_NEAR(click.clickAt, 10000.0 / kSampleRate, 0.002);

  AudioBuffer clipped = Sine(440.0, 0.5, 1.2);
  // Cutting 1.2 down to 1.0 leaves runs of samples stuck at full scale around each crest.
  for (float& v : clipped.samples) v = std::clamp(v, -1.0f, 1.0f);
  EXPECT_FALSE(Analysis::Problems(Analysis::Measure(clipped, false)).empty());

  // 440 Hz fits a 0.5 s loop 220 times and wraps cleanly; 443 Hz leaves half a cycle over.
  EXPECT_TRUE(Analysis::Problems(Analysis::Measure(Sine(440.0, 0.5, 0.5), true)).empty());
  EXPECT_FALSE(Analysis::Problems(Analysis::Measure(Sine(443.0, 0.5, 0.5), true)).empty());
}

// The counterpart of the small step above: these sounds have large jumps throughout, so a detector
// that looked only at the size of a jump would fail here.
TEST(Analysis, BuzzAndNoiseAreNotClicks) {
  Instrument saw;
  saw.wave = Wave::Saw;  // a raw saw jumps every cycle, like its neighbours
  AudioBuffer buzz;
  auto samples = Voice(saw, 65.0, 0.5, 1).Render();
  buzz.samples.assign(samples.begin(), samples.end());
  EXPECT_LT(Analysis::Measure(buzz, false).clickRatio, Analysis::kClickRatio);

  Instrument noise;
  noise.wave = Wave::Noise;
  samples = Voice(noise, 440.0, 0.5, 7).Render();
  AudioBuffer hiss;
  hiss.samples.assign(samples.begin(), samples.end());
  EXPECT_LT(Analysis::Measure(hiss, false).clickRatio, Analysis::kClickRatio);
}

TEST(WavFile, RoundTripsAndRejectsOtherFiles) {
  auto dir = std::filesystem::temp_directory_path() / "synth-test";
  std::filesystem::create_directories(dir);
  AudioBuffer stereo;
  stereo.channels = 2;
  // Three frames that include both ends of the range, where a scaling or sign mistake would show.
  stereo.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  std::string path = (dir / "a.wav").string();
  WavFile::Write(path, stereo);
  AudioBuffer back = WavFile::Read(path);
  ASSERT_EQ(back.channels, 2);
  ASSERT_EQ(back.samples.size(), stereo.samples.size());
  for (size_t i = 0; i < stereo.samples.size(); ++i) EXPECT_NEAR(back.samples[i], stereo.samples[i], 1.0 / 32767);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  // Ten bytes, fewer than the 12 that the RIFF and WAVE tags need.
  std::string junk = (dir / "junk.wav").string();
  { std::ofstream(junk) << "not a wave"; }
  EXPECT_THROW(WavFile::Read(junk), std::runtime_error);
  // The directory does not exist, so opening the temporary file already fails.
  EXPECT_THROW(WavFile::Write((dir / "missing" / "b.wav").string(), stereo), std::runtime_error);
  // A failed ASSERT returns before this and leaves the directory behind, which the next run
  // accepts and overwrites.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace synth
