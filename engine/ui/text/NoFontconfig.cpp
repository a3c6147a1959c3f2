// Linked instead of FontconfigFinder.cpp in builds without fontconfig (the browser's).
#include "engine/ui/text/FontFinder.h"

namespace engine {

std::unique_ptr<FontFinder> CreateFontconfigFinder() { return nullptr; }

}  // namespace engine
