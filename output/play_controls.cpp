/*
 * Carries out the play menu: it hands items to the media player or the stream player, steps
 * through a queue of list rows and can pass media to an external program. Timer 2 is the motor:
 * while loop is ticked or a queue exists, its tick reads the player's state and replays, advances
 * or gives up. Stepping stops the timer, picks a line and starts the list worker for it; once the
 * item has been handed over for playing, the timer is armed again. Loop and shuffle exclude each
 * other.
 */
#include "output/play_controls.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "core/channel_codes.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/players/playable_address.h"
#include "output/speech_control.h"
#include "platform/codepage/codepage.h"
#include "platform/media/media.h"
#include "platform/shell/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/video_window.h"

namespace ui = platform::ui;

namespace {

// The category of a queue by the mark in its first line.
struct QueueMark {
  std::string_view mark;
  int category;
};
// The first mark found decides. Each includes its closing quotation mark, so a one-digit mark
// cannot match inside a longer number.
constexpr QueueMark queue_marks[] = {{"‘5’", category::music},
                                     {"‘7’", category::audio_book},
                                     {"‘3’", category::radio_tv},
                                     {"‘11’", category::forum}};

}  // namespace

bool external_player_set() {
  const std::string path = platform::gbk_to_utf8(read_config_value("settings", "playerfile"));
  std::error_code error;
  // Directories can carry execute permission too, so being a regular file is tested separately
  // from being executable.
  return !path.empty() && std::filesystem::is_regular_file(path, error) &&
         ::access(path.c_str(), X_OK) == 0;
}

namespace {

// The media is one argument, never through a shell; the callers have checked what it is.
bool start_external_player(std::string_view media) {
  // Tested at each start, since the program may have been removed after it was chosen.
  if (!external_player_set()) return false;
  return platform::shell::start_detached(
      {read_config_value("settings", "playerfile"), std::string(media)});
}

}  // namespace

bool play_in_external_player(std::string_view address) {
  // The same rule as the built-in players': an address from a page is a network stream,
  // never a file of this machine nor a text the player could read as an option.
  return playable_address(address) && start_external_player(address);
}

bool play_file_in_external_player(std::string_view path) {
  return playable_file(path) && start_external_player(path);
}

void open_video_window(std::string_view caption, std::string_view url) {
  ui::show_video_window(caption, url, video_window_destroyed);
}

void video_window_destroyed() {
  ui::Window main = ui::Window::main_window();
  // A hidden or disabled main window is left as it is when the video window closes.
  if (main.valid() && main.visible() && main.enabled()) main.bring_to_front();
}

void PlayControls::arm_timer() {
  // A running timer is not set again, and without loop or a queue there is nothing for a tick to
  // do.
  if (w_.timer2_period() == 0 && (w_.checked(PlayCheck::loop) || !s_.queue.lines.empty()))
    w_.set_timer2_period(1000);
}

void PlayControls::main_label3_feedback_event() {
  s_.stream.stop();
  // Equal texts mean that the address names a local file; anything else is opened as an address.
  if (!s_.media_file.empty() && s_.media_file == s_.media_url)
    s_.media.play_file(s_.media_url);
  else
    s_.media.url(s_.media_url, true);
  // Taken once: the next hand-over says again what it is.
  s_.media_file.clear();
  arm_timer();
}

void PlayControls::play_address(std::string_view address) {
  s_.stream.stop();
  s_.media.url(address, true);
}

void PlayControls::main_timer2_periodic_event() {
  const int state = s_.media.play_state();
  if (w_.checked(PlayCheck::loop)) {
    // Stopped means the item has ended and is played again. Ready means nothing is playing, so the
    // timer stops. Loop is looked at before the queue, so a looping item never advances it.
    if (state == platform::media::state_stopped)
      s_.media.play();
    else if (state == platform::media::state_ready)
      w_.set_timer2_period(0);
    return;
  }
  if (!s_.queue.lines.empty()) {
    // An item that really plays ends the run of failures counted in play_queue_item_failed.
    if (state == platform::media::state_playing) s_.queue.failures_in_a_row = 0;
    if (state == platform::media::state_stopped) {
      // Worked out before stepping, because stepping moves the index. On the last line in order,
      // the step returns without choosing anything and leaves the timer at 0.
      const bool last = !w_.checked(PlayCheck::shuffle) &&
                        s_.queue.current_index >= static_cast<int>(s_.queue.lines.size());
      play_menu_next_selected();
      // The queue's last item has ended and nothing follows: nothing plays any more.
      if (last) s_.playing_item_title.clear();
    } else if (state == platform::media::state_ready) {
      // In a queue, ready means that the item did not start, so it counts as a failure.
      s_.playing_item_title.clear();
      play_queue_item_failed();
    }
    return;
  }
  w_.set_timer2_period(0);
}

