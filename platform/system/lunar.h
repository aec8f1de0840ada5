#pragma once
// Dates of the traditional Chinese lunar calendar.
#include <optional>

namespace platform::system {

struct LunarDate {
  int year = 0;   // the Gregorian year in which this lunar year began
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 30
  bool leap_month = false;
  int month_days = 0;  // 29 or 30: the length of this lunar month
};

// The lunar date of a Gregorian date; nothing for a date that does not exist.
std::optional<LunarDate> lunar_date(int year, int month, int day);

}  // namespace platform::system
