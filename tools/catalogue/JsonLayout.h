#pragma once
// Writes JSON the way catalogue files are laid out by hand: a list or object that fits on
// one line stays on one line, anything longer gets one member a line, indented by two.
#include <string>

#include "engine/core/ClassRegistry.h"

namespace catalogue {

std::string LayoutJson(const engine::Json& j, size_t width = 100);

}  // namespace catalogue
