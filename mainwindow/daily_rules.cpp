/*
 * Turns clock readings, typed names and downloaded page text into the values and texts that the
 * daily services show or store. Nothing is kept between calls: tick_keeps_mark is handed the
 * previous tick, and chime_mark supplies a mark of the kind it tests. The page cutters look for
 * fixed markers and step past them by byte counts, so a marker and its offset must change
 * together. Several results feed a second function: parse_world_clock gives time_after_text its
 * values, history_events gives history_note its events, and the three festival functions build the
 * list that festival_note trims.
 */
#include "mainwindow/daily_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "platform/system/lunar.h"
#include "userlists/saved_list_file.h"

// Month and day are not padded with zeros. The start notices compare this text with the stored day
// of the last showing, so with another format the stored days would no longer match and the
// notices would show again.
std::string date_only_text(DateTime time) {
  const DateParts p = datetime_parts(time);
  return std::to_string(p.year) + "年" + std::to_string(p.month) + "月" + std::to_string(p.day) +
         "日";
}

int weekday_number(DateTime time) {
  // Day 0 of the date-time, 1899-12-30, was a Saturday.
  const long long days = static_cast<long long>(std::floor(time + 1e-9));
  // Adding 7 keeps the remainder positive for days before day 0, and adding 6 places Saturday: day
  // 0 gives 6 + 1 = 7, day 1 gives 14 % 7 + 1 = 1, a Sunday.
  return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}

bool tick_keeps_mark(std::optional<DateTime> last, DateTime now, DateTime mark) {
  // A time is a fraction of a day and rarely exact in binary, so both sides are rounded to whole
  // seconds before they are compared.
  const auto whole = [](DateTime t) { return std::llround(t * 86400.0); };
  // For the mark 10:00:00, a tick at 10:00:02 after one at 09:59:58 keeps it; the next tick does
  // not, because its predecessor already read 10:00:02.
  return whole(now) >= whole(mark) && (!last || whole(*last) < whole(mark));
}

// ------------------------------------------------------------------------------ chime

const ChimeMode chime_modes[7] = {
    {"整点报时(&W)", "1", 60}, {"半点报时(&H)", "2", 30},   {"二十分钟报时(&T)", "3", 20},
    {"刻钟报时(&Q)", "4", 15}, {"十分钟报时(&R)", "6", 10}, {"五分钟报时(&F)", "7", 5},
    {"停止报时(&S)", "5", 0},
};

bool chime_announces(const ChimeMode& mode, int minute) {
  // The full hour is left to the caller, since minute 0 is below each divisor. A divisor of 15
  // announces 15, 30 and 45; a divisor of 60 announces no minute at all, which leaves the hourly
  // mode with the full hour alone.
  if (mode.divisor == 0 || minute < mode.divisor || minute > 59) return false;
  return minute % mode.divisor == 0;
}

std::optional<DateTime> chime_mark(const ChimeMode& mode, DateTime now) {
  DateParts p = datetime_parts(now);
  // Minute 0 is let through separately because chime_announces refuses it. At 10:20:07 the
  // twenty-minute mode gives 10:20:00 and the quarter mode gives nothing.
  if (mode.divisor == 0 || (p.minute != 0 && !chime_announces(mode, p.minute))) return std::nullopt;
  p.second = 0;
  return make_datetime(p);
}

std::string full_hour_text(int hour) {
  return "现在时刻：" + std::to_string(hour) + "点整";
}

std::string announcement_text(int hour, int minute) {
  const std::string h = std::to_string(hour);
  if (minute == 0) return h + "点整";
  // A single-digit minute gets 零 before it, so 9:05 becomes 9点零5分.
  if (minute < 10) return h + "点零" + std::to_string(minute) + "分";
  return h + "点" + std::to_string(minute) + "分";
}

// ---------------------------------------------------------------------------- weather

std::optional<std::string> weather_area_code(std::string_view area_list, std::string_view name) {
  for (const std::string& line : text_split(area_list, "\r\n")) {
    const int comma = text_find(line, "，");
    // A line without the comma names no area (an empty line would match an empty name).
    if (comma < 0 || text_contains(line, "(") || text_contains(line, "[")) continue;
    // The full-width comma takes two bytes in GBK, so the area code starts at comma + 2.
    if (text_left(line, comma - 1) == name) return text_mid(line, comma + 2);
  }
  return std::nullopt;
}

// The weather dialog stores this whole string as the city setting, and it is later handed
// unchanged to the query channel.
std::string weather_entry(const SiteHost& weather, std::string_view area_code) {
  return "{19}[step8]()" + weather + "/weather/" + std::string(area_code) + ".shtml";
}

