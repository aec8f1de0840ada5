#pragma once
// A dialog responder for tests: records every box and answers it from a queue. A box with
// no queued answer gets OK, a Yes/No box `yes_no` (No unless told) and an input box, with
// `input_keeps_initial`, its initial text.
#include <deque>
#include <vector>

#include "platform/ui/dialogs.h"

inline platform::ui::DialogResponder recording_responder(
    std::vector<platform::ui::DialogRequest>& boxes,
    std::deque<platform::ui::DialogAnswer>& answers, int yes_no = platform::ui::answer_no,
    bool input_keeps_initial = false) {
  namespace ui = platform::ui;
  return [&boxes, &answers, yes_no, input_keeps_initial](const ui::DialogRequest& request) {
    boxes.push_back(request);
    ui::DialogAnswer answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    } else if (request.buttons == ui::Buttons::yes_no) {
      answer.button = yes_no;
    } else if (request.kind == ui::DialogRequest::Kind::input && input_keeps_initial) {
      answer.text = request.initial;
    }
    return answer;
  };
}

inline void answer_dialogs(std::vector<platform::ui::DialogRequest>& boxes,
                           std::deque<platform::ui::DialogAnswer>& answers, int yes_no,
                           bool input_keeps_initial = false) {
  platform::ui::set_dialog_responder(
      recording_responder(boxes, answers, yes_no, input_keeps_initial));
}
