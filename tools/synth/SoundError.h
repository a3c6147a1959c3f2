#pragma once
// A problem in a sound description, already worded as "file:line: what is wrong".
#include <stdexcept>
#include <string>

namespace synth {

class SoundError : public std::runtime_error {
 public:
  SoundError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what),
        line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

}  // namespace synth