// -------------------------------------------------------------------------- horoscope

namespace {

// Both ends of a sign's range are inclusive. Each row begins in one month and ends in the
// following one, which is what lets find_sign test the two months separately.
struct Sign {
  std::string_view english;
  std::string_view names[2];
  int from_month, from_day, to_month, to_day;
};
constexpr Sign signs[] = {
    {"Aries", {"白羊座", "牧羊座"}, 3, 21, 4, 19},   {"Taurus", {"金牛座", {}}, 4, 20, 5, 20},
    {"Gemini", {"双子座", {}}, 5, 21, 6, 21},        {"Cancer", {"巨蟹座", {}}, 6, 22, 7, 22},
    {"Leo", {"狮子座", {}}, 7, 23, 8, 22},           {"Virgo", {"处女座", {}}, 8, 23, 9, 22},
    {"Libra", {"天平座", "天秤座"}, 9, 23, 10, 22},  {"Scorpio", {"天蝎座", {}}, 10, 23, 11, 22},
    {"Sagittarius", {"射手座", {}}, 11, 23, 12, 21}, {"Capricorn", {"摩羯座", {}}, 12, 22, 1, 19},
    {"Aquarius", {"水瓶座", {}}, 1, 20, 2, 18},      {"Pisces", {"双鱼座", {}}, 2, 19, 3, 20},
};

// One or two ASCII digits at i, moving i past them; -1 when there are none or more.
int small_number(std::string_view text, size_t& i) {
  size_t digits = 0;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  return digits >= 1 && digits <= 2 ? value : -1;
}

// The whole text as \d{1,2}月\d{1,2}日. Digits are never GBK trail bytes, so the bytes can
// be read one by one.
bool birth_date(std::string_view text, int& month, int& day) {
  constexpr std::string_view yue = "月", ri = "日";
  size_t i = 0;
  month = small_number(text, i);
  if (month < 0 || text.substr(i, yue.size()) != yue) return false;
  i += yue.size();
  day = small_number(text, i);
  return day >= 0 && text.substr(i) == ri;
}

}  // namespace

SignChoice find_sign(std::string_view typed) {
  int month = 0, day = 0;
  if (birth_date(typed, month, day)) {
    // No from-to comparison across months is made, so Capricorn needs no special case at the turn
    // of the year: 12月25日 matches its first half and 1月5日 its second. A month that no row holds,
    // such as 13, ends as bad_date.
    for (const Sign& s : signs)
      if ((month == s.from_month && day >= s.from_day) || (month == s.to_month && day <= s.to_day))
        return {SignChoice::Result::sign, std::string(s.english)};
    return {SignChoice::Result::bad_date, {}};
  }
  // Text that does not have the form of a date must equal a Chinese name exactly. Empty second
  // names are skipped, as otherwise an empty input would match Taurus.
  for (const Sign& s : signs)
    for (std::string_view name : s.names)
      if (!name.empty() && name == typed) return {SignChoice::Result::sign, std::string(s.english)};
  return {};
}

HoroscopePage cut_horoscope_page(std::string_view page) {
  HoroscopePage out;
  const int at = text_find(page, "xzys_day_li h140");
  if (at < 0) return out;
  out.found = true;
  // The marker is 16 bytes long, so the cut starts 4 bytes after its end. Without a closing tag
  // behind it, the cut runs to the end of the page.
  const int start = at + 20;
  const int end = text_find(page, "</p>", start);
  out.html = end < 0 ? text_mid(page, start) : text_mid(page, start, end - start);
  const int name = text_find_last(page, "c_xz\">");
  // The marker has 6 bytes, and the 6 bytes after it hold three GBK characters, the length of
  // names such as 白羊座. Without the marker the name stays empty while found remains true.
  if (name > 0) out.sign_name = text_mid(page, name + 6, 6);
  return out;
}

// ---------------------------------------------------------------------------- lottery

namespace {

// From 3 bytes after the first "','" up to the last "'" of the cell.
std::string draw_result(std::string_view cell) {
  const int start = text_find(cell, "','");
  const int end = text_find_last(cell, "'");
  // When the last quote belongs to the separator itself there is no result. In ('a','05 12') start
  // is 3 and end is 11, so 5 bytes from position 6 are taken: 05 12.
  if (start < 0 || end < start + 3) return {};
  return text_mid(cell, start + 3, end - start - 3);
}

}  // namespace

