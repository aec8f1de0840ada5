/*
 * Acts on the text of a forum step by mode, and runs the background music of a thread page.
 * forum_item_action takes the thread's title and line from the history's top and leaves showing,
 * speaking and saving to the shared text and speech actions. For music, main_label6_feedback_event
 * fills the play queue from the page's pieces and makes one line current. That line's label leads
 * back through the forum's routine to forum_background_music, which stores the address and sends
 * the play event.
 */
#include "channels/forum/forum_item_action.h"

#include <chrono>
#include <random>

#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/text_item_action.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "output/players/playable_address.h"
#include "platform/shell/shell.h"

namespace {

constexpr int recent_view = 101;

// The text before the last separator; the whole text without one.
std::string before_last(std::string_view text, std::string_view separator) {
  // Positions count from 1 and a miss is negative, so a separator found at 3 leaves the 2 bytes
  // before it.
  const int at = text_find_last(text, separator);
  return at > 0 ? text_left(text, at - 1) : std::string(text);
}

}  // namespace

void forum_item_action(ChannelStep& step, int mode, const std::string& text) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // Showing or speaking from the recent view brings Back to its first row, where the
  // thread is about to move.
  const auto thread_on_top = [&](std::string& title, std::string& line) {
    return step.change_list([&](ListModel& model) {
      if (!model.history.empty()) {
        title = model.history.top().display_name;
        line = title + "，" + model.history.top().entry;
      }
      if (host->value(HostControl::检索框) == recent_view && !model.history.empty())
        model.history.top().selection = 0;
    });
  };
  std::string title, line;
  switch (mode) {
    case channel_mode::open:
      if (!thread_on_top(title, line)) return;
      if (!step.change_list([&](ListModel&) {
            host->host_text(HostText::reader_title) = host->item_state().item_title + "_" + title;
          }))
        return;
      text_item_action(step, mode, text);
      break;
    case channel_mode::back: {
      if (!thread_on_top(title, line)) return;
      text_item_action(step, mode, text);
      std::string item_title;
      if (!step.change_list([&](ListModel&) {
            item_title = host->item_state().item_title;
            host->item_state().reading_item_line = line;
          }))
        return;
      // For a line that starts T，‘11’ the cut at the last ，‘ gives T back, so the title is the
      // item title, an underscore and T.
      set_reading_item(step, line, item_title + "_" + before_last(line, "，‘"));
      break;
    }
    case channel_mode::continuous_reading:
      speak_reading_item(step, text, false);
      break;
    case channel_mode::save_own_file:
    case channel_mode::append_to_file:
      text_item_action(step, mode, text);
      break;
    default:
      break;
  }
}

// The comma parts the display name from the entry, and split_queue_line takes them apart again;
// the label [beijingyinyue] sends the entry to forum_background_music.
std::string music_queue_line(int i, std::string_view address) {
  return "帖子背景音乐（" + std::to_string(i) + "），‘11’{1}[beijingyinyue]()" +
         std::string(address);
}

void main_label6_feedback_event(const ForumMusic& music) {
  // Element 1 is the text before the first player; each further one begins with an address.
  const std::vector<std::string> pieces = music.host.row_array(forum_pieces);
  // The addresses start at index 2, so 4 elements mean 2 files; the cast to int before the
  // subtraction keeps a shorter array negative instead of wrapping round.
  const int count = static_cast<int>(pieces.size()) - 2;
  if (count < 1) return;
  const std::string question =
      "当前页面含有 " + std::to_string(count) + " 首背景音乐，是否需要播放?";
  if (music.host.message_box({.text = question,
                              .title = "背景音乐播放",
                              .icon = HostBox::Icon::question,
                              .buttons = HostBox::Buttons::yes_no,
                              .default_button = 1}) != box_yes)
    return;
  PlayQueue& queue = music.queue;
  queue.lines.clear();
  music.host.item_state().playing_item_line = "‘11’";
  for (int i = 1; i <= count; ++i) {
    const std::string& piece = pieces[static_cast<size_t>(i) + 1];
    // An address runs up to the first quotation mark; a piece without one is taken whole.
    const int quote = text_find(piece, "\"");
    queue.lines.push_back(music_queue_line(i, quote < 0 ? piece : text_left(piece, quote - 1)));
  }
  queue.current_index = 1;
  if (music.shuffle) {
    std::mt19937 random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The index counts from 1 and both bounds are included, so it stays a valid line number; the
    // lookup below subtracts 1.
    queue.current_index = std::uniform_int_distribution<int>(1, count)(random);
  }
  const QueueLineParts parts =
      split_queue_line(queue.lines[static_cast<size_t>(queue.current_index) - 1]);
  music.list.current_display_name = parts.display_name;
  music.list.current_entry = parts.entry;
  // The current name and entry have to be set by now, since the routine started here runs the
  // current row. An empty function would throw if called, hence the test.
  if (music.play) music.play();
  queue.direction = 1;
}

void forum_background_music(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // Both callers make the queue line's title the display name: the handler above and the
  // play queue's next and previous.
  const std::string address = entry_url(in.entry);
  // A page's address reaches the player as any address the players take.
  const bool plays = playable_address(address);
  if (!step.change_list([&](ListModel&) {
        host->host_text(HostText::playing_item_title) = in.display_name;
        if (plays) host->host_text(HostText::media_url) = address;
      }))
    return;
  // An address that cannot be played changes the title alone and leaves the earlier media address;
  // the event follows only once a playable address is stored.
  if (plays) step.send_feedback_event(feedback_label::play, 0);
}
