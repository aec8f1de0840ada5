/*
 * Checks conversions between calendar fields, day-count values, display text and Unix time. Most
 * expected instants are built with make_datetime through one helper, and literal day numbers and
 * Unix seconds anchor that helper from outside. The tests share no state, so they can run in any
 * order.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

namespace {

DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return make_datetime({y, mo, d, h, mi, s});
}

TEST(Dates, FormatDate) {
  DateTime d = at(2013, 5, 7, 14, 30);
  EXPECT_EQ(format_date(d, 1), "5/7");
  EXPECT_EQ(format_date(d, 2), "05-07");
  EXPECT_EQ(format_date(d, 3), "20130507");
  EXPECT_EQ(format_date(d, 0), "5月7日");
  EXPECT_EQ(format_date(at(2026, 12, 18), 2), "12-18");
}

TEST(Dates, AutomationDateValues) {
  // Whole days count from 1899-12-30 and the fraction is the time of day: noon on 2000-01-01 is
  // 36526 + 12/24.
  EXPECT_DOUBLE_EQ(at(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(at(1970, 1, 1), 25569.0);
  EXPECT_DOUBLE_EQ(at(2000, 1, 1, 12), 36526.5);
  // 86399/86400 of a day has no exact binary form, so cutting the fraction down instead of
  // rounding it could give second 58.
  DateParts p = datetime_parts(at(2024, 2, 29, 23, 59, 59));
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.second, 59);
}

TEST(Dates, TextToDatetime) {
  struct Case {
    const char* text;
    std::optional<DateTime> want;
  } cases[] = {
      {"2026-12-07 09:05:03", at(2026, 12, 7, 9, 5, 3)},
      {"2026/12/7 9:05", at(2026, 12, 7, 9, 5)},
      {"2026年12月7日9时5分", at(2026, 12, 7, 9, 5)},
      {"2026年12月7日", at(2026, 12, 7)},
      {"2026年12月7日9时5分3秒", at(2026, 12, 7, 9, 5, 3)},
      {"20261207", at(2026, 12, 7)},
      {"2026-02-30", std::nullopt},
      {"", std::nullopt},
      {"刚刚", std::nullopt},
      {"12:30", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = text_to_datetime(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    // Rejected texts reach this point with both sides empty, and neither may be dereferenced.
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.text;
    }
  }
}

TEST(Dates, RelativeTimeAcrossDayAndYearBoundaries) {
  // Units are rounded down: 36 hours give 1 day, 61 days give 2 months. A future or unreadable
  // time comes back unchanged.
  const DateTime now = at(2027, 1, 1, 0, 30);  // just past a year boundary
  struct Case {
    std::string t, want;
  } cases[] = {
      {"2026-12-24 00:30:00", "1 星期前(2026-12-24 00:30:00)"},  // exactly 8 days
      {"2026-12-30 12:30:00", "1 天前(2026-12-30 12:30:00)"},    // 36 hours
      {"2026-12-31 23:30:00", "1 小时前(2026-12-31 23:30:00)"},  // across midnight
      {"2027-01-01 00:29:01", "刚刚(2027-01-01 00:29:01)"},      // 59 seconds
      {"2027-01-01 00:28:00", "2 分钟前(2027-01-01 00:28:00)"},
      {"2027-01-01 00:32:00", "2027-01-01 00:32:00"},  // two minutes ahead
      {"2026-11-01 00:30:00", "2 个月前(2026-11-01 00:30:00)"},
      {"2024-12-31 00:30:00", "2 年前(2024-12-31 00:30:00)"},
      {"2026年12月31日23时", "1 小时前(2026年12月31日23时)"},
      {"", ""},
      {"not a date", "not a date"},
  };
  for (const auto& c : cases) EXPECT_EQ(relative_time_text(c.t, now), c.want) << c.t;
}

TEST(Dates, UnixTime) {
  EXPECT_EQ(time_to_unix_seconds_cst(at(1970, 1, 1, 8)), 0);
  EXPECT_EQ(time_to_unix_seconds_cst(at(2026, 12, 18, 8)), 1797552000);
  EXPECT_NEAR(unix_time_to_datetime(1797552000), at(2026, 12, 18, 8), 1e-9);
  EXPECT_NEAR(unix_time_to_datetime(1797552000, true, false), at(2026, 12, 18, 0), 1e-9);
  // Thirteen digits are milliseconds.
  EXPECT_NEAR(unix_time_to_datetime(1797552000123LL), at(2026, 12, 18, 8), 1e-9);
  // With false the number is milliseconds whatever its length: 1600 ms is 1.6 s, rounded to 2 s
  // after 08:00.
  EXPECT_NEAR(unix_time_to_datetime(1600, false), at(1970, 1, 1, 8, 0, 2), 1e-9);
}

}  // namespace
