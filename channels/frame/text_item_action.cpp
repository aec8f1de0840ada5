/*
 * To show or speak a text, this code writes it to the receiving speech control on the
 * user-interface thread, then sends a feedback event, and for speech visits the control again to
 * set the title being read. The event goes out only when the first visit ran, so stale text is not
 * announced. Each visit looks the control up anew; a step that ends between the two leaves the new
 * text beside the former title.
 */
#include "channels/frame/text_item_action.h"

#include <functional>
#include <string>

#include "channels/frame/channel_step.h"
#include "core/text.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/ui/ui.h"

namespace {

constexpr std::string_view pass_cue = "\\sound\\pass.wav";
constexpr std::string_view heading_indent = "      ";

// Runs work with the receiving control on the user-interface thread, unless the step has
// been ended or there is no control; false when it did not run.
bool with_receiver(ChannelStep& step, const std::function<void(SpeechControl&)>& work) {
  // Written inside the lambda and read after the call, so this relies on call_on_ui returning only
  // once the lambda has finished.
  bool ran = false;
  platform::ui::call_on_ui([&] {
    SpeechControl* control = SpeechControl::receiving();
    if (step.ended() || control == nullptr) return;
    work(*control);
    ran = true;
  });
  return ran;
}

// The "pass" cue and the text handed over to be spoken; then the title of what is being
// read, which title_of gives once the text has been taken over.
void speak_queue_item(ChannelStep& step, const std::function<std::string(SpeechControl&)>& text_of,
                      const std::function<std::string(SpeechControl&)>& title_of) {
  if (!with_receiver(step, [&](SpeechControl& c) {
        if (c.hooks().play_cue) c.hooks().play_cue(pass_cue);
        // Built during the visit because text_of may read the control's current item title.
        c.state().speech_text = text_of(c);
      }))
    return;
  step.send_feedback_event(feedback_label::speak, 0);
  with_receiver(step, [&](SpeechControl& c) { c.state().reading_title = title_of(c); });
}

}  // namespace

void text_item_action(ChannelStep& step, int mode, std::string_view text) {
  switch (mode) {
    case channel_mode::open:
      if (with_receiver(step, [&](SpeechControl& c) { c.reader().reader_text = text; }))
        step.send_feedback_event(feedback_label::reader, 0);
      break;
    case channel_mode::back:
      if (!with_receiver(step, [&](SpeechControl& c) {
            // The queue is emptied before the event goes out, so no queued line is left to follow
            // this text.
            c.queue().lines.clear();
            c.state().speech_text = text;
          }))
        return;
      step.send_feedback_event(feedback_label::speak, 0);
      with_receiver(step, [](SpeechControl& c) {
        c.state().reading_title = c.reader().reader_title;
        // Not a list line: set_reading_item replaces it together with the title, so that call has
        // to come after this mode.
        c.queue().return_point = "‘100’";
      });
      break;
    case channel_mode::continuous_reading:
      speak_reading_item(step, text, true);
      break;
    case channel_mode::save_own_file:
    case channel_mode::append_to_file:
      with_receiver(step, [&](SpeechControl& c) {
        if (c.hooks().save_item)
          c.hooks().save_item(mode == channel_mode::save_own_file ? 1 : 2, text);
      });
      break;
    default:
      break;
  }
}

void speak_reading_item(ChannelStep& step, std::string_view text, bool title_line) {
  speak_queue_item(
      step,
      [&](SpeechControl& c) {
        return title_line
                   ? std::string(heading_indent) + c.items().item_title + "\r\n" + std::string(text)
                   : std::string(text);
      },
      [](SpeechControl& c) {
        const std::string& back = c.queue().return_point;
        // Positions count from 1: for "ab，x" cut is 3 and "ab" remains. The last "，" decides, so
        // one inside the list's name is kept; with none, the whole return point is used.
        const int cut = text_find_last(back, "，");
        return c.items().item_title + "_" + (cut > 0 ? text_left(back, cut - 1) : back);
      });
}

void speak_titled_reading_item(ChannelStep& step, std::string_view title, std::string_view text) {
  speak_queue_item(
      step,
      [&](SpeechControl&) {
        return std::string(heading_indent) + std::string(title) + "\r\n" + std::string(text);
      },
      [&](SpeechControl&) { return std::string(title); });
}

void set_reading_item(ChannelStep& step, std::string_view line, std::string_view title) {
  with_receiver(step, [&](SpeechControl& c) {
    c.state().reading_title = title;
    c.queue().return_point = line;
  });
}
