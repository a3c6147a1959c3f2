#pragma once
// What a .sound file describes: instruments, tracks of notes, and the master settings.
// The parser fills it in; the mixer renders it. Times in tracks are in beats.
#include <optional>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterMode { None, LowPass, HighPass, BandPass };

// An extra sine at a multiple of the note's frequency (mallet and bell colour).
struct Partial {
  double ratio = 2.0;
  double amp = 0.5;
  double decay = 0.0;  // seconds until silent; 0 follows the main envelope only
};

struct Envelope {
  double attack = 0.005;
  double decay = 0.2;
  double sustain = 1.0;  // level 0..1; 0 means the note dies away after attack + decay
  double release = 0.05;
};

struct Instrument {
  std::string name;
  int line = 0;
  Wave wave = Wave::Sine;
  double pulseWidth = 0.5;   // square only
  double detuneCents = 0.0;  // > 0 adds two copies detuned up and down
  std::vector<Partial> partials;
  double fmRatio = 0.0;  // 0 means no FM
  double fmIndex = 0.0;
  double fmDecay = 0.0;  // seconds for the index to fall to zero; 0 keeps it
  Envelope envelope;
  double vibratoRate = 0.0;  // Hz
  double vibratoDepth = 0.0;  // cents
  double vibratoDelay = 0.0;  // seconds before it fades in
  FilterMode filter = FilterMode::None;
  double cutoff = 20000.0;
  double cutoffTo = 0.0;  // 0 means no sweep
  double cutoffTime = 0.0;
  double resonance = 0.707;
  double slideFrom = 0.0;  // semitones relative to the note
  double slideTo = 0.0;
  double slideTime = 0.0;
  double gain = 1.0;

  bool Pitched() const { return wave != Wave::Noise || !partials.empty() || fmRatio > 0; }
};

struct Note {
  double beat = 0.0;   // start, from the start of the sound
  double beats = 1.0;  // written length
  int midi = 69;       // A4
  bool pitched = true; // false for an 'x' hit
  double volume = 1.0;
  int line = 0;
};

struct Track {
  std::string name;
  int line = 0;
  int instrument = 0;  // index into Sound::instruments
  double volume = 1.0;
  double pan = 0.0;  // -1 left .. 1 right
  double reverbSend = 1.0;
  double echoSend = 1.0;
  double gate = 1.0;  // fraction of the written length a note is held
  int transpose = 0;  // semitones
  std::vector<Note> notes;
  double lengthBeats = 0.0;
};

struct ReverbSettings {
  bool enabled = false;
  double size = 0.5;
  double damp = 0.5;
  double level = 0.2;
};

struct EchoSettings {
  bool enabled = false;
  double beats = 0.75;
  double feedback = 0.3;
  double level = 0.2;
  double damp = 0.3;
};

struct Sound {
  std::string file;
  double tempo = 120.0;
  int beatsPerBar = 4;
  int channels = 1;
  double loopBeats = 0.0;  // > 0 makes a seamless loop of exactly this length
  double peakDb = -3.0;
  std::optional<double> loudness;  // LUFS (momentary maximum)
  ReverbSettings reverb;
  EchoSettings echo;
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;

  bool IsLoop() const { return loopBeats > 0.0; }
  double SecondsPerBeat() const { return 60.0 / tempo; }
};

}  // namespace synth
