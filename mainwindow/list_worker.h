#pragma once
// The list worker: one program-wide slot that holds the list step running off the
// user-interface thread, or nothing. Starting a step puts it into the slot on a new thread;
// ending a step marks it ended and empties the slot at once, without waiting for it. The
// ended step gives up at its next check and changes nothing shared: every change it hands
// over is applied on the user-interface thread only while it still holds the slot, and its
// feedback events are dropped. No thread is ever killed, and the user-interface thread
// never waits for a step. A fetch that an ended step is waiting for is aborted.
#include <atomic>
#include <functional>
#include <memory>

#include "channels/frame/channel_step.h"

class ListModel;

// How steps reach the user-interface thread: `call` runs work there and returns when it
// has run (directly when already there). `run_without_input`, called there, runs a step
// that belongs to the user-interface thread while it keeps painting and running timers but
// takes no input, so that no second step can start over a half-built list; without it the
// step simply runs.
struct UiThread {
  std::function<void(const std::function<void()>&)> call;
  std::function<void(const std::function<void()>&)> run_without_input;
};

class ListWorker {
 public:
  // Runs on the user-interface thread: the handler of a label's FeedbackEvent.
  using FeedbackHandler = std::function<void(int label, int value, ChannelStep& step)>;
  // Runs on the user-interface thread: the copies a new step starts with.
  using Snapshot = std::function<ChannelStep::Start(int mode)>;
  ListWorker(UiThread ui, ListModel& model, FeedbackHandler feedback, Snapshot snapshot);
  // Ends the step in the slot; a step still running finds itself ended.
  ~ListWorker();
  ListWorker(const ListWorker&) = delete;
  ListWorker& operator=(const ListWorker&) = delete;

  // end_list_worker: ends the step in the slot, if any, and empties the slot.
  void end();
  // start_list_worker: runs routine with these copies on a new thread in the slot. The
  // caller has ended the step in flight first.
  void start(ChannelRoutine routine, ChannelStep::Start start);
  // True while the slot holds a step.
  bool busy() const;
  // Threads of steps (ended ones included) that have not returned yet.
  int running() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// A step that belongs to the user-interface thread (opened with "$111$", Back, site
// selection). It is never ended; whatever it changes is done on the user-interface thread,
// where its starter waits for it.
class DirectStep : public ChannelStep {
 public:
  DirectStep(Start start, UiThread ui, ListModel& model, ListWorker::FeedbackHandler feedback,
             std::function<bool(int category, int mode)> follow_up)
      : ChannelStep(std::move(start)),
        ui_(std::move(ui)),
        model_(model),
        feedback_(std::move(feedback)),
        follow_up_(std::move(follow_up)) {}

  bool ended() const override { return false; }
  bool send_feedback_event(int label, int value) override {
    flush();
    if (feedback_) ui_.call([&] { feedback_(label, value, *this); });
    return true;
  }
  bool start_follow_up(int category, int mode) override {
    flush();
    bool started = false;
    if (follow_up_) ui_.call([&] { started = follow_up_(category, mode); });
    return started;
  }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    ui_.call([&] { change(model_); });
    return true;
  }

 private:
  UiThread ui_;
  ListModel& model_;
  ListWorker::FeedbackHandler feedback_;
  std::function<bool(int, int)> follow_up_;
};