LotteryResults lottery_results(std::string_view page) {
  LotteryResults out;
  const std::vector<std::string> rows = text_split(page, "<tr id=\"");
  // The first piece is the text before any row, so at least six row markers are needed for the
  // page to count as a results page.
  if (rows.size() <= 6) return out;
  out.page_ok = true;
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    if (text_contains(row, "福利彩票开奖") || !text_contains(row, "')")) continue;
    std::vector<std::string> cells = text_split(row, "center\">");
    // A row with fewer cells is filled up with empty ones, so that the indexes up to 4 below
    // exist.
    cells.resize(std::max<size_t>(cells.size(), 5));
    const std::string name = text_between(cells[0], ".shtml#引号>", "</a");
    const std::string issue = text_before(cells[1], "\r\n");
    const std::string date = text_before(cells[2], "</");
    const std::string result = draw_result(cells[2]);
    const std::string rollover = text_between(cells[3], "','", "');");
    const std::string days = text_before(cells[4], "</");
    out.text += "  " + name + "第" + issue + "：\r\n开奖日期：" + date + "；\r\n开奖结果：" +
                result + "；\r\n滚动金额：" + rollover + "元；\r\n开奖日：" + days + "。\r\n\r\n";
    ++out.rows_taken;
  }
  return out;
}

// ------------------------------------------------------------------------- world clock

std::optional<WorldClock> parse_world_clock(std::string_view page) {
  constexpr std::string_view names[6] = {"nyear=", "nmonth=", "nday=", "nhrs=", "nmin=", "nsec="};
  WorldClock clock;
  for (int i = 0; i < 6; ++i) {
    // Each marker is sought from the start of the page, so the order of the six assignments there
    // does not matter.
    const int at = text_find(page, names[i]);
    if (at < 0) return std::nullopt;
    const int from = at + static_cast<int>(names[i].size());
    const int end = text_find(page, ";", from);
    if (end < 0) return std::nullopt;
    clock.texts[i] = text_mid(page, from, end - from);
    const std::string number = trim_spaces_and_controls(clock.texts[i]);
    // The text keeps its spaces while the number is read from the trimmed copy. At most four
    // digits are accepted, so atoi cannot overflow, and a sign or a decimal point rejects the
    // page.
    if (number.empty() || number.size() > 4) return std::nullopt;
    for (char c : number)
      if (c < '0' || c > '9') return std::nullopt;
    clock.values[i] = std::atoi(number.c_str());
  }
  return clock;
}

std::string time_before_text(const DateParts& p) {
  std::string out =
      std::to_string(p.year) + "年" + std::to_string(p.month) + "月" + std::to_string(p.day) + "日";
  const std::string h = std::to_string(p.hour) + "时";
  // The smallest part that is not zero decides how far the time is written: 9:00:05 gives 9时0分5秒,
  // 9:05:00 gives 9时5分, 9:00:00 gives 9时, and midnight gives the date alone.
  if (p.second != 0)
    out += h + std::to_string(p.minute) + "分" + std::to_string(p.second) + "秒";
  else if (p.minute != 0)
    out += h + std::to_string(p.minute) + "分";
  else if (p.hour != 0)
    out += h;
  return out;
}

std::string time_after_text(const WorldClock& c) {
  return c.texts[0] + "年" + c.texts[1] + "月" + c.texts[2] + "日" + c.texts[3] + "时" +
         c.texts[4] + "分" + c.texts[5] + "秒";
}

// --------------------------------------------------------------------------- festivals

std::string lunar_festival(int year, int month, int day) {
  const std::optional<platform::system::LunarDate> lunar =
      platform::system::lunar_date(year, month, day);
  if (!lunar) return {};
  struct LunarFestival {
    int month, day;
    std::string_view text;
  };
  static constexpr LunarFestival festivals[] = {
      {1, 1, "春节，"},   {1, 15, "元宵节，"},    {2, 2, "龙抬头节，"},
      {5, 5, "端午节，"}, {7, 7, "七夕情人节，"}, {8, 15, "中秋节，"},
      {9, 9, "重阳节，"}, {12, 8, "腊八节，"},    {12, 24, "小年，"},
  };
  // New year's eve cannot stand in the table because its day varies with the length of the month;
  // it is tested after the fixed days.
  for (const LunarFestival& f : festivals)
    if (lunar->month == f.month && lunar->day == f.day) return std::string(f.text);
  // New year's eve: the last day of the twelfth month, 29 or 30 as the month is long.
  if (lunar->month == 12 && lunar->day == lunar->month_days) return "除夕，";
  return {};
}

