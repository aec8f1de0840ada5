/*
 * Turns local calendar fields into a time stamp, checks that they survived the conversion
 * unchanged, and only then sets the system's real-time clock.
 */
#include "platform/system/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform::system {

bool set_local_time(int year, int month, int day, int hour, int minute, int second,
                    std::string* error) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime decide whether daylight saving applies on that date.
  t.tm_isdst = -1;
  // mktime rewrites t in place, so the copy keeps the requested values for comparison: 30 February
  // comes back as a day in March and is refused.
  std::tm wanted = t;
  const std::time_t when = std::mktime(&t);
  // mktime carries 13 months or 61 minutes over: a value it had to normalise is no date.
  if (when == static_cast<std::time_t>(-1) || year < 1970 || t.tm_year != wanted.tm_year ||
      t.tm_mon != wanted.tm_mon || t.tm_mday != wanted.tm_mday || t.tm_min != wanted.tm_min ||
      t.tm_sec != wanted.tm_sec || second < 0 || second > 59) {
    if (error) *error = "not a valid date and time";
    return false;
  }
  const timespec now{when, 0};
  if (::clock_settime(CLOCK_REALTIME, &now) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform::system
