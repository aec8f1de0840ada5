#pragma once
// The main program's side of speech: the set-up at start, speaking the texts that item
// actions hand over ("标签2"), stepping through them line by line, pause, resume and stop,
// and reading a list aloud item after item through the ReadingQueue, which the library's
// end-of-speech report moves on. All of it runs on the user-interface thread; the report
// arrives on the library's synthesis thread and is posted there without waiting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_state.h"
#include "platform/ui/menu.h"

struct ReaderState;
class VoiceSettingsWindow;

// The rows of a list read aloud, one queue line each (display name, "，" and entry).
struct ReadingQueue {
  std::vector<std::string> lines;
  int current_index = 0;  // 0 before the first item, else the 1-based item being read
  int direction = 1;      // 1 after a step on, 0 after a step back
  // Display name, "，" and entry of the list that reading all began from; "‘100’" while a
  // single text is spoken outside the queue.
  std::string return_point;
};

// The menu commands of speech: the reading menu and two settings items.
enum class SpeechMenu {
  speak,
  pause_continue,
  stop,
  previous_line,
  next_line,
  first_line,
  last_line,
  open_line_link,
  previous,
  next,
  current_item,
  copy,
  append_copy,
  copy_all,
  voice_settings,
  default_tts_text,
};
inline constexpr int speech_menu_count = 16;

// What is being spoken, program-wide.
struct SpeechState {
  std::string speech_text;                 // the text last handed over to be spoken
  std::string reading_text;                // speech_text, or the line spoken last
  std::vector<std::string> reading_lines;  // speech_text split at CR LF
  int line_index = 0;                      // the 1-based line spoken last; 0 before any
  int not_paused = 1;                      // 0 after "暂停/继续" paused the speech
  std::string reading_title;               // what "当前朗读项目" names
};

// What speech asks of the main window.
struct SpeechHooks {
  // An asynchronous sound cue such as "\sound\pass.wav".
  std::function<void(std::string_view windows_path)> play_cue;
  // A reading-queue item: the row becomes the main list's current one, the list worker is
  // ended, and the category's channel (4 news, 8 novels, 11 forum; 0 none) runs on it for
  // a continuous-reading item.
  std::function<void(int category, const std::string& display_name, const std::string& entry)>
      run_reading_item;
  // The save queue's item at hand: mode 1 its own file, 2 the book; runs on the
  // user-interface thread.
  std::function<void(int mode, std::string_view text)> save_item;
};

// The two end-of-speech functions registered with the library (0, value1, value2): both
// post the report to the user-interface thread and return at once.
void tts_notify_callback(intptr_t a, intptr_t value1, intptr_t b);
void tts_notify_callback_2(intptr_t a, intptr_t value1, intptr_t b);

// Initialises the speech library when it is there (the first step of the speech set-up at
// start). It may run on another thread while nothing else calls the library.
void start_speech_library();

// Applies [tts] voice, speed, pitch, volume and device to the library; when it refuses the
// voice, the fall-back voice "IBM Female Voice SC" with 52, 32, 50 and device 0, which are
// then stored too, but only while the library works: without it the stored choice is kept
// for when speech returns.
void apply_stored_voice();

class SpeechControl {
 public:
  // The control that receives the library's reports and the item actions: the one made
  // last, until it goes.
  // items: the item at hand, whose title its channel sets before it calls an item action.
  SpeechControl(SpeechState& state, ReadingQueue& queue, ReaderState& reader, ItemState& items,
                SpeechHooks hooks);
  ~SpeechControl();
  SpeechControl(const SpeechControl&) = delete;
  SpeechControl& operator=(const SpeechControl&) = delete;

  // The control that receives now; null when there is none. On the user-interface thread
  // only: the item actions reach it from their steps through a hand-over there.
  static SpeechControl* receiving();

  // Attaches the items of "语音朗读控制(&V)" and the two speech items of the settings menu,
  // found by caption.
  void connect_menus(const std::function<platform::ui::MenuItem(SpeechMenu)>& find);

  // The speech step of the main window's creation (the library initialised unless
  // start_speech_library has done it).
  void speech_launch_setup();
  // "标签2": speaks speech_text whole, after the library stopped what it was saying.
  void main_label2_feedback_event();
  // The end of a spoken text: value1 1 moves the reading queue on.
  void reading_notify_dispatch(intptr_t a, intptr_t value1, intptr_t b);

  void reading_menu_speak_selected();
  void reading_menu_pause_continue_selected();
  void reading_menu_stop_selected();
  void reading_menu_previous_line_selected();
  void reading_menu_next_line_selected();
  void reading_menu_first_line_selected();
  void reading_menu_last_line_selected();
  void reading_menu_open_line_link_selected();
  void reading_menu_previous_selected();
  void reading_menu_next_selected();
  void reading_menu_current_item_selected();
  void reading_menu_copy_selected();
  void reading_menu_append_copy_selected();
  void reading_menu_copy_all_selected();
  // "音库设置(&V)": continuous reading off, then the voice settings window.
  void settings_menu_voice_library_selected();
  // "默认使用音库输出正文(&B)": its tick, stored as [settings] ttstext.
  void settings_menu_default_tts_text_selected();

  SpeechState& state() { return state_; }
  ReadingQueue& queue() { return queue_; }
  ReaderState& reader() { return reader_; }
  ItemState& items() { return items_; }
  const SpeechHooks& hooks() const { return hooks_; }
  // The voice settings window last opened (it may have been closed since), or null.
  VoiceSettingsWindow* voice_window() { return voice_window_.get(); }

 private:
  enum class LineMove { previous, next, first, last };
  void move_line(LineMove move);
  void run_queue_item();

  SpeechState& state_;
  ReadingQueue& queue_;
  ReaderState& reader_;
  ItemState& items_;
  SpeechHooks hooks_;
  platform::ui::MenuItem tts_text_item_;
  std::unique_ptr<VoiceSettingsWindow> voice_window_;
};
