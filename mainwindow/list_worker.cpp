#include "mainwindow/list_worker.h"

#include <mutex>
#include <thread>

#include "channels/table/channel_table.h"
#include "platform/inet/inet.h"

class WorkerStep;

// What the slot and its steps share. Steps keep it alive, so a step that outlives the
// worker still finds its slot, empty, and drops whatever it hands over.
struct ListWorker::Core {
  UiThread ui;
  ListModel* model = nullptr;  // only touched on the user-interface thread, by the holder
  FeedbackHandler feedback;
  Snapshot snapshot;

  mutable std::mutex lock;
  std::shared_ptr<WorkerStep> slot;
  std::atomic<int> running{0};

  bool holds(const WorkerStep* step) {
    std::lock_guard guard(lock);
    return slot.get() == step;
  }
  void launch(const std::shared_ptr<Core>& self, ChannelRoutine routine, ChannelStep::Start start);
};

class WorkerStep : public ChannelStep {
 public:
  WorkerStep(Start start, std::shared_ptr<ListWorker::Core> core)
      : ChannelStep(std::move(start)), core_(std::move(core)) {}

  void end() { ended_ = true; }
  bool ended() const override { return ended_.load(); }

  bool send_feedback_event(int label, int value) override {
    return flush() && in_slot([&] {
             if (core_->feedback) core_->feedback(label, value, *this);
           });
  }

  bool start_follow_up(int category, int mode) override {
    return flush() && in_slot([&] {
             ChannelRoutine routine = channel_for_category(category);
             if (!routine || !core_->snapshot) return;
             // This step makes way for its follow-up without being ended: it is about to return,
             // and whatever it still hands over is dropped since it no longer holds the slot.
             core_->launch(core_, std::move(routine), core_->snapshot(mode));
           });
  }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    return in_slot([&] { change(*core_->model); });
  }

 private:
  // Runs work on the user-interface thread while this step holds the slot; the check is
  // made there, where steps are ended, so an ended step never gets through.
  bool in_slot(const std::function<void()>& work) {
    if (ended()) return false;
    bool ran = false;
    core_->ui.call([&] {
      if (ended() || !core_->holds(this) || core_->model == nullptr) return;
      work();
      ran = true;
    });
    return ran;
  }

  std::shared_ptr<ListWorker::Core> core_;
  std::atomic<bool> ended_{false};
};

void ListWorker::Core::launch(const std::shared_ptr<Core>& self, ChannelRoutine routine,
                              ChannelStep::Start start) {
  auto step = std::make_shared<WorkerStep>(std::move(start), self);
  {
    std::lock_guard guard(lock);
    slot = step;
  }
  ++running;
  std::thread([self, step, routine = std::move(routine)]() mutable {
    {
      // Every transfer of the step stops as soon as the step has been ended.
      platform::inet::ScopedCancelCheck cancel([&step] { return step->ended(); });
      routine(*step);
      step->flush();
    }
    routine = nullptr;
    {
      std::lock_guard guard(self->lock);
      if (self->slot == step) self->slot.reset();
    }
    step.reset();
    --self->running;
  }).detach();
}

ListWorker::ListWorker(UiThread ui, ListModel& model, FeedbackHandler feedback, Snapshot snapshot)
    : core_(std::make_shared<Core>()) {
  core_->ui = std::move(ui);
  core_->model = &model;
  core_->feedback = std::move(feedback);
  core_->snapshot = std::move(snapshot);
}

ListWorker::~ListWorker() {
  end();
  std::lock_guard guard(core_->lock);
  core_->model = nullptr;
}

void ListWorker::end() {
  std::shared_ptr<WorkerStep> step;
  {
    std::lock_guard guard(core_->lock);
    step.swap(core_->slot);
  }
  if (step) step->end();
}

void ListWorker::start(ChannelRoutine routine, ChannelStep::Start start) {
  if (!routine) return;
  end();
  core_->launch(core_, std::move(routine), std::move(start));
}

bool ListWorker::busy() const {
  std::lock_guard guard(core_->lock);
  return core_->slot != nullptr;
}

int ListWorker::running() const {
  return core_->running.load();
}
