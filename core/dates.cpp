/*
 * Converts between calendar parts, written date texts, Unix times and a single day count held as a
 * double. Parsing and the clock build that number through make_datetime, and formatting takes it
 * apart again through datetime_parts; both rest on a pair of helpers that count days from 1970.
 * The number carries no time zone, so callers must know which clock it came from. Because
 * fractions of a day are inexact in a double, several steps round or add a small tolerance before
 * cutting to whole units.
 */
#include "core/dates.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "core/text.h"

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years run from March here, so January and February belong to the year before and the leap day
  // falls at the end. 1970-01-01 becomes year 1969, day 306, and the result is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The five months from March to July have 153 days, and the formula spreads them as 31, 30, 31,
  // 30, 31: April starts at day 31, May at day 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. Day 1460 of an era is a 29 February: (1460 -
  // 1) / 365 keeps it in year 3, where plain division would give year 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long kEpochOffsetDays = 25569;  // 1970-01-01 as an automation date

int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// The month is checked before days_in_month uses it as an index, so the order of these tests
// matters.
bool valid(const DateParts& p) {
  return p.year >= 100 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= days_in_month(p.year, p.month) && p.hour >= 0 && p.hour <= 23 && p.minute >= 0 &&
         p.minute <= 59 && p.second >= 0 && p.second <= 59;
}

// Whole units of a difference in days, with the tolerance the program has always applied.
long long whole_units(double days, double per_day) {
  // A difference of 2.999995 hours counts as 3. The cast cuts toward zero, so a small negative
  // difference gives 0.
  return static_cast<long long>(days * per_day + 0.0000058);
}

}  // namespace

// Checks nothing: the month must be 1 to 12, and text input passes valid() first.
DateTime make_datetime(const DateParts& p) {
  long long days =
      days_from_civil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) +
      kEpochOffsetDays;
  return static_cast<double>(days) + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

DateParts datetime_parts(DateTime value) {
  // Round to the nearest second first, so that 0.9999999 of a second is not lost.
  long long total = std::llround(value * 86400.0);
  // Rounds down for negative totals too, so the seconds left are never negative: -0.25 gives day
  // -1 at 18:00, which is 1899-12-29.
  long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  long long secs = total - days * 86400;
  DateParts p;
  civil_from_days(days - kEpochOffsetDays, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

DateTime now_datetime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return make_datetime(
      {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

std::optional<DateTime> text_to_datetime(std::string_view text) {
  std::string t = trim_spaces_and_controls(text);
  std::vector<std::string> numbers;
  std::string current;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      current += c;
    } else if (!current.empty()) {
      numbers.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) numbers.push_back(current);
  if (numbers.empty()) return std::nullopt;

  // Compact forms: YYYYMMDD and YYYYMMDDhhmmss.
  if (numbers.size() == 1 && (numbers[0].size() == 8 || numbers[0].size() == 14)) {
    // A copy, because numbers is overwritten next while the time digits are still to be taken from
    // it.
    const std::string n = numbers[0];
    numbers = {n.substr(0, 4), n.substr(4, 2), n.substr(6, 2)};
    if (n.size() == 14) {
      numbers.push_back(n.substr(8, 2));
      numbers.push_back(n.substr(10, 2));
      numbers.push_back(n.substr(12, 2));
    }
  }
  // Separators are ignored, so only the count and the four-digit year identify a date. A fraction
  // of a second makes a seventh number, and the text is refused.
  if (numbers.size() < 3 || numbers.size() > 6 || numbers[0].size() != 4) return std::nullopt;
  // Also keeps std::stoi within range, so that a long run of digits cannot make it throw.
  for (const auto& n : numbers)
    if (n.size() > 4) return std::nullopt;
  int v[6] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < numbers.size(); ++i) v[i] = std::stoi(numbers[i]);
  DateParts p{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (!valid(p)) return std::nullopt;
  return make_datetime(p);
}

std::string format_date(DateTime value, int type) {
  // The rounding to whole seconds can move the last half second of a day to the next date.
  DateParts p = datetime_parts(value);
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  switch (type) {
    case 1:
      return std::to_string(p.month) + "/" + std::to_string(p.day);
    case 2:
      return two(p.month) + "-" + two(p.day);
    case 3:
      return std::to_string(p.year) + two(p.month) + two(p.day);
    default:
      return std::to_string(p.month) + "月" + std::to_string(p.day) + "日";
  }
}

std::string relative_time_text(std::string_view t) {
  return relative_time_text(t, now_datetime());
}

std::string relative_time_text(std::string_view t, DateTime now) {
  auto when = text_to_datetime(t);
  if (!when) return std::string(t);
  const std::string bracket = "(" + std::string(t) + ")";
  // The small addition lets an exact 7 days pass the "> 7" test and read as 1 week.
  const double d = now - *when + 0.0000001;
  if (d > 365) return std::to_string(static_cast<long long>(d / 365)) + " 年前" + bracket;
  if (d > 30) return std::to_string(static_cast<long long>(d / 30)) + " 个月前" + bracket;
  if (d > 7) return std::to_string(static_cast<long long>(d / 7)) + " 星期前" + bracket;
  if (d >= 1) return std::to_string(static_cast<long long>(d)) + " 天前" + bracket;
  if (long long h = whole_units(d, 24); h >= 1) return std::to_string(h) + " 小时前" + bracket;
  if (long long m = whole_units(d, 1440); m >= 1) return std::to_string(m) + " 分钟前" + bracket;
  // Less than a second ahead is cut to 0 and still counts as just now; two seconds ahead gives -1
  // and falls through.
  if (whole_units(d, 86400) >= 0) return "刚刚" + bracket;
  return std::string(t);
}

long long time_to_unix_seconds_cst(std::optional<DateTime> value) {
  const DateTime start = make_datetime({1970, 1, 1, 8, 0, 0});
  const double seconds = (value.value_or(now_datetime()) - start) * 86400.0;
  // The half millisecond lifts a value such as 59.9999999 to 60 before the floor.
  return static_cast<long long>(std::floor(seconds + 0.0005));
}

DateTime unix_time_to_datetime(long long value, bool in_seconds, bool utc8) {
  if (value > 9999999999LL) value /= 1000;
  const DateTime start = make_datetime({1970, 1, 1, utc8 ? 8 : 0, 0, 0});
  const long long seconds =
      in_seconds ? value
                 : static_cast<long long>(std::llround(static_cast<double>(value) / 1000.0));
  return start + static_cast<double>(seconds) / 86400.0;
}

int get_windows_version_code() {
  return 0;
}
