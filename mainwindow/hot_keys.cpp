/*
 * Registers the program's global hot keys from one table and runs their commands. The table is
 * built once, with fixed rows first and the one-key launches after them. Registration first drops
 * what was registered before, then puts the stored key combination in place of the combo marker
 * and skips launches that are not set up. Changing the combination or switching the keys on goes
 * through the same registration. The key object and its records are shared by the whole program,
 * so one window holds the keys at a time.
 */
#include "mainwindow/hot_keys.h"

#include <array>
#include <memory>

#include "core/settings.h"
#include "core/text.h"
#include "mainwindow/daily_services.h"
#include "mainwindow/launches.h"
#include "mainwindow/main_window.h"
#include "mainwindow/settings_menus.h"
#include "output/play_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hotkeys.h"
#include "platform/ui/keys.h"

namespace ui = platform::ui;

namespace {

// Marks a row whose modifiers the user chooses; register_hot_keys replaces it with
// hot_key_combo(). It can be 0 because the rows with fixed modifiers have at least one bit set.
constexpr int combo = 0;

// What the play-control keys reach.
enum class PlayControl {
  volume_up,
  volume_down,
  fast_forward,
  rewind,
  play,
  pause_resume,
  stop,
  previous,
  next
};

// Lets the table's rows name a control instead of each reaching into PlayControls.
void play(MainWindow& w, PlayControl c) {
  PlayControls& p = w.play();
  switch (c) {
    case PlayControl::volume_up:
      return p.play_menu_volume_up_selected();
    case PlayControl::volume_down:
      return p.play_menu_volume_down_selected();
    case PlayControl::fast_forward:
      return p.play_menu_fast_forward_selected();
    case PlayControl::rewind:
      return p.play_menu_rewind_selected();
    case PlayControl::play:
      return p.play_menu_play_selected();
    case PlayControl::pause_resume:
      return p.play_menu_pause_resume_selected();
    case PlayControl::stop:
      return p.play_menu_stop_selected();
    case PlayControl::previous:
      return p.play_menu_previous_selected();
    case PlayControl::next:
      return p.play_menu_next_selected();
  }
}

// The keys of the one-key launches in the order of registration.
constexpr std::string_view launch_keys = "QWERTYUIOPDFGHJKLZXCVBNMAS1234567890";
// Turns 'Q' into 'q' and leaves digits as they are; the result is the launch key used in the table
// and in the setting's name.
constexpr char lower(char k) {
  return k >= 'A' && k <= 'Z' ? static_cast<char>(k - 'A' + 'a') : k;
}

std::vector<HotKeyRow> make_table() {
  using W = MainWindow;
  std::vector<HotKeyRow> rows = {
      {ui::hot_ctrl | ui::hot_win | ui::hot_alt, ui::vk::space,
       "热键冲突：Ctrl+Windows+Alt+Space。", 0, [](W& w) { w.hot_key_show_hide_window(); }},
      {ui::hot_ctrl, ui::vk::oem_3, "热键冲突：Ctrl+`(反撇号键)。", 0,
       [](W& w) { w.hot_key_exit(); }},
      {ui::hot_win | ui::hot_alt, ui::vk::space, "热键冲突：Windows+Alt+Space。", 0,
       [](W& w) { announce_time(w); }},
      {ui::hot_ctrl | ui::hot_win | ui::hot_alt, ui::vk::enter,
       "热键冲突：Ctrl+Windows+Alt+Enter。", 0, [](W& w) { w.hot_key_download_window(); }},
      {combo, ui::vk::up, "热键冲突：组合键+Up。", 0,
       [](W& w) { play(w, PlayControl::volume_up); }},
      {combo, ui::vk::down, "热键冲突：组合键+Down。", 0,
       [](W& w) { play(w, PlayControl::volume_down); }},
      {combo, ui::vk::right, "热键冲突：组合键+Right。", 0,
       [](W& w) { play(w, PlayControl::fast_forward); }},
      {combo, ui::vk::left, "热键冲突：组合键+Left。", 0,
       [](W& w) { play(w, PlayControl::rewind); }},
      {combo, ui::vk::insert, "热键冲突：组合键+Insert。", 0,
       [](W& w) { play(w, PlayControl::play); }},
      {combo, ui::vk::home, "热键冲突：组合键+Home。", 0,
       [](W& w) { play(w, PlayControl::pause_resume); }},
      {ui::hot_ctrl | ui::hot_shift, 'Z', "热键冲突：Ctrl+Shift+Z。", 0,
       [](W& w) { speak_stock_list(w, 1); }},
      {ui::hot_ctrl | ui::hot_shift, 'A', "热键冲突：Ctrl+Shift+A。", 0,
       [](W& w) { speak_stock_list(w, 2); }},
      {combo, ui::vk::end, "热键冲突：组合键+End。", 0, [](W& w) { play(w, PlayControl::stop); }},
      {combo, ui::vk::prior, "热键冲突：组合键+Pageup。", 0,
       [](W& w) { play(w, PlayControl::previous); }},
      {combo, ui::vk::next, "热键冲突：组合键+Pagedown。", 0,
       [](W& w) { play(w, PlayControl::next); }},
  };
  // Each launch row runs the launch of its own key; a plain function per key keeps the
  // table's callbacks free of state.
  static constexpr auto launch_callbacks = []<size_t... i>(std::index_sequence<i...>) {
    // Expands to one function per index, each with its own i fixed at compile time: entry 0
    // launches 'q', entry 1 'w'. The array therefore keeps the order of launch_keys, which the
    // loop below relies on.
    return std::array<void (*)(MainWindow&), sizeof...(i)>{
        [](MainWindow& w) { quick_launch(w, lower(launch_keys[i])); }...};
  }
  (std::make_index_sequence<launch_keys.size()>());
  for (size_t i = 0; i < launch_keys.size(); ++i) {
    const char k = launch_keys[i];
    // The key character serves as the virtual key code too, which is why launch_keys holds
    // capitals and digits. The non-zero launch key is what sets these rows apart from the fixed
    // ones.
    rows.push_back(
        {combo, k, "热键冲突：组合键+" + std::string(1, k) + "。", lower(k), launch_callbacks[i]});
  }
  return rows;
}

struct Registered {
  std::unique_ptr<ui::GlobalHotKeys> keys;
  std::vector<HotKeyRecord> records;
};

Registered& registered() {
  static Registered r;
  return r;
}

}  // namespace

