#include "game/text/StringT.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace game {
using engine::RecordBuilder;

namespace {

struct LanguageRow {
    StringT::Language language;
    const char* code;
    std::string StringT::*text;
};

const LanguageRow kLanguages[] = {
    {StringT::Language::EN, "EN", &StringT::EN},
    {StringT::Language::SP, "SP", &StringT::SP},
    {StringT::Language::FR, "FR", &StringT::FR},
    {StringT::Language::ptBR, "ptBR", &StringT::ptBR},
    {StringT::Language::RU, "RU", &StringT::RU},
    {StringT::Language::CNSimplified, "CNSimplified", &StringT::CNSimplified},
    {StringT::Language::CNTaiwan, "CNTaiwan", &StringT::CNTaiwan},
    {StringT::Language::JPN, "JPN", &StringT::JPN},
    {StringT::Language::GER, "GER", &StringT::GER},
    {StringT::Language::ITA, "ITA", &StringT::ITA},
    {StringT::Language::KOR, "KOR", &StringT::KOR},
    {StringT::Language::VIET, "VIET", &StringT::VIET},
    {StringT::Language::MY, "MY", &StringT::MY},
    {StringT::Language::THAI, "THAI", &StringT::THAI},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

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

const char* StringT::FontHint(Language l) {
    switch (l) {
        case Language::JPN: return "JP";
        case Language::KOR: return "KO";
        case Language::CNSimplified: return "CN";
        case Language::CNTaiwan: return "TW";
        default: return "";
    }
}

StringT::Language StringT::FromLocale(const std::string& lang, const std::string& country) {
    std::string l = Lower(lang), c = Lower(country);
    if (l == "es") return Language::SP;
    if (l == "fr") return Language::FR;
    if (l == "pt") return Language::ptBR;
    if (l == "ru") return Language::RU;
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

StringT::Language StringT::FromSystem() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    Language result = Language::EN;
    if (locales) {
        for (SDL_Locale* l = locales; l->language; ++l) {
            if (Lower(l->language) == "en") break;
            Language found = FromLocale(l->language, l->country ? l->country : "");
            if (found != Language::EN) {
                result = found;
                break;
            }
        }
        SDL_free(locales);
    }
    return result;
}

}  // namespace game

