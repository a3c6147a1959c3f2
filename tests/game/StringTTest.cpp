#include <gtest/gtest.h>

#include "game/text/StringT.h"

using game::StringT;
using Language = StringT::Language;

namespace {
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
    for (const Case& c : cases)
        EXPECT_EQ(StringT::FromLocale(c.language, c.country), c.expected) << c.language << "_" << c.country;
    Language l;
    EXPECT_TRUE(StringT::FromCode("jpn", l));
    EXPECT_EQ(l, Language::JPN);
    EXPECT_FALSE(StringT::FromCode("klingon", l));
}
