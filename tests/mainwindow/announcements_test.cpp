/*
 * Tests how announcement records are parsed, worded and remembered, and how check_announcements
 * shows them. The AnnouncementRecords tests call the pure functions with a fixed time. The
 * Announcements tests put a file on the fixture server, run the check in mode 1 as at start or
 * mode 3 as on request, then read the boxes, the stored NID values and the player's address. Boxes
 * pile up between checks, so a test that checks again clears them first. The stored values carry
 * over from one check to the next within a test, which makes the order of checks matter.
 */
#include "mainwindow/announcements.h"

#include <gtest/gtest.h>

#include "core/site_settings.h"
#include "platform/ui/ui.h"
#include "tests/mainwindow/server_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::Owner;

// One record of "announcement.txt", shown from 1 May to 1 June 2024 unless changed.
struct Record {
  // The fields are plain strings, so a test can also put in a value that is no date or no number.
  std::string number = "1", stime = "2024-05-01 08:00:00", etime = "2024-06-01 00:00:00",
              title = "服务器公告", url, text = "今晚服务器维护。", activity, audio,
              automatic = "1", id = "a", everyday = "0", everytime = "0";
  // Values go between the quotes as they are, with no escaping, so line breaks in a field reach
  // the parser unchanged.
  std::string file_text() const {
    return "number=\"" + number + "\"\r\nstime=\"" + stime + "\"\r\netime=\"" + etime +
           "\"\r\ntitle=\"" + title + "\"\r\nurl=\"" + url + "\"\r\ntext=\"" + text +
           "\"\r\nactivity=\"" + activity + "\"\r\naudio=\"" + audio + "\"\r\nautomatic=\"" +
           automatic + "\"\r\nid=\"" + id + "\"\r\neveryday=\"" + everyday + "\"\r\neverytime=\"" +
           everytime + "\"\r\n";
  }
};

// An empty list gives the heading line alone, which is a file without records.
std::string file_of(std::initializer_list<Record> records) {
  std::string text = "Tessarin公告\r\n";
  for (const Record& r : records) text += r.file_text();
  return text;
}

// The default of noon leaves room for times on the same day both before and after it.
DateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return make_datetime({year, month, day, hour, minute, second});
}

const DateTime may10 = at(2024, 5, 10);

// Keys ahead of the first number belong to no record and are dropped. In the first record the
// second title loses to "A", and the number= and url= inside the quoted text start nothing. A key
// that is absent reads as empty and takes nothing from the neighbouring record.
TEST(AnnouncementRecords, EachNumberStartsARecordAndTheFirstKeyCounts) {
  const std::vector<AnnouncementRecord> records = read_announcements(
      "stime=\"1999-01-01\" title=\"before\"\r\nnumber=\"7\" title=\"A\" title=\"B\" "
      "text=\"see number= and url= here\"\r\nnumber=\"8\" url=\"http://example.test/\"");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].number, "7");
  EXPECT_EQ(records[0].title, "A");
  EXPECT_EQ(records[0].text, "see number= and url= here");
  EXPECT_EQ(records[0].url, "");
  EXPECT_EQ(records[0].stime, "");
  EXPECT_EQ(records[1].number, "8");
  EXPECT_EQ(records[1].url, "http://example.test/");
  EXPECT_EQ(records[1].title, "");
  EXPECT_TRUE(read_announcements("no records number here").empty());
}

