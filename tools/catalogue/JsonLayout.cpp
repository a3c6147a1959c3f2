/*
 * Each value is first rendered on a single line by Compact; Emit keeps that text if it fits in the
 * room left, or else opens the value and repeats the test for each member one level deeper.
 * LayoutJson starts this at column 0 and ends the text with a newline.
 */
#include "JsonLayout.h"
#include "engine/core/Codecs.h"

namespace catalogue {
namespace {

using engine::Json;

// Columns of UTF-8 text: continuation bytes take no column.
size_t Columns(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Compact(const Json& j) {
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string out = "{";
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it != j.begin()) out += ", ";
            out += Json(it.key()).dump() + ": " + Compact(it.value());
        }
        return out + "}";
    }
    if (j.is_array()) {
        if (j.empty()) return "[]";
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Compact(j[i]);
        return out + "]";
    }
    return j.dump();
}

// used is the column where the value starts, after indentation and key; indent is where its
// closing bracket goes. With width 100 and used 10, 89 columns of compact text stay on the line
// (10 + 89 + 1 = 100) and 90 are broken up.
void Emit(const Json& j, size_t indent, size_t used, size_t width, std::string& out) {
    std::string compact = Compact(j);
    // The trailing comma counts too, so a line never ends past the width.
    if (!j.is_structured() || j.empty() || used + Columns(compact) + 1 <= width) {
        out += compact;
        return;
    }
    std::string inner(indent + 2, ' ');
    bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += inner;
        size_t at = inner.size();
        if (object) {
            std::string key = Json(it.key()).dump() + ": ";
            out += key;
            at += Columns(key);
        }
        Emit(it.value(), indent + 2, at, width, out);
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (object ? "}" : "]");
}

}  // namespace

std::string LayoutJson(const Json& j, size_t width) {
    std::string out;
    Emit(j, 0, 0, width, out);
    return out + "\n";
}

}  // namespace catalogue
