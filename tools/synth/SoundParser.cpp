/*
 * Turns the text of a sound description into a Sound. The text is first cut into numbered lines of
 * tokens, then one pass from top to bottom picks a handler by the first token of a line. An
 * instrument, pattern or track takes every line through its 'end' and hands back the index after
 * it, while other lines are settings stored straight into the Sound. Names are looked up during
 * that pass, so an instrument must stand above the tracks using it and a pattern above its 'play'.
 * Checks that depend on the meter or loop wait until all lines are read. The first mistake throws,
 * so callers never receive a half-filled Sound.
 */
#include "SoundParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "Pitch.h"
#include "SoundError.h"

namespace synth {
namespace {

// Slack for comparing positions, which are sums of doubles: ten notes of 1/10 beat add up to
// slightly less than 1.
constexpr double kEpsilon = 1e-6;

// Holds at least one token once it reaches the parser, which reads tokens[0] without checking.
struct Line {
  int number = 0;
  std::vector<std::string> tokens;
};

// A comment starts with '#' at the start of a token, so F#5 stays a note.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  size_t pos = 0;
  // Using <= with the break below handles a last line that has no newline, and lets empty text end
  // after one blank line.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    // Counted before blank and comment lines are dropped, so error messages match the line numbers
    // in the file.
    ++number;
    Line line{number, {}};
    size_t i = 0;
    // A carriage return counts as blank space, so files with Windows line ends give the same
    // tokens.
    while (i < raw.size()) {
      while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
      if (i >= raw.size() || raw[i] == '#') break;
      size_t start = i;
      while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r') ++i;
      line.tokens.emplace_back(raw.substr(start, i - start));
    }
    if (!line.tokens.empty()) lines.push_back(std::move(line));
    if (end == text.size()) break;
    pos = end + 1;
  }
  return lines;
}

// The body of a pattern or track while it is being read. Note positions count in beats from the
// start of the body, and length doubles as the position of the next note.
struct Sequence {
  std::vector<Note> notes;
  double length = 0.0;
  // Duration for a token without ':', carried over from the token before it, even across lines.
  // "C4:2 E4 G4:1/2 r" lasts 2, 2, 0.5 and 0.5 beats.
  double lastBeats = 1.0;
  std::vector<std::pair<double, int>> barLines;  // position, line
};

// Serves for one description only, since Run moves the finished Sound out of it.
class Parser {
 public:
  explicit Parser(std::string file) : file_(std::move(file)) {}

  Sound Run(const std::vector<Line>& lines) {
    sound_.file = file_;
    size_t i = 0;
    while (i < lines.size()) {
      const Line& line = lines[i];
      const std::string& key = line.tokens[0];
      if (key == "instrument") {
        i = ParseInstrument(lines, i);
      } else if (key == "pattern") {
        i = ParsePattern(lines, i);
      } else if (key == "track") {
        i = ParseTrack(lines, i);
      } else {
        ParseSetting(line);
        ++i;
      }
    }
    // Has to follow the loop: 'meter' and 'loop' may be written below the tracks they apply to.
    Finish();
    return std::move(sound_);
  }

 private:
  // Marked noreturn so that functions such as BlockEnd can finish with a failure instead of a
  // return value.
  [[noreturn]] void Fail(int line, const std::string& what) const { throw SoundError(file_, line, what); }

