#include "Tuning.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Pitch.h"
#include "Fourier.h"
#include "Voice.h"

namespace synth {

std::vector<TuningReading> Tuning::Measure(const Sound& sound) {
  std::vector<TuningReading> readings;
  const double spb = sound.SecondsPerBeat();
  for (const Track& track : sound.tracks) {
    const Instrument& ins = sound.instruments[track.instrument];
    if (!ins.Pitched()) continue;
    std::set<int> done;
    for (const Note& note : track.notes) {
      if (!note.pitched || done.count(note.midi)) continue;
      done.insert(note.midi);
      double hz = Pitch::Frequency(note.midi);
      Voice voice(ins, hz, note.beats * track.gate * spb, 1);
      std::vector<float> samples = voice.Render();
      // Skip the attack and any slide: the pitch that matters is where the note settles.
      double settle = std::max(ins.envelope.attack, Voice::kMinAttack) + 0.005;
      if (ins.slideTime > 0.0) settle = std::max(settle, ins.slideTime + 0.005);
      size_t start = static_cast<size_t>(settle * kSampleRate);
      if (start + 256 > samples.size()) continue;
      TuningReading r;
      r.track = track.name;
      r.midi = note.midi;
      r.line = note.line;
      r.hz = Fourier::DominantFrequency(samples.data() + start, samples.size() - start, 20.0, 20000.0);
      if (r.hz <= 0.0) continue;
      // A slide that ends away from the note is meant to: compare with where it lands.
      double target = hz * std::exp2(ins.slideTo / 12.0);
      r.harmonic = std::max(1, static_cast<int>(std::lround(r.hz / target)));
      r.cents = Pitch::Cents(r.hz, target * r.harmonic);
      readings.push_back(r);
    }
  }
  return readings;
}

}  // namespace synth
