// synth: renders .sound descriptions to WAV, checks them, and measures the results.
//   synth music.sound -o music.wav            render
//   synth --check a.sound b.sound ...         render in memory and fail on clicks, clipping, bad seams, wrong pitch
//   synth --analyse x.sound|x.wav [--loop] --picture p.png   print measurements and draw them
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "Analysis.h"
#include "Mixer.h"
#include "Picture.h"
#include "Pitch.h"
#include "SoundError.h"
#include "SoundParser.h"
#include "Tuning.h"
#include "WavFile.h"

namespace {

using namespace synth;

// The match is exact and case-sensitive, so Analyse hands a name ending in ".SOUND" to the WAV
// reader.
bool IsSoundFile(const std::string& path) { return std::filesystem::path(path).extension() == ".sound"; }

// The worst error is found in a pass of its own because the summary line comes before the
// readings. It ignores the sign, so -3 cents counts as worse than +2. With no readings it stays 0.
std::string DescribeTuning(const std::vector<TuningReading>& readings) {
  std::string text;
  double worst = 0.0;
  for (const auto& r : readings) worst = std::max(worst, std::fabs(r.cents));
  text += fmt::format("  tuning: {} distinct notes played alone, worst {:.2f} cents\n", readings.size(), worst);
  for (const auto& r : readings) {
    text += fmt::format("    {:<10} {:<4} {:8.2f} Hz  partial {}  {:+.2f} cents\n", r.track, Pitch::Name(r.midi), r.hz,
                        r.harmonic, r.cents);
  }
  return text;
}

// Returns 0 or throws, and main turns the exception into exit code 1. Parsing, the solo check and
// mixing all come before the write, so a bad description leaves an existing output file as it was.
int Render(const std::string& input, const std::string& output, const std::string& solo, const std::string& picture) {
  Sound sound = SoundParser::ParseFile(input);
  if (!solo.empty()) {
    bool found = false;
    for (const auto& t : sound.tracks) found = found || t.name == solo;
    if (!found) throw SoundError(input, 0, "no track named '" + solo + "' to play solo");
  }
  AudioBuffer audio = Mixer::Render(sound, {solo, true});
  // Written before the picture, so if drawing fails the finished WAV is still there.
  WavFile::Write(output, audio);
  if (!picture.empty()) Picture::Save(picture, audio, sound.IsLoop());
  return 0;
}

// Goes through all the files even after a failure and returns 1 if at least one failed. Results
// for good files go to stdout and failures to stderr.
int Check(const std::vector<std::string>& files) {
  int failed = 0;
  for (const auto& file : files) {
    try {
      Sound sound = SoundParser::ParseFile(file);
      AudioBuffer audio = Mixer::Render(sound);
      Report report = Analysis::Measure(audio, sound.IsLoop());
      std::vector<std::string> problems = Analysis::Problems(report);
      // Tuning is measured from the parsed sound rather than from the mixed audio, so a wrong
      // pitch can be reported with its track and source line.
      for (const auto& r : Tuning::Measure(sound)) {
        // An error of exactly the tolerance still passes, whether sharp or flat.
        if (std::fabs(r.cents) > Tuning::kToleranceCents) {
          problems.push_back(fmt::format("line {}: {} on track '{}' sounds at {:.1f} Hz, {:+.1f} cents off", r.line,
                                         Pitch::Name(r.midi), r.track, r.hz, r.cents));
        }
      }
      if (problems.empty()) {
        // A peak of 0.5 prints as -6.0 dBFS. The floor of 1e-9 makes a silent sound print -180
        // instead of minus infinity.
        fmt::print("ok    {}  ({:.2f} s, peak {:.1f} dBFS, {:.1f} LUFS)\n", file, report.seconds,
                   20.0 * std::log10(std::max(report.peak, 1e-9)), report.loudness);
      } else {
        ++failed;
        for (const auto& p : problems) fmt::print(stderr, "FAIL  {}: {}\n", file, p);
      }
    } catch (const std::exception& e) {
      // Caught inside the loop, so a file that cannot be parsed or rendered counts as one failure
      // and the next is still checked.
      ++failed;
      fmt::print(stderr, "FAIL  {}\n", e.what());
    }
  }
  if (failed) fmt::print(stderr, "{} of {} sounds failed\n", failed, files.size());
  return failed ? 1 : 0;
}

// Prints the measurements, then returns 1 if there are problems, so scripts can use it as a check
// too.
int Analyse(const std::string& file, const std::string& solo, const std::string& picture, bool loopWav) {
  AudioBuffer audio;
  bool loop = loopWav;
  std::string tuning;
  if (IsSoundFile(file)) {
    Sound sound = SoundParser::ParseFile(file);
    audio = Mixer::Render(sound, {solo, true});
    // The description itself says whether it loops, which overrides the flag. For a WAV the flag
    // decides.
    loop = sound.IsLoop();
    // Tuning covers the whole sound, even when solo limits the audio to one track.
    tuning = DescribeTuning(Tuning::Measure(sound));
  } else {
    audio = WavFile::Read(file);
  }
  Report report = Analysis::Measure(audio, loop);
  Analysis::HearNotes(audio, report);
  fmt::print("{}\n{}{}", file, Analysis::Describe(report), tuning);
  auto problems = Analysis::Problems(report);
  for (const auto& p : problems) fmt::print("  PROBLEM: {}\n", p);
  // Drawn even when problems were found, since that is when a picture helps most.
  if (!picture.empty()) Picture::Save(picture, audio, loop);
  return problems.empty() ? 0 : 1;
}

}  // namespace

// Exit code 2 means the command line made no sense, and 1 means the work failed or a sound has
// problems.
int main(int argc, char** argv) {
  CLI::App app{"Renders .sound descriptions to 16-bit WAV, checks them and measures them."};
  std::vector<std::string> inputs;
  std::string output, solo, picture;
  bool check = false, analyse = false, loop = false;
  app.add_option("inputs", inputs, ".sound files (or a .wav with --analyse)")->required();
  app.add_option("-o,--output", output, "WAV file to write");
  app.add_flag("--check", check, "render every input in memory and fail if any is broken");
  app.add_flag("--analyse,--analyze", analyse, "print measurements of one .sound or .wav");
  app.add_option("--solo", solo, "render only this track");
  app.add_option("--picture", picture, "also draw waveform, edges and spectrogram to this PNG");
  app.add_flag("--loop", loop, "with --analyse of a .wav: it is a music loop (check the seam, not silent ends)");
  // This macro returns from main on a bad command line or --help, so the code below can count on
  // at least one input.
  CLI11_PARSE(app, argc, argv);

  try {
    // Tested first because it alone accepts several inputs. It also wins over --analyse, and the
    // output, solo and picture options play no part in it.
    if (check) return Check(inputs);
    if (inputs.size() != 1) {
      fmt::print(stderr, "synth: give one input (or use --check for many)\n");
      return 2;
    }
    if (analyse) return Analyse(inputs[0], solo, picture, loop);
    if (output.empty()) {
      fmt::print(stderr, "synth: say where to write the WAV with -o\n");
      return 2;
    }
    return Render(inputs[0], output, solo, picture);
  } catch (const std::exception& e) {
    fmt::print(stderr, "synth: {}\n", e.what());
    return 1;
  }
}
