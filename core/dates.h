#pragma once
// Date texts, relative times and Unix-time conversions. A date-time is the automation date
// the program has always used: days since 1899-12-30, the time of day as the fraction.
#include <optional>
#include <string>
#include <string_view>

using DateTime = double;

struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

DateTime make_datetime(const DateParts& parts);
DateParts datetime_parts(DateTime value);
// The local date and time now.
DateTime now_datetime();
// Reads the usual written forms of a date with an optional time: "2026-12-07 09:05:03",
// "2026/12/7 9:05", "2026年12月7日9时5分", "20261207"; nothing when the text is no date.
std::optional<DateTime> text_to_datetime(std::string_view text);

// Type 1: M/D; 2: MM-DD; 3: YYYYMMDD; any other: M月D日.
std::string format_date(DateTime value, int type);
// How long ago the time text t was, in the largest whole unit, followed by t in brackets:
// "1 星期前(t)", "3 天前(t)", "刚刚(t)". A time more than a second ahead, or a text that is
// no date, comes back unchanged.
std::string relative_time_text(std::string_view t);
std::string relative_time_text(std::string_view t, DateTime now);

// Whole seconds from 1970-01-01 08:00:00 to the date-time (now when not given): Unix time
// for a clock at UTC+8.
long long time_to_unix_seconds_cst(std::optional<DateTime> value = std::nullopt);
// A value above 9999999999 is taken as milliseconds. With in_seconds clear the value is
// milliseconds rounded to whole seconds; with utc8 the start is 1970-01-01 08:00:00.
DateTime unix_time_to_datetime(long long value, bool in_seconds = true, bool utc8 = true);

// A code for the running Windows version (1 to 9); 0 for every other system, this one too.
int get_windows_version_code();
