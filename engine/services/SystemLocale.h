#pragma once
// The locales the player's system prefers, most preferred first (from the desktop's
// language settings). Empty when the system says nothing.
#include <string>
#include <vector>

namespace engine {

struct SystemLocale {
    std::string language;  // "ja", "pt", "zh"
    std::string country;   // "BR", "TW"; empty when the locale names none
};

std::vector<SystemLocale> PreferredLocales();

}  // namespace engine
