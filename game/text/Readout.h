#pragma once
// Every number, counter, countdown and date the player reads is written here, so what each
// language shows is decided in one place. Today all fourteen languages show plain decimal
// integers without grouping (Thai and Chinese UIs use the same digits), counters joined
// with " / ", a countdown as "mm: ss", and the diary's date in its record's form "d . m . yyyy".
#include <cstdint>
#include <string>

namespace game::Readout {

std::string Number(int64_t value);
// "4 / 10"
std::string Counter(int64_t have, int64_t of);
// "04: 00"
std::string Countdown(int minutes, int seconds);
// "3 . 7 . 2026"
std::string Date(int day, int month, int year);
// A wait in whole minutes, rounded up so a running wait never reads as none: "1 h 40 min".
// The patterns come from the language's texts and hold "{h}" and "{m}" where the numbers go.
std::string Duration(int64_t seconds, const std::string& hoursMinutes, const std::string& hours,
                     const std::string& minutes);

}  // namespace game::Readout
