// The daily services' rules on texts and dates: no network, window or clock.
#include "mainwindow/daily_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/encrypted_file.h"
#include "core/text.h"
#include "mainwindow/chime.h"

namespace {

TEST(DailyRules, DateTextsAndWeekdays) {
  // Neither month nor day is padded, and the time of day is dropped without rounding: the last
  // second of 3 May still gives the 3rd.
  EXPECT_EQ(date_only_text(make_datetime({2014, 5, 3, 23, 59, 59})), "2014年5月3日");
  EXPECT_EQ(date_only_text(make_datetime({2025, 12, 31, 0, 0, 0})), "2025年12月31日");
  // 2024-09-15 was a Sunday, 2024-09-16 a Monday, 2024-09-21 a Saturday.
  EXPECT_EQ(weekday_number(make_datetime({2024, 9, 15, 0, 0, 0})), 1);
  // Weekdays count from 1 for Sunday to 7 for Saturday, and one second before midnight still
  // belongs to the day that is ending.
  EXPECT_EQ(weekday_number(make_datetime({2024, 9, 16, 23, 59, 59})), 2);
  EXPECT_EQ(weekday_number(make_datetime({2024, 9, 21, 12, 0, 0})), 7);
}

// Tries all 60 minutes in each mode, so a minute announced too many fails just as a missing one
// does. Minute 0 is in no list, because the full hour is told through a text of its own.
TEST(DailyRules, ChimeMarksAndTexts) {
  struct Case {
    int mode;  // index in menu order
    // Kept in ascending order, as the loop below collects the minutes that way and the vectors are
    // compared whole.
    std::vector<int> announced;
  };
  const Case cases[] = {
      {0, {}},
      {1, {30}},
      {2, {20, 40}},
      {3, {15, 30, 45}},
      {4, {10, 20, 30, 40, 50}},
      {5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}},
      {6, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    for (int minute = 0; minute < 60; ++minute)
      if (chime_announces(chime_modes[c.mode], minute)) got.push_back(minute);
    EXPECT_EQ(got, c.announced) << chime_modes[c.mode].item;
  }
  // The stored number is not the index in the menu: rows 4, 5 and 6 carry "6", "7" and "5". Code
  // that writes or reads the setting has to go through the table.
  EXPECT_EQ(chime_modes[6].timeway, "5");
  EXPECT_EQ(chime_modes[4].timeway, "6");
  EXPECT_EQ(chime_modes[5].timeway, "7");
  EXPECT_EQ(full_hour_text(0), "现在时刻：0点整");
  EXPECT_EQ(announcement_text(9, 0), "9点整");
  // Only a minute from 1 to 9 gets the filler 零. Minute 0 turns into 点整 and 10 stands as it is.
  EXPECT_EQ(announcement_text(9, 5), "9点零5分");
  EXPECT_EQ(announcement_text(9, 10), "9点10分");
  EXPECT_EQ(announcement_text(12, 30), "12点30分");
}

TEST(DailyRules, ThePreludeIsAShortStereoChime) {
  const std::string& wav = chime_prelude_wav();
  // The header fields are copied out with memcpy, which needs no alignment. The bytes are taken in
  // the machine's own order, so the checks expect a little-endian machine, as WAV numbers are
  // stored that way.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, wav.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, wav.data() + at, 2);
    return v;
  };
  // An assertion, because the reads below use fixed offsets. 44 bytes are the 12 of the RIFF head,
  // 24 of the format chunk and 8 of the data chunk's head.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 2);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16);
  // The data size counts what follows the 44 header bytes. The RIFF size leaves out only its own
  // first 8 bytes, so the two differ by 36.
  EXPECT_EQ(u32(40), wav.size() - 44);
  EXPECT_EQ(u32(4), wav.size() - 8);
  // A frame is two channels of 2 bytes, so a second takes 44100 * 4 = 176400 bytes.
  const double seconds = (wav.size() - 44) / (44100.0 * 4);
  EXPECT_NEAR(seconds, 4.05, 0.01);
  // It sounds at its start and has died away by its end.
  auto peak = [&](double from, double to) {
    // The loudest sample between two times. The time is cut to a whole frame before it is
    // multiplied by 4, so the scan starts on a frame, and steps of 2 then visit both channels: 0.5
    // s is byte 44 + 22050 * 4 = 88244. The cast to int16_t brings the sign back before abs.
    int most = 0;
    for (size_t at = 44 + static_cast<size_t>(from * 44100) * 4;
         at < 44 + static_cast<size_t>(to * 44100) * 4; at += 2)
      most = std::max(most, std::abs(static_cast<int16_t>(u16(at))));
    return most;
  };
  EXPECT_GT(peak(0, 0.5), 5000);
  EXPECT_LT(peak(4.0, 4.05), peak(0, 0.5) / 4);
  // Two calls return the same object, so the sound is kept and a reference to it stays usable.
  EXPECT_EQ(&chime_prelude_wav(), &wav);
}

