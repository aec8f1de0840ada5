#pragma once
// The user-interface thread and what runs on it: the application object, calls from any
// thread, waits that keep events flowing, the clipboard and the beep. Text is GBK.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {

// The one application object of a process; its thread becomes the user-interface thread.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until quit; returns the exit code.
  int run();
  static void quit(int exit_code);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Installs Qt's own Chinese texts, the labels and buttons of the standard dialogs (from
// qt6-translations-l10n); false when they are not installed. Each application object does
// this when it is made.
bool load_qt_translations();

// For tests and helpers: makes sure an application object exists (created on this thread
// with a fixed program name when none does).
void ensure_application();

bool on_ui_thread();

// Runs work on the user-interface thread and returns when it has run there: directly when
// called there, otherwise as a blocking queued call. Never call it from a thread the
// user-interface thread is waiting for.
void call_on_ui(const std::function<void()>& work);
// Queues work for the user-interface thread and returns at once.
void post_to_ui(std::function<void()> work);

// Waits ms milliseconds; on the user-interface thread events (painting, timers, queued
// calls, input) keep being handled meanwhile.
void wait_ms(int ms);
// Handles pending events of the user-interface thread (no effect elsewhere).
void process_events();
// As wait_ms until done() is true or timeout_ms has passed; returns done().
bool wait_until(const std::function<bool()>& done, int timeout_ms);
// Runs work on a helper thread while the user-interface thread keeps painting, running
// timers and queued calls, but takes no user input; returns when work has returned.
// Called off the user-interface thread it simply runs work.
void run_without_input(const std::function<void()>& work);

// Clipboard text in GBK (empty when it holds no text).
std::string clipboard_text();
void set_clipboard_text(std::string_view gbk);

// The information beep.
void beep();

}  // namespace platform::ui
