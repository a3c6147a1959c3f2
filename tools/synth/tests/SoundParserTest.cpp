/*
 * Feeds short descriptions to the parser as strings and checks either the error message or the
 * parsed result. The error cases form a table, each run as its own named test, and line numbers
 * are part of what they expect, so adding a line to a shared text shifts them. One longer
 * description covers the features that work together, and note names and frequencies are tested
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "Pitch.h"
#include "SoundError.h"
#include "SoundParser.h"

namespace synth {
namespace {

// Takes three lines, which the line numbers expected below depend on.
const char* kInstrument = "instrument i\n  wave sine\nend\n";

// Turns the outcome into text so that a case can compare strings. Only SoundError is caught, so
// another kind of exception fails the test. The fallback text matches none of the expected
// messages, so a description that is wrongly accepted fails as well.
std::string ErrorOf(const std::string& text) {
  try {
    SoundParser::Parse(text, "tune.sound");
  } catch (const SoundError& e) {
    return e.what();
  }
  return "(no error)";
}

struct BadCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  std::string text;
  std::string expected;  // the message starts with this
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class SoundParserErrors : public testing::TestWithParam<BadCase> {};

TEST_P(SoundParserErrors, NameFileLineAndProblem) {
  const BadCase& c = GetParam();
  std::string error = ErrorOf(c.text);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix and the message may go on after it.
  EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
}

const std::string kTrack = std::string(kInstrument) + "track t instrument=i\n";

// The reported line is where the trouble belongs, not where parsing stopped: a missing end names
// the line that opened the block, and a track that is too long names the track line, not its
// notes. In NotText the literal is split after \x7f because the E that follows would otherwise be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundParserErrors,
    testing::Values(
        BadCase{"UnknownKeyword", "tempo 90\ntempi 80\n", "tune.sound:2: unknown keyword 'tempi'"},
        BadCase{"NotANumber", "tempo fast\n", "tune.sound:1: 'fast' is not a number"},
        BadCase{"OutOfRange", "tempo 2000\n", "tune.sound:1: tempo must be between 20 and 400"},
        BadCase{"UnknownSetting", "instrument i\n  wave sine\n  envelope atack=0.1\nend\n",
                "tune.sound:3: unknown setting 'atack' for 'envelope' (expected attack, decay, sustain, release)"},
        BadCase{"UnknownWave", "instrument i\n  wave sawtooth\nend\n", "tune.sound:2: unknown wave 'sawtooth'"},
        BadCase{"MissingEnd", "instrument i\n  wave sine\n", "tune.sound:1: instrument 'i' has no 'end'"},
        BadCase{"BlockInsideBlock", "instrument i\n  wave sine\ntrack t instrument=i\n  C4\nend\n",
                "tune.sound:3: 'track' inside instrument 'i' (missing 'end' for line 1?)"},
        BadCase{"MissingWave", "instrument i\n  gain 0.5\nend\n", "tune.sound:1: instrument 'i' needs a 'wave' line"},
        BadCase{"UnknownInstrument", "track t instrument=piano\n  C4\nend\n",
                "tune.sound:1: no instrument named 'piano'"},
        BadCase{"BadNote", kTrack + "  C4 H5:1\nend\n", "tune.sound:5: 'H5' is not a note"},
        BadCase{"BadChordNote", kTrack + "  C4+Q4:1\nend\n", "tune.sound:5: 'Q4' is not a note"},
        BadCase{"ZeroDuration", kTrack + "  C4:0\nend\n", "tune.sound:5: duration in 'C4:0' must be above 0"},
        BadCase{"LoudNote", kTrack + "  C4:1@1.5\nend\n", "tune.sound:5: volume in 'C4:1@1.5' must be between 0 and 1"},
        BadCase{"MisplacedBarLine", kTrack + "  C4:1 D4:1 E4:1 |\nend\n",
                "tune.sound:5: bar line at beat 3 does not fall on a bar of 4 beats"},
        BadCase{"UndefinedPattern", kTrack + "  play verse\nend\n", "tune.sound:5: no pattern named 'verse'"},
        BadCase{"NoteAfterLoop", "loop 4\n" + kTrack + "  C4:4 D4:1\nend\n",
                "tune.sound:6: note at beat 4 starts after the loop ends"},
        BadCase{"TrackLongerThanLoop", "loop 4\n" + kTrack + "  C4:3 r:2\nend\n",
                "tune.sound:5: track 't' is 5 beats long but the loop is 4"},
        BadCase{"NoNotes", std::string(kInstrument), "tune.sound: no notes"},
        BadCase{"NotText", std::string("tempo 90\n\x7f" "ELF\x01\x02", 14), "tune.sound:2: not a text file"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Follows one track through start offset, chord, rest, hit and repeated pattern, where each beat
// depends on the lengths before it. The notes run F#4 at 2, chord at 4, rest at 5, hit at 6, riff
// from 6 1/3.
TEST(SoundParser, ReadsNotesChordsPatternsAndSettings) {
  Sound sound = SoundParser::Parse(
      "tempo 90   # a comment\n"
      "channels 2\n"
      "loop 16\n"
      "normalise peak=-4 loudness=-20\n"
      "instrument bell\n"
      "  wave square width=0.25\n"
      "  envelope attack=0.01 sustain=0.5\n"
      "  lowpass 1200 to=400 time=0.3\n"
      "end\n"
      "pattern riff\n"
      "  C4:1/2 E4\n"
      "end\n"
      "track t instrument=bell volume=0.5 transpose=2 start=2\n"
      "  F#4:2@0.25 C4+E4+G4:1 r x:1/3\n"
      "  play riff*2\n"
      "end\n",
      "ok.sound");
  EXPECT_DOUBLE_EQ(sound.tempo, 90.0);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_TRUE(sound.IsLoop());
  EXPECT_DOUBLE_EQ(sound.peakDb, -4.0);
  // An ASSERT, because loudness is optional and is absent unless the description sets it.
  ASSERT_TRUE(sound.loudness.has_value());
  const Instrument& bell = sound.instruments.at(0);
  EXPECT_EQ(bell.wave, Wave::Square);
  EXPECT_DOUBLE_EQ(bell.pulseWidth, 0.25);
  EXPECT_DOUBLE_EQ(bell.envelope.sustain, 0.5);
  EXPECT_EQ(bell.filter, FilterMode::LowPass);
  EXPECT_DOUBLE_EQ(bell.cutoffTo, 400.0);

  const Track& t = sound.tracks.at(0);
  // F#4, the chord, the hit, then the riff twice; the rest takes the chord's length.
  ASSERT_EQ(t.notes.size(), 1u + 3u + 1u + 4u);
  // F#4 is 66, and transpose=2 makes it 68.
  EXPECT_EQ(t.notes[0].midi, *Pitch::ParseName("G#4"));  // transposed up a tone
  EXPECT_DOUBLE_EQ(t.notes[0].beat, 2.0);
  // This is the note's own volume. The track's volume=0.5 is not multiplied in, or it would be
  // 0.125.
  EXPECT_DOUBLE_EQ(t.notes[0].volume, 0.25);
  EXPECT_DOUBLE_EQ(t.notes[1].beat, 4.0);
  EXPECT_DOUBLE_EQ(t.notes[3].beat, 4.0);  // the chord's notes start together
  EXPECT_FALSE(t.notes[4].pitched);
  // The chord ends at beat 5 and the rest, with no length of its own, lasts one beat like the
  // chord.
  EXPECT_DOUBLE_EQ(t.notes[4].beat, 6.0);
  // The hit lasts a third of a beat, which has no exact binary value, hence the tolerance from
  // here on.
  EXPECT_NEAR(t.notes[5].beat, 6.0 + 1.0 / 3.0, 1e-9);
  // Four half-beat notes start at 0, 0.5, 1 and 1.5 after the riff begins, and this is the last.
  EXPECT_NEAR(t.notes[8].beat, 6.0 + 1.0 / 3.0 + 1.5, 1e-9);  // riff notes are sticky half beats
  // The length counts from beat 0, so it includes the two beats before the track starts: about
  // 8.33, not 6.33.
  EXPECT_NEAR(t.lengthBeats, 6.0 + 1.0 / 3.0 + 2.0, 1e-9);
}

TEST(Pitch, NamesAndFrequencies) {
  EXPECT_EQ(Pitch::ParseName("A4"), 69);
  EXPECT_EQ(Pitch::ParseName("C4"), 60);
  EXPECT_EQ(Pitch::ParseName("Bb3"), Pitch::ParseName("A#3"));
  // The octave number goes with the letter, so B#3 is 59 + 1 = 60 and crosses into the next
  // octave.
  EXPECT_EQ(Pitch::ParseName("B#3"), Pitch::ParseName("C4"));
  // Covers an empty name, a wrong letter, a missing octave, a negative or two-digit octave and a
  // stray character. C9 is well formed and still refused.
  for (const char* bad : {"", "H4", "C", "C#", "C9", "c-1", "C44", "Cx4"}) {
    EXPECT_FALSE(Pitch::ParseName(bad).has_value()) << bad;
  }
  EXPECT_DOUBLE_EQ(Pitch::Frequency(69), 440.0);
  // Nine semitones below A4: 440 * 2^(-9/12).
  EXPECT_NEAR(Pitch::Frequency(60), 261.6256, 1e-4);
  // A black key is named as a sharp, so a note written Db4 would come back as C#4.
  EXPECT_EQ(Pitch::Name(61), "C#4");
  EXPECT_EQ(Pitch::NearestMidi(452.0), 69);  // +46 cents still rounds to A4
  // Doubling the frequency is one octave, 1200 cents, and positive means the first argument is
  // higher.
  EXPECT_NEAR(Pitch::Cents(880.0, 440.0), 1200.0, 1e-9);
}

}  // namespace
}  // namespace synth