TEST(DailyRules, AreaNamesAreMatchedExactlyAndHeadingsNever) {
  // One line for each case: a heading, plain areas, a name with brackets, a repeated name and a
  // line without the full-width comma.
  const std::string list =
      "[江苏省]\r\n南京，101190101\r\n苏州，101190401\r\n江苏(省会)，101190100\r\n"
      "苏州，999\r\n无逗号的行\r\n";
  EXPECT_EQ(weather_area_code(list, "苏州"), "101190401");  // the first of two
  EXPECT_EQ(weather_area_code(list, "南京"), "101190101");
  // The name inside a heading's brackets is no match either.
  EXPECT_FALSE(weather_area_code(list, "江苏省"));
  // This line has a code, yet its name cannot be asked for: a bracket in a name rules it out.
  EXPECT_FALSE(weather_area_code(list, "江苏(省会)"));
  EXPECT_FALSE(weather_area_code(list, "[江苏省]"));
  // Nothing is trimmed, so a blank on either side makes the name unknown.
  EXPECT_FALSE(weather_area_code(list, " 苏州"));
  EXPECT_FALSE(weather_area_code(list, "苏州 "));
  EXPECT_FALSE(weather_area_code(list, ""));
  EXPECT_FALSE(weather_area_code(list, "无逗号的行"));
}

TEST(DailyRules, TheShippedFilesHoldTheAreasAndFestivals) {
  const std::filesystem::path appdata = std::filesystem::path(TESSARIN_PROGRAM_DIR) / "appdata";
  const FileText areas = read_encrypted_text(appdata / "weather.dat", data_password("Weather"));
  // Without the text every lookup below would fail as well, so the test stops here.
  ASSERT_TRUE(areas.opened);
  EXPECT_FALSE(areas.damaged);
  EXPECT_EQ(weather_area_code(areas.text, "北京"), "101010100");
  EXPECT_EQ(weather_area_code(areas.text, "苏州"), "101190401");
  EXPECT_EQ(weather_area_code(areas.text, "哈尔滨"), "101050101");
  EXPECT_EQ(weather_area_code(areas.text, "乌鲁木齐"), "101130101");
  EXPECT_EQ(weather_area_code(areas.text, "香港"), "101320101");
  EXPECT_FALSE(weather_area_code(areas.text, "江苏省"));
  EXPECT_FALSE(weather_area_code(areas.text, "[江苏省]"));
  EXPECT_FALSE(weather_area_code(areas.text, "(华东地区)"));
  // Every line is a region heading, a province heading or an area with a nine-digit code;
  // the regions come first, so the weather site walks region, province and area.
  EXPECT_TRUE(areas.text.starts_with("("));
  int area_lines = 0, regions = 0;
  for (const std::string& line : text_split(areas.text, "\r\n")) {
    // Counted before headings are skipped. Province headings use square brackets and regions round
    // ones, so the two can be told apart.
    if (text_contains(line, "(")) ++regions;
    if (text_contains(line, "[") || text_contains(line, "(")) continue;
    // An area line without the full-width comma would fail here on the length of its code.
    const std::string code = text_after(line, "，");
    EXPECT_EQ(code.size(), 9u) << line;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << line;
    ++area_lines;
  }
  // A lower bound, so that the list may grow, while the number of regions is fixed.
  EXPECT_GT(area_lines, 340);
  EXPECT_EQ(regions, 7);

  const FileText festivals =
      read_encrypted_text(appdata / "festival.dat", data_password("Festival"));
  ASSERT_TRUE(festivals.opened);
  // Each festival ends with its own comma, the last one too. Texts from several sources can then
  // be joined, and festival_note takes the final comma off.
  EXPECT_EQ(file_festivals(festivals.text, 10, 1), "国庆节，国际老年人日，");
  EXPECT_EQ(file_festivals(festivals.text, 1, 1), "元旦，");
  EXPECT_EQ(file_festivals(festivals.text, 12, 25), "圣诞节，");
  EXPECT_EQ(file_festivals(festivals.text, 2, 29), "");
}

