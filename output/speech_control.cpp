/*
 * Speaks texts through the speech library and keeps SpeechState and ReadingQueue in step with what
 * is being said. A handed-over text is spoken whole and split for the line commands, while the
 * queue commands pass one list row at a time to the main window through a hook. The value last
 * registered with qvttsSetNotify decides what the end of a text does: 1 moves the queue on, 2 does
 * not. That report is posted to the user-interface thread, where the current receiver handles it.
 */
#include "output/speech_control.h"

#include <algorithm>
#include <cstdlib>

#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/reader_window.h"
#include "output/speech_library.h"
#include "output/text_files.h"
#include "output/voice_settings_window.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "speech/presence.h"

namespace ui = platform::ui;

namespace {

// Read and changed on the user-interface thread only.
SpeechControl* receiver = nullptr;

// Speed, pitch and volume run from 0 to 100; the library takes a larger value as 100.
constexpr ConfigRange voice_range{0, 100, true};

void post_report(intptr_t a, intptr_t value1, intptr_t b) {
  // The receiver is looked up when the posted step runs, not when the report arrives, so a report
  // still under way when the last control is destroyed finds null and is dropped.
  ui::post_to_ui([a, value1, b] {
    if (receiver) receiver->reading_notify_dispatch(a, value1, b);
  });
}

constexpr std::string_view fallback_voice = "IBM Female Voice SC";

}  // namespace

void tts_notify_callback(intptr_t a, intptr_t value1, intptr_t b) {
  post_report(a, value1, b);
}
void tts_notify_callback_2(intptr_t a, intptr_t value1, intptr_t b) {
  post_report(a, value1, b);
}

void apply_stored_voice() {
  using namespace quenvox;
  const std::string voice = read_config_value("tts", "voice");
  if (qvttsSetVoiceA(voice.c_str()) == 1) {
    qvttsSetSpeed(static_cast<unsigned>(config_int("tts", "speed", 0, voice_range)));
    qvttsSetPitch(static_cast<unsigned>(config_int("tts", "pitch", 0, voice_range)));
    qvttsSetVolume(static_cast<unsigned>(config_int("tts", "volume", 0, voice_range)));
    qvttsSetDevice(config_int("tts", "device"));
    return;
  }
  const std::string name(fallback_voice);
  qvttsSetVoiceA(name.c_str());
  qvttsSetSpeed(52);
  qvttsSetPitch(32);
  qvttsSetVolume(50);
  qvttsSetDevice(0);
  if (!ready()) return;
  const std::pair<std::string_view, std::string_view> values[] = {{"voice", fallback_voice},
                                                                  {"speed", "52"},
                                                                  {"pitch", "32"},
                                                                  {"volume", "50"},
                                                                  {"device", "0"}};
  for (const auto& [key, value] : values) write_config_value("tts", key, value);
}

SpeechControl::SpeechControl(SpeechState& state, ReadingQueue& queue, ReaderState& reader,
                             ItemState& items, SpeechHooks hooks)
    : state_(state), queue_(queue), reader_(reader), items_(items), hooks_(std::move(hooks)) {
  receiver = this;
}

SpeechControl* SpeechControl::receiving() {
  return receiver;
}

SpeechControl::~SpeechControl() {
  voice_window_.reset();
  // The test matters when a newer control has already taken over: destroying the older one must
  // not cut off its reports.
  if (receiver == this) receiver = nullptr;
}

void SpeechControl::connect_menus(const std::function<ui::MenuItem(SpeechMenu)>& find) {
  using Handler = void (SpeechControl::*)();
  // In the order of SpeechMenu.
  constexpr Handler handlers[] = {
      &SpeechControl::reading_menu_speak_selected,
      &SpeechControl::reading_menu_pause_continue_selected,
      &SpeechControl::reading_menu_stop_selected,
      &SpeechControl::reading_menu_previous_line_selected,
      &SpeechControl::reading_menu_next_line_selected,
      &SpeechControl::reading_menu_first_line_selected,
      &SpeechControl::reading_menu_last_line_selected,
      &SpeechControl::reading_menu_open_line_link_selected,
      &SpeechControl::reading_menu_previous_selected,
      &SpeechControl::reading_menu_next_selected,
      &SpeechControl::reading_menu_current_item_selected,
      &SpeechControl::reading_menu_copy_selected,
      &SpeechControl::reading_menu_append_copy_selected,
      &SpeechControl::reading_menu_copy_all_selected,
      &SpeechControl::settings_menu_voice_library_selected,
      &SpeechControl::settings_menu_default_tts_text_selected,
  };
  // This catches a missing or extra row but not two rows in the wrong order, which would attach
  // commands to the wrong items.
  static_assert(std::size(handlers) == speech_menu_count);
  for (int i = 0; i < speech_menu_count; ++i) {
    find(static_cast<SpeechMenu>(i)).on_selected([this, handler = handlers[i]] {
      (this->*handler)();
    });
  }
  tts_text_item_ = find(SpeechMenu::default_tts_text);
}

