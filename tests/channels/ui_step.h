#pragma once
// A channel step whose changes go to the user-interface thread as blocking calls, as the
// list worker's do; each change is logged there under the step's name.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "channels/frame/channel_step.h"
#include "core/list_model.h"
#include "platform/ui/ui.h"

inline ChannelStep::Start start_with(std::string entry) {
  ChannelStep::Start start;
  start.entry = std::move(entry);
  return start;
}

class UiStep : public ChannelStep {
 public:
  UiStep(std::string name, std::string entry, ListModel& model, std::vector<std::string>& log)
      : ChannelStep(start_with(std::move(entry))),
        name_(std::move(name)),
        model_(model),
        log_(log) {}
  UiStep(std::string name, Start start, ListModel& model, std::vector<std::string>& log)
      : ChannelStep(std::move(start)), name_(std::move(name)), model_(model), log_(log) {}
  void end() { ended_ = true; }
  bool ended() const override { return ended_; }
  bool send_feedback_event(int, int) override { return flush(); }
  bool start_follow_up(int, int) override { return false; }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    if (ended_) return false;
    platform::ui::call_on_ui([&] {
      log_.push_back(name_);
      change(model_);
    });
    return true;
  }

 private:
  std::string name_;
  ListModel& model_;
  std::vector<std::string>& log_;
  std::atomic<bool> ended_{false};
};
