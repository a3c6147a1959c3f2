#pragma once
// Parsing the JSON of the game's own content files (scenes, templates, catalogues, clips,
// animators). A text that is not JSON, or holds a number too large for a double, is one
// error in the file's ReadContext that names the JSON path where the parser stopped and its
// line and column, so a designer can find it; it never throws.
#include <optional>
#include <string>

#include "engine/core/ClassRegistry.h"

namespace engine {

std::optional<Json> ParseContentJson(const std::string& text, ReadContext& ctx);

}  // namespace engine
