/*
 * Tells which kind of value an OpArg holds, prints it and converts it to the kind an operation
 * takes. The other functions get the kind from KindOf before they read the variant.
 */
#include "engine/core/Value.h"

#include <fmt/format.h>

namespace engine {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
    }
    return "?";
}

// The cast works only while ArgKind lists its members in the order of OpArg's alternatives: a bool
// has index 3, and ArgKind::Bool is 3.
ArgKind KindOf(const OpArg& arg) { return static_cast<ArgKind>(arg.index()); }

std::string ArgToString(const OpArg& arg) {
    switch (KindOf(arg)) {
        case ArgKind::None: return "";
        case ArgKind::Int: return std::to_string(std::get<int>(arg));
        case ArgKind::Float: return fmt::format("{}", std::get<float>(arg));
        case ArgKind::Bool: return std::get<bool>(arg) ? "true" : "false";
        case ArgKind::String: return std::get<std::string>(arg);
    }
    return "";
}

bool ConvertArg(const OpArg& in, ArgKind want, OpArg& out) {
    ArgKind have = KindOf(in);
    if (have == want) {
        out = in;
        return true;
    }
    // The only widening: int 3 becomes 3.0f, while a float offered for an int falls through to
    // false.
    if (want == ArgKind::Float && have == ArgKind::Int) {
        out = static_cast<float>(std::get<int>(in));
        return true;
    }
    if (want == ArgKind::None) {
        out = std::monostate{};
        return have == ArgKind::None;
    }
    return false;
}

}  // namespace engine