std::span<const HotKeyRow> hot_key_table() {
  static const std::vector<HotKeyRow> rows = make_table();
  return rows;
}

int hot_key_combo() {
  // The default 7 is 1 + 2 + 4: Alt, Ctrl and Shift in the numbering of the input box below. 15 is
  // all four modifiers.
  return config_int("settings", "ckey", 7, {1, 15});
}

void unregister_all_hot_keys(MainWindow&) {
  Registered& r = registered();
  if (r.keys) r.keys->remove_all();
  // The display's connection goes with the table: the next registration opens the display
  // that is current then.
  r.keys.reset();
  r.records.clear();
}

// Can be called at any time to apply changed settings, as it starts from an empty registration.
// The callbacks hold a reference to the window, which must live until the keys are removed.
void register_hot_keys(MainWindow& window) {
  unregister_all_hot_keys(window);
  Registered& r = registered();
  r.keys = std::make_unique<ui::GlobalHotKeys>();
  // Without hot key support the records stay empty and no conflict boxes appear.
  if (!r.keys->available()) return;
  const int combo_mods = hot_key_combo();
  // A launch key is taken only if its setting has a value: the row of 'Q' needs "defaultq". Other
  // programs keep the unused combinations.
  for (const HotKeyRow& row : hot_key_table()) {
    if (row.launch_key != 0 &&
        read_config_value("settings", std::string("default") + row.launch_key).empty())
      continue;
    const int mods = row.modifiers == combo ? combo_mods : row.modifiers;
    auto callback = row.callback;
    const int id = r.keys->add(mods, row.vk, [&window, callback] { callback(window); });
    // An id of 0 means the key was refused. The user is told in a box with a five-second timeout,
    // and the remaining rows are still tried.
    if (id == 0) {
      ui::MessageBox box;
      box.text = row.conflict;
      box.title = "Tessarin提醒您：";
      box.icon = ui::Icon::warning;
      box.timeout_ms = 5000;
      ui::message_box(box);
      continue;
    }
    // Only keys really registered are recorded, with the modifiers in force rather than the combo
    // marker.
    r.records.push_back({mods, row.vk, id});
  }
}

std::vector<HotKeyRecord> registered_hot_keys() {
  return registered().records;
}

void settings_menu_disable_hot_keys_selected(MainWindow& window) {
  // A true result means the item is now checked, that is, the keys are switched off.
  if (toggle_check_item(window, MenuId::keys_off, "unkey")) {
    unregister_all_hot_keys(window);
  } else {
    register_hot_keys(window);
  }
}

void settings_menu_hot_key_modifier_selected(MainWindow& window) {
  // Asks again until the number is accepted or the box is cancelled; cancelling changes nothing.
  for (;;) {
    const std::optional<std::string> text = ui::input_box(
        "组合键[1为Alt，2为Ctrl,4为Shift,8为Windows。]\r\n如果使用多个组合键，可将数值相加：",
        "组合键设置", read_config_value("settings", "ckey"));
    if (!text) return;
    // A number as typed ("1.5" is accepted and stored; it reads back as 1).
    char* end = nullptr;
    const std::string trimmed = trim_spaces_and_controls(*text);
    double number = trimmed.empty() ? 0 : std::strtod(trimmed.c_str(), &end);
    // Text after the number makes the input invalid: "7x" stops at the x and counts as 0, which
    // the range test refuses. Empty input leaves end null and is 0 already.
    if (end != nullptr && *end != '\0') number = 0;
    if (number >= 1 - 1e-7 && number <= 15 + 1e-7) {
      // Stored before registering, because register_hot_keys reads the combination back from the
      // settings.
      write_config_value("settings", "ckey", *text);
      register_hot_keys(window);
      return;
    }
    window.warning("输入内容不正确！请根据提示格式书写。", "Tessarin提醒您：");
  }
}
