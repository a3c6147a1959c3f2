#pragma once
// A small room: eight damped combs into four allpasses per side (the classic Freeverb layout).
#include <cstddef>
#include <vector>

#include "Sound.h"

namespace synth {

class Reverb {
 public:
  explicit Reverb(const ReverbSettings& settings);
  void Process(float inLeft, float inRight, float& outLeft, float& outRight);

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0.0f;
  };
  struct Allpass {
    std::vector<float> buffer;
    size_t index = 0;
  };
  float ProcessSide(float input, Comb* combs, Allpass* allpasses);

  Comb combs_[2][8];
  Allpass allpasses_[2][4];
  float feedback_;
  float damp_;
};

}  // namespace synth