TEST(DailyRules, SignsByNameAndBirthDate) {
  struct Case {
    std::string typed;
    SignChoice::Result result;
    std::string sign;
  };
  using R = SignChoice::Result;
  // The dates sit on the edges of the signs: 19 April is still Aries and 20 April already Taurus,
  // and Capricorn runs over the new year from 22 December to 19 January. The day is not held
  // against the length of its month, so 30 February gives Pisces. A month of 13 or 0 is a bad
  // date, but a text of another shape, such as three digits or a trailing blank, is unknown. Names
  // count only in full, and two signs have a second name.
  const Case cases[] = {
      {"3月21日", R::sign, "Aries"},
      {"4月19日", R::sign, "Aries"},
      {"4月20日", R::sign, "Taurus"},
      {"12月22日", R::sign, "Capricorn"},
      {"1月19日", R::sign, "Capricorn"},
      {"1月1日", R::sign, "Capricorn"},
      {"1月20日", R::sign, "Aquarius"},
      {"2月30日", R::sign, "Pisces"},
      {"09月23日", R::sign, "Libra"},
      {"13月1日", R::bad_date, ""},
      {"0月5日", R::bad_date, ""},
      {"3月5号", R::unknown, ""},
      {"123月1日", R::unknown, ""},
      {"3月21日 ", R::unknown, ""},
      {"白羊座", R::sign, "Aries"},
      {"牧羊座", R::sign, "Aries"},
      {"天平座", R::sign, "Libra"},
      {"天秤座", R::sign, "Libra"},
      {"双鱼座", R::sign, "Pisces"},
      {"双鱼", R::unknown, ""},
      {"", R::unknown, ""},
  };
  for (const Case& c : cases) {
    const SignChoice got = find_sign(c.typed);
    EXPECT_EQ(got.result, c.result) << c.typed;
    // The sign stays empty unless the result is R::sign.
    EXPECT_EQ(got.sign, c.sign) << c.typed;
  }
}

TEST(DailyRules, HoroscopePageCut) {
  // The sign marker appears twice with different names, and text follows the first closing
  // paragraph tag, so a cut at the wrong place shows.
  const std::string page =
      "<span class=\"c_xz\">金牛座</span><div class=\"xzys_day_li h140\">  <b>今日</b>财运佳。"
      "</p><p>别的</p><em class=\"c_xz\">白羊座</em>";
  const HoroscopePage cut = cut_horoscope_page(page);
  EXPECT_TRUE(cut.found);
  // The cut drops the blanks at its start, keeps the tags inside and ends before the first closing
  // paragraph tag.
  EXPECT_EQ(cut.html, "<b>今日</b>财运佳。");
  EXPECT_EQ(cut.sign_name, "白羊座");  // after the last marker
  EXPECT_FALSE(cut_horoscope_page("<html>维护中</html>").found);
  EXPECT_FALSE(cut_horoscope_page("").found);
}

