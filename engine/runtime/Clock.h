#pragma once
// The local wall time ("now" on the device's calendar), real or set by tests and scripts,
// and OLE Automation dates: days since 1899-12-30 00:00 local with the time of day as the
// fraction. Times are local civil milliseconds: no time zone, as the calendar shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// Milliseconds since 1970-01-01 00:00 of the local calendar.
using LocalMs = int64_t;

namespace CivilTime {
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
LocalMs ToMs(const LocalDateTime& t);
LocalDateTime FromMs(LocalMs ms);
// "2026-12-23T10:00:00" with optional ".123"; also a space for the T.
std::optional<LocalMs> Parse(std::string_view text);
std::string Format(LocalMs ms);
// Signed durations such as "+2h", "+4m59s", "-1d", "+1500ms"; a number alone is seconds.
std::optional<int64_t> ParseDurationMs(std::string_view text);
}  // namespace CivilTime

namespace OADate {
double FromLocal(LocalMs ms);
LocalMs ToLocal(double oa);
}  // namespace OADate

class Clock {
public:
    // Now as local civil time.
    LocalMs Now() const;
    double NowOA() const { return OADate::FromLocal(Now()); }
    LocalDateTime NowDateTime() const { return CivilTime::FromMs(Now()); }

    // A set clock starts at the given time and then moves with frame time.
    void Set(LocalMs now);
    void Move(int64_t deltaMs);
    void UseReal();
    bool IsSet() const { return manual_.has_value(); }
    // Called by the frame loop with each frame's time.
    void Advance(double seconds);

    static Clock& Current();
    static void SetCurrent(Clock* clock);

private:
    std::optional<LocalMs> manual_;
    double fractionMs_ = 0;
};

}  // namespace engine
