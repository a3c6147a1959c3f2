// Where the game's own texts may break between lines, read as a reader of each language would.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include "engine/ui/text/JapaneseBreaks.h"
#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/Unicode.h"
#include "game/ShippedTexts.h"
#include "game/text/Readout.h"
#include "game/text/StringT.h"

using engine::BreakLevel;
using engine::LineBreaker;
using game::StringT;
namespace unicode = engine::unicode;

namespace {

// Writes the text as UTF-8 with a bar before each character whose break level is Preferred, so a
// failed check shows the lines as they would fall. Index 0 has nothing before it and is skipped.
// With "abcd" and breaks[2] Preferred the result is "ab|cd". The breaks need one entry per code
// point of the text.
std::string Marked(const std::u32string& text, const std::vector<BreakLevel>& breaks) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && breaks[i] == BreakLevel::Preferred) out += "|";
        unicode::AppendUtf8(out, text[i]);
    }
    return out;
}

// The ranges are whole Unicode blocks, ends included. The katakana one therefore also holds the
// long vowel mark U+30FC, which counts as part of a katakana word.
bool IsHiragana(char32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }
bool IsKatakana(char32_t cp) { return cp >= 0x30A0 && cp <= 0x30FF; }
bool IsKanji(char32_t cp) { return cp >= 0x4E00 && cp <= 0x9FFF; }

}  // namespace

TEST(ShippedTextBreaks, TheGamesNameNeverBreaksInAnyLanguage) {
    if (!LineBreaker::Available()) GTEST_SKIP() << "no ICU break data";
    const std::u32string first = U"Tiny";
    size_t seen = 0;
    // The bound is the number of languages; the minimum count at the end of the test repeats it,
    // so the two change together.
    for (int l = 0; l < 14; ++l) {
        const auto language = static_cast<StringT::Language>(l);
        for (const auto& t : testing_texts::ShippedTexts(StringT::Code(language))) {
            const std::u32string text = unicode::DecodeUtf8(t.text);
            const auto breaks = LineBreaker::LineBreaks(text, StringT::LocaleTag(language));
            // The search restarts one character further on, so a text that holds the name twice
            // has both places checked.
            for (size_t at = text.find(first); at != std::u32string::npos; at = text.find(first, at + 1)) {
                // "Tiny" takes four characters and the one at at + 4 is not compared, so a plain
                // space and a no-break space both match. The size check comes first, since "Isles"
                // fills at + 5 to at + 9.
                if (at + 10 > text.size() || text.compare(at + 5, 5, U"Isles") != 0) continue;
                ++seen;
                const size_t end = std::min(text.size(), at + std::u32string_view(U"Tiny Isles").size());
                // Starts at at + 1 because a line may begin with the name itself. Inside it the
                // level must be None, so even a fallback break fails.
                for (size_t i = at + 1; i < end; ++i)
                    EXPECT_EQ(breaks[i], BreakLevel::None)
                        << StringT::Code(language) << " " << t.where << ": the name may break in \"" << t.text << "\"";
            }
        }
    }
    // Without this count the test would pass when no text was found at all.
    EXPECT_GE(seen, 14u) << "every language welcomes the player by the game's name";
}

TEST(ShippedTextBreaks, JapaneseLinesNeverStartInsideAWord) {
    if (!LineBreaker::Available()) GTEST_SKIP() << "no ICU break data";
    // A line may start after a particle or an ending that closes a phrase, at a change of
    // script other than a kanji's own kana, or after punctuation, never inside a kana word.
    const std::u32string_view ends[] = {U"は", U"が", U"を", U"に", U"へ", U"と", U"で", U"も", U"の", U"や",
                                        U"か", U"ね", U"よ", U"ぞ", U"わ", U"ば", U"て", U"ず", U"な", U"ら", U"ど",
                                        U"り", U"って"};
    const auto texts = testing_texts::ShippedTexts("JPN");
    // A floor on the number of texts, so that a wrong assets folder fails here instead of leaving
    // the loop with nothing to check.
    ASSERT_GT(texts.size(), 200u);
    for (const auto& t : texts) {
        const std::u32string text = unicode::DecodeUtf8(t.text);
        const auto breaks = LineBreaker::LineBreaks(text, "ja");
        for (size_t i = 1; i < text.size(); ++i) {
            if (breaks[i] != BreakLevel::Preferred) continue;
            const char32_t a = text[i - 1], b = text[i];
            const std::u32string_view before = std::u32string_view(text).substr(0, i);
            bool endsPhrase = false;
            // Suffix test against each ending. The size comparison stands first because the
            // unsigned subtraction would wrap for an ending longer than the text before the break.
            for (auto e : ends) endsPhrase |= before.size() >= e.size() && before.substr(before.size() - e.size()) == e;
            // Both sides are kana and at least one is hiragana. A break between two katakana is
            // left to the word list below.
            const bool kanaSeam = (IsHiragana(a) || IsKatakana(a)) && (IsHiragana(b) || IsKatakana(b)) &&
                                  !(IsKatakana(a) && IsKatakana(b));
            EXPECT_FALSE(kanaSeam && !(IsHiragana(a) && endsPhrase)) << t.where << ": " << Marked(text, breaks);
            EXPECT_FALSE(IsKanji(a) && IsHiragana(b)) << t.where << ": a kanji and its kana apart: " << Marked(text, breaks);
            EXPECT_NE(b, U'を') << t.where << ": " << Marked(text, breaks);
            for (std::u32string_view word : engine::JapaneseBreaks::Words()) {
                // The earliest start from which the word could still lie across the break. For i =
                // 5 and a word of three, from is 3: starts at 3 and 4 straddle the break, while
                // one at 2 ends exactly there.
                const size_t from = i >= word.size() ? i - word.size() + 1 : 0;
                const size_t at = before.size() >= from ? std::u32string_view(text).find(word, from) : std::u32string::npos;
                EXPECT_FALSE(at != std::u32string::npos && at < i && i < at + word.size())
                    << t.where << ": " << Marked(text, breaks);
            }
        }
    }
}

