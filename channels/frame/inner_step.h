#pragma once
// A channel run inside the step in flight: on the same thread, holding the same place
// (the list worker's slot, the run gate), with copies of the list state as they are when
// it starts. A step that rewrites current_entry and goes on at once with the step of the
// new entry runs it so, instead of starting a further worker that would take its place.
#include "channels/frame/channel_step.h"

class InnerStep : public ChannelStep {
 public:
  InnerStep(ChannelStep& outer, Start start) : ChannelStep(std::move(start)), outer_(outer) {}

  bool ended() const override { return outer_.ended(); }
  bool send_feedback_event(int label, int value) override {
    return flush() && outer_.send_feedback_event(label, value);
  }
  bool start_follow_up(int category, int mode) override {
    return flush() && outer_.start_follow_up(category, mode);
  }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    return outer_.change_list(change);
  }

 private:
  ChannelStep& outer_;
};

// Runs routine with the mode in an InnerStep of step, started from current_entry, page_text
// and the selected row as they are now and the display name that step was started with (a
// page row's keeps the history as it is). False when the step has been ended.
bool run_inside(ChannelStep& step, int mode, const ChannelRoutine& routine);