void start_speech_library() {
  // The library does not use the text; its own settings file is not loaded.
  if (speech_runtime_present(program_folder())) quenvox::qvttsInitA("Tessarin", 0);
}

void SpeechControl::speech_launch_setup() {
  if (!quenvox::ready()) start_speech_library();
  apply_stored_voice();
  quenvox::qvttsSetNotify(tts_notify_callback, 1, 1);
}

void SpeechControl::main_label2_feedback_event() {
  state_.reading_text = state_.speech_text;
  state_.reading_lines = text_split(state_.reading_text, "\r\n");
  state_.line_index = 0;
  state_.not_paused = 1;
  quenvox::qvttsSpeakA(state_.speech_text.c_str());
}

void SpeechControl::reading_notify_dispatch(intptr_t, intptr_t value1, intptr_t) {
  if (value1 == 1) reading_menu_next_selected();
}

// While paused this resumes; otherwise it starts reading_text from its beginning, which after a
// line step is that one line and not the whole text.
void SpeechControl::reading_menu_speak_selected() {
  if (state_.not_paused == 1) {
    quenvox::qvttsSpeakA(state_.reading_text.c_str());
    return;
  }
  state_.not_paused = 1;
  quenvox::qvttsResume();
}

void SpeechControl::reading_menu_pause_continue_selected() {
  if (state_.not_paused == 1) {
    state_.not_paused = 0;
    quenvox::qvttsPause();
    return;
  }
  state_.not_paused = 1;
  quenvox::qvttsResume();
}

void SpeechControl::reading_menu_stop_selected() {
  // Without this, stopping a paused speech would leave the flag at 0, and the speak command would
  // try to resume instead of starting again.
  state_.not_paused = 1;
  quenvox::qvttsStop();
}

void SpeechControl::move_line(LineMove move) {
  // Line stepping switches continuous reading off first, even when there are no lines, so the end
  // of a single line does not bring up the next queue item.
  quenvox::qvttsSetNotify(tts_notify_callback, 2, 0);
  const int count = static_cast<int>(state_.reading_lines.size());
  if (count == 0) {
    ui::beep();
    return;
  }
  int& index = state_.line_index;
  switch (move) {
    case LineMove::previous:
      if (--index < 1) {
        index = 1;
        ui::beep();
      }
      break;
    case LineMove::next:
      if (++index > count) {
        index = count;
        ui::beep();
      }
      break;
    case LineMove::first:
      index = 1;
      break;
    case LineMove::last:
      index = count;
      break;
  }
  state_.not_paused = 1;
  // From here on the speak, copy and append commands work on this line, while speech_text keeps
  // the whole text for copying all.
  state_.reading_text = state_.reading_lines[static_cast<size_t>(index - 1)];
  quenvox::qvttsSpeakA(state_.reading_text.c_str());
}

void SpeechControl::reading_menu_previous_line_selected() {
  move_line(LineMove::previous);
}
void SpeechControl::reading_menu_next_line_selected() {
  move_line(LineMove::next);
}
void SpeechControl::reading_menu_first_line_selected() {
  move_line(LineMove::first);
}
void SpeechControl::reading_menu_last_line_selected() {
  move_line(LineMove::last);
}