// The count goes by calendar dates, not by spans of 24 hours. From noon on 10 May to midnight on
// 15 May is four and a half days but reads as 5, and 8:00 on 11 May is 20 hours off but reads as
// tomorrow. A start already past reads as today. The four ways of writing the date must all parse.
TEST(AnnouncementRecords, TheActivityCountsTheDaysToItsStart) {
  const struct {
    const char* etime;
    const char* ending;
  } cases[] = {
      {"2024-05-15 00:00:00", "今天距离“年会”开始还有 5 天。"},
      {"2024年5月13日0时0分0秒", "今天距离“年会”开始还有 3 天。"},
      {"2024/5/12 23:59:59", "“年会”后天开始。"},
      {"2024.05.11 08:00:00", "“年会”明天开始。"},
      {"2024-05-10 23:00:00", "“年会”今天开始。"},
      {"2024-05-09 10:00:00", "“年会”今天开始。"},
  };
  AnnouncementRecord record;
  record.text = "欢迎参加。";
  record.activity = "年会";
  for (const auto& c : cases) {
    record.etime = c.etime;
    EXPECT_EQ(announcement_message(record, may10),
              std::string("欢迎参加。\r\nTessarin提醒您：") + c.ending)
        << c.etime;
  }
  // Without an activity the text stands alone, with no trailing line break.
  record.activity.clear();
  EXPECT_EQ(announcement_message(record, may10), "欢迎参加。");
}

// The key is the id, an opening brace, and for repeating records the day or time with a closing
// brace. A changed key makes a record count as new, so the exact form matters: the numbers are not
// padded, as 9:05:03 shows.
TEST(AnnouncementRecords, TheSeenKeyNamesTheReleaseAndTheDayOrTheTime) {
  AnnouncementRecord record;
  record.id = "a";
  const DateTime now = at(2024, 5, 10, 9, 5, 3);
  EXPECT_EQ(announcement_seen_key(record, now), "a{");
  record.everyday = "1";
  EXPECT_EQ(announcement_seen_key(record, now), "a{2024年5月10日}");
  record.everytime = "1";  // everyday is then ignored
  EXPECT_EQ(announcement_seen_key(record, now), "a{9时5分3秒}");
}

using Announcements = ServerTest;

TEST_F(Announcements, ANewRecordIsShownAtStartOnceWithItsAudioAndAddress) {
  // Shown from January to December of the file's year: the clock is moved into that year.
  Record r;
  r.stime = "2024-01-01 00:00:00";
  r.etime = "2024-12-31 23:59:59";
  r.url = "http://example.test/notice";
  r.audio = "http://127.0.0.1:9/notice.mp3";
  serve("/vkr/announcement.txt", file_of({r}));
  // Queued before start(), because the check made during start already shows the box.
  answers.push_back({platform::ui::answer_no, ""});
  ASSERT_TRUE(start());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "服务器公告 - Tessarin公告栏");
  EXPECT_EQ(boxes[0].text, "今晚服务器维护。\r\n点击“否”将网址复制到剪贴板。");
  EXPECT_EQ(boxes[0].buttons, Buttons::yes_no_cancel);
  // The third button is cancel, so the default choice neither opens nor copies the address.
  EXPECT_EQ(boxes[0].default_button, 3);
  EXPECT_EQ(boxes[0].icon, Icon::none);
  EXPECT_EQ(boxes[0].owner, Owner::Kind::none);
  // No copies the address and opens nothing.
  EXPECT_EQ(platform::ui::clipboard_text(), "http://example.test/notice");
  // The record file appears when a browser is launched, so its absence shows that none was.
  EXPECT_FALSE(fs::exists(browser_record));
  EXPECT_EQ(config_cipher_value(1, "others", "NID1"), "a{");
  EXPECT_EQ(globals.pending_announcement_audio, "http://127.0.0.1:9/notice.mp3");
  EXPECT_EQ(globals.media_player.url("", false), "http://127.0.0.1:9/notice.mp3");

  // Seen: not again, at start or later.
  boxes.clear();
  // The key worked out now is again "a{", equal to the stored one, so the record is skipped.
  check_announcements(*window, 1);
  EXPECT_TRUE(boxes.empty());
  // A new id shows the same record again.
  r.id = "b";
  // The new key "b{" differs from the stored "a{", though number and text are the same.
  serve("/vkr/announcement.txt", file_of({r}));
  check_announcements(*window, 1);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(config_cipher_value(1, "others", "NID1"), "b{");
}

