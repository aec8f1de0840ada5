#pragma once
// One channel's runs, one at a time: every run reads and writes the program-wide list
// state, so a run that begins while another is in flight waits until that one has ended.
// A call nested in the run in flight on its own thread (a step that runs its channel again
// at once, as a page jump does) is that run going on, not a new one.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class ChannelStep;

class RunGate {
 public:
  // Held for the length of a run; the gate opens when the outermost one goes.
  class Turn {
   public:
    explicit Turn(RunGate& gate) : gate_(&gate) {}
    Turn(Turn&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    ~Turn() {
      if (gate_) gate_->leave();
    }

   private:
    RunGate* gate_;
  };

  // Runs the waiting. On the user-interface thread it must go on handling the hand-overs
  // and feedback events of the run in flight, which waits for them there, and take no user
  // input, so that no further step starts meanwhile; elsewhere it simply runs the wait.
  using Waiter = void (*)(const std::function<void()>& wait);

  // The turn of the step's run, at once when the gate is open or already held by this
  // thread, else once the run in flight has ended; nothing when the step is ended while it
  // waits.
  std::optional<Turn> enter(const ChannelStep& step, Waiter waiter = nullptr);
  // Whether a run holds the gate.
  bool held() const;

 private:
  void leave();

  mutable std::mutex lock_;
  std::condition_variable open_;
  std::thread::id owner_;
  int depth_ = 0;
};
