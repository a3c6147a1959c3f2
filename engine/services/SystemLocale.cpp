/*
 * Copies SDL's preferred locales into owned strings and frees SDL's array; a null answer gives an
 * empty list.
 */
#include "engine/services/SystemLocale.h"

#include <SDL.h>

namespace engine {

std::vector<SystemLocale> PreferredLocales() {
    std::vector<SystemLocale> result;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return result;
    // A null language ends the array.
    for (SDL_Locale* l = locales; l->language; ++l) result.push_back({l->language, l->country ? l->country : ""});
    SDL_free(locales);
    return result;
}

}  // namespace engine
