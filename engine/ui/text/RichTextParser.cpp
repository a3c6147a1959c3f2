/*
 * Scans markup once from left to right and cuts it into spans, each carrying the bold, colour and
 * size in force where its text stood. Open tags live in a bold depth counter and two separate
 * stacks, so bold, colour and size close independently and need not nest among one another. The
 * value parsers answer a malformed value with an empty optional, which makes the tag handler
 * refuse the tag and the scanner put it back as text. Pending text must be appended before a tag
 * is applied, because the style is read at the moment of appending.
 */
#include "engine/ui/text/RichTextParser.h"

#include "engine/core/NumberText.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace engine {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips one pair of matching quotes. The length test matters because a lone quote is its own
// front and back and would otherwise count as a pair.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<SDL_Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (v.empty() || v.front() != '#') return std::nullopt;
    v.remove_prefix(1);
    // Only 6 or 8 digits pass, so the pairwise loop below can read v[i + 1] without a bounds
    // check.
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    // Alpha starts opaque and is overwritten only by the 8-digit form: #FF8000 gives 255, 128, 0,
    // 255.
    Uint8 channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); i += 2) {
        const int hi = HexDigit(v[i]);
        const int lo = HexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<Uint8>(hi * 16 + lo);
    }
    return SDL_Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<float> ParseNumber(std::string_view v) {
    const std::optional<float> parsed = ParseDecimalFloat(v);
    if (!parsed) return std::nullopt;
    const float value = *parsed;
    // Written as a negation so that NaN is refused together with zero and negative values.
    if (!(value > 0.0f) || value > RichTextParser::kMaxSize) return std::nullopt;
    return value;
}

// The size a <size=...> tag asks for, relative sizes taken from the enclosing size.
std::optional<float> ParseSize(std::string_view v, float current) {
    v = Unquote(v);
    if (!v.empty() && v.back() == '%') {
        auto percent = ParseNumber(v.substr(0, v.size() - 1));
        if (!percent) return std::nullopt;
        // The percentage passed the range check, but the product needs its own: 900% of 200 is
        // 1800, above kMaxSize, and is refused.
        const float size = current * *percent / 100.0f;
        if (!(size > 0.0f) || size > RichTextParser::kMaxSize) return std::nullopt;
        return size;
    }
    if (v.size() > 2 && EqualsNoCase(v.substr(v.size() - 2), "px")) v.remove_suffix(2);
    return ParseNumber(v);
}

bool SameStyle(const TextSpan& a, bool bold, SDL_Color c, float size) {
    return a.bold == bold && a.color.r == c.r && a.color.g == c.g && a.color.b == c.b && a.color.a == c.a &&
           a.size == size;
}

}  // namespace

std::vector<TextSpan> RichTextParser::Plain(std::string_view text, const TextSpanStyle& base) {
    std::vector<TextSpan> spans;
    if (!text.empty()) spans.push_back(TextSpan{std::string(text), base.bold, base.color, base.size});
    return spans;
}

// A tag left open simply applies to the end of the text; the counter and stacks are local, so
// nothing carries over to the next call.
std::vector<TextSpan> RichTextParser::Parse(std::string_view markup, const TextSpanStyle& base) {
    std::vector<TextSpan> spans;
    int boldDepth = 0;
    std::vector<SDL_Color> colors;
    std::vector<float> sizes;

    auto currentColor = [&] { return colors.empty() ? base.color : colors.back(); };
    auto currentSize = [&] { return sizes.empty() ? base.size : sizes.back(); };
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        const bool bold = base.bold || boldDepth > 0;
        const SDL_Color color = currentColor();
        const float size = currentSize();
        // Merging also hides the seams of refused tags: "x <foo> y" is appended in three parts but
        // comes out as one span.
        if (!spans.empty() && SameStyle(spans.back(), bold, color, size)) {
            spans.back().text.append(text);
        } else {
            spans.push_back(TextSpan{std::string(text), bold, color, size});
        }
    };

    // Applies the tag between '<' and '>' if it is one we know; false leaves it as text.
    auto apply = [&](std::string_view tag) -> bool {
        if (EqualsNoCase(tag, "b")) {
            ++boldDepth;
            return true;
        }
        if (EqualsNoCase(tag, "/b")) {
            if (boldDepth == 0) return false;
            --boldDepth;
            return true;
        }
        if (EqualsNoCase(tag, "/color")) {
            if (colors.empty()) return false;
            colors.pop_back();
            return true;
        }
        if (EqualsNoCase(tag, "/size")) {
            if (sizes.empty()) return false;
            sizes.pop_back();
            return true;
        }
        const size_t eq = tag.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view name = tag.substr(0, eq);
        const std::string_view value = tag.substr(eq + 1);
        if (EqualsNoCase(name, "color")) {
            auto color = ParseColor(value);
            if (!color) return false;
            colors.push_back(*color);
            return true;
        }
        if (EqualsNoCase(name, "size")) {
            // Percentages compound with the enclosing tag: 50% inside 50% of a base of 40 gives
            // 10.
            auto size = ParseSize(value, currentSize());
            if (!size) return false;
            sizes.push_back(*size);
            return true;
        }
        return false;
    };

    size_t textStart = 0;
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        // A tag never spans another '<' or a newline: "a < b <b>c" keeps "a < b ".
        size_t close = i + 1;
        while (close < markup.size() && markup[close] != '>' && markup[close] != '<' && markup[close] != '\n') ++close;
        // No tag here. textStart stays put, so the skipped characters remain pending, and scanning
        // resumes at the stopping character, which may be a '<' that opens a real tag.
        if (close >= markup.size() || markup[close] != '>') {
            i = close;
            continue;
        }
        append(markup.substr(textStart, i - textStart));
        if (apply(markup.substr(i + 1, close - i - 1))) {
            textStart = close + 1;
        } else {
            append(markup.substr(i, close + 1 - i));  // not ours: shown as typed
            textStart = close + 1;
        }
        i = close + 1;
    }
    // When the markup ends in a tag, textStart equals its size and the empty tail is ignored by
    // append.
    append(markup.substr(textStart));
    return spans;
}

}  // namespace engine
