#include "game/text/Readout.h"

#include <fmt/format.h>

namespace game::Readout {

std::string Number(int64_t value) { return fmt::format("{}", value); }

std::string Counter(int64_t have, int64_t of) { return Number(have) + " / " + Number(of); }

std::string Countdown(int minutes, int seconds) { return fmt::format("{:02}: {:02}", minutes, seconds); }

std::string Date(int day, int month, int year) { return fmt::format("{} . {} . {}", day, month, year); }

}  // namespace game::Readout