void PlayControls::step(bool forward) {
  // Stopped first, so that no tick advances the queue again while the chosen item is still being
  // prepared.
  w_.set_timer2_period(0);
  PlayQueue& q = s_.queue;
  const int count = static_cast<int>(q.lines.size());
  if (w_.checked(PlayCheck::shuffle)) {
    if (count == 0) return;
    std::mt19937 random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The index counts from 1, and 0 means before the first line. Shuffle draws from 1 to count
    // and may draw the present line again.
    q.current_index = std::uniform_int_distribution<int>(1, count)(random);
  } else if (forward) {
    // With three lines, forward goes 0, 1, 2, 3 and then stays at 3.
    if (q.current_index >= count) return;
    ++q.current_index;
  } else {
    if (q.current_index < 2 || count == 0) return;
    --q.current_index;
  }
  // Split where the entry begins, also when shuffling: display names may hold "，" and
  // entries too, so the last "，" alone is no boundary.
  const std::string& line = q.lines[static_cast<size_t>(q.current_index - 1)];
  // The position counts from 1 and the comma takes two bytes in GBK. For "AB，‘5’x" the position is
  // 3: the name is the first 2 bytes, and the entry starts at offset 4, keeping its opening
  // quotation mark.
  const int at = text_find_last(line, "，‘");
  if (at > 0) {
    s_.list.current_display_name = line.substr(0, static_cast<size_t>(at - 1));
    s_.list.current_entry = line.substr(static_cast<size_t>(at - 1 + 2));
  } else {
    s_.list.current_display_name = line;
    s_.list.current_entry.clear();
  }
  w_.end_list_worker();
  for (const QueueMark& m : queue_marks) {
    // The category comes from the queue's first line and holds for all its lines. If no mark
    // matches, no worker is started.
    if (text_contains(q.lines.front(), m.mark)) {
      w_.start_list_worker(m.category, channel_mode::play_queue_item);
      break;
    }
  }
  // Remembered so that play_queue_item_failed skips a bad item in the direction the user was
  // going.
  q.direction = forward ? 1 : 0;
}

void PlayControls::play_queue_item_failed() {
  PlayQueue& q = s_.queue;
  // Shuffled, the next item is drawn again after every failure: a queue whose items all
  // fail would ask the sites without end. It stops as the queue in order stops at its last.
  if (q.failed_lines != q.lines) {
    // Other lines than at the last failure mean a new queue, so its count starts afresh.
    q.failed_lines = q.lines;
    q.failures_in_a_row = 0;
  }
  // A queue of three lines stops at the third failure in a row; an empty one stops at the first.
  if (++q.failures_in_a_row >= static_cast<int>(q.lines.size())) {
    w_.set_timer2_period(0);
    return;
  }
  step(q.direction != 0);
}

void PlayControls::play_menu_play_selected() {
  // Without a media address the command goes to the stream player, which the timer does not watch.
  if (s_.media.url().empty()) {
    s_.stream.play();
    return;
  }
  if (s_.media.play_state() == platform::media::state_playing)
    s_.media.restart();
  else
    s_.media.play();
  arm_timer();
}

void PlayControls::play_menu_pause_resume_selected() {
  if (s_.media.url().empty()) {
    s_.stream.pause();
    return;
  }
  if (s_.media.play_state() == platform::media::state_paused)
    s_.media.play();
  else
    s_.media.pause();
  arm_timer();
}

void PlayControls::play_menu_stop_selected() {
  // The timer goes first: a later tick would take the stopped state for the end of the item and
  // replay it or move on.
  w_.set_timer2_period(0);
  s_.media.stop();
  s_.stream.stop();
}

void PlayControls::change_volume(int by) {
  // Both players get the same level, kept within 0 to 100: 95 raised by 10 gives 100.
  const int v = std::clamp(s_.media.volume() + by, 0, 100);
  s_.media.volume(v, true);
  s_.stream.set_volume(v);
}

void PlayControls::seek(double seconds) {
  s_.media.current_position(s_.media.current_position() + seconds, true);
}

void PlayControls::play_menu_now_playing_selected() {
  if (!s_.playing_item_title.empty())
    ui::message_box("正在播放：“" + s_.playing_item_title + "”。", "Tessarin告诉您：",
                    ui::Icon::information);
  else
    ui::message_box("当前没有播放的项目。", "Tessarin提醒您:", ui::Icon::warning);
}

