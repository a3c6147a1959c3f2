/*
 * Converts between calendar fields, text, OLE Automation day numbers and local milliseconds, and
 * supplies the current time as such a count. Parsing and formatting pass through LocalDateTime,
 * with DaysFromCivil and CivilFromDays doing the calendar arithmetic in whole days. A Clock reads
 * the system time until Set or Move gives it a manual value; Advance then moves that value by
 * frame time until UseReal drops it. Code that asks for the current clock shares one pointer,
 * which falls back to a built-in instance.
 */
#include "engine/runtime/Clock.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {
namespace {
constexpr int64_t kMsPerDay = 86'400'000;
Clock gDefaultClock;
Clock* gClock = &gDefaultClock;

// Consumes exactly the given number of digits from the front of s. On failure both s and out keep
// their values.
bool ReadInt(std::string_view& s, int digits, int& out) {
    if (s.size() < static_cast<size_t>(digits)) return false;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    s.remove_prefix(digits);
    return true;
}

bool Expect(std::string_view& s, char c) {
    if (s.empty() || s[0] != c) return false;
    s.remove_prefix(1);
    return true;
}
}  // namespace

namespace CivilTime {

// Howard Hinnant's days_from_civil: proleptic Gregorian, days since 1970-01-01.
int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and yoe 399, where plain division would
    // give era 0 and a negative yoe.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the era's last day, 146096, this gives
    // 145999 / 365 = 399; without the final term it would reach 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they get one added back.
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

LocalMs ToMs(const LocalDateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
           ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.millisecond;
}

LocalDateTime FromMs(LocalMs ms) {
    // Rounds towards earlier days so that rest is never negative: -1 ms becomes day -1 with
    // 86399999 ms left, which is 1969-12-31 23:59:59.999.
    int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    LocalDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

std::optional<LocalMs> Parse(std::string_view s) {
    LocalDateTime t;
    if (!ReadInt(s, 4, t.year) || !Expect(s, '-') || !ReadInt(s, 2, t.month) || !Expect(s, '-') ||
        !ReadInt(s, 2, t.day))
        return std::nullopt;
    // A date alone means midnight, from the zero defaults of LocalDateTime. After hours and
    // minutes, seconds may be left out, but a fraction needs seconds before it and exactly three
    // digits.
    if (!s.empty()) {
        if (s[0] != 'T' && s[0] != ' ') return std::nullopt;
        s.remove_prefix(1);
        if (!ReadInt(s, 2, t.hour) || !Expect(s, ':') || !ReadInt(s, 2, t.minute)) return std::nullopt;
        if (!s.empty() && (!Expect(s, ':') || !ReadInt(s, 2, t.second))) return std::nullopt;
        if (!s.empty() && (!Expect(s, '.') || !ReadInt(s, 3, t.millisecond))) return std::nullopt;
        if (!s.empty()) return std::nullopt;
    }
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    int y, m, d;
    // An impossible day rolls over into a later month and comes back changed: 30 February 2026
    // returns as 2 March, and 2 differs from 30.
    CivilFromDays(DaysFromCivil(t.year, t.month, t.day), y, m, d);
    if (d != t.day) return std::nullopt;  // 2026-02-30 and the like
    return ToMs(t);
}

std::string Format(LocalMs ms) {
    LocalDateTime t = FromMs(ms);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", t.year, t.month, t.day, t.hour, t.minute,
                       t.second, t.millisecond);
}

// Adds up number and unit pairs under one leading sign, so "-4m59s" is -(240000 + 59000) =
// -299000.
std::optional<int64_t> ParseDurationMs(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int sign = 1;
    if (s[0] == '+' || s[0] == '-') {
        sign = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    double total = 0;
    while (!s.empty()) {
        size_t n = 0;
        while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
        if (n == 0) return std::nullopt;
        double value = 0;
        // A piece made of dots alone, or a number too large for a double, makes stod throw.
        try {
            value = std::stod(std::string(s.substr(0, n)));
        } catch (...) {
            return std::nullopt;
        }
        s.remove_prefix(n);
        double unit = 1000;
        // "ms" has to be tested before "m", or "1500ms" would be read as minutes followed by a
        // stray "s". A number at the end of the text keeps the default of seconds.
        if (s.starts_with("ms")) unit = 1, s.remove_prefix(2);
        else if (s.starts_with("d")) unit = kMsPerDay, s.remove_prefix(1);
        else if (s.starts_with("h")) unit = 3'600'000, s.remove_prefix(1);
        else if (s.starts_with("m")) unit = 60'000, s.remove_prefix(1);
        else if (s.starts_with("s")) unit = 1000, s.remove_prefix(1);
        else if (!s.empty()) return std::nullopt;
        total += value * unit;
        // Past a million years the number is no duration a clock can move by.
        if (!(total <= 3.2e16)) return std::nullopt;
    }
    // The limit above keeps the rounded total well inside int64_t.
    return sign * static_cast<int64_t>(std::llround(total));
}

}  // namespace CivilTime

namespace OADate {

namespace {
const int64_t kOAEpochDays = CivilTime::DaysFromCivil(1899, 12, 30);
}

double FromLocal(LocalMs ms) {
    LocalMs sinceEpoch = ms - kOAEpochDays * kMsPerDay;
    // Rounds down as FromMs does, so the fraction is measured forward from midnight: 18 hours
    // before the epoch is day -1 plus 6 hours.
    int64_t days = sinceEpoch >= 0 ? sinceEpoch / kMsPerDay : -((-sinceEpoch + kMsPerDay - 1) / kMsPerDay);
    double fraction = static_cast<double>(sinceEpoch - days * kMsPerDay) / kMsPerDay;
    // Before the epoch the whole part counts days back and the fraction still runs forward
    // through that day, so 1899-12-29 06:00 is -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

// Reverses FromLocal: -1.25 splits into day -1 and a fraction whose size, 0.25, is added as 6
// hours. Infinities and NaN give the epoch itself.
LocalMs ToLocal(double oa) {
    if (!std::isfinite(oa)) return kOAEpochDays * kMsPerDay;
    double whole = std::trunc(oa);
    int64_t days = static_cast<int64_t>(whole);
    // Rounds because most times of day have no exact binary fraction; truncating could lose a
    // millisecond on the way back.
    int64_t ms = std::llround(std::fabs(oa - whole) * kMsPerDay);
    return (kOAEpochDays + days) * kMsPerDay + ms;
}

}  // namespace OADate

LocalMs Clock::Now() const {
    if (manual_) return *manual_;
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading, so they cannot straddle a second
    // boundary.
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    // tm counts years from 1900 and months from 0. A leap second reported as 60 is held at 59.
    LocalDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    std::min(local.tm_sec, 59), ms};
    return CivilTime::ToMs(t);
}

void Clock::Set(LocalMs now) {
    manual_ = now;
    // A part of a millisecond left from earlier frames must not carry over into the new time.
    fractionMs_ = 0;
}

void Clock::Move(int64_t deltaMs) {
    // Moving a real clock first fixes it at the present moment; from then on it is a set clock.
    if (!manual_) manual_ = Now();
    *manual_ += deltaMs;
}

void Clock::UseReal() { manual_.reset(); }

// Carries the part below a millisecond to the next frame: at 60 frames a second the first adds 16
// ms and keeps about 0.67, the second adds 17. A real clock ignores frame time.
void Clock::Advance(double seconds) {
    if (!manual_) return;
    fractionMs_ += seconds * 1000.0;
    int64_t whole = static_cast<int64_t>(std::floor(fractionMs_));
    fractionMs_ -= static_cast<double>(whole);
    *manual_ += whole;
}

Clock& Clock::Current() { return *gClock; }
// Null brings back the default, so Current always has a clock to return. The caller keeps
// ownership and must reset this before destroying its clock.
void Clock::SetCurrent(Clock* clock) { gClock = clock ? clock : &gDefaultClock; }

}  // namespace engine