// A lottery results page: a head and the given rows.
std::string lottery_page(const std::vector<std::string>& rows) {
  // Each row is put behind an opening tag that ends inside the id attribute, which is why the row
  // texts begin with the rest of that attribute. Split at that tag, n rows make n + 1 pieces.
  std::string page = "<table>";
  for (const std::string& row : rows) page += "<tr id=\"" + row;
  return page + "</table>";
}
// The line break after the issue is part of the page and must not reach the text, where the issue
// is followed directly by its colon.
std::string lottery_row(const std::string& name, const std::string& issue) {
  return "r\"><td><a href=\"/kj/x.shtml\">" + name + "</a></td><td class=\"center\">" + issue +
         "\r\n</td><td class=\"center\">2014-05-03</td><td>kj('x','01 02 03+04')</td><td "
         "class=\"center\">gd('x','123456');</td><td class=\"center\">二、四、日</td></tr>";
}

TEST(DailyRules, LotteryRowsAndParagraphs) {
  const std::string row = lottery_row("双色球", "2014050");
  // Complete like a real result, so it is its name alone that gets it skipped.
  const std::string skipped_welfare = lottery_row("福利彩票开奖公告", "1");
  const std::string skipped_no_call = "r\"><td>没有开奖号码</td></tr>";
  const std::string paragraph =
      "  双色球第2014050：\r\n开奖日期：2014-05-03；\r\n开奖结果：01 02 03+04；\r\n滚动金额："
      "123456元；\r\n开奖日：二、四、日。\r\n\r\n";

  // Six pieces (the head and five rows) are a failed page.
  EXPECT_FALSE(lottery_results(lottery_page({row, row, row, row, row})).page_ok);
  LotteryResults one = lottery_results(lottery_page(
      {skipped_no_call, skipped_welfare, row, skipped_no_call, skipped_no_call, skipped_no_call}));
  // Six rows make seven pieces, one more than the failed page above, and that is enough even if
  // five of the rows are skipped.
  EXPECT_TRUE(one.page_ok);
  EXPECT_EQ(one.rows_taken, 1);
  EXPECT_EQ(one.text, paragraph);

  LotteryResults two =
      lottery_results(lottery_page({row, skipped_no_call, lottery_row("七乐彩", "2014051"),
                                    skipped_no_call, skipped_no_call, skipped_no_call}));
  EXPECT_EQ(two.rows_taken, 2);
  // Paragraphs keep the order of the page, and the blank line that ends one is all that parts it
  // from the next.
  EXPECT_EQ(two.text.find("  双色球第2014050："), 0u);
  EXPECT_NE(two.text.find("。\r\n\r\n  七乐彩第2014051："), std::string::npos);

  LotteryResults none = lottery_results(lottery_page(std::vector<std::string>(7, skipped_no_call)));
  // A page can be good and still give no result, so a caller has to look at rows_taken besides
  // page_ok.
  EXPECT_TRUE(none.page_ok);
  EXPECT_EQ(none.rows_taken, 0);
  EXPECT_EQ(none.text, "");

  // Cells without their markers give empty fields, never an error.
  LotteryResults bare =
      lottery_results(lottery_page({"r\">x')", skipped_no_call, skipped_no_call, skipped_no_call,
                                    skipped_no_call, skipped_no_call}));
  // The row holds only the end of a number call, which is enough for it to be taken. The fixed
  // words of the paragraph then stand around empty fields.
  EXPECT_EQ(bare.text,
            "  第：\r\n开奖日期：；\r\n开奖结果：；\r\n滚动金额：元；\r\n开奖日：。\r\n\r\n");
}

