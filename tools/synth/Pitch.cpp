/*
 * Converts between note names, MIDI numbers and frequencies, with 12 steps to an octave and note
 * 69 at 440 Hz as the anchor. The functions are stateless.
 */
#include "Pitch.h"

#include <cmath>

namespace synth {

std::optional<int> Pitch::ParseName(std::string_view name) {
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return std::nullopt;
  char letter = name[0];
  if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int step = kSteps[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++step;
    ++i;
  } else if (name[i] == 'b') {
    // The step may leave 0..11 and cross an octave: Cb4 gives 5 * 12 - 1 = 59, the same as B3.
    --step;
    ++i;
  }
  // The length test must come first: for "C#", i is already past the end.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
  int octave = name[i] - '0';
  return (octave + 1) * 12 + step;
}

double Pitch::Frequency(int midi) { return Frequency(static_cast<double>(midi)); }

double Pitch::Frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

std::string Pitch::Name(int midi) {
  static const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  int octave = midi / 12 - 1;
  // The second modulo keeps the index from going negative, since C++ remainders take the
  // dividend's sign.
  return std::string(kNames[((midi % 12) + 12) % 12]) + std::to_string(octave);
}

int Pitch::NearestMidi(double hz) {
  return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0)));
}

double Pitch::Cents(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

}  // namespace synth
