#pragma once
// A soft feedback delay; each repeat is a little darker than the one before.
#include <cstddef>
#include <vector>

namespace synth {

class Echo {
 public:
  Echo(double delaySeconds, double feedback, double damp);
  float Process(int channel, float input);

 private:
  std::vector<float> buffers_[2];
  size_t index_[2] = {0, 0};
  float lowpass_[2] = {0.0f, 0.0f};
  float feedback_;
  float damp_;
};

}  // namespace synth
