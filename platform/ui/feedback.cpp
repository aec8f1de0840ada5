#include "platform/ui/feedback.h"

#include "platform/ui/internal.h"

namespace platform::ui {

FeedbackEvent::FeedbackEvent(std::function<void(int)> handler)
    : handler_(std::make_shared<std::function<void(int)>>(std::move(handler))) {}

void FeedbackEvent::set_handler(std::function<void(int)> handler) {
  detail::sync([&] { *handler_ = std::move(handler); });
}

bool FeedbackEvent::send(int value) const {
  return detail::sync([&] {
    if (!*handler_) return false;
    auto handler = *handler_;
    handler(value);
    return true;
  });
}

bool FeedbackEvent::send(int value, const StepMark& step) const {
  if (step.ended()) return false;
  // Checked again on the user-interface thread, where steps are ended: a step ended while
  // this event waited in the queue must not reach the handler.
  return detail::sync([&] {
    if (step.ended() || !*handler_) return false;
    auto handler = *handler_;
    handler(value);
    return true;
  });
}

}  // namespace platform::ui