  double Number(const Line& line, std::string_view text, std::string_view what) const {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text rejects trailing characters such as "12x". The
    // isfinite test is needed because from_chars also reads "inf" and "nan". Empty text fails
    // through ec.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
      Fail(line.number, "'" + std::string(text) + "' is not a number (" + std::string(what) + ")");
    }
    return value;
  }

  // Both limits are allowed values. A NaN would slip through these comparisons, so values must
  // come from Number, which refuses it.
  void Range(const Line& line, std::string_view what, double value, double lo, double hi) const {
    if (value < lo || value > hi) {
      std::ostringstream out;
      out << what << " must be between " << lo << " and " << hi << ", not " << value;
      Fail(line.number, out.str());
    }
  }

  // "key=value" settings after the keyword; one bare value is allowed when `bare` names its key.
  std::map<std::string, double> Values(const Line& line, size_t from, std::initializer_list<const char*> allowed,
                                       const char* bare = nullptr) const {
    std::map<std::string, double> values;
    const std::string& keyword = line.tokens[0];
    for (size_t t = from; t < line.tokens.size(); ++t) {
      const std::string& token = line.tokens[t];
      size_t eq = token.find('=');
      std::string key;
      std::string text;
      if (eq == std::string::npos) {
        // A bare value must come first. With "cutoff" as the bare key, "800 q=2" is accepted but
        // "q=2 800" is not.
        if (!bare || !values.empty() || t != from) {
          Fail(line.number, "'" + keyword + "' expects key=value settings, not '" + token + "'");
        }
        key = bare;
        text = token;
      } else {
        key = token.substr(0, eq);
        text = token.substr(eq + 1);
      }
      // Gathers the allowed names while searching them, so the error can list the choices.
      bool known = false;
      std::string list;
      for (const char* name : allowed) {
        known = known || key == name;
        list += (list.empty() ? "" : ", ") + std::string(name);
      }
      if (!known) Fail(line.number, "unknown setting '" + key + "' for '" + keyword + "' (expected " + list + ")");
      // A bare value is stored under its key like the others, so "800 cutoff=900" is caught here
      // too.
      if (values.count(key)) Fail(line.number, "'" + key + "' is given twice");
      values[key] = Number(line, text, keyword + " " + key);
    }
    return values;
  }

  // Callers often pass the present value as the fallback, so a setting left out keeps its default.
  // A second 'reverb' or 'envelope' line likewise changes only what it names.
  static double Get(const std::map<std::string, double>& values, const char* key, double fallback) {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }

  // The count includes the keyword itself, so 2 means one value and the message subtracts 1.
  void ExpectCount(const Line& line, size_t count) const {
    if (line.tokens.size() != count) {
      Fail(line.number, "'" + line.tokens[0] + "' expects " + std::to_string(count - 1) + " value" +
                            (count == 2 ? "" : "s"));
    }
  }

  void ParseSetting(const Line& line) {
    const std::string& key = line.tokens[0];
    if (key == "tempo") {
      ExpectCount(line, 2);
      // Stored before the range check, which does no harm because a failure throws and the Sound
      // is never returned.
      sound_.tempo = Number(line, line.tokens[1], "beats per minute");
      Range(line, "tempo", sound_.tempo, 20, 400);
    } else if (key == "meter") {
      ExpectCount(line, 2);
      double beats = Number(line, line.tokens[1], "beats per bar");
      Range(line, "meter", beats, 1, 16);
      // The cast below would quietly turn 3.5 into 3.
      if (beats != std::floor(beats)) Fail(line.number, "meter must be a whole number of beats");
      sound_.beatsPerBar = static_cast<int>(beats);
    } else if (key == "channels") {
      ExpectCount(line, 2);
      double channels = Number(line, line.tokens[1], "channels");
      if (channels != 1 && channels != 2) Fail(line.number, "channels must be 1 (mono) or 2 (stereo)");
      sound_.channels = static_cast<int>(channels);
    } else if (key == "loop") {
      ExpectCount(line, 2);
      sound_.loopBeats = Number(line, line.tokens[1], "loop length in beats");
      Range(line, "loop", sound_.loopBeats, 1, 1024);
      // Remembered only so that Finish can point to this line when a note does not fit the loop.
      loopLine_ = line.number;
    } else if (key == "normalise" || key == "normalize") {
      auto v = Values(line, 1, {"peak", "loudness"});
      sound_.peakDb = Get(v, "peak", sound_.peakDb);
      Range(line, "peak", sound_.peakDb, -40, -0.1);
      // Left untouched unless written, so no loudness is made up for a line that gives only a
      // peak.
      if (v.count("loudness")) {
        sound_.loudness = v["loudness"];
        Range(line, "loudness", *sound_.loudness, -60, -3);
      }
    } else if (key == "reverb") {
      auto v = Values(line, 1, {"size", "damp", "level"});
      auto& r = sound_.reverb;
      // The line alone switches the effect on, even without any settings after it.
      r.enabled = true;
      r.size = Get(v, "size", r.size);
      r.damp = Get(v, "damp", r.damp);
      r.level = Get(v, "level", r.level);
      Range(line, "reverb size", r.size, 0, 1);
      Range(line, "reverb damp", r.damp, 0, 1);
      Range(line, "reverb level", r.level, 0, 1);
    } else if (key == "echo") {
      auto v = Values(line, 1, {"time", "feedback", "level", "damp"});
      auto& e = sound_.echo;
      e.enabled = true;
      // This time is in beats and so follows the tempo, unlike the times of an instrument, which
      // are in seconds.
      e.beats = Get(v, "time", e.beats);
      e.feedback = Get(v, "feedback", e.feedback);
      e.level = Get(v, "level", e.level);
      e.damp = Get(v, "damp", e.damp);
      Range(line, "echo time", e.beats, 0.05, 16);
      Range(line, "echo feedback", e.feedback, 0, 0.9);
      Range(line, "echo level", e.level, 0, 1);
      Range(line, "echo damp", e.damp, 0, 1);
    } else if (key == "end") {
      // Blocks consume their own 'end', so one that arrives here closes nothing.
      Fail(line.number, "'end' without an instrument, pattern or track to close");
    } else {
      Fail(line.number, "unknown keyword '" + key + "'");
    }
  }

  // The lines of a block up to its 'end'; returns the index of the 'end' line.
  size_t BlockEnd(const std::vector<Line>& lines, size_t start, const std::string& what) const {
    for (size_t i = start + 1; i < lines.size(); ++i) {
      const std::string& key = lines[i].tokens[0];
      if (key == "end") {
        if (lines[i].tokens.size() != 1) Fail(lines[i].number, "'end' takes nothing after it");
        return i;
      }
      // Blocks do not nest, so an opening keyword here points to a forgotten 'end'. Stopping now
      // gives a clearer message than reading the next block as part of this one.
      if (key == "instrument" || key == "pattern" || key == "track") {
        Fail(lines[i].number, "'" + key + "' inside " + what + " (missing 'end' for line " +
                                  std::to_string(lines[start].number) + "?)");
      }
    }
    Fail(lines[start].number, what + " has no 'end'");
  }

  // The limited character set also keeps '*' out of pattern names, where 'play' uses it to mark a
  // repeat count.
  std::string BlockName(const Line& line) const {
    if (line.tokens.size() < 2) Fail(line.number, "'" + line.tokens[0] + "' needs a name");
    const std::string& name = line.tokens[1];
    for (char c : name) {
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold for non-ASCII bytes.
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) {
        Fail(line.number, "name '" + name + "' may hold only letters, digits, '_' and '-'");
      }
    }
    return name;
  }

  // Builds the instrument in a local and appends it only when the whole block is valid. Its place
  // in the list is what a track stores, so instruments must not be reordered afterwards.
  size_t ParseInstrument(const std::vector<Line>& lines, size_t start) {
    const Line& head = lines[start];
    Instrument ins;
    ins.name = BlockName(head);
    ins.line = head.number;
    if (head.tokens.size() != 2) Fail(head.number, "'instrument' takes only a name; settings go on the lines below");
    for (const auto& other : sound_.instruments) {
      if (other.name == ins.name) Fail(head.number, "instrument '" + ins.name + "' is defined twice");
    }
    size_t end = BlockEnd(lines, start, "instrument '" + ins.name + "'");
    // Checked after the loop, so the 'wave' line may stand anywhere in the block.
    bool sawWave = false;
    for (size_t i = start + 1; i < end; ++i) {
      const Line& line = lines[i];
      const std::string& key = line.tokens[0];
      if (key == "wave") {
        if (line.tokens.size() < 2) Fail(line.number, "'wave' needs sine, triangle, square, saw or noise");
        const std::string& w = line.tokens[1];
        if (w == "sine") ins.wave = Wave::Sine;
        else if (w == "triangle") ins.wave = Wave::Triangle;
        else if (w == "square") ins.wave = Wave::Square;
        else if (w == "saw") ins.wave = Wave::Saw;
        else if (w == "noise") ins.wave = Wave::Noise;
        else Fail(line.number, "unknown wave '" + w + "' (expected sine, triangle, square, saw or noise)");
        // Starts at token 2 because token 1 is the wave name, which is not numeric.
        auto v = Values(line, 2, {"width"});
        if (v.count("width")) {
          if (ins.wave != Wave::Square) Fail(line.number, "only a square wave has a width");
          ins.pulseWidth = v["width"];
          Range(line, "width", ins.pulseWidth, 0.05, 0.95);
        }
        sawWave = true;
      } else if (key == "detune") {
        // Naming the bare key allows both "detune 12" and "detune cents=12".
        auto v = Values(line, 1, {"cents"}, "cents");
        ins.detuneCents = Get(v, "cents", 0);
        Range(line, "detune", ins.detuneCents, 0, 50);
      } else if (key == "partial") {
        auto v = Values(line, 1, {"ratio", "amp", "decay"});
        Partial p;
        p.ratio = Get(v, "ratio", p.ratio);
        p.amp = Get(v, "amp", p.amp);
        p.decay = Get(v, "decay", p.decay);
        Range(line, "partial ratio", p.ratio, 0.1, 32);
        Range(line, "partial amp", p.amp, 0, 2);
        Range(line, "partial decay", p.decay, 0, 20);
        // Tested before adding, so the eighth partial is accepted and the ninth fails.
        if (ins.partials.size() >= 8) Fail(line.number, "an instrument has at most 8 partials");
        ins.partials.push_back(p);
      } else if (key == "fm") {
        auto v = Values(line, 1, {"ratio", "index", "decay"});
        // These defaults apply once an 'fm' line is present. The ratio cannot go below 0.1, which
        // matters because Voice::Render takes a ratio above 0 as the sign that FM is on.
        ins.fmRatio = Get(v, "ratio", 1.0);
        ins.fmIndex = Get(v, "index", 1.0);
        ins.fmDecay = Get(v, "decay", 0.0);
        Range(line, "fm ratio", ins.fmRatio, 0.1, 32);
        Range(line, "fm index", ins.fmIndex, 0, 20);
        Range(line, "fm decay", ins.fmDecay, 0, 20);
      } else if (key == "envelope") {
        auto v = Values(line, 1, {"attack", "decay", "sustain", "release"});
        auto& e = ins.envelope;
        e.attack = Get(v, "attack", e.attack);
        e.decay = Get(v, "decay", e.decay);
        e.sustain = Get(v, "sustain", e.sustain);
        e.release = Get(v, "release", e.release);
        Range(line, "attack", e.attack, 0, 10);
        Range(line, "decay", e.decay, 0, 20);
        Range(line, "sustain", e.sustain, 0, 1);
        Range(line, "release", e.release, 0, 20);
      } else if (key == "vibrato") {
        auto v = Values(line, 1, {"rate", "depth", "delay"});
        ins.vibratoRate = Get(v, "rate", 5.0);
        // The depth is in cents: Voice::Render divides it by 100 to get semitones, so the default
        // 10 swings a tenth of a semitone each way.
        ins.vibratoDepth = Get(v, "depth", 10.0);
        ins.vibratoDelay = Get(v, "delay", 0.0);
        Range(line, "vibrato rate", ins.vibratoRate, 0, 20);
        Range(line, "vibrato depth", ins.vibratoDepth, 0, 200);
        Range(line, "vibrato delay", ins.vibratoDelay, 0, 10);
      } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
        // Covers all three filter keywords, so a lowpass followed by a highpass fails just like
        // two lowpasses.
        if (ins.filter != FilterMode::None) Fail(line.number, "an instrument has one filter");
        ins.filter = key == "lowpass" ? FilterMode::LowPass : key == "highpass" ? FilterMode::HighPass
                                                                               : FilterMode::BandPass;
        auto v = Values(line, 1, {"cutoff", "to", "time", "q"}, "cutoff");
        if (!v.count("cutoff")) Fail(line.number, "'" + key + "' needs a cutoff in Hz");
        ins.cutoff = v["cutoff"];
        // Zero stands for "no sweep" and cannot be written by hand, as a given target must be at
        // least 20. "lowpass 800 to=200 time=0.3" moves from 800 to 200 Hz in 0.3 seconds.
        ins.cutoffTo = Get(v, "to", 0.0);
        ins.cutoffTime = Get(v, "time", 0.0);
        ins.resonance = Get(v, "q", ins.resonance);
        Range(line, "cutoff", ins.cutoff, 20, 20000);
        // The target is checked only when given, since the zero that marks a fixed cutoff would
        // fail the range.
        if (v.count("to")) {
          Range(line, "to", ins.cutoffTo, 20, 20000);
          if (!v.count("time")) Fail(line.number, "a filter sweep needs a time in seconds");
        }
        Range(line, "time", ins.cutoffTime, 0, 20);
        Range(line, "q", ins.resonance, 0.3, 20);
      } else if (key == "slide") {
        auto v = Values(line, 1, {"from", "to", "time"});
        ins.slideFrom = Get(v, "from", 0.0);
        ins.slideTo = Get(v, "to", 0.0);
        ins.slideTime = Get(v, "time", 0.0);
        Range(line, "slide from", ins.slideFrom, -48, 48);
        Range(line, "slide to", ins.slideTo, -48, 48);
        Range(line, "slide time", ins.slideTime, 0, 10);
        // Equal ends need no time: from=12 to=12 simply holds the note an octave up.
        if (ins.slideTime <= 0 && ins.slideFrom != ins.slideTo) Fail(line.number, "a slide needs a time in seconds");
      } else if (key == "gain") {
        auto v = Values(line, 1, {"gain"}, "gain");
        ins.gain = Get(v, "gain", 1.0);
        Range(line, "gain", ins.gain, 0, 4);
      } else {
        Fail(line.number, "unknown instrument setting '" + key + "'");
      }
    }
    // A missing wave is reported at the head line, because no line inside the block is to blame.
    if (!sawWave) Fail(head.number, "instrument '" + ins.name + "' needs a 'wave' line");
    sound_.instruments.push_back(std::move(ins));
    return end + 1;
  }

  // Reads whole, decimal or fractional beats: "3" is 3 and "3/2" is 1.5. Only the first slash
  // splits, so "1/2/3" fails when "2/3" is read as a number. The full token is passed along just
  // for the messages.
  double Duration(const Line& line, const std::string& token, std::string_view text) const {
    double beats = 0.0;
    size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
      double a = Number(line, text.substr(0, slash), "duration in '" + token + "'");
      double b = Number(line, text.substr(slash + 1), "duration in '" + token + "'");
      if (b == 0) Fail(line.number, "duration in '" + token + "' divides by zero");
      beats = a / b;
    } else {
      beats = Number(line, text, "duration in '" + token + "'");
    }
    // Also catches a quotient that overflowed to infinity, since Number checks only the two parts.
    if (beats <= 0 || beats > 256) Fail(line.number, "duration in '" + token + "' must be above 0 and at most 256 beats");
    return beats;
  }

  // One token of a note line: C5, F#4:2, C4+E4+G4:4@0.5, r:1, x:1/2@0.3, |
  void ParseNoteToken(const Line& line, const std::string& token, Sequence& seq) const {
    // A bar line takes no time. Its position is only noted here, because the meter may still
    // change further down.
    if (token == "|") {
      seq.barLines.emplace_back(seq.length, line.number);
      return;
    }
    std::string_view rest = token;
    double volume = 1.0;
    size_t at = rest.find('@');
    if (at != std::string_view::npos) {
      volume = Number(line, rest.substr(at + 1), "volume in '" + token + "'");
      if (volume < 0 || volume > 1) Fail(line.number, "volume in '" + token + "' must be between 0 and 1");
      rest = rest.substr(0, at);
    }
    double beats = seq.lastBeats;
    size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      beats = Duration(line, token, rest.substr(colon + 1));
      rest = rest.substr(0, colon);
    }
    // Set before the rest is handled, so after "r:2" a plain C5 also lasts 2 beats.
    seq.lastBeats = beats;
    if (rest == "r") {
      if (at != std::string_view::npos) Fail(line.number, "a rest has no volume ('" + token + "')");
      seq.length += beats;
      return;
    }
    // Marks where this token's notes begin, so the chord limit ignores notes already in the
    // sequence.
    size_t first = seq.notes.size();
    size_t pos = 0;
    // Every name joined by '+' gets the same start, because the length moves on only once, after
    // the loop.
    while (true) {
      size_t plus = rest.find('+', pos);
      std::string_view name = rest.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
      Note note;
      note.beat = seq.length;
      note.beats = beats;
      note.volume = volume;
      note.line = line.number;
      if (name == "x") {
        // Such a hit keeps the default midi number, and ParseTrack leaves it out of transposing
        // and the pitch limits.
        note.pitched = false;
      } else {
        auto midi = Pitch::ParseName(name);
        if (!midi) {
          // A stray '+', as in "C4+", leaves an empty name, so the whole token is shown instead.
          Fail(line.number, "'" + std::string(name.empty() ? token : std::string(name)) +
                                "' is not a note (write e.g. C4, F#5, Bb3, r for a rest, x for a hit)");
        }
        note.midi = *midi;
      }
      seq.notes.push_back(note);
      if (plus == std::string_view::npos) break;
      pos = plus + 1;
    }
    if (seq.notes.size() - first > 8) Fail(line.number, "a chord has at most 8 notes");
    seq.length += beats;
  }

  // Copies the notes of each named pattern to the current position. A 4-beat pattern with a note
  // on beat 1, played as "p*2" from beat 0, puts notes on beats 1 and 5 and leaves the length at
  // 8. The carried duration is not touched.
  void ParsePlay(const Line& line, Sequence& seq) const {
    if (line.tokens.size() < 2) Fail(line.number, "'play' needs one or more pattern names");
    for (size_t t = 1; t < line.tokens.size(); ++t) {
      std::string name = line.tokens[t];
      int times = 1;
      size_t star = name.find('*');
      if (star != std::string::npos) {
        double n = Number(line, std::string_view(name).substr(star + 1), "repeat count");
        if (n < 1 || n > 64 || n != std::floor(n)) Fail(line.number, "repeat count in '" + name + "' must be 1 to 64");
        times = static_cast<int>(n);
        name = name.substr(0, star);
      }
      // A pattern is stored only after its body has been read, so it can neither play itself nor
      // form a cycle with another.
      auto it = patterns_.find(name);
      if (it == patterns_.end()) Fail(line.number, "no pattern named '" + name + "' (define it above this line)");
      for (int k = 0; k < times; ++k) {
        // Taken by value, so shifting the beat leaves the stored pattern unchanged. The copy keeps
        // its line number, and later errors point into the pattern rather than at the 'play' line.
        for (Note note : it->second.notes) {
          note.beat += seq.length;
          seq.notes.push_back(note);
        }
        seq.length += it->second.length;
      }
    }
  }

  // Shared by patterns and tracks, so patterns can play earlier patterns. 'play' counts only as
  // the first token and then claims the whole line.
  void ParseSequenceLine(const Line& line, Sequence& seq) const {
    if (line.tokens[0] == "play") {
      ParsePlay(line, seq);
      return;
    }
    for (const auto& token : line.tokens) ParseNoteToken(line, token, seq);
  }

  size_t ParsePattern(const std::vector<Line>& lines, size_t start) {
    const Line& head = lines[start];
    std::string name = BlockName(head);
    if (head.tokens.size() != 2) Fail(head.number, "'pattern' takes only a name");
    if (patterns_.count(name)) Fail(head.number, "pattern '" + name + "' is defined twice");
    size_t end = BlockEnd(lines, start, "pattern '" + name + "'");
    Sequence seq;
    for (size_t i = start + 1; i < end; ++i) ParseSequenceLine(lines[i], seq);
    // Rests are enough to pass, but a body holding only bar lines has no length and fails.
    if (seq.length <= 0) Fail(head.number, "pattern '" + name + "' is empty");
    // The bar lines must be copied before the next statement moves the sequence away.
    bars_.push_back({seq.barLines});
    patterns_[name] = std::move(seq);
    return end + 1;
  }

  size_t ParseTrack(const std::vector<Line>& lines, size_t start) {
    const Line& head = lines[start];
    Track track;
    track.name = BlockName(head);
    track.line = head.number;
    for (const auto& other : sound_.tracks) {
      if (other.name == track.name) Fail(head.number, "track '" + track.name + "' is defined twice");
    }
    // The instrument is named, not a number, so pull it out before the numeric settings.
    Line numeric{head.number, {"track"}};
    std::string instrument;
    for (size_t t = 2; t < head.tokens.size(); ++t) {
      const std::string& token = head.tokens[t];
      // This rfind matches only at position 0, making it a prefix test; 11 is the length of
      // "instrument=".
      if (token.rfind("instrument=", 0) == 0) {
        instrument = token.substr(11);
      } else {
        numeric.tokens.push_back(token);
      }
    }
    if (instrument.empty()) Fail(head.number, "track '" + track.name + "' needs instrument=NAME");
    bool found = false;
    for (size_t k = 0; k < sound_.instruments.size(); ++k) {
      if (sound_.instruments[k].name == instrument) {
        track.instrument = static_cast<int>(k);
        found = true;
      }
    }
    if (!found) Fail(head.number, "no instrument named '" + instrument + "' (define it above the track)");
    // The rebuilt line keeps "track" as token 0 because Values takes the keyword for its messages
    // from there.
    auto v = Values(numeric, 1, {"volume", "pan", "reverb", "echo", "gate", "transpose", "start"});
    track.volume = Get(v, "volume", 1.0);
    track.pan = Get(v, "pan", 0.0);
    track.reverbSend = Get(v, "reverb", 1.0);
    track.echoSend = Get(v, "echo", 1.0);
    track.gate = Get(v, "gate", 1.0);
    double transpose = Get(v, "transpose", 0.0);
    double startBeat = Get(v, "start", 0.0);
    Range(numeric, "volume", track.volume, 0, 4);
    Range(numeric, "pan", track.pan, -1, 1);
    Range(numeric, "reverb", track.reverbSend, 0, 1);
    Range(numeric, "echo", track.echoSend, 0, 1);
    Range(numeric, "gate", track.gate, 0.05, 4);
    Range(numeric, "transpose", transpose, -48, 48);
    Range(numeric, "start", startBeat, 0, 1024);
    if (transpose != std::floor(transpose)) Fail(head.number, "transpose must be a whole number of semitones");
    track.transpose = static_cast<int>(transpose);

    size_t end = BlockEnd(lines, start, "track '" + track.name + "'");
    Sequence seq;
    for (size_t i = start + 1; i < end; ++i) ParseSequenceLine(lines[i], seq);
    // Recorded before the start offset is added: bar lines count from the track's own beginning,
    // so start=1 does not push them off the bar.
    bars_.push_back({seq.barLines});
    // Works on copies to add the start beat and the transposition. The pitch limits apply to the
    // result: note 110 is fine as written but fails with transpose=12, which makes it 122.
    for (Note note : seq.notes) {
      note.beat += startBeat;
      if (note.pitched) {
        note.midi += track.transpose;
        if (note.midi < 12 || note.midi > 119) {
          Fail(note.line, "note " + Pitch::Name(note.midi) + " (after transpose) is outside C0..B8");
        }
      }
      track.notes.push_back(note);
    }
    // Includes the silence before the track, so start=2 with 8 beats of notes gives 10.
    track.lengthBeats = startBeat + seq.length;
    sound_.tracks.push_back(std::move(track));
    return end + 1;
  }

  // Runs the checks that need the whole description, since settings may appear in any order among
  // the blocks.
  void Finish() {
    for (const auto& body : bars_) {
      for (const auto& [position, line] : body.barLines) {
        // Beat 6 is 1.5 bars in a meter of 4 and fails, but exactly 2 bars in a meter of 3 and
        // passes.
        double bars = position / sound_.beatsPerBar;
        if (std::fabs(bars - std::round(bars)) > kEpsilon) {
          std::ostringstream out;
          out << "bar line at beat " << position << " does not fall on a bar of " << sound_.beatsPerBar
              << " beats (check the note lengths before it)";
          Fail(line, out.str());
        }
      }
    }
    bool anyNote = false;
    for (const auto& track : sound_.tracks) anyNote = anyNote || !track.notes.empty();
    if (!anyNote) Fail(0, "no notes: a sound needs at least one track with notes");
    if (sound_.IsLoop()) {
      for (const auto& track : sound_.tracks) {
        for (const auto& note : track.notes) {
          // With a loop of 16 beats, a note on beat 16 is already too late. Taking the slack off
          // the limit also rejects one that rounding left just below it.
          if (note.beat >= sound_.loopBeats - kEpsilon) {
            std::ostringstream out;
            out << "note at beat " << note.beat << " starts after the loop ends (loop " << sound_.loopBeats
                << " beats, line " << loopLine_ << ")";
            Fail(note.line, out.str());
          }
        }
        // The slack is added this time, so a track as long as the loop passes. Rests at the end
        // count towards the length.
        if (track.lengthBeats > sound_.loopBeats + kEpsilon) {
          std::ostringstream out;
          out << "track '" << track.name << "' is " << track.lengthBeats << " beats long but the loop is "
              << sound_.loopBeats;
          Fail(track.line, out.str());
        }
      }
    }
  }

  struct BarLines {
    std::vector<std::pair<double, int>> barLines;
  };

  std::string file_;
  Sound sound_;
  // Exists only while parsing: 'play' copies the notes out, and the Sound never refers to a
  // pattern.
  std::map<std::string, Sequence> patterns_;
  // One entry for each pattern or track body, with positions from the start of that body. Playing
  // a pattern adds none, so its bar lines are checked once, by themselves.
  std::vector<BarLines> bars_;
  int loopLine_ = 0;
};

}  // namespace

Sound SoundParser::Parse(std::string_view text, const std::string& fileName) {
  // Control characters mean this is not a description at all; say so rather than echo them.
  int line = 1;
  for (char c : text) {
    // Without the cast, bytes from 0x80 up could be negative and be rejected as control
    // characters. As written they pass, so UTF-8 comments are accepted.
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') ++line;
    else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7f) {
      throw SoundError(fileName, line, "not a text file (is this a .sound description?)");
    }
  }
  return Parser(fileName).Run(SplitLines(text));
}

Sound SoundParser::ParseFile(const std::string& path) {
  // Binary mode hands over the bytes as stored, leaving line ends to SplitLines. The path also
  // serves as the file name in every error.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SoundError(path, 0, "cannot open the file");
  std::ostringstream text;
  // An empty file yields an empty string, which then fails in Finish for having no notes.
  text << in.rdbuf();
  return Parse(text.str(), path);
}

}  // namespace synth
