#pragma once
// Where a Japanese line must not break although ICU's phrase breaking offers it. ICU 72 finds
// phrases by its dictionary, and a text written mostly in hiragana (as a children's game
// is) holds words it does not know, which it then cuts: 引っこ|して, ひら|こう, はこ|わして.
// A reader never expects a line to start inside a word, so those breaks become fallbacks:
//   - between a kanji and the hiragana after it (okurigana, or a word and its particle);
//   - between two kana, unless the text before ends in a particle or a conjunctive ending
//     (が, を, に, の, は, て, から...), or both are katakana (ICU knows loanwords well);
//   - after the prefix お and before the particle を;
//   - inside the words of a short list of our own that ICU cuts at a particle-like kana
//     (もどらない after も, はらっぱ after は) or a compound (観覧車, 時計塔).
#include <string_view>
#include <vector>

#include "engine/ui/text/LineBreaker.h"

namespace engine {

class JapaneseBreaks {
public:
    // Lowers the Preferred breaks of `breaks` (one per character of `text`) that fall inside a word.
    static void KeepWordsWhole(std::u32string_view text, std::vector<BreakLevel>& breaks);
    // The words that never break inside, whatever ICU says.
    static const std::vector<std::u32string_view>& Words();
};

}  // namespace engine
