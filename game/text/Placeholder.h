#pragma once
// Puts a value where a text says "{key}". Korean texts write the two forms of a particle
// after the placeholder ("{name}을(를)", "{name}(으)로"), and the one the value's last
// syllable takes is kept: 을/를, 이/가, 은/는, 과/와 by whether it ends in a consonant,
// 으로/로 also taking 로 after ㄹ. A value whose ending cannot be told (a Latin word) keeps
// both forms, which every reader still understands.
#include <string>
#include <string_view>

namespace game::Placeholder {

std::string Put(std::string_view pattern, std::string_view key, std::string_view value);

// Whether the word ends in a consonant (a Hangul syllable with a final, or a digit read
// in Korean: 0 영, 1 일, 3 삼, 6 육, 7 칠, 8 팔, 10 십); `rieul` is set when that final is ㄹ.
// False with `known` false when the ending is neither Hangul nor a digit.
bool EndsInConsonant(std::string_view word, bool& known, bool& rieul);

}  // namespace game::Placeholder
