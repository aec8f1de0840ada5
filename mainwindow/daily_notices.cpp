// The weather area, the horoscope and the lottery results.
#include "core/html_text.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/daily_fetch.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/daily_services.h"
#include "platform/ui/dialogs.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view notice_title = "Tessarin提醒您：";
// The captions are the keys by which host_ reads and sets the check marks. The two daily ones are
// repeated in menu_commands() and the start notice table, so they must change together.
constexpr std::string_view daily_weather_item = "每天首次启动程序显示默认地区天气(&R)";
constexpr std::string_view daily_horoscope_item = "每天首次启动程序显示星座运势(&N)";
constexpr std::string_view voice_output_item = "默认使用音库输出正文(&B)";
constexpr std::string_view no_area = "请先设置您需要查看天气的地区。";
constexpr std::string_view no_sign = "请先设置您的星座。";

// Shows the box at once with no run to check, for the menu handlers; the worker code below goes
// through notice_box instead.
void warn(std::string_view text, std::string_view title = notice_title) {
  ui::message_box(text, title, ui::Icon::warning);
}

}  // namespace

// -------------------------------------------------------------------- weather area

void DailyServices::settings_menu_weather_area_selected() {
  // Asks until an area is found or the box is cancelled. An unreadable area list ends the dialog
  // too, as its reader has already shown a box.
  for (;;) {
    ui::InputBox input;
    input.prompt = "地区名称：";
    input.title = "天气地区设置";
    const std::optional<std::string> typed = ui::input_box(input);
    if (!typed) return;
    const std::optional<std::string> areas = read_shipped_data_file(data_file::regions);
    if (!areas) return;
    if (const std::optional<std::string> code = weather_area_code(*areas, *typed)) {
      // Mode 2 stores the enciphered value and mode 1 reads it. This must come before the offer
      // below: the toggle looks for the city and would open this dialog again if it were still
      // empty.
      config_cipher_value(2, "settings", "city",
                          weather_entry(site_host(site_setting::weather), *code));
      if (!host_.checked(daily_weather_item)) {
        ui::MessageBox ask;
        ask.text =
            "您当前“每天首次启动程序显示默认地区天气”的功能处于未开启状态，是否需要现在启用？"
            "您也可以到设置菜单手动开启。";
        ask.title = "询问：";
        ask.icon = ui::Icon::question;
        ask.buttons = ui::Buttons::yes_no;
        // This handler flips the item, so it switches the notice on only because the item was just
        // seen unchecked.
        if (ui::message_box(ask) == ui::answer_yes) settings_menu_daily_weather_selected();
      }
      ui::message_box("设置成功！", "恭喜您：", ui::Icon::information);
      return;
    }
    warn("您输入的地区不存在，请重新输入。");
  }
}

// Flips the item and stores the new state, unless it is being switched on before its setting
// exists; then the set-up dialog runs instead and nothing is written here.
void DailyServices::toggle_daily_notice(std::string_view item, std::string_view key, bool set_up,
                                        std::string_view not_set_up,
                                        void (DailyServices::*set_up_dialog)()) {
  const bool on = !host_.checked(item);
  host_.set_checked(item, on);
  if (on && !set_up) {
    warn(not_set_up);
    // The mark is taken back before the dialog opens, so that the weather dialog finds the notice
    // off and can offer to enable it. That offer comes back through this method, which then stores
    // the switch itself.
    host_.set_checked(item, false);
    (this->*set_up_dialog)();
    return;
  }
  write_config_value("settings", key, on ? "1" : "0");
}

void DailyServices::settings_menu_daily_weather_selected() {
  toggle_daily_notice(daily_weather_item, "openweather",
                      !config_cipher_value(1, "settings", "city").empty(), no_area,
                      &DailyServices::settings_menu_weather_area_selected);
}

void DailyServices::tray_menu_default_weather_selected() {
  if (config_cipher_value(1, "settings", "city").empty()) {
    warn(no_area);
    settings_menu_weather_area_selected();
    // Setting the area does not go on to show the weather; the command has to be chosen again.
    return;
  }
  host_.show_main_window();
  host_.end_list_worker();
  // The mode is 2 with voice output and 1 without. No run is passed because this call belongs to
  // no task, whereas the start notice passes mode 6 and its run.
  host_.run_query_channel(config_cipher_value(1, "settings", "city"),
                          host_.checked(voice_output_item) ? 2 : 1, nullptr);
}

// ----------------------------------------------------------------------- horoscope

