#include "engine/core/BoundedJson.h"

#include "engine/core/Codecs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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
    // One pass outside strings: nesting depth, the member names of each object (a name
    // given twice is counted), and number tokens a double cannot hold. The text is only
    // copied when such a number has to be rewritten.
    std::string rewritten;
    std::size_t copiedUpTo = 0;
    int depth = 0;
    bool inString = false;
    std::size_t stringStart = 0;
    // Per open container: whether it is an object, and the names its members were given so far
    // (as written: the parser would read an escaped spelling of a name as the same name).
    std::vector<bool> isObject;
    std::vector<std::vector<std::string_view>> names;
    const auto closeObject = [&] {
        std::vector<std::string_view>& seen = names[isObject.size() - 1];
        std::sort(seen.begin(), seen.end());
        for (std::size_t k = 1; k < seen.size(); ++k)
            if (seen[k] == seen[k - 1] && (k < 2 || seen[k - 1] != seen[k - 2]) && result.duplicateMembers++ == 0)
                result.firstDuplicate = std::string(seen[k]);
        seen.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                // A string followed by a colon inside an object is a member's name.
                std::size_t next = i + 1;
                while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
                    ++next;
                if (!isObject.empty() && isObject.back() && next < text.size() && text[next] == ':')
                    names[isObject.size() - 1].push_back(text.substr(stringStart, i - stringStart));
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            stringStart = i + 1;
        } else if (c == '{' || c == '[') {
            if (++depth > limits.maxDepth) {
                result.error = fmt::format("the text nests deeper than {} levels", limits.maxDepth);
                return result;
            }
            isObject.push_back(c == '{');
            if (names.size() < isObject.size()) names.emplace_back();
        } else if (c == '}' || c == ']') {
            --depth;
            if (!isObject.empty()) {
                if (isObject.back()) closeObject();
                isObject.pop_back();
            }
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
    if (result.hugeNumbers > 0) {
        rewritten.append(text.substr(copiedUpTo));
        out = Json::parse(rewritten, nullptr, false);
    } else {
        out = Json::parse(text, nullptr, false);
    }
    if (out.is_discarded()) {
        result.error = "the text is not JSON";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace engine
