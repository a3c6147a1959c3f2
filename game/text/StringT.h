#pragma once
// One text in the game's fourteen languages. Get() gives the current language's text,
// falling back to English when that one is empty.
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace game {

struct StringT {
    enum class Language { EN, SP, FR, ptBR, RU, CNSimplified, CNTaiwan, JPN, GER, ITA, KOR, VIET, MY, THAI };

    static inline Language language = Language::EN;

    std::string ID;
    std::string EN, SP, FR, ptBR, RU, CNSimplified, CNTaiwan, JPN, GER, ITA, KOR, VIET, MY, THAI;

    std::string Get() const;
    std::string ToString() const { return Get(); }
    operator std::string() const { return Get(); }

    // The language for a locale such as "ja", "pt_BR", "zh-TW"; English when none matches.
    static Language FromLocale(const std::string& language, const std::string& country);
    // The language of the first of the system's preferred locales that the game has.
    static Language FromSystem();
    // "EN", "JPN", ... as in the catalogues, or nothing when unknown.
    static bool FromCode(const std::string& code, Language& out);
    static const char* Code(Language language);
    // The language as a BCP 47 tag ("ja", "zh-Hant", "th"): labels break lines and pick
    // their faces by it.
    static const char* LocaleTag(Language language);

    static void Describe(engine::RecordBuilder<StringT>& r);
};

}  // namespace game

// In the header: every file that reads or writes the enum must see its names.
TINY_ENUM(game::StringT::Language, {"EN", 0}, {"SP", 1}, {"FR", 2}, {"ptBR", 3}, {"RU", 4}, {"CNSimplified", 5},
          {"CNTaiwan", 6}, {"JPN", 7}, {"GER", 8}, {"ITA", 9}, {"KOR", 10}, {"VIET", 11}, {"MY", 12}, {"THAI", 13});
