/*
 * Demotes line-break opportunities that would split a Japanese word. KeepWordsWhole receives
 * levels already filled in by the line breaker and works in two passes: the first judges the
 * characters on both sides of a Preferred break, the second looks up a fixed word list. Both go
 * through the same lowering step, which turns Preferred into Fallback and leaves other levels
 * alone, so neither pass can add a break or undo the other.
 */
#include "engine/ui/text/JapaneseBreaks.h"

#include <array>

namespace engine {
namespace {

bool IsHiragana(char32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }
bool IsKatakana(char32_t cp) { return (cp >= 0x30A0 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF); }
bool IsKana(char32_t cp) { return IsHiragana(cp) || IsKatakana(cp); }
// The iteration mark counts as kanji, so a break in 時々|は is treated like one after an ordinary
// kanji.
bool IsKanji(char32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           cp == 0x3005;  // 々
}

// What a phrase may end in before a break between two kana.
constexpr std::array<std::u32string_view, 28> kPhraseEnds{
    U"は", U"が", U"を", U"に", U"へ", U"と", U"で", U"も", U"の", U"や", U"か", U"ね", U"よ", U"ぞ",
    U"わ", U"ば", U"て", U"ず", U"な", U"から", U"まで", U"より", U"けど", U"たら", U"なら", U"ので", U"のに", U"って",
};

// The size test must come first: substr throws when its start, wrapped around by the unsigned
// subtraction, lies past the end.
bool EndsAPhrase(std::u32string_view before) {
    for (std::u32string_view end : kPhraseEnds)
        if (before.size() >= end.size() && before.substr(before.size() - end.size()) == end) return true;
    return false;
}

}  // namespace

const std::vector<std::u32string_view>& JapaneseBreaks::Words() {
    static const std::vector<std::u32string_view> words{
        // Cut after a kana that is also a particle.
        U"もどらない", U"はらっぱ", U"ねがいごと", U"ながれ", U"かしげ", U"やさしく", U"かぶって", U"かえり道",
        U"はずかしがりや", U"いかだ", U"なかよく", U"のは",
        // Names and compounds cut by the dictionary.
        U"みどり島", U"もり島", U"いわ島", U"あき島", U"きのこ島", U"かいぞく島", U"ビーチ島", U"ハート島",
        U"おちば山", U"観覧車", U"時計塔", U"見張り番", U"効果音", U"何匹", U"何回", U"こんらん中", U"年上",
        U"2匹分", U"まっ黄色", U"ふた組", U"海賊船", U"釣り人", U"釣り上げ", U"にじ色", U"建てかえる",
        U"二階建て", U"順番待ち", U"乗組員",
    };
    return words;
}

void JapaneseBreaks::KeepWordsWhole(std::u32string_view text, std::vector<BreakLevel>& breaks) {
    auto lower = [&breaks](size_t i) {
        if (breaks[i] == BreakLevel::Preferred) breaks[i] = BreakLevel::Fallback;
    };
    for (size_t i = 1; i < text.size() && i < breaks.size(); ++i) {
        if (breaks[i] != BreakLevel::Preferred) continue;
        // For はこ|わして the text before the break ends in こ, which is no phrase end, so the break is
        // lowered; in ほんを|よむ it ends in を and stays Preferred.
        const char32_t a = text[i - 1], b = text[i];
        if (IsKanji(a) && IsHiragana(b)) lower(i);
        else if (a == U'お' || b == U'を') lower(i);
        else if (IsKana(a) && IsKana(b) && !(IsKatakana(a) && IsKatakana(b)) &&
                 !(IsHiragana(a) && EndsAPhrase(text.substr(0, i))))
            lower(i);
    }
    for (std::u32string_view word : Words())
        for (size_t at = text.find(word); at != std::u32string_view::npos; at = text.find(word, at + 1))
            for (size_t i = at + 1; i < at + word.size(); ++i) lower(i);
}

}  // namespace engine
