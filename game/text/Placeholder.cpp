#include "game/text/Placeholder.h"

#include <array>

namespace game::Placeholder {
namespace {

// The last code point of UTF-8 text that is not closing punctuation or a space.
char32_t LastLetter(std::string_view s) {
    size_t end = s.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        const auto lead = static_cast<unsigned char>(s[start]);
        char32_t cp = 0;
        const size_t length = end - start;
        if (length == 1) cp = lead;
        else if (length == 2) cp = lead & 0x1F;
        else if (length == 3) cp = lead & 0x0F;
        else cp = lead & 0x07;
        for (size_t i = start + 1; i < end; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        const bool skipped = cp == ' ' || cp == ')' || cp == ']' || cp == '"' || cp == '\'' || cp == '!' ||
                             cp == '?' || cp == '.' || cp == 0x201D || cp == 0x2019 || cp == 0x300D || cp == 0x300F;
        if (!skipped) return cp;
        end = start;
    }
    return 0;
}

struct Pair {
    std::string_view written;    // as the text writes it after the placeholder
    std::string_view consonant;  // after a final consonant
    std::string_view vowel;      // after a vowel (and for 으로, after ㄹ)
    bool rieulTakesVowel = false;
};

// Either order of the pair means the same; "(으)로" is the usual way to write the last one.
constexpr std::array<Pair, 11> kPairs{{
    {"을(를)", "을", "를"},
    {"를(을)", "을", "를"},
    {"이(가)", "이", "가"},
    {"가(이)", "이", "가"},
    {"은(는)", "은", "는"},
    {"는(은)", "은", "는"},
    {"과(와)", "과", "와"},
    {"와(과)", "과", "와"},
    {"(으)로", "으로", "로", true},
    {"으로(로)", "으로", "로", true},
    {"로(으로)", "으로", "로", true},
}};

}  // namespace

bool EndsInConsonant(std::string_view word, bool& known, bool& rieul) {
    known = true;
    rieul = false;
    const char32_t last = LastLetter(word);
    if (last >= 0xAC00 && last <= 0xD7A3) {
        const int final = static_cast<int>((last - 0xAC00) % 28);
        rieul = final == 8;
        return final != 0;
    }
    if (last >= '0' && last <= '9') {
        // 영 일 이 삼 사 오 육 칠 팔 구; a ten, hundred... ends in 0 and reads 십, 백, 천 (all
        // with a final), 만 too, so 0 has one whatever comes before it.
        static constexpr bool kFinal[10] = {true, true, false, true, false, false, true, true, true, false};
        rieul = last == '1' || last == '7' || last == '8';
        return kFinal[last - '0'];
    }
    known = false;
    return false;
}

std::string Put(std::string_view pattern, std::string_view key, std::string_view value) {
    const std::string mark = "{" + std::string(key) + "}";
    bool known = false, rieul = false;
    const bool consonant = EndsInConsonant(value, known, rieul);
    std::string out;
    out.reserve(pattern.size() + value.size());
    size_t from = 0;
    for (size_t at = pattern.find(mark); at != std::string_view::npos; at = pattern.find(mark, from)) {
        out.append(pattern.substr(from, at - from));
        out.append(value);
        from = at + mark.size();
        if (!known) continue;
        for (const Pair& pair : kPairs) {
            if (pattern.substr(from, pair.written.size()) != pair.written) continue;
            const bool takesConsonantForm = consonant && !(pair.rieulTakesVowel && rieul);
            out.append(takesConsonantForm ? pair.consonant : pair.vowel);
            from += pair.written.size();
            break;
        }
    }
    out.append(pattern.substr(from));
    return out;
}

}  // namespace game::Placeholder
