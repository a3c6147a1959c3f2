// Unicode's own line-breaking conformance cases, run through the layout's break finder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/Unicode.h"

namespace engine {
namespace {

// Debian's unicode-data package (tools/setup-deps installs it).
constexpr const char* kTestFile = "/usr/share/unicode/auxiliary/LineBreakTest.txt";

struct Case {
    int lineNumber = 0;
    std::u32string text;
    std::vector<uint32_t> breaks;  // offsets inside the text where a line may start
    std::string source;
};

// "× 0041 ÷ 0020 × 0308 ÷\t#  comment": marks between code points, ÷ a break, × none.
bool ParseCase(const std::string& line, Case& out) {
    const std::string data = line.substr(0, line.find('#'));
    std::istringstream words(data);
    std::string word;
    bool any = false;
    while (words >> word) {
        if (word == "\xC3\xB7") {  // ÷
            if (!out.text.empty()) out.breaks.push_back(static_cast<uint32_t>(out.text.size()));
        } else if (word == "\xC3\x97") {  // ×
        } else {
            out.text.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
            any = true;
        }
    }
    // The break after the last character (the end of the text) is not a line start.
    if (!out.breaks.empty() && out.breaks.back() == out.text.size()) out.breaks.pop_back();
    return any;
}

std::string Describe(const std::u32string& text, const std::vector<uint32_t>& breaks) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) out += (next < breaks.size() && breaks[next] == i) ? " ÷ " : " × ";
        if (next < breaks.size() && breaks[next] == i) ++next;
        out += fmt::format("{:04X}", static_cast<uint32_t>(text[i]));
    }
    return out;
}

bool IsHyphen(char32_t cp) { return cp == 0x002D || cp == 0x2010; }
bool IsDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }
bool IsInfixSeparator(char32_t cp) { return cp == ',' || cp == '.' || cp == ':' || cp == ';'; }
bool IsCombining(char32_t cp) { return cp == 0x0308 || cp == 0x200D; }
bool IsEmojiModifier(char32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }

// The layout differs from the untailored rules in three deliberate, documented ways. Each
// explains one position where a break is or is not; anything else is a fault.
const char* WhyDifferent(const std::u32string& text, uint32_t at, bool expectedBreak) {
    auto before = [&](uint32_t i) {  // the character before i, skipping combining marks
        while (i > 0 && IsCombining(text[i - 1])) --i;
        return i > 0 ? text[i - 1] : char32_t(0);
    };
    // A skin-tone modifier extends the character before it (one grapheme cluster), and the
    // layout never splits a cluster across lines.
    if (expectedBreak && IsEmojiModifier(text[at])) return "emoji modifier kept in its cluster";
    // ICU, like CSS, keeps a hyphen that begins a word on that word ("-word", " -5").
    if (expectedBreak && IsHyphen(before(at))) {
        uint32_t h = at;
        while (h > 0 && !IsHyphen(text[h - 1])) --h;
        if (h == 1 || (h >= 2 && (text[h - 2] == ' ' || text[h - 2] == 0x200B))) return "word-initial hyphen (ICU)";
    }
    // ICU reads numbers by the regular expression UAX #14 offers as LB25's tailoring: an infix
    // separator before digits belongs to the number (".35", "a.2").
    if (expectedBreak && IsDigit(text[at]) && IsInfixSeparator(before(at))) return "number (ICU's LB25)";
    if (!expectedBreak && IsInfixSeparator(text[at]) && at + 1 < text.size() && IsDigit(text[at + 1]))
        return "number (ICU's LB25)";
    return nullptr;
}

TEST(LineBreakConformanceTest, EveryCaseOfUnicodesTestFileBreaksAsTheRulesSay) {
    ASSERT_TRUE(LineBreaker::Available()) << "ICU's line-break data is missing";
    std::ifstream file(kTestFile);
    ASSERT_TRUE(file) << kTestFile << " is missing: install Debian's unicode-data (tools/setup-deps)";

    std::vector<std::string> failures;
    std::map<std::string, int> explained;
    int cases = 0;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        Case c;
        if (!ParseCase(line, c)) continue;
        ++cases;
        // The root rules: the file tests Unicode's default behaviour, untailored.
        const std::vector<uint32_t> found = TextLayout::LineStarts(c.text, "");
        if (found == c.breaks) continue;
        const std::set<uint32_t> want(c.breaks.begin(), c.breaks.end()), got(found.begin(), found.end());
        std::set<std::string> reasons;
        bool unexplained = false;
        for (uint32_t at = 1; at < c.text.size(); ++at) {
            if (want.count(at) == got.count(at)) continue;
            const char* why = WhyDifferent(c.text, at, want.count(at) > 0);
            if (why) {
                reasons.insert(why);
            } else {
                unexplained = true;
            }
        }
        if (unexplained) {
            failures.push_back(fmt::format("line {}: expected {}\n          found    {}", lineNumber,
                                           Describe(c.text, c.breaks), Describe(c.text, found)));
        } else {
            for (const std::string& why : reasons) ++explained[why];
        }
    }
    ASSERT_GT(cases, 0) << "no cases read from " << kTestFile;
    std::string report;
    for (const std::string& f : failures) report += f + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases << " cases differ:\n" << report;
    for (const auto& [why, n] : explained) std::printf("  explained: %d cases: %s\n", n, why.c_str());
}

}  // namespace
}  // namespace engine
