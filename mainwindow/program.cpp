#include "mainwindow/program.h"

#include <pthread.h>
#include <csignal>
#include <thread>

#include "mainwindow/main_window.h"
#include "output/speech_library.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui.h"

namespace {

constexpr int warm_up_delay_ms = 250;

// The signals that end a session: SIGTERM from the desktop, SIGINT (Ctrl+C) and SIGHUP (a
// closed terminal). Each is asked as the desktop asks whether it may log off, and answered
// with the shut-down unless the user refuses. Other threads never see them.
sigset_t session_end_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

void watch_session_end(MainWindow& window) {
  std::thread([set = session_end_signals(), &window]() mutable {
    for (int signal = 0;;) {
      if (sigwait(&set, &signal) != 0) return;
      platform::ui::post_to_ui([&window] {
        if (window.main_window_can_be_closed()) window.window().destroy();
      });
    }
  }).detach();
}

}  // namespace

bool start_main_window(MainWindow& window) {
  if (!window.main_window_created()) return false;
  window.window().show();
  window.apply_start_hidden();
  window.set_up_after_shown();
  return true;
}

int program_entry(int argc, char** argv) {
  // Before any thread starts, so that all of them inherit the blocked signals.
  const sigset_t set = session_end_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  platform::ui::Application app(argc, argv);
  ProgramGlobals globals;
  init_program_globals(globals);
  MainWindow window(globals, {});
  // The session may end while start-up still asks its questions.
  watch_session_end(window);
  if (!start_main_window(window)) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // What only prepares for later (the sound cues' player, the speech library's set-up)
  // starts a moment after the window has gone to the screen, so that it never competes
  // with showing it; a cue or a speech that comes first gets it at once.
  platform::ui::Timer warm_up(
      [&window] {
        window.prepare_sound();
        quenvox::release_set_up();
      },
      true);
  warm_up.set_period(warm_up_delay_ms);
  return app.run();
}