void PlayControls::play_menu_loop_selected() {
  const bool ticked = !w_.checked(PlayCheck::loop);
  w_.set_checked(PlayCheck::loop, ticked);
  write_config_value("settings", "loopplay", ticked ? "1" : "0");
  if (!ticked) return;
  // Started even if nothing is playing; the first tick that finds the player ready stops it again.
  w_.set_timer2_period(1000);
  w_.set_checked(PlayCheck::shuffle, false);
  write_config_value("settings", "shuffleplay", "0");
}

void PlayControls::play_menu_shuffle_selected() {
  const bool ticked = !w_.checked(PlayCheck::shuffle);
  w_.set_checked(PlayCheck::shuffle, ticked);
  write_config_value("settings", "shuffleplay", ticked ? "1" : "0");
  // Removing the tick leaves loop as it was; only setting it switches loop off.
  if (!ticked) return;
  w_.set_checked(PlayCheck::loop, false);
  write_config_value("settings", "loopplay", "0");
}

void PlayControls::settings_menu_player_program_selected() {
  ui::FileDialog dialog;
  dialog.title = "请选择要使用的播放器主程序";
  // Programs here carry no ".exe": any file may be chosen, from where programs live.
  dialog.folder = "/usr/bin";
  dialog.filter = "播放器主程序(*)|*";
  // A cancelled dialog keeps the program chosen before.
  if (std::optional<std::string> chosen = ui::file_dialog(dialog))
    write_config_value("settings", "playerfile", *chosen);
}

void PlayControls::settings_menu_external_player_default_selected() {
  const bool ticked = !w_.checked(PlayCheck::external_player);
  w_.set_checked(PlayCheck::external_player, ticked);
  // Without a usable program the tick is taken back and playermusic is not written. Choosing a
  // program in the dialog that follows does not set the tick; the user has to select the item
  // again.
  if (ticked && !external_player_set()) {
    ui::message_box("请先设置要使用的播放器。", "Tessarin提醒您：", ui::Icon::warning);
    w_.set_checked(PlayCheck::external_player, false);
    settings_menu_player_program_selected();
    return;
  }
  write_config_value("settings", "playermusic", ticked ? "1" : "0");
}

void PlayControls::list_menu_play_all_from_here_selected() {
  ListModel& list = s_.list;
  const int first = list.view().selected_row();
  // A browser start page has no meaning here, and without a selected row there is no
  // "from here".
  if (w_.category() == category::website || first < 0) return;
  // The menu item's present caption decides between playing the rows and reading them aloud.
  const bool play = text_contains(w_.play_all_caption(), "从当前列表位置播放全部");
  std::string return_point;
  if (!list.history.empty()) {
    // The top of the history is kept in the same form as a queue line, name and entry joined by
    // the comma; without a history it stays empty.
    return_point = list.history.top().display_name + "，" + list.history.top().entry;
    if (w_.site_value() == 101) list.history.top().selection = 0;
  }
  std::vector<std::string> lines;
  const auto& names = list.row_names();
  const auto& entries = list.row_entries();
  // Stops at the shorter of the two lists, so each line has both its parts. Rows that only turn
  // pages are left out.
  for (size_t r = static_cast<size_t>(first); r < entries.size() && r < names.size(); ++r)
    if (!text_contains(names[r], "#翻页专用#")) lines.push_back(names[r] + "，" + entries[r]);
  if (play) {
    s_.playing_item_line = return_point;
    s_.queue.lines = std::move(lines);
    s_.queue.current_index = 0;
    play_menu_next_selected();
  } else {
    s_.reading_queue.return_point = return_point;
    s_.reading_queue.lines = std::move(lines);
    s_.reading_queue.current_index = 0;
    w_.read_next();
  }
}

const std::vector<PlayControls::HotKey>& PlayControls::hot_keys() {
  // Built at the first call and shared afterwards. The entries are member pointers, so the caller
  // supplies the object they run on.
  static const std::vector<HotKey> keys = {
      {ui::vk::insert, &PlayControls::play_menu_play_selected},
      {ui::vk::home, &PlayControls::play_menu_pause_resume_selected},
      {ui::vk::end, &PlayControls::play_menu_stop_selected},
      {ui::vk::up, &PlayControls::play_menu_volume_up_selected},
      {ui::vk::down, &PlayControls::play_menu_volume_down_selected},
      {ui::vk::right, &PlayControls::play_menu_fast_forward_selected},
      {ui::vk::left, &PlayControls::play_menu_rewind_selected},
      {ui::vk::next, &PlayControls::play_menu_next_selected},
      {ui::vk::prior, &PlayControls::play_menu_previous_selected},
  };
  return keys;
}