void DailyServices::settings_menu_horoscope_sign_selected() {
  for (;;) {
    ui::InputBox input;
    input.prompt = "您的星座或者出生日期：";
    input.title = "星座设置";
    // The preset is itself a valid answer: confirmed unchanged, it stores Capricorn.
    input.initial = "1月1日";
    const std::optional<std::string> typed = ui::input_box(input);
    if (!typed) return;
    const SignChoice choice = find_sign(*typed);
    switch (choice.result) {
      case SignChoice::Result::sign:
        // The English name is stored because show_daily_horoscope puts it into the page path, as
        // in /yunshi/today/Capricorn/.
        config_cipher_value(2, "settings", "constellation", choice.sign);
        return;
      case SignChoice::Result::bad_date:
        warn("您输入的出生日期格式不正确。", "提示：");
        // This break leaves only the switch, so the loop asks again.
        break;
      case SignChoice::Result::unknown:
        warn("您输入的星座不存在,请重新输入。");
        break;
    }
  }
}

void DailyServices::settings_menu_daily_horoscope_selected() {
  // Whether a sign is set is seen without deciphering it.
  toggle_daily_notice(daily_horoscope_item, "openconstellation",
                      !read_config_value("settings", "constellation").empty(), no_sign,
                      &DailyServices::settings_menu_horoscope_sign_selected);
}

void DailyServices::tray_menu_daily_horoscope_selected() {
  host_.show_main_window();
  if (read_config_value("settings", "constellation").empty()) {
    warn(no_sign);
    settings_menu_horoscope_sign_selected();
    return;
  }
  // The check mark is read here, before the task starts, and handed over by value because the
  // handler returns while the task may still run.
  const int mode = host_.checked(voice_output_item) ? 2 : 1;
  tasks_.start([this, mode](const DailyRun& run) { show_daily_horoscope(mode, run); },
               DailyTasks::daily_worker);
}

// Mode 6 is the start notice: it shows a box, records the day and keeps quiet on failure. Modes 1
// and 2 come from the menu and present the text in the main window.
void DailyServices::show_daily_horoscope(int mode, const DailyRun& run) {
  const std::string sign = config_cipher_value(1, "settings", "constellation");
  const std::string page = fetch_from_host(site_setting::horoscope, "/yunshi/today/" + sign + "/");
  // The run may have ended during the fetch, so its result is dropped before any further work.
  if (run.ended()) return;
  const HoroscopePage cut = cut_horoscope_page(page);
  if (!cut.found) {
    // A failed fetch gives empty text and so lands here as well. In mode 6 the day is not
    // recorded, so the next start tries again.
    if (mode != 6)
      notice_box(run, failure_naming_unset("获取今日星座运势数据失败", site_setting::horoscope),
                 std::string(notice_title), ui::Icon::warning);
    return;
  }
  std::string text = cut.html;
  std::vector<std::string> links;
  html_to_text(text, 1, &links);
  const std::string today = date_only_text(host_.now());
  if (mode == 6) {
    // The day is stored before the box opens, so a box left standing does not delay the record. If
    // the run has ended, neither happens.
    if (!on_ui_unless_ended(run, [&] { config_cipher_value(2, "others", "CID", today); })) return;
    notice_box(run, text, "（" + cut.sign_name + "）今日运势", ui::Icon::information);
    return;
  }
  // The call returns only once the work has run or been dropped, so the lambda can use the locals
  // by reference.
  on_ui_unless_ended(run, [&] {
    host_.present_text(mode, cut.sign_name + "(" + today + ")运势", text, std::move(links));
  });
}

// ------------------------------------------------------------------------- lottery

void DailyServices::settings_menu_daily_lottery_selected() {
  // Lottery results need nothing set up first, so the plain toggle is enough.
  toggle_and_store("每天首次启动程序显示彩票开奖结果(&L)", "settings", "openlottery");
}

void DailyServices::tray_menu_lottery_selected() {
  host_.show_main_window();
  const int mode = host_.checked(voice_output_item) ? 2 : 1;
  tasks_.start([this, mode](const DailyRun& run) { show_lottery_results(mode, run); },
               DailyTasks::daily_worker);
}

// Follows the same modes as show_daily_horoscope, with LID as the key for the day last shown.
void DailyServices::show_lottery_results(int mode, const DailyRun& run) {
  const LotteryResults results = lottery_results(fetch_from_host(site_setting::lottery, "/115/"));
  if (run.ended()) return;
  // A page whose rows were all skipped has no results either: it is no success.
  if (!results.page_ok || results.rows_taken == 0) {
    if (mode != 6)
      notice_box(run, failure_naming_unset("获取彩票开奖结果数据失败。", site_setting::lottery),
                 std::string(notice_title), ui::Icon::warning);
    return;
  }
  const std::string today = date_only_text(host_.now());
  if (mode == 6) {
    if (!on_ui_unless_ended(run, [&] { config_cipher_value(2, "others", "LID", today); })) return;
    notice_box(run, results.text, "今日彩票开奖结果：", ui::Icon::information);
    return;
  }
  on_ui_unless_ended(
      run, [&] { host_.present_text(mode, "彩票开奖结果(" + today + ")", results.text, {}); });
}
