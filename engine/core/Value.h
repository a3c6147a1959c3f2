#pragma once
// The argument of an operation called by name: none, or one int, float, bool or string.
#include <string>
#include <variant>

namespace engine {

using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

enum class ArgKind { None, Int, Float, Bool, String };

const char* ArgKindName(ArgKind kind);
ArgKind KindOf(const OpArg& arg);
std::string ArgToString(const OpArg& arg);

// Converts an argument to the kind an operation takes; int to float is allowed.
bool ConvertArg(const OpArg& in, ArgKind want, OpArg& out);

}  // namespace engine