std::string weekday_festival(int month, int day, int weekday) {
  struct WeekdayFestival {
    int month, first_day, last_day, weekday;
    std::string_view text;
  };
  static constexpr WeekdayFestival festivals[] = {
      {1, 1, 7, 1, "黑人日，"},
      {1, 25, 31, 1, "国际麻风节，"},
      {3, 25, 31, 2, "全国中小学安全宣传教育日，"},
      {4, 24, 30, 1, "世界儿童日，"},
      {4, 24, 30, 4, "秘书节，"},
      {5, 8, 14, 3, "世界哮喘日，"},
      {5, 8, 14, 1, "母亲节，"},
      {5, 14, 21, 3, "国际牛奶日，"},
      {5, 14, 21, 1, "全国助残日，"},
      {6, 15, 21, 1, "父亲节，"},
      {7, 1, 7, 7, "国际合作节，"},
      {9, 14, 21, 7, "全民国防教育日，"},
      {9, 21, 28, 1, "国际聋人节，"},
      {9, 24, 30, 1, "世界心脏日，"},
      {10, 1, 7, 7, "世界人居日，"},
      {10, 8, 14, 5, "世界视觉日，"},
      {10, 8, 14, 4, "减少自然灾害国际日，"},
      {11, 22, 28, 5, "美国感恩节，"},
      {12, 8, 14, 1, "国际儿童电视广播日，"},
  };
  // A range of seven days holds each weekday once, so 8 to 14 May with weekday 1 means the second
  // Sunday of May. Where rows overlap, their order decides: a Sunday on 28 September fits two rows
  // and gives 国际聋人节.
  for (const WeekdayFestival& f : festivals)
    if (month == f.month && day >= f.first_day && day <= f.last_day && weekday == f.weekday)
      return std::string(f.text);
  return {};
}

std::string file_festivals(std::string_view festival_file, int month, int day) {
  // The key has no leading zeros, so a line must begin 5月1日 to be found; one written 05月01日 is
  // passed over.
  const std::string key = std::to_string(month) + "月" + std::to_string(day) + "日";
  std::string out;
  for (const std::string& line : text_split(festival_file, "\r\n")) {
    const int colon = text_find(line, "：");
    // The search goes on after a match, so several lines for one day are joined in file order.
    if (colon > 0 && text_left(line, colon - 1) == key) out += text_mid(line, colon + 2) + "，";
  }
  return out;
}

std::string festival_note(std::string_view list) {
  if (list.empty()) return {};
  const int last = text_find_last(list, "，");
  return "     今天是：" + (last > 0 ? text_left(list, last - 1) : std::string(list));
}

std::vector<HistoryEvent> history_events(std::string_view page) {
  std::vector<HistoryEvent> events;
  const std::vector<std::string> pieces = text_split(page, "title:'");
  // Piece 0 is what precedes the first title and holds no event.
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    const int year_at = text_find(piece, "year:");
    std::string year;
    // An event without a year is still added, with its year left empty.
    if (year_at > 0) {
      const int from = year_at + 5;
      const int end = text_find(piece, ",", from);
      year = end < 0 ? text_mid(piece, from) : text_mid(piece, from, end - from);
    }
    events.push_back({text_before(piece, "',"), year});
  }
  return events;
}

std::string history_note(const HistoryEvent& event, int current_year) {
  const long long years_ago = current_year - leading_number(event.year);
  return "     " + std::to_string(years_ago) + "年前(" + event.year + "年)的今天：" + event.title;
}

// ------------------------------------------------------------------------------ quotes

std::string price_text(std::string_view field) {
  const std::string text = trim_spaces_and_controls(field);
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) value = 0;
  value = std::round(value * 100) / 100;
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  return buffer;
}

std::string quote_text(std::string_view answer, bool with_names, bool with_changes) {
  std::string out;
  const std::vector<std::string> pieces = text_split(answer, "var");
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::vector<std::string> fields = text_split(pieces[i], ",");
    // A piece without a comma carries no price and is left out.
    if (fields.size() < 2) continue;
    // Field 0 still holds the start of the assignment, so the name is what follows its opening
    // quote. With a price field of 10.50 and a fourth field of -1.25, the text without names is
    // 10.5，百分之 负 1.25，
    if (with_names) out += text_after(fields[0], "\"") + "，";
    out += price_text(fields[1]) + "，";
    if (with_changes)
      out += "百分之 " + text_replace(fields.size() > 3 ? fields[3] : std::string(), "-", "负 ") +
             "，";
  }
  return out;
}

// Takes the weekday as weekday_number counts it, so 2 to 6 are Monday to Friday. Only the weekday
// and the time are looked at, so a public holiday on a weekday counts as open.
bool market_open(int weekday, int hour, int minute) {
  if (weekday < 2 || weekday > 6) return false;
  // Minutes since midnight make each session a single range: 9:31 is 571 and 11:34 is 694.
  const int at = hour * 60 + minute;
  return (at >= 9 * 60 + 31 && at <= 11 * 60 + 34) || (at >= 13 * 60 && at <= 15 * 60 + 4);
}
