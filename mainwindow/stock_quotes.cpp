// Stock quotes on demand and in real time.
#include <algorithm>

#include "core/settings.h"
#include "mainwindow/daily_fetch.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/daily_services.h"
#include "platform/ui/dialogs.h"
#include "userlists/saved_list_file.h"

namespace ui = platform::ui;

namespace {
// The two labels of the row that switches the real-time quotes; the timer tick compares the row's
// present name with the second to see whether that row is on show.
constexpr std::string_view open_row = "开启实时报价", close_row = "关闭实时报价";
}

// The fetch fills the answer by reference, so it is read only after run_without_input has
// returned. Type 2 speaks whatever came; any other type speaks only a text that differs from the
// last one.
void DailyServices::speak_stock_quotes(int type, std::string_view codes) {
  std::string answer;
  host_.run_without_input(
      [&] { answer = fetch_from_host(site_setting::quotes, "/list=" + std::string(codes)); });
  const std::string text = quote_text(answer, read_config_value("settings", "stockname") != "0",
                                      read_config_value("settings", "stockpercent") != "0");
  if (text.empty()) {
    // A failed request speaks nothing; on demand it says so.
    if (type == 2) ui::message_box("获取股票报价数据失败。", "Tessarin提醒您：", ui::Icon::warning);
  } else {
    bool changed = false;
    {
      // Comparing and storing under one lock keeps two callers from both taking the same text for
      // new. The lock is released before speaking.
      std::lock_guard guard(quotes_lock_);
      changed = type == 2 || text != last_quotes_;
      if (changed) last_quotes_ = text;
    }
    if (changed) host_.speak(text);
  }
  // The tick sets the period to 0 before it fetches, so type 1 has to set it again here, after a
  // failed fetch too. The setting is in seconds: 30 gives 30000, and the upper limit of a day
  // gives 86400000, which still fits an int.
  if (type == 1)
    host_.set_quote_period(
        std::clamp(leading_number(read_config_value("settings", "stocktime")), 0, 24 * 3600) *
        1000);
}

void DailyServices::speak_stock_list(std::string_view codes_key, std::string_view setting_entry) {
  const std::string codes = read_config_value("settings", codes_key);
  if (!codes.empty()) {
    speak_stock_quotes(2, codes);
    return;
  }
  ui::message_box("请先设置需要报价的股票。", "Tessarin提醒您：", ui::Icon::warning);
  host_.end_list_worker();
  host_.run_query_channel(setting_entry, 1, nullptr);
}

void DailyServices::speak_stock_list1() {
  speak_stock_list("stockcontent", "{25}[baojiashezhi]()");
}

void DailyServices::speak_stock_list2() {
  speak_stock_list("stockcontent1", "{25}[baojiashezhiyi]()");
}

void DailyServices::stock_timer_tick() {
  const DateTime now = host_.now();
  const DateParts parts = datetime_parts(now);
  host_.set_quote_period(0);
  if (market_open(weekday_number(now), parts.hour, parts.minute)) {
    speak_stock_quotes(1, read_config_value("settings", "stockcontent"));
    return;
  }
  // The seventh row is relabelled only while it carries the closing label; under another name it
  // is left as it is. The period stays 0 on this path.
  if (host_.seventh_row_name() == close_row)
    host_.relabel_seventh_row(open_row, "$111${25}[kaiqi]()");
  ui::message_box("大盘休息，实时报价关闭。", "Tessarin提醒您：", ui::Icon::information);
}
