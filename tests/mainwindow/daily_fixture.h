/*
 * Lets tests drive DailyServices and see what it asked for. RecordingHost::make() turns the
 * recorder into the DailyHost callbacks, and DailyTest builds the services on them after the
 * folder, the box responder and the site addresses are in place. A test sets the clock, marks,
 * pages and answers, starts a service, waits for its tasks to go idle and then reads the records.
 * The host's records and the boxes have separate locks, since tasks write to both from their own
 * threads.
 */
#pragma once
// The daily services over a host that records what they do, with a clock the test sets, a
// temporary program folder with its own settings, the outside sites on a fixture server,
// and every box answered by a responder.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "mainwindow/daily_services.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"

// One call of run_query_channel. The mode is kept as given, and as_notice comes from whether a run
// was passed along.
struct QueryRun {
  std::string entry;
  int mode = 0;
  bool as_notice = false;  // run as a step of the notices' own run
};

// One call of present_text, with the views copied into strings so they outlast the call.
struct PresentedText {
  int mode = 0;
  std::string title, text;
  std::vector<std::string> links;
};

// What the services did through their host. Tasks run on threads of their own, so every
// record is taken under the lock.
class RecordingHost {
 public:
  // Stands still until at() or a successful set_clock moves it, so results do not depend on the
  // real time.
  DateTime clock = make_datetime({2014, 5, 3, 9, 0, 0});
  // When false, set_clock still records the request but leaves the clock alone and reports
  // failure.
  bool clock_can_be_set = true;
  int random_pick = 0;
  std::string seventh_row = "关闭实时报价";
  std::string announcement_audio;
  bool update_started = false;

  // Mutable so that the const readers can lock it. It is not recursive: code that holds it must
  // not use mark, set_mark, copy or call.
  mutable std::mutex lock;
  std::map<std::string, bool> marks;
  // Calls holds the names of different actions in one sequence, for tests of their order, while
  // the other lists hold the arguments.
  std::vector<std::string> spoken, calls, captions;
  std::vector<PresentedText> presented;
  std::vector<std::vector<std::string>> recorded;
  std::vector<QueryRun> queries;
  std::vector<DateParts> clock_settings;
  std::vector<int> chime_periods, quote_periods, waits;
  std::vector<std::pair<std::string, std::string>> relabelled;

  bool mark(std::string_view caption) const {
    std::lock_guard guard(lock);
    // A lookup that adds nothing: a caption that was not set counts as unchecked.
    auto it = marks.find(std::string(caption));
    return it != marks.end() && it->second;
  }
  void set_mark(std::string_view caption, bool on) {
    std::lock_guard guard(lock);
    marks[std::string(caption)] = on;
  }
  // Pass one of this host's own records. The copy is finished before the lock is released, so a
  // test can look through it while tasks go on recording.
  template <class T>
  T copy(const T& records) const {
    std::lock_guard guard(lock);
    return records;
  }
  // Takes the lock itself, so callbacks that already hold it push onto calls directly.
  void call(std::string name) {
    std::lock_guard guard(lock);
    calls.push_back(std::move(name));
  }

  // The callbacks keep a pointer to this object, so it must outlive the services built on them.
  DailyHost make() {
    DailyHost h;
    h.now = [this] {
      std::lock_guard guard(lock);
      return clock;
    };
    h.checked = [this](std::string_view caption) { return mark(caption); };
    h.set_checked = [this](std::string_view caption, bool on) { set_mark(caption, on); };
    h.speak = [this](std::string_view text) {
      std::lock_guard guard(lock);
      spoken.emplace_back(text);
      calls.push_back("speak");
    };
    h.present_text = [this](int mode, std::string_view title, std::string_view text,
                            std::vector<std::string> links) {
      std::lock_guard guard(lock);
      presented.push_back({mode, std::string(title), std::string(text), std::move(links)});
    };
    h.play_prelude = [this] { call("prelude"); };
    h.play_recorded = [this](std::vector<std::string> paths) {
      std::lock_guard guard(lock);
      recorded.push_back(std::move(paths));
      calls.push_back("recorded");
    };
    h.stop_cue = [this] { call("stop cue"); };
    // Notes the length and returns at once, so the tests do not sit through the pauses.
    h.wait = [this](int ms) {
      std::lock_guard guard(lock);
      waits.push_back(ms);
      calls.push_back("wait");
    };
    // Passed on to the real platform function, and without the lock, because the fetch may itself
    // use the other callbacks.
    h.run_without_input = [](const std::function<void()>& fetch) {
      platform::ui::run_without_input(fetch);
    };
    h.set_chime_period = [this](int ms) {
      std::lock_guard guard(lock);
      chime_periods.push_back(ms);
    };
    h.set_quote_period = [this](int ms) {
      std::lock_guard guard(lock);
      quote_periods.push_back(ms);
    };
    h.show_main_window = [this] { call("show window"); };
    h.set_caption = [this](std::string_view caption) {
      std::lock_guard guard(lock);
      captions.emplace_back(caption);
    };
    h.end_list_worker = [this] { call("end list worker"); };
    h.run_query_channel = [this](std::string_view entry, int mode, const DailyRun* run) {
      std::lock_guard guard(lock);
      // Recorded before on_query runs, so the handler's work comes after the entry.
      queries.push_back({std::string(entry), mode, run != nullptr});
      calls.push_back("query");
      if (on_query) on_query(mode);
    };
    h.seventh_row_name = [this] {
      std::lock_guard guard(lock);
      return seventh_row;
    };
    h.relabel_seventh_row = [this](std::string_view name, std::string_view entry) {
      std::lock_guard guard(lock);
      relabelled.emplace_back(name, entry);
    };
    h.set_clock = [this](const DateParts& p) {
      std::lock_guard guard(lock);
      clock_settings.push_back(p);
      // Later calls of now see the new time, as they would after a real change of the clock.
      if (clock_can_be_set) clock = make_datetime(p);
      return clock_can_be_set;
    };
    h.random_index = [this](int count) {
      std::lock_guard guard(lock);
      // Keeps the pick inside the list: a pick of 5 with a count of 3 gives 2.
      return random_pick < count ? random_pick : count - 1;
    };
    h.check_for_update = [this] {
      // Must come before the guard, since call() takes the same lock.
      call("update check");
      std::lock_guard guard(lock);
      return update_started;
    };
    h.check_announcements = [this] { call("announcements"); };
    h.play_pending_announcement_audio = [this] {
      // The address is copied under the lock, which is then released because call() locks again.
      // An empty address records nothing.
      std::unique_lock guard(lock);
      const std::string audio = announcement_audio;
      guard.unlock();
      if (!audio.empty()) call("play " + audio);
    };
    h.show_countdown_in_tray = [this] { call("countdown"); };
    h.timed_task_start_notice = [this] { call("timed task"); };
    h.plain_caption = [] { return std::string("Tessarin 2.244"); };
    return h;
  }

