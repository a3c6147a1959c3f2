/*
 * One table ties each language to its code, its locale tag and the StringT member holding its
 * text, and most functions here are lookups in it. Get picks the text for the current language,
 * FromCode and Code translate to and from the stored form, and FromSystem chooses a language from
 * the device's preferences. English is the fallback throughout.
 */
#include "game/text/StringT.h"

#include "engine/core/Codecs.h"
#include "engine/services/SystemLocale.h"

#include <algorithm>
#include <cctype>

namespace game {
using engine::RecordBuilder;

namespace {

struct LanguageRow {
    StringT::Language language;
    const char* code;
    const char* locale;  // BCP 47: what the text renderer breaks lines and picks faces by
    std::string StringT::*text;
};

// The rows must stay in the order of the enum's values, since Get, Code and LocaleTag use the
// value as an index. The codes also serve as field names in Describe and as the stored setting, so
// changing one cuts off existing data.
const LanguageRow kLanguages[] = {
    {StringT::Language::EN, "EN", "en", &StringT::EN},
    {StringT::Language::SP, "SP", "es", &StringT::SP},
    {StringT::Language::FR, "FR", "fr", &StringT::FR},
    {StringT::Language::ptBR, "ptBR", "pt-BR", &StringT::ptBR},
    {StringT::Language::RU, "RU", "ru", &StringT::RU},
    {StringT::Language::CNSimplified, "CNSimplified", "zh-Hans", &StringT::CNSimplified},
    {StringT::Language::CNTaiwan, "CNTaiwan", "zh-Hant", &StringT::CNTaiwan},
    {StringT::Language::JPN, "JPN", "ja", &StringT::JPN},
    {StringT::Language::GER, "GER", "de", &StringT::GER},
    {StringT::Language::ITA, "ITA", "it", &StringT::ITA},
    {StringT::Language::KOR, "KOR", "ko", &StringT::KOR},
    {StringT::Language::VIET, "VIET", "vi", &StringT::VIET},
    {StringT::Language::MY, "MY", "ms", &StringT::MY},
    {StringT::Language::THAI, "THAI", "th", &StringT::THAI},
};

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// An untranslated text falls back to English. Index 0 is English itself, so it skips the table.
std::string StringT::Get() const {
    int index = static_cast<int>(language);
    if (index >= 1 && index <= 13) {
        const std::string& text = this->*kLanguages[index].text;
        if (!text.empty()) return text;
    }
    return EN;
}

void StringT::Describe(RecordBuilder<StringT>& r) {
    r.Field("ID", &StringT::ID);
    for (const LanguageRow& row : kLanguages) r.Field(row.code, row.text);
}

// Case is ignored, so "jpn" finds JPN. When nothing matches, as with an empty code, out is left
// unchanged.
bool StringT::FromCode(const std::string& code, Language& out) {
    for (const LanguageRow& row : kLanguages)
        if (Lower(code) == Lower(row.code)) {
            out = row.language;
            return true;
        }
    return false;
}

const char* StringT::Code(Language l) {
    int index = static_cast<int>(l);
    return index >= 0 && index < 14 ? kLanguages[index].code : "EN";
}

const char* StringT::LocaleTag(Language l) {
    int index = static_cast<int>(l);
    return index >= 0 && index < 14 ? kLanguages[index].locale : "en";
}

// Expects the bare language part, such as "pt"; any region of Portuguese gives ptBR.
StringT::Language StringT::FromLocale(const std::string& lang, const std::string& country) {
    std::string l = Lower(lang), c = Lower(country);
    if (l == "es") return Language::SP;
    if (l == "fr") return Language::FR;
    if (l == "pt") return Language::ptBR;
    if (l == "ru") return Language::RU;
    // The second argument may also carry the script "hant". Chinese with any other value, or none,
    // becomes Simplified.
    if (l == "zh") return (c == "tw" || c == "hk" || c == "mo" || c == "hant") ? Language::CNTaiwan : Language::CNSimplified;
    if (l == "ja") return Language::JPN;
    if (l == "de") return Language::GER;
    if (l == "it") return Language::ITA;
    if (l == "ko") return Language::KOR;
    if (l == "vi") return Language::VIET;
    if (l == "ms") return Language::MY;
    if (l == "th") return Language::THAI;
    return Language::EN;
}

// Takes the first preference the game has: Dutch then German gives German. English ends the
// search, so Dutch, English, German gives English. Past that check, an EN from FromLocale can only
// mean an unsupported language, and the loop moves on.
StringT::Language StringT::FromSystem() {
    for (const engine::SystemLocale& l : engine::PreferredLocales()) {
        if (Lower(l.language) == "en") break;
        Language found = FromLocale(l.language, l.country);
        if (found != Language::EN) return found;
    }
    return Language::EN;
}

}  // namespace game