TEST(DailyRules, WorldClockValuesAndTimeTexts) {
  const auto clock = parse_world_clock("var nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;nsec=0;");
  ASSERT_TRUE(clock);
  // The values are in the order year, month, day, hour, minute, second, whatever the page writes
  // around them.
  EXPECT_EQ(std::vector<int>(clock->values, clock->values + 6),
            (std::vector<int>{2014, 5, 3, 9, 0, 0}));
  EXPECT_EQ(time_after_text(*clock), "2014年5月3日9时0分0秒");
  // In turn: the seconds missing, the last value without its closing semicolon, a month that is
  // not a number, and an empty page. One bad value rejects the whole clock.
  for (const char* page : {"nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;",
                           "nyear=2014;nmonth=5;nday=3;nhrs=9;nmin=0;nsec=0",
                           "nyear=2014;nmonth=五;nday=3;nhrs=9;nmin=0;nsec=0;", ""})
    EXPECT_FALSE(parse_world_clock(page)) << page;

  // Zero parts are dropped from the end only: 9:08:00 loses its seconds and 9:00:00 its minutes
  // too, but 0:00:05 keeps its zeros because the seconds count. time_after_text above writes all
  // six parts.
  EXPECT_EQ(time_before_text({2014, 5, 3, 9, 8, 7}), "2014年5月3日9时8分7秒");
  EXPECT_EQ(time_before_text({2014, 5, 3, 9, 8, 0}), "2014年5月3日9时8分");
  EXPECT_EQ(time_before_text({2014, 5, 3, 9, 0, 0}), "2014年5月3日9时");
  EXPECT_EQ(time_before_text({2014, 5, 3, 0, 0, 0}), "2014年5月3日");
  EXPECT_EQ(time_before_text({2014, 5, 3, 0, 0, 5}), "2014年5月3日0时0分5秒");
}

