/*
 * Turns plain numbers into display text without keeping state; Number also supplies the digits for
 * Counter and for the patterns Duration fills.
 */
#include "game/text/Readout.h"

#include <fmt/format.h>

namespace game::Readout {

std::string Number(int64_t value) { return fmt::format("{}", value); }

std::string Counter(int64_t have, int64_t of) { return Number(have) + " / " + Number(of); }

std::string Countdown(int minutes, int seconds) { return fmt::format("{:02}: {:02}", minutes, seconds); }

std::string Date(int day, int month, int year) { return fmt::format("{} . {} . {}", day, month, year); }

namespace {

std::string Fill(std::string pattern, int64_t h, int64_t m) {
    auto put = [&pattern](const std::string& mark, int64_t value) {
        // The search resumes at the inserted digits, which cannot contain the mark, so the loop
        // ends and repeated marks are all filled.
        for (size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at))
            pattern.replace(at, mark.size(), Number(value));
    };
    put("{h}", h);
    put("{m}", m);
    return pattern;
}

}  // namespace

std::string Duration(int64_t seconds, const std::string& hoursMinutes, const std::string& hours,
                     const std::string& minutes) {
    // 61 seconds give (61 + 59) / 60 = 2 minutes. 3600 give 60, so h is 1 and m is 0, and the
    // hours-only pattern is used.
    int64_t total = seconds <= 0 ? 0 : (seconds + 59) / 60;
    int64_t h = total / 60, m = total % 60;
    if (h == 0) return Fill(minutes, 0, m);
    return Fill(m == 0 ? hours : hoursMinutes, h, m);
}

}  // namespace game::Readout
