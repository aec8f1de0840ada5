/*
 * Turns the current row into a launch text that carries a kind marker, stores it, and later runs
 * such a text by that marker. The text is built first and then handed to one of two stores, a key
 * binding under "default" plus the key or the timed task under four settings of its own. Nothing
 * is written until the key, or both the time and the activity, have been entered. Running reads
 * the setting back, cuts the command or address out of it and picks the browser, the video window
 * or the audio player.
 */
#include "mainwindow/launches.h"

#include <optional>

#include "channels/frame/channel_step.h"
#include "core/dates.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "mainwindow/hot_keys.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timed_task.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view notice = "Tessarin提醒您：";

// Accepts exactly one byte, so an empty answer and a character of several bytes both fail on the
// size. The ranges are spelled out, which keeps the answer independent of the locale.
bool is_launch_key(std::string_view text) {
  if (text.size() != 1) return false;
  const char c = text[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::optional<std::string> ask(std::string_view prompt, std::string_view title,
                               std::string_view initial = {}) {
  return ui::input_box(prompt, title, initial);
}

bool ask_yes(std::string_view text, std::string_view title) {
  return ui::message_box(text, title, ui::Icon::question, ui::Buttons::yes_no) == ui::answer_yes;
}

// Repeats the prompt until the key is valid; a cancel returns before anything is stored. Whether
// the key already has a launch is not asked.
void store_quick_launch(MainWindow& window, const std::string& launch) {
  std::optional<std::string> key;
  for (;;) {
    key = ask("快捷键字母：", "一键登录设置");
    if (!key) return;
    if (is_launch_key(*key)) break;
    window.warning("输入内容不正确!请输入任意一个字母或者数字。", notice);
  }
  // Key names are compared without regard to case: "defaultA" is "defaulta".
  config_cipher_value(2, "settings", "default" + ascii_lower(*key), launch);
  // While the hot keys are off, registering here would contradict the menu's check mark, so the
  // user is asked and the menu command makes the change. Otherwise the whole table is registered
  // again, since the row of a newly stored key takes part only from now on.
  if (window.menu_item(MenuId::keys_off).checked()) {
    if (ask_yes("您的快捷键当前处于禁用状态，是否立即启用？", "Tessarin问问您："))
      settings_menu_disable_hot_keys_selected(window);
  } else {
    register_hot_keys(window);
  }
}

// Both prompts come before the first write, so a cancel at either one leaves the stored task as it
// was.
void store_timed_task(MainWindow& window, const std::string& launch,
                      const std::string& display_name) {
  std::optional<std::string> time;
  for (;;) {
    // The clock is read on each round, so the suggestion after a refusal is current. The numbers
    // are not padded: 9:07 on 5 March 2024 is offered as "2024年3月5日9时7分".
    const DateParts now = datetime_parts(timed_task_clock()());
    const std::string initial = std::to_string(now.year) + "年" + std::to_string(now.month) + "月" +
                                std::to_string(now.day) + "日" + std::to_string(now.hour) + "时" +
                                std::to_string(now.minute) + "分";
    time = ask("定时时间：", "定时设置", initial);
    if (!time) return;
    if (timed_task_ahead(*time)) break;
    window.warning("输入内容不正确。请按按照输入框内供的时间格式重新书写。", notice);
  }
  const std::optional<std::string> activity = ask("活动/事件：", "");
  if (!activity) return;
  config_cipher_value(2, "settings", "timing", *time);
  config_cipher_value(2, "settings", "openurl", launch);
  config_cipher_value(2, "settings", "activity", *activity);
  config_cipher_value(2, "settings", "name", display_name);
  // Switched off whatever the next answer is: the new task runs only after a yes here or a later
  // choice in the settings menu.
  switch_timed_task_off(window);
  if (ask_yes("是否现在就开启定时任务？你也可以再设置菜单手动开启。", "询问"))
    settings_menu_timed_task_on_selected(window);
}

}  // namespace

// A television row named 体育 with address A becomes "体育，{}[TV]()A". The name is put in front
// because run_launch_entry builds the window caption from it.
std::string build_launch_text(int category, int site, std::string_view entry,
                              std::string_view display_name, std::string_view browser_command) {
  // Command and address are joined without a separator added here; run_launch_entry gets the
  // address back by removing the command as a prefix.
  if (category == category::website)
    return "{}[URL]()" + std::string(browser_command) + entry_url(entry);
  if (category == category::radio_tv && site == 1)
    return std::string(display_name) + "，{}[TV]()" + entry_url(entry);
  if (category == category::radio_tv && site == 2) return "{}[Radio]()" + entry_url(entry);
  // A chat room keeps its entry: running it only sounds the click.
  return std::string(entry);
}

void build_launch_entry_and_store(MainWindow& window, int kind) {
  // Entry and name are copied, so what is stored after the prompts belongs to the row that was
  // current when the command began.
  const std::string entry = window.globals().list.current_entry;
  const std::string name = window.globals().list.current_display_name;
  const std::string launch = build_launch_text(window.category(), window.value(HostControl::检索框),
                                               entry, name, window.globals().browser_command);
  // The marked kinds are never empty, so this catches a row that falls back to its bare entry when
  // that entry is empty.
  if (launch.empty()) {
    window.warning("获取服务器地址失败。请重试。", notice);
    return;
  }
  if (kind == 1)
    store_quick_launch(window, launch);
  else
    store_timed_task(window, launch, name);
}

// Reads the line once, character by character. The input a "b c" d gives the three words a, b c
// and d; a quote left open runs to the end of the line.
std::vector<std::string> command_line_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Tested before the plain quote, so that an escaped quote is added without switching the
    // grouping. Any other backslash is an ordinary character, which keeps Windows paths whole.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      word += '"';
      in_word = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      // A quote alone begins a word, so "" yields an empty word instead of vanishing.
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::string launch_target(std::string_view text) {
  // A television launch starts with the channel's display name, which may hold ")" itself
  // ("体育(直播)"): the address follows the kind's own "()".
  for (std::string_view kind : {"[URL]()", "[TV]()", "[Radio]()"}) {
    // The kinds are tried in this fixed order, not by their position in the text.
    const int at = text_find(text, kind);
    if (at > 0) return text_mid(text, at + static_cast<int>(kind.size()));
  }
  return text_after(text, ")");
}

// For k 'a' the setting is "defaulta", the same lower-case name that store_quick_launch writes.
void run_launch_entry(MainWindow& window, char k) {
  const std::string key = k == 0 ? std::string("openurl") : std::string("default") + k;
  const std::string text = config_cipher_value(1, "settings", key);
  // Sounded before the kind is looked at, so an empty or unmarked text gives the click and nothing
  // more.
  window.play_cue("\\sound\\click.wav");
  const std::string target = launch_target(text);
  ProgramGlobals& g = window.globals();
  if (text_contains(text, "[URL]")) {
    // The browser command followed by an address opens the address in the browser, which
    // takes http and https only; another command line runs with its words as arguments.
    const std::string& browser = g.browser_command;
    // The empty command must be ruled out first: every text starts with the empty string, and each
    // command line would then go to the browser.
    if (!browser.empty() && target.starts_with(browser)) {
      platform::shell::open_in_browser(target.substr(browser.size()));
    } else if (std::vector<std::string> words = command_line_words(target); !words.empty()) {
      platform::shell::start_detached(words);
    }
  } else if (text_contains(text, "[TV]")) {
    window.show_video_window(text_before(text, "，") + "_在线直播 - Tessarin", target);
  } else if (text_contains(text, "[Radio]")) {
    // Stops the one player before the other starts, so that the two do not sound together.
    g.vlc_player.stop();
    g.media_player.url(target, true);
  }
}

void quick_launch(MainWindow& window, char k) {
  run_launch_entry(window, k);
}
