#pragma once
// Where text may be split: grapheme clusters and line-break opportunities from ICU, with the
// tailoring each language's readers expect:
//   - Japanese breaks between phrases (ICU's lw=phrase), with strict kinsoku, never inside
//     a word ICU's dictionary does not know (JapaneseBreaks);
//   - Korean keeps words whole and breaks at spaces (CSS keep-all);
//   - Thai, Lao, Khmer and Burmese break between words found by ICU's dictionaries;
//   - everything else follows the Unicode line-breaking rules.
// Phrase and keep-all breaks are "preferred"; the standard rules are still there as
// "fallback" breaks for a word or phrase wider than the whole line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BreakLevel : uint8_t {
    None,      // never a line start
    Fallback,  // only when a phrase or word does not fit a line on its own
    Preferred,
};

class LineBreaker {
public:
    // The ICU locale for a label's language: a BCP 47 tag ("th", "zh-Hant", "pt-BR") or one of
    // the short hints "JP", "KO"/"KR", "CN", "TW". Empty or unknown: the root rules.
    static std::string IcuLocale(std::string_view language);

    // For each character index i, how good a line start it is. Index 0 is never one.
    // Mandatory breaks (after a newline) are Preferred too; the layout handles newlines itself.
    static std::vector<BreakLevel> LineBreaks(std::u32string_view text, std::string_view language);
    // For each character index i, whether an extended grapheme cluster begins there.
    static std::vector<bool> ClusterStarts(std::u32string_view text);

    // Whether ICU is there with its break data; false falls back to breaking after spaces.
    static bool Available();
    // Drops the iterators made so far, so the next ones see break data that has arrived
    // since (a dictionary fetched after the first frame).
    static void ForgetIterators();
};

}  // namespace engine
