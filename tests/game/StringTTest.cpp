/*
 * Covers how the game chooses and formats text by language: lookup with English as the fallback,
 * mapping of system locales and codes, the tags that steer the engine's fonts and line breaking,
 * and number formats that ignore the language. StringT::language is static and outlives a test, so
 * the tests that change it put it back before they end.
 */
#include <gtest/gtest.h>

#include "game/text/StringT.h"

#include <set>

#include "engine/ui/text/FontLibrary.h"
#include "engine/ui/text/LineBreaker.h"
#include "game/text/Readout.h"

using game::StringT;
using Language = StringT::Language;

namespace {
// Puts English back when the test's scope ends, whichever way it is left.
struct LanguageGuard {
    ~LanguageGuard() { StringT::language = Language::EN; }
};
}  // namespace

TEST(StringT, GetFallsBackToEnglishOnlyWhenTheLanguageIsEmpty) {
    LanguageGuard guard;
    StringT filled;
    filled.EN = "Build";
    filled.FR = "Construire";
    filled.THAI = "สร้าง";
    StringT englishOnly;
    englishOnly.EN = "Map";
    // French is filled and English is not, so asking for English gives an empty text: the fallback
    // goes towards English and never borrows from another language.
    StringT empty;
    empty.FR = "Carte";

    struct Case {
        int language;
        const StringT& text;
        const char* expected;
    } cases[] = {
        {0, filled, "Build"},       {2, filled, "Construire"}, {13, filled, "สร้าง"},
        {2, englishOnly, "Map"},    {0, empty, ""},            {14, filled, "Build"},
        {-1, filled, "Build"},      {7, filled, "Build"},
    };
    // 14 and -1 lie outside the languages' range of 0 to 13 and read as English, as does 7, a
    // language for which "filled" has no text.
    for (const Case& c : cases) {
        StringT::language = static_cast<Language>(c.language);
        EXPECT_EQ(c.text.Get(), c.expected) << "language " << c.language;
        EXPECT_EQ(static_cast<std::string>(c.text), c.expected);
    }
}

TEST(StringT, SystemLocalesMapToTheGamesLanguages) {
    struct Case {
        const char* language;
        const char* country;
        Language expected;
    } cases[] = {
        {"ja", "", Language::JPN}, {"pt", "BR", Language::ptBR}, {"pt", "PT", Language::ptBR},
        {"zh", "TW", Language::CNTaiwan}, {"zh", "CN", Language::CNSimplified}, {"zh", "", Language::CNSimplified},
        {"th", "", Language::THAI}, {"vi", "VN", Language::VIET}, {"ko", "", Language::KOR},
        {"de", "AT", Language::GER}, {"nl", "", Language::EN}, {"EN", "US", Language::EN},
    };
    // In these cases the country matters for Chinese alone: TW gives the traditional script, CN or
    // no country the simplified one. Portuguese maps to ptBR for both countries, and an
    // unsupported language such as nl becomes English.
    for (const Case& c : cases)
        EXPECT_EQ(StringT::FromLocale(c.language, c.country), c.expected) << c.language << "_" << c.country;
    // Has no value until FromCode succeeds, so it is read after the successful call and not after
    // the failing one.
    Language l;
    EXPECT_TRUE(StringT::FromCode("jpn", l));
    EXPECT_EQ(l, Language::JPN);
    EXPECT_FALSE(StringT::FromCode("klingon", l));
}

TEST(StringT, EachLanguageHasTheTagItsLinesAndFacesFollow) {
    using L = StringT::Language;
    std::set<std::string> tags;
    // A set drops duplicates, so two languages with one tag would leave fewer than 14 entries.
    for (int i = 0; i < 14; ++i) tags.insert(StringT::LocaleTag(static_cast<L>(i)));
    EXPECT_EQ(tags.size(), 14u) << "two languages share a tag";
    // Traditional Chinese is drawn with its own face, and each CJK language with its own.
    const struct {
        L language;
        engine::FontRole role;
        const char* icu;
    } cases[] = {{L::CNTaiwan, engine::FontRole::TraditionalChinese, "zh-Hant"},
                 {L::CNSimplified, engine::FontRole::Chinese, "zh-Hans"},
                 {L::JPN, engine::FontRole::Japanese, "ja"},
                 {L::KOR, engine::FontRole::Korean, "ko"},
                 {L::THAI, engine::FontRole::Japanese, "th"}};
    // Thai is not a CJK language but still gets a role here, the Japanese one, while its line
    // breaking keeps its own locale.
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FontLibrary::CjkRoleFor(StringT::LocaleTag(c.language)), c.role) << StringT::Code(c.language);
        EXPECT_EQ(engine::LineBreaker::IcuLocale(StringT::LocaleTag(c.language)), c.icu) << StringT::Code(c.language);
    }
}

TEST(StringT, NumbersCountersCountdownsAndDatesReadTheSameInEveryLanguage) {
    // Restored by hand in the last line. That line is reached even after a failure, because
    // EXPECT, unlike ASSERT, does not leave the function.
    const StringT::Language before = StringT::language;
    for (int i = 0; i < 14; ++i) {
        StringT::language = static_cast<StringT::Language>(i);
        EXPECT_EQ(game::Readout::Number(12000), "12000");  // no grouping
        EXPECT_EQ(game::Readout::Number(-5), "-5");
        EXPECT_EQ(game::Readout::Counter(4, 10), "4 / 10");
        // Minutes and seconds are padded to two digits, while the date below keeps 3 and 7
        // unpadded.
        EXPECT_EQ(game::Readout::Countdown(4, 0), "04: 00");
        EXPECT_EQ(game::Readout::Date(3, 7, 2026), "3 . 7 . 2026");
    }
    StringT::language = before;
}