TEST_F(Announcements, EverydayAndEverytimeRecordsComeBack) {
  ASSERT_TRUE(start());
  Record daily, always;
  daily.everyday = "1";
  always.number = "2";
  always.everytime = "1";
  // With both flags set the time of day decides, so this record must come back within the same
  // day.
  always.everyday = "1";
  serve("/vkr/announcement.txt", file_of({daily, always}));
  // The first run stores the day for the daily record and 12时0分0秒 for the other. One second later
  // the day still matches but the time does not, so one box appears. The runs must differ in their
  // time of day, or the second record's key would match as well.
  const struct {
    DateTime now;
    size_t shown;
  } runs[] = {
      {may10, 2},                      // both new
      {at(2024, 5, 10, 12, 0, 1), 1},  // the same day: only the every-time record
      {at(2024, 5, 10, 18), 1},
      {at(2024, 5, 11, 8), 2},  // a new day
  };
  for (const auto& run : runs) {
    boxes.clear();
    check_announcements(*window, 1, run.now);
    EXPECT_EQ(boxes.size(), run.shown);
  }
  // The last run was at 8:00 on 11 May, and its keys have replaced the earlier ones.
  EXPECT_EQ(config_cipher_value(1, "others", "NID1"), "a{2024年5月11日}");
  EXPECT_EQ(config_cipher_value(1, "others", "NID2"), "a{8时0分0秒}");
}

TEST_F(Announcements, OnlyBegunAutomaticRecordsAreShownAtStartAndExpiredOnesNever) {
  ASSERT_TRUE(start());
  Record manual, future, expired, silent;
  // Begun and not expired, so the automatic flag alone keeps it back at start.
  manual.automatic = "0";
  manual.title = "手动";
  future.number = "2";
  // One second after the time of the check, so not yet begun.
  future.stime = "2024-05-10 12:00:01";
  future.title = "将来";
  expired.number = "3";
  // One second before the time of the check, so just expired.
  expired.etime = "2024-05-10 11:59:59";
  silent.number = "4";
  silent.text = "";
  silent.audio = "http://127.0.0.1:9/silent.mp3";
  serve("/vkr/announcement.txt", file_of({manual, future, expired, silent}));

  check_announcements(*window, 1, may10);
  EXPECT_TRUE(boxes.empty());
  // An empty text still counts: its seen-key and audio are kept.
  EXPECT_EQ(config_cipher_value(1, "others", "NID4"), "a{");
  EXPECT_EQ(globals.pending_announcement_audio, "http://127.0.0.1:9/silent.mp3");
  // Records passed over at start leave no key, so they still count as new when their time comes.
  for (const char* key : {"NID1", "NID2", "NID3"})
    EXPECT_EQ(read_config_value("others", key), "") << key;

  // On request every record that has not expired, whether automatic or begun.
  check_announcements(*window, 3, may10);
  // Boxes follow the order of the file. The expired record is left out, and the one with empty
  // text has no box although its audio is played.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "手动 - Tessarin公告栏");
  EXPECT_EQ(boxes[1].title, "将来 - Tessarin公告栏");
  EXPECT_EQ(boxes[0].text, "今晚服务器维护。");
  // A record without an address offers no choice, hence OK alone and the information icon.
  EXPECT_EQ(boxes[0].buttons, Buttons::ok);
  EXPECT_EQ(boxes[0].icon, Icon::information);
  EXPECT_EQ(boxes[0].owner, Owner::Kind::main_window);
  EXPECT_EQ(globals.media_player.url("", false), "http://127.0.0.1:9/silent.mp3");
}

