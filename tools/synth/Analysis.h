#pragma once
// What a finished sound measures like, and whether it is fit to ship: level, clicks,
// DC, the loop seam, and the pitch of each note heard.
#include <string>
#include <vector>

#include "AudioBuffer.h"

namespace synth {

struct HeardNote {
  double seconds = 0.0;  // onset
  double hz = 0.0;       // strongest partial after the onset (0: silent)
};

struct Report {
  double seconds = 0.0;
  int channels = 1;
  bool loop = false;
  double peak = 0.0;  // linear, 0..1
  double rms = 0.0;
  double dcOffset = 0.0;
  double loudness = -120.0;  // LUFS, loudest 400 ms
  double maxJump = 0.0;      // largest sample-to-sample step
  double maxJumpAt = 0.0;
  double clickRatio = 0.0;  // worst isolated spike against its surroundings (a click stands out)
  double clickLevel = 0.0;
  double clickAt = 0.0;
  double startLevel = 0.0;  // |first sample|
  double endLevel = 0.0;    // |last sample|
  double seamJump = 0.0;    // |last - first|: what a looping player steps across
  double typicalJump = 0.0; // 99.9th percentile of the steps inside the sound
  std::vector<HeardNote> notes;
};

class Analysis {
 public:
  // A spike this many times larger than everything around it, and loud enough to hear, is a click.
  static constexpr double kClickRatio = 3.0;
  static constexpr double kClickLevel = 0.005;

  static Report Measure(const AudioBuffer& audio, bool loop);
  // Onsets and the pitch heard after each (fills report.notes); slower, so only on request.
  static void HearNotes(const AudioBuffer& audio, Report& report);
  // Every reason the sound is not fit to ship; empty when it is.
  static std::vector<std::string> Problems(const Report& report);
  static std::string Describe(const Report& report);
};

}  // namespace synth
