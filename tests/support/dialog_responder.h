#pragma once
// The boxes and dialogs of a test answered without a user: each request is recorded and
// gets the next queued answer, or else OK (No for a yes/no question).
#include <deque>
#include <vector>

#include "platform/ui/dialogs.h"

inline platform::ui::DialogResponder recording_responder(
    std::vector<platform::ui::DialogRequest>& boxes,
    std::deque<platform::ui::DialogAnswer>& answers) {
  return [&boxes, &answers](const platform::ui::DialogRequest& request) {
    boxes.push_back(request);
    platform::ui::DialogAnswer answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    } else if (request.buttons == platform::ui::Buttons::yes_no) {
      answer.button = platform::ui::answer_no;
    }
    return answer;
  };
}