TEST(DailyRules, LunarFestivalsAcrossYears) {
  struct Case {
    int y, m, d;
    std::string text;
  };
  // The dates follow from the lunar calendar: the year that began on 10 February 2024 has its
  // fifteenth day, the lantern festival, 14 days later on 24 February. Most rows test a festival's
  // own day, and the empty ones a day without any.
  const Case cases[] = {
      {2020, 1, 25, "春节，"},
      {2021, 2, 12, "春节，"},
      {2022, 2, 1, "春节，"},
      {2023, 1, 22, "春节，"},
      {2024, 2, 10, "春节，"},
      {2025, 1, 29, "春节，"},
      {2020, 10, 1, "中秋节，"},
      {2021, 9, 21, "中秋节，"},
      {2022, 9, 10, "中秋节，"},
      {2023, 9, 29, "中秋节，"},
      {2024, 9, 17, "中秋节，"},
      {2025, 10, 6, "中秋节，"},
      {2024, 2, 24, "元宵节，"},
      {2023, 6, 22, "端午节，"},
      {2024, 8, 10, "七夕情人节，"},
      {2024, 10, 11, "重阳节，"},
      {2025, 1, 7, "腊八节，"},
      {2025, 1, 23, "小年，"},
      {2024, 3, 11, "龙抬头节，"},
      // New year's eve: the 30th of a long twelfth month, the 29th of a short one.
      {2024, 2, 9, "除夕，"},
      {2024, 2, 8, ""},
      {2025, 1, 28, "除夕，"},
      {2023, 1, 21, "除夕，"},
      {2026, 2, 16, "除夕，"},
      // The leap month counts as its number: 2023 had a leap second month.
      {2023, 3, 23, "龙抬头节，"},
      {2024, 5, 3, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lunar_festival(c.y, c.m, c.d), c.text) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DailyRules, WeekdayFestivalsTakeTheFirstRowThatMatches) {
  struct Case {
    int m, d, weekday;
    std::string text;
  };
  // Weekday 1 is Sunday, and it is passed in, not worked out from the date. The n-th weekday of a
  // month falls in a fixed span of days: a second Tuesday on 8 to 14, a third on 15 to 21. A
  // Sunday from 24 to 28 September is both the fourth and the last of its month, and only one name
  // is given.
  const Case cases[] = {
      {5, 14, 3, "世界哮喘日，"},  // a Tuesday on the 14th: not the milk day
      {5, 15, 3, "国际牛奶日，"},
      {5, 14, 1, "母亲节，"},
      {5, 21, 1, "全国助残日，"},
      {9, 24, 1, "国际聋人节，"},
      {9, 28, 1, "国际聋人节，"},
      {9, 29, 1, "世界心脏日，"},
      {9, 30, 1, "世界心脏日，"},
      {11, 22, 5, "美国感恩节，"},
      {11, 29, 5, ""},
      {6, 15, 1, "父亲节，"},
      {1, 7, 1, "黑人日，"},
      {3, 31, 2, "全国中小学安全宣传教育日，"},
      {10, 10, 4, "减少自然灾害国际日，"},
      {10, 10, 5, "世界视觉日，"},
      {12, 8, 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(weekday_festival(c.m, c.d, c.weekday), c.text) << c.m << "-" << c.d;
}

TEST(DailyRules, FestivalFileLinesAndTheNote) {
  // The whole date before the colon has to match: 5月3日 finds neither 5月30日 nor the padded 05月3日. A
  // date on two lines gives both, in the order of the file.
  const std::string file = "5月3日：一\r\n5月30日：三十\r\n5月3日：二\r\n无冒号\r\n05月3日：零\r\n";
  EXPECT_EQ(file_festivals(file, 5, 3), "一，二，");
  EXPECT_EQ(file_festivals(file, 5, 30), "三十，");
  // The five blanks in front part the note from the program name in the caption.
  EXPECT_EQ(festival_note("端午节，父亲节，"), "     今天是：端午节，父亲节");
  EXPECT_EQ(festival_note(""), "");
}

TEST(DailyRules, HistoryEventsAndTheirNote) {
  const std::string page =
      "var data=[{title:'开国大典',year:1949,type:1},{title:'北京申奥成功',year:2001,x:1},"
      "{title:'没有年份'}]";
  const std::vector<HistoryEvent> events = history_events(page);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].title, "开国大典");
  EXPECT_EQ(events[0].year, "1949");
  EXPECT_EQ(events[1].year, "2001");
  // An event without a year is kept, with the field empty.
  EXPECT_EQ(events[2].year, "");
  // The distance is the given year less the event's: 2014 - 1949 = 65.
  EXPECT_EQ(history_note(events[0], 2014), "     65年前(1949年)的今天：开国大典");
  EXPECT_TRUE(history_events("<html>无事件</html>").empty());
}

TEST(DailyRules, QuoteTextsAndPrices) {
  const std::string answer =
      "var hq_str_s_sh600000=\"浦发银行,10.50,0.05,-1.25,123,456\";\n"
      "var hq_str_s_sz000001=\"平安银行,10,0.1,0.98,1,2\";\nvar hq_str_s_sh000000=\"\";\n";
  // Of each answer only the name, the price and the fourth field, the percentage, are used. The
  // two flags switch the name and the percentage. A minus is spoken as a word, and the entry with
  // an empty value adds nothing.
  EXPECT_EQ(quote_text(answer, true, true),
            "浦发银行，10.5，百分之 负 1.25，平安银行，10，百分之 0.98，");
  EXPECT_EQ(quote_text(answer, false, false), "10.5，10，");
  EXPECT_EQ(quote_text("", true, true), "");
  EXPECT_EQ(quote_text("<html>出错</html>", true, true), "");
  // Prices are rounded to two places and lose their trailing zeros: 2.006 gives 2.01 and 2.004
  // just 2. A tiny negative becomes 0 without a sign, and text that is no number counts as 0.
  for (auto [field, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"10.50", "10.5"},
                                                        {"10", "10"},
                                                        {"3.14159", "3.14"},
                                                        {"2.004", "2"},
                                                        {"2.006", "2.01"},
                                                        {"1234567.891", "1234567.89"},
                                                        {"-0.001", "0"},
                                                        {"abc", "0"},
                                                        {" 7.10", "7.1"}})
    EXPECT_EQ(price_text(field), spoken) << field;
}

TEST(DailyRules, TradingHours) {
  struct Case {
    int weekday, hour, minute;
    bool open;
  };
  // Both ends of each session are tested: open from 9:31 to 11:34 and from 13:00 to 15:04, on
  // weekdays 2 to 6, Monday to Friday.
  const Case cases[] = {
      {4, 9, 30, false},  {4, 9, 31, true}, {4, 11, 34, true}, {4, 11, 35, false},
      {4, 12, 59, false}, {4, 13, 0, true}, {4, 15, 4, true},  {4, 15, 5, false},
      {2, 10, 0, true},   {6, 14, 0, true}, {7, 10, 0, false}, {1, 10, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(market_open(c.weekday, c.hour, c.minute), c.open)
        << c.weekday << " " << c.hour << ":" << c.minute;
}

}  // namespace
