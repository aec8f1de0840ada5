#pragma once
// The rules of the daily services that need no network, window or clock of their own: the
// date texts, the chime's marks and texts, the area list, the signs, and the cuts of the
// horoscope, lottery, world-clock, history and quote pages. Text in and text out (GBK).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/site_settings.h"

// The date-only text of a time: "2014年5月3日".
std::string date_only_text(DateTime time);
// 1 Sunday, 2 Monday, ... 7 Saturday.
int weekday_number(DateTime time);

// A mark of the clock is kept on the first tick at or after it, and once: a tick reading
// `now` keeps `mark` when it reads the mark's second or a later one and the tick before it
// (`last`; none when no tick before counts) read an earlier second. So a late tick still
// keeps a mark and two ticks inside its second keep it once. Seconds are whole.
bool tick_keeps_mark(std::optional<DateTime> last, DateTime now, DateTime mark);

// The chime modes in menu order (hourly, half hour, twenty minutes, quarter, ten minutes,
// five minutes, stop): the menu item, the stored `timeway` value and the minutes
// announced besides the full hour.
struct ChimeMode {
  std::string_view item;
  std::string_view timeway;
  int divisor;  // announces the minutes from divisor on that it divides; 0: the chime is off
};
extern const ChimeMode chime_modes[7];
bool chime_announces(const ChimeMode& mode, int minute);
// The mark of the minute `now` reads, second 0 of it, when the minute is one of the mode's
// (minute 0 or one it announces); nothing for any other minute or the stopped mode.
std::optional<DateTime> chime_mark(const ChimeMode& mode, DateTime now);
// "现在时刻：" H "点整".
std::string full_hour_text(int hour);
// H "点整", H "点零" M "分", H "点" M "分".
std::string announcement_text(int hour, int minute);

// The area code of the first line of the area list (lines ended by CR LF) whose name, the
// text before its first "，", is exactly name and which is no heading (holds "(" or "[").
std::optional<std::string> weather_area_code(std::string_view area_list, std::string_view name);
// "{19}[step8]()" followed by the area's page on the weather site.
std::string weather_entry(const SiteHost& weather, std::string_view area_code);

// The sign that a typed birth date or sign name gives.
struct SignChoice {
  enum class Result { sign, bad_date, unknown } result = Result::unknown;
  std::string sign;  // the English name, with Result::sign
};
SignChoice find_sign(std::string_view typed);

// The horoscope page cut as its site writes it; found is false without its marker.
struct HoroscopePage {
  bool found = false;
  std::string html;       // the horoscope, still HTML
  std::string sign_name;  // the sign's Chinese name
};
HoroscopePage cut_horoscope_page(std::string_view page);

// The results page cut into one paragraph per lottery row it takes.
struct LotteryResults {
  bool page_ok = false;  // more than 6 pieces at the row markers
  int rows_taken = 0;
  std::string text;
};
LotteryResults lottery_results(std::string_view page);

// The six values of the world-clock page, as written and as numbers.
struct WorldClock {
  std::string texts[6];  // year, month, day, hours, minutes, seconds
  int values[6] = {};
};
// Nothing when a marker, its ";" or a number is missing.
std::optional<WorldClock> parse_world_clock(std::string_view page);
// The time before the change: the date and as much of the time as is not 0 at its end.
std::string time_before_text(const DateParts& now);
// The time after the change: "2014年5月3日9时0分0秒" from the values as given.
std::string time_after_text(const WorldClock& clock);

// Today's festivals, each followed by "，": the lunar one, the first weekday row that
// matches, and the lines of the festival file (CR LF ended "M月D日：text") for today.
std::string lunar_festival(int year, int month, int day);
std::string weekday_festival(int month, int day, int weekday);
std::string file_festivals(std::string_view festival_file, int month, int day);
// "     今天是：" and the list without its last "，"; empty for an empty list.
std::string festival_note(std::string_view festival_list);

struct HistoryEvent {
  std::string title, year;
};
// The events of the history page (GBK).
std::vector<HistoryEvent> history_events(std::string_view page);
// "     65年前(1949年)的今天：" and the title.
std::string history_note(const HistoryEvent& event, int current_year);

// The quote text of a quote answer; empty for an answer without stocks.
std::string quote_text(std::string_view answer, bool with_names, bool with_changes);
// A price rounded to 2 places in its shortest form: "10.5", "10".
std::string price_text(std::string_view field);
// Monday to Friday 09:31 to 11:34 and 13:00 to 15:04, both ends included.
bool market_open(int weekday, int hour, int minute);
