#include "engine/core/BoundedJson.h"

#include "engine/core/Codecs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

BoundedParse ParseBoundedJson(std::string_view text, const JsonLimits& limits, Json& out) {
    BoundedParse result;
    if (text.size() > limits.maxBytes) {
        result.error = fmt::format("the text is {} bytes, more than the {} a record may have", text.size(), limits.maxBytes);
        return result;
    }
    // One pass outside strings: nesting depth, and number tokens a double cannot hold. The
    // text is only copied when such a number has to be rewritten.
    std::string rewritten;
    std::size_t copiedUpTo = 0;
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limits.maxDepth) {
                result.error = fmt::format("the text nests deeper than {} levels", limits.maxDepth);
                return result;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < text.size() && NumberChar(text[end])) ++end;
            // Short tokens always fit; only long ones or ones with an exponent can overflow.
            const std::string_view token = text.substr(i, end - i);
            if (token.find_first_of("eE") != std::string_view::npos || token.size() > 300) {
                const std::string copy(token);
                errno = 0;
                const double v = std::strtod(copy.c_str(), nullptr);
                if (std::isinf(v)) {
                    rewritten.append(text.substr(copiedUpTo, i - copiedUpTo));
                    rewritten += v < 0 ? "-1.7976931348623157e308" : "1.7976931348623157e308";
                    copiedUpTo = end;
                    ++result.hugeNumbers;
                }
            }
            i = end - 1;
        }
    }
    // The names seen in each object being read, innermost last.
    std::vector<std::unordered_set<std::string>> names;
    const Json::parser_callback_t notice = [&](int, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        if (event == Event::object_start) names.emplace_back();
        else if (event == Event::object_end && !names.empty()) names.pop_back();
        else if (event == Event::key && !names.empty() && !names.back().insert(parsed.get<std::string>()).second) {
            if (result.duplicateMembers++ == 0) result.firstDuplicate = parsed.get<std::string>();
        }
        return true;
    };
    if (result.hugeNumbers > 0) {
        rewritten.append(text.substr(copiedUpTo));
        out = Json::parse(rewritten, notice, false);
    } else {
        out = Json::parse(text, notice, false);
    }
    if (out.is_discarded()) {
        result.error = "the text is not JSON";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace engine
