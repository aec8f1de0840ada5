/*
 * Carries out menu commands that switch a stored option, ask for a value, open a page or text
 * outside the program, or show a text in the reader window. connect_settings_menus ties each menu
 * id to its handler, including handlers that belong to other modules, and starts the timed-task
 * tick. Options live in the [settings] section: a check item flips its mark first and then writes
 * the key, and autorun is applied from the key just written. The patch pages are chosen by the
 * date of timed_task_clock.
 */
#include "mainwindow/settings_menus.h"

#include <filesystem>
#include <optional>
#include <string>

#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/countdown.h"
#include "mainwindow/daily_services.h"
#include "mainwindow/hot_keys.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timed_task.h"
#include "output/reader_window.h"
#include "platform/files/files.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/folder_dialog.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view notice = "Tessarin提醒您：";

bool before_the_eleventh(const DateParts& d) {
  return d.day <= 10;
}

// A page of a site the user asked for: with its setting empty, the setting is named.
void open_site_address(MainWindow& window, const SiteSetting& setting, std::string_view path = {}) {
  const std::string address = site_address(setting, path);
  if (address.empty())
    window.warning(unset_site_message(setting), notice);
  else
    platform::shell::open_in_browser(address);
}

// The name comes from the link to the running executable and the folder from program_folder. The
// error code keeps a failed read from throwing; exe is then empty and the result is only the
// folder.
std::string program_file() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return path_to_gbk(program_folder() / exe.filename());
}

void open_help_file(std::string_view name, std::string_view missing, std::string_view title) {
  const std::filesystem::path file = program_folder() / std::string(name);
  // Read by the editor, but opened here first: a folder or a pipe in its place is no help file.
  if (platform::files::open_regular(file))
    platform::shell::open_text_file(path_to_gbk(file));
  else
    ui::message_box(missing, title, ui::Icon::warning);
}

}  // namespace

bool toggle_check_item(MainWindow& window, MenuId id, std::string_view key) {
  ui::MenuItem item = window.menu_item(id);
  item.set_checked(!item.checked());
  // The mark is read back after the flip, so the key records the new state and not the one before
  // the click.
  write_config_value("settings", key, item.checked() ? "1" : "0");
  return item.checked();
}

// 5 March gives 2, 11 March gives 3, and 5 January wraps to 12.
int patch_pack_month(DateTime today) {
  const DateParts d = datetime_parts(today);
  if (!before_the_eleventh(d)) return d.month;
  return d.month == 1 ? 12 : d.month - 1;
}

// The year goes back only where the month wraps: 5 January 2024 gives 2023, to go with month 12,
// while 5 March 2024 stays in 2024. Both functions need the same day to form a matching pair.
int patch_pack_year(DateTime today) {
  const DateParts d = datetime_parts(today);
  return d.month == 1 && before_the_eleventh(d) ? d.year - 1 : d.year;
}

// Uses the same clock as ops_menu_patch_selected, so both agree on the current month.
int patch_pack_month() {
  return patch_pack_month(timed_task_clock()());
}

void settings_menu_start_hidden_selected(MainWindow& window) {
  toggle_check_item(window, MenuId::start_hidden, "openhide");
}

void settings_menu_esc_hides_selected(MainWindow& window) {
  // The Esc key reads the check mark, so the window follows the new state at once.
  toggle_check_item(window, MenuId::esc_hides, "eschide");
}

void settings_menu_autorun_selected(MainWindow& window) {
  toggle_check_item(window, MenuId::autorun, "autorun");
  // Has to come after the toggle, because it reads the key the toggle writes.
  apply_autorun_setting(window);
}

void apply_autorun_setting(MainWindow& window) {
  // The setting decides and not the check mark, so the same function serves at start, before the
  // mark is set. A missing key or any value but "1" means off.
  const bool on = read_config_value("settings", "autorun") == "1";
  window.menu_item(MenuId::autorun).set_checked(on);
  // Failures are silent; the check mark follows the setting either way.
  platform::shell::set_autorun("Tessarin", program_file(), on);
}

// Asks again until the answer is exactly "1" or "0"; cancelling leaves the stored value as it was.
void settings_menu_access_point_selected(MainWindow& window) {
  for (;;) {
    const std::optional<std::string> text =
        ui::input_box("宽带类型[1为电信，0为其他。]：", "接入点设置", "1");
    if (!text) return;
    if (*text == "1" || *text == "0") {
      write_config_value("settings", "AP", *text);
      // Type 0 without a stored city leads straight on to the choice of the weather area; a city
      // already stored is kept and nothing more is asked.
      if (*text == "0" && read_config_value("settings", "city").empty())
        settings_menu_weather_area_selected(window);
      return;
    }
    window.warning("输入内容不正确！如果你是电信用户，请输入“1”；如果你是其他用户，请输入“0”。",
                   notice);
  }
}

void settings_menu_default_save_folder_selected(MainWindow& window) {
  // The main window takes no input while the folder dialog is open.
  window.window().set_enabled(false);
  std::string folder = ui::browse_for_folder("请选择默认下载/保存文件夹：", false,
                                             default_save_folder(), true, true);
  // An empty result means that no folder was chosen, and the old setting stays.
  if (!folder.empty()) {
    // Stored closed with the folder separator, so that a file name can follow directly.
    if (folder.back() != '/') folder += '/';
    write_config_value("settings", "path", folder);
  }
  // Reached with or without a chosen folder; an early return above would leave the main window
  // disabled.
  window.window().set_enabled(true);
  window.window().bring_to_front();
}

