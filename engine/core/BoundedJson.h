#pragma once
// Parsing JSON that comes from outside the game's own content (the stored save record):
// size and nesting are checked before the parser sees the text, so a hostile text can
// neither exhaust the stack nor the memory, and a number too large for a double is read
// as the largest one of its sign instead of making the whole text unreadable.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

struct JsonLimits {
    std::size_t maxBytes = 8u << 20;
    int maxDepth = 32;
};

struct BoundedParse {
    bool ok = false;
    std::string error;            // why the text was refused, when !ok
    std::size_t hugeNumbers = 0;  // numbers beyond a double's range, read as the largest double
    // Members named twice in one object (the parser keeps the last): the text is not what
    // any writer of it meant, so a reader can say so.
    std::size_t duplicateMembers = 0;
    std::string firstDuplicate;
};

BoundedParse ParseBoundedJson(std::string_view text, const JsonLimits& limits, Json& out);

}  // namespace engine