  // Called with the lock held when the reference channel is run (the weather stores its day).
  std::function<void(int mode)> on_query;
};

class DailyTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because the settings written below go into this folder.
    set_program_folder(folder.path());
    platform::ui::ensure_application();
    // Records each request before answering it, so boxes shown from a task are kept too.
    platform::ui::set_dialog_responder([this](const platform::ui::DialogRequest& request) {
      std::lock_guard guard(boxes_lock);
      boxes_.push_back(request);
      platform::ui::DialogAnswer answer;
      const bool plain = request.kind == platform::ui::DialogRequest::Kind::message &&
                         request.buttons == platform::ui::Buttons::ok;
      // A box with OK alone has nothing to choose: the queued answers are for the others.
      if (plain) return answer;
      // Queued answers are used up in order. Once they run out, input and OK/Cancel boxes are
      // cancelled and Yes/No boxes get No, so a forgotten answer does not agree to anything. Other
      // button sets keep the default DialogAnswer.
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      } else if (request.kind == platform::ui::DialogRequest::Kind::input) {
        answer.button = platform::ui::answer_cancel;
      } else if (request.buttons == platform::ui::Buttons::yes_no) {
        answer.button = platform::ui::answer_no;
      } else if (request.buttons == platform::ui::Buttons::ok_cancel) {
        answer.button = platform::ui::answer_cancel;
      }
      return answer;
    });
    for (const char* key : {"weather", "horoscope", "lottery", "history", "quotes"})
      write_config_value("hosts", key, server.url(""));
    // This setting takes a host and port, not a web address like the ones above.
    write_config_value("hosts", "worldclock", server.host_port());
    // Built last, so the services find the settings and the responder ready.
    services = std::make_unique<DailyServices>(host.make());
  }

  void TearDown() override {
    // Reset by hand because the boxes, their lock and the answers are declared after services and
    // would otherwise be destroyed before it. The responder, which points to this fixture, is
    // removed next.
    services.reset();
    platform::ui::set_dialog_responder({});
  }

  // Locked because tasks may be reading the clock on other threads.
  void at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    std::lock_guard guard(host.lock);
    host.clock = make_datetime({year, month, day, hour, minute, second});
  }
  // Queue answers in the order of the boxes that offer a choice, and do not count boxes with OK
  // alone.
  void answer(int button, std::string text = {}) {
    std::lock_guard guard(boxes_lock);
    answers.push_back({button, std::move(text)});
  }
  // The boxes shown so far, and those of one kind.
  std::vector<platform::ui::DialogRequest> shown() {
    std::lock_guard guard(boxes_lock);
    return boxes_;
  }
  void clear_shown() {
    std::lock_guard guard(boxes_lock);
    boxes_.clear();
  }
  std::vector<std::string> box_texts() {
    std::vector<std::string> texts;
    // shown() returns a copy, so the loop runs without the lock. Input boxes are listed by title
    // with "input " in front, which tells them from messages.
    for (const auto& b : shown())
      texts.push_back(b.kind == platform::ui::DialogRequest::Kind::input ? "input " + b.title
                                                                         : b.text);
    return texts;
  }
  // Serves a GBK page.
  void serve(const std::string& path, const std::string& gbk) {
    // The text must already be in GBK, as the header names the encoding and converts nothing.
    server.route(path, tessarin::test::FixtureAnswer::ok(gbk, "text/html; charset=gbk"));
  }
  // A shipped data file under appdata, packed as the build packs it.
  void ship(std::string_view file, std::string_view kind, std::string_view gbk_text) {
    // The kind selects the password, so it must be the one the service uses to read this file.
    const auto path = ensure_program_path("\\appdata\\" + std::string(file));
    // A failed assertion here leaves ship() but not the test that called it.
    ASSERT_TRUE(rewrite_encrypted_text(path, data_password(kind), gbk_text));
  }
  // Call this before reading what a task recorded, or the records may still be incomplete.
  bool wait_idle() { return services->tasks().wait_idle(20000); }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  RecordingHost host;
  std::unique_ptr<DailyServices> services;
  std::mutex boxes_lock;
  std::vector<platform::ui::DialogRequest> boxes_;
  std::deque<platform::ui::DialogAnswer> answers;
};