void ops_menu_messenger_chat_selected(MainWindow& window) {
  for (;;) {
    const std::optional<std::string> number = window.input_number("QQ号码：", "QQ临时会话", "");
    if (!number) return;
    // The test is on the number of characters: 5 to 11 are accepted, anything else brings the
    // warning and the question again.
    if (number->size() >= 5 && number->size() <= 11) {
      platform::shell::open_chat_link("tencent://message/?uin=" + *number);
      return;
    }
    window.warning("请输入正确的qq号", notice);
  }
}

// which is used as an index without a check, so it must be 0, 1 or 2.
void ops_menu_patch_selected(MainWindow& window, int which) {
  // The day is taken once, so year and month cannot come from different days when midnight passes
  // between the two calls.
  const DateTime today = timed_task_clock()();
  // The month has no leading zero: on 5 March 2024 this is "2024.2". Only the two Windows 7 paths
  // contain it; the XP path is fixed.
  const std::string ym =
      std::to_string(patch_pack_year(today)) + "." + std::to_string(patch_pack_month(today));
  const std::string paths[] = {"/Soft/X/XP_SP3_Update_2014.5_XiaZaiBa.exe",
                               "/Soft/W/Win7SP1_Update_" + ym + "_x86_XiaZaiBa.exe",
                               "/Soft/W/Win7SP1_Update_" + ym + "_x64_XiaZaiBa.exe"};
  open_site_address(window, site_setting::patches, paths[which]);
}

void help_menu_official_site_selected(MainWindow& window) {
  open_site_address(window, site_setting::site);
}

void help_menu_feedback_selected(MainWindow& window) {
  open_site_address(window, site_setting::forum, "/read-htm-tid-35307.html");
}

void help_menu_readme_selected(MainWindow&) {
  open_help_file("readme.txt", "未找到帮助文件。", "Tessarin提醒您");
}

void help_menu_update_log_selected(MainWindow&) {
  open_help_file("history.txt", "升级日志文件未找到，请重装本程序解决此问题。", notice);
}

// Title and text are put into the reader's shared state first, because the event that follows
// takes no arguments. An unset site address is shown as "暂无".
void help_menu_about_selected(MainWindow& window) {
  ProgramGlobals& g = window.globals();
  g.reader.reader_title = "关于";
  ui::beep();
  const std::string site = site_address(site_setting::site);
  const std::string lines[] = {
      "程序名称：Tessarin；",
      "作者：Tessarin 开发组；",
      "版本：" + g.display_version + "；",
      "用户群：暂无；",
      "语音频道：暂无；",
      "官方网站：" + (site.empty() ? std::string("暂无") : site) + "；",
      "联系方式：请在官方网站留言；",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  g.reader.reader_text = text;
  window.reader().main_label1_feedback_event();
}

void reading_menu_append_copy_all_selected(MainWindow& window) {
  // The speech text is joined directly to the old clipboard text, with no line break or separator
  // between them.
  ui::set_clipboard_text(ui::clipboard_text() + window.globals().speech.speech_text);
}

void connect_settings_menus(MainWindow& window) {
  MainWindow* w = &window;
  // One row for each menu item. Main menu and tray items may share a handler, and the small
  // lambdas fix the patch index, which a plain function pointer could not carry.
  struct {
    MenuId id;
    void (*handler)(MainWindow&);
  } const items[] = {
      {MenuId::start_hidden, settings_menu_start_hidden_selected},
      {MenuId::esc_hides, settings_menu_esc_hides_selected},
      {MenuId::autorun, settings_menu_autorun_selected},
      {MenuId::keys_off, settings_menu_disable_hot_keys_selected},
      {MenuId::hot_key_modifier, settings_menu_hot_key_modifier_selected},
      {MenuId::timed_task_on, settings_menu_timed_task_on_selected},
      {MenuId::timed_task_view, settings_menu_timed_task_view_selected},
      {MenuId::timed_task_clear, settings_menu_timed_task_clear_selected},
      {MenuId::tray_timed_task_view, tray_menu_timed_task_view_selected},
      {MenuId::countdown, settings_menu_countdown_selected},
      {MenuId::access_point, settings_menu_access_point_selected},
      {MenuId::default_save_folder, settings_menu_default_save_folder_selected},
      {MenuId::ops_messenger, ops_menu_messenger_chat_selected},
      {MenuId::ops_patch_xp, [](MainWindow& m) { ops_menu_patch_selected(m, 0); }},
      {MenuId::ops_patch_win7_32, [](MainWindow& m) { ops_menu_patch_selected(m, 1); }},
      {MenuId::ops_patch_win7_64, [](MainWindow& m) { ops_menu_patch_selected(m, 2); }},
      {MenuId::tray_patch_xp, [](MainWindow& m) { ops_menu_patch_selected(m, 0); }},
      {MenuId::tray_patch_win7_32, [](MainWindow& m) { ops_menu_patch_selected(m, 1); }},
      {MenuId::tray_patch_win7_64, [](MainWindow& m) { ops_menu_patch_selected(m, 2); }},
      {MenuId::help_official_site, help_menu_official_site_selected},
      {MenuId::tray_official_site, help_menu_official_site_selected},
      {MenuId::help_feedback, help_menu_feedback_selected},
      {MenuId::tray_feedback, help_menu_feedback_selected},
      {MenuId::help_readme, help_menu_readme_selected},
      {MenuId::help_update_log, help_menu_update_log_selected},
      {MenuId::help_about, help_menu_about_selected},
      {MenuId::reading_append_copy_all, reading_menu_append_copy_all_selected},
  };
  for (const auto& item : items) {
    // Copied out of the table, which is a local array and gone when the events arrive; the window
    // is held by pointer and must outlive its items.
    auto handler = item.handler;
    window.menu_item(item.id).on_selected([w, handler] { handler(*w); });
  }
  window.timer(3).on_timeout([w] { timed_task_timer_tick(*w); });
}