TEST_F(Announcements, OnRequestTheLastAudioPlaysAndYesOpensTheAddress) {
  ASSERT_TRUE(start());
  // The menu runs on the clock, moved into the file's year: the records last all year.
  Record first, second, local;
  for (Record* r : {&first, &second, &local}) {
    r->stime = "2024-01-01 00:00:00";
    r->etime = "2024-12-31 23:59:59";
  }
  first.audio = "http://example.test/1.mp3";
  second.number = "2";
  second.audio = "https://example.test/2.mp3";
  second.url = "https://example.test/activity?a=1&b=2";
  local.number = "3";
  local.audio = "file:///etc/passwd";  // never handed to the player
  serve("/vkr/announcement.txt", file_of({first, second, local}));
  // Answers are taken in the order of the boxes: ok for the first record, yes for the second,
  // which has the address.
  answers.push_back({platform::ui::answer_ok, ""});
  answers.push_back({platform::ui::answer_yes, ""});
  window->menu_item(MenuId::ops_announcements).trigger();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].icon, Icon::question);
  EXPECT_EQ(boxes[1].buttons, Buttons::yes_no_cancel);
  EXPECT_EQ(boxes[1].default_button, 3);
  // The address must arrive whole, including the part after the ampersand.
  EXPECT_EQ(recorded(browser_record), "https://example.test/activity?a=1&b=2\n");
  // The third record's file: address is refused and does not displace the second record's audio,
  // the last one that may be played.
  EXPECT_EQ(globals.media_player.url("", false), "https://example.test/2.mp3");
  EXPECT_EQ(globals.media_url, "https://example.test/2.mp3");
  // Nothing shown on request is remembered.
  EXPECT_EQ(read_config_value("others", "NID1"), "");
}

TEST_F(Announcements, TheClockMovesIntoTheYearOfTheFile) {
  ASSERT_TRUE(start());
  Record r;  // 1 May to 1 June 2024
  r.activity = "周年庆";
  serve("/vkr/announcement.txt", file_of({r}));
  // 30 May 2026 is treated as 30 May 2024, inside the record's period and two days before its end
  // on 1 June.
  check_announcements(*window, 3, at(2026, 5, 30));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "今晚服务器维护。\r\nTessarin提醒您：“周年庆”后天开始。");
  boxes.clear();
  // 2 June moves to 2024 as well and falls after the end, so the record has expired.
  check_announcements(*window, 3, at(2026, 6, 2));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前没有公告。");
}

TEST_F(Announcements, FailuresAreSilentAtStartAndToldOnRequest) {
  ASSERT_TRUE(start());
  // A page that is no announcement file counts as a failed fetch and gets a warning. A proper file
  // with nothing to show, be it without records, expired or with an unreadable end time, gets the
  // plain message.
  const struct {
    std::string file;
    std::string on_request;
    Icon icon;
  } cases[] = {
      {"<html>维护中</html>", "获取公告数据失败。请稍后在试。", Icon::warning},
      {file_of({}) + "number", "当前没有公告。", Icon::information},
      {[] {
         Record r;
         r.etime = "2024-05-09 00:00:00";
         return file_of({r});
       }(),
       "当前没有公告。", Icon::information},
      {[] {
         Record r;
         r.etime = "不是时间";
         return file_of({r});
       }(),
       "当前没有公告。", Icon::information},
  };
  for (const auto& c : cases) {
    serve("/vkr/announcement.txt", c.file);
    boxes.clear();
    check_announcements(*window, 1, may10);
    EXPECT_TRUE(boxes.empty()) << c.file;
    window->menu_item(MenuId::tray_announcements).trigger();
    ASSERT_EQ(boxes.size(), 1u) << c.file;
    EXPECT_EQ(boxes[0].text, c.on_request);
    EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(boxes[0].icon, c.icon);
  }
  // No server at all.
  write_config_value("hosts", "update", "");
  boxes.clear();
  check_announcements(*window, 3, may10);
  ASSERT_EQ(boxes.size(), 1u);
  // Trying later cannot help: the setting is named, as the update check names it.
  EXPECT_EQ(boxes[0].text,
            "获取公告数据失败。请稍后在试。\r\n" + unset_site_message(site_setting::update));
  // The unset address is not reported at start either.
  boxes.clear();
  check_announcements(*window, 1, may10);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Announcements, ARecordNumberThatCannotNameAKeyIsNeverRemembered) {
  ASSERT_TRUE(start());
  Record r;
  // Put unchanged into a key name after NID, this value would end its line and open a settings
  // section with openhide=1.
  r.number = "1]\r\n[settings]\r\nopenhide=1";
  serve("/vkr/announcement.txt", file_of({r}));
  check_announcements(*window, 1, may10);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(read_config_value("settings", "openhide"), "");
  // On request nothing is stored, so the number need not form a key and the record can be shown.
  check_announcements(*window, 3, may10);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