void SpeechControl::reading_menu_open_line_link_selected() {
  const int index = state_.line_index;
  std::string address;
  if (index > 0 && index <= static_cast<int>(state_.reading_lines.size()))
    address = web_address_of_line(state_.reading_lines[static_cast<size_t>(index - 1)]);
  if (address.empty()) {
    ui::message_box("当前所在行没有可以打开的链接。", "Tessarin提醒您:", ui::Icon::warning);
    return;
  }
  if (hooks_.play_cue) hooks_.play_cue("\\sound\\click.wav");
  platform::shell::open_in_browser(address);
}

void SpeechControl::run_queue_item() {
  // Callers must have set current_index between 1 and the number of lines. The name and entry
  // taken from the line are copies, so they stay valid if the hook changes the queue.
  const std::string& line = queue_.lines[static_cast<size_t>(queue_.current_index - 1)];
  // The last separator counts, so a display name may contain the same pair of characters; a line
  // without it is all name, with an empty entry.
  const int cut = text_find_last(line, "，‘");
  const std::string display_name = cut > 0 ? text_left(line, cut - 1) : line;
  const std::string entry = cut > 0 ? text_mid(line, cut + 2) : std::string();
  // The first line decides the channel of the whole queue.
  const std::string& first = queue_.lines.front();
  int category = 0;
  // The quotes belong to the match, so "‘14’" is not taken for 4. A first line with none of the
  // three marks gives category 0.
  if (text_contains(first, "‘4’"))
    category = 4;
  else if (text_contains(first, "‘8’"))
    category = 8;
  else if (text_contains(first, "‘11’"))
    category = 11;
  if (hooks_.run_reading_item) hooks_.run_reading_item(category, display_name, entry);
}

// Reached from the menu and from the end-of-speech report alike. With 3 lines, index 2 steps to 3
// and runs it; index 3 stays, and registering 2 ends continuous reading.
void SpeechControl::reading_menu_next_selected() {
  if (queue_.current_index >= static_cast<int>(queue_.lines.size())) {
    quenvox::qvttsSetNotify(tts_notify_callback, 2, 0);
    return;
  }
  ++queue_.current_index;
  // The end of the coming text moves on again.
  quenvox::qvttsSetNotify(tts_notify_callback, 1, 0);
  run_queue_item();
  queue_.direction = 1;
}

// At the first item nothing happens, and the registration stays as it is. At index 5 of a queue
// since cut to 3 lines, min(4, 3) makes the third line current.
void SpeechControl::reading_menu_previous_selected() {
  if (queue_.current_index < 2 || queue_.lines.empty()) return;
  // A queue made shorter meanwhile steps back to its last line.
  queue_.current_index = std::min(queue_.current_index - 1, static_cast<int>(queue_.lines.size()));
  quenvox::qvttsSetNotify(tts_notify_callback, 1, 0);
  run_queue_item();
  queue_.direction = 0;
}

void SpeechControl::reading_menu_current_item_selected() {
  if (!state_.reading_title.empty()) {
    ui::message_box("正在朗读：“" + state_.reading_title + "”。", "Tessarin告诉您：",
                    ui::Icon::information);
    return;
  }
  ui::message_box("当前没有朗读的项目。", "Tessarin提醒您:", ui::Icon::warning);
}

void SpeechControl::reading_menu_copy_selected() {
  ui::set_clipboard_text(state_.reading_text);
}

void SpeechControl::reading_menu_append_copy_selected() {
  // The text joins the old clipboard contents directly, with no line break between.
  ui::set_clipboard_text(ui::clipboard_text() + state_.reading_text);
}

void SpeechControl::reading_menu_copy_all_selected() {
  ui::set_clipboard_text(state_.speech_text);
}

void SpeechControl::settings_menu_voice_library_selected() {
  quenvox::qvttsSetNotify(tts_notify_callback_2, 2, 0);
  if (voice_window_ && voice_window_->open()) {
    voice_window_->window.bring_to_front();
    return;
  }
  // The old object can outlast its closed window. It is released first because a plain assignment
  // would build the new window before destroying the old object.
  voice_window_.reset();
  voice_window_ = std::make_unique<VoiceSettingsWindow>();
}

void SpeechControl::settings_menu_default_tts_text_selected() {
  // The new tick is worked out here from the item that connect_menus kept, so that call has to
  // come first.
  const bool ticked = !tts_text_item_.checked();
  tts_text_item_.set_checked(ticked);
  write_config_value("settings", "ttstext", ticked ? "1" : "0");
}