TEST(ShippedTextBreaks, KoreanLinesStartOnlyAfterASpaceOrASign) {
    if (!LineBreaker::Available()) GTEST_SKIP() << "no ICU break data";
    // Keep-all: a word, whatever it mixes (하트 10개를, Tiny Isles에, 2시간), stays whole.
    const auto texts = testing_texts::ShippedTexts("KOR");
    ASSERT_GT(texts.size(), 200u);
    for (const auto& t : texts) {
        const std::u32string text = unicode::DecodeUtf8(t.text);
        const auto breaks = LineBreaker::LineBreaks(text, "ko");
        for (size_t i = 1; i < text.size(); ++i) {
            if (breaks[i] != BreakLevel::Preferred) continue;
            const auto a = static_cast<UChar32>(text[i - 1]), b = static_cast<UChar32>(text[i]);
            // Hangul syllables count as letters for ICU, so this catches a break inside a Korean
            // word as well as one between a digit and its counter.
            EXPECT_FALSE(u_isalnum(a) && u_isalnum(b)) << t.where << ": " << Marked(text, breaks);
        }
    }
}

TEST(ShippedTextBreaks, ATimeLeftNeverBreaksNorStartsALineApartFromTheWordBeforeIt) {
    if (!LineBreaker::Available()) GTEST_SKIP() << "no ICU break data";
    // Finds a text by the end of its where field, which is the file name, a space and the ID. The
    // callers pass the space too, so " time_hours" has to match a whole ID. The first match wins,
    // and an empty string means none.
    auto byId = [](const std::vector<testing_texts::ShippedText>& texts, const std::string& id) {
        for (const auto& t : texts)
            if (t.where.size() > id.size() && t.where.compare(t.where.size() - id.size(), id.size(), id) == 0) return t.text;
        return std::string();
    };
    size_t lines = 0;
    for (int l = 0; l < 14; ++l) {
        const auto language = static_cast<StringT::Language>(l);
        const auto texts = testing_texts::ShippedTexts(StringT::Code(language));
        const std::string hm = byId(texts, " time_hours_minutes"), h = byId(texts, " time_hours"), m = byId(texts, " time_minutes");
        ASSERT_FALSE(hm.empty() || h.empty() || m.empty()) << StringT::Code(language);
        for (const auto& t : texts) {
            if (t.text.find("{t}") == std::string::npos) continue;
            ++lines;
            // The longest waits the island shows, and the shortest forms.
            for (int64_t seconds : {23 * 3600 + 59 * 60, 18 * 3600, 59 * 60}) {
                // The three waits are 86340, 64800 and 3540 seconds: hours with minutes, whole
                // hours, and minutes under an hour.
                const std::string time = game::Readout::Duration(seconds, hm, h, m);
                std::string filled = t.text;
                const size_t byteAt = filled.find("{t}");
                filled.replace(byteAt, 3, time);
                const std::u32string text = unicode::DecodeUtf8(filled);
                // Breaks are indexed by code point but find gives a byte offset, so the part
                // before the time is decoded and counted. The cut falls at an ASCII brace and
                // cannot split a character.
                const size_t at = unicode::DecodeUtf8(filled.substr(0, byteAt)).size();
                // One past the time's last character. The loop below begins at the time's first
                // character, so a break between the time and the word before it fails too, while
                // one right after the time is allowed.
                const size_t end = at + unicode::DecodeUtf8(time).size();
                const auto breaks = LineBreaker::LineBreaks(text, StringT::LocaleTag(language));
                // Only a word too long for any line is cut inside (a fallback break), times as well.
                for (size_t i = std::max<size_t>(at, 1); i < end; ++i)
                    EXPECT_NE(breaks[i], BreakLevel::Preferred)
                        << StringT::Code(language) << " " << t.where << ": " << Marked(text, breaks);
            }
        }
    }
    EXPECT_GE(lines, 14u * 4) << "the island's waits and the upgrade's time are read in every language";
}
