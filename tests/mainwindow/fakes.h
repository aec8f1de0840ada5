#pragma once
// A window that records what the list commands do, and a test channel whose pages are
// made of "name，entry" lines.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/http_fetch.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "mainwindow/list_commands.h"
#include "tests/core_model/recording_view.h"
#include "tests/support/fixture_server.h"

class FakeWindow : public ListWindow {
 public:
  int category_value = 5;
  bool voice = false, player = false, list_enabled = true;
  std::string user_name;
  std::vector<Focus> focuses;
  std::vector<std::string> cues, warnings, video;
  std::vector<std::optional<std::string>> page_answers;  // answered in order
  int page_questions = 0, player_choices = 0, site_selections = 0;
  std::vector<std::pair<int, int>> feedbacks;  // label, value
  std::function<void()> on_select_site;

  int category() const override { return category_value; }
  bool voice_output_on() const override { return voice; }
  bool external_player_on() const override { return player; }
  std::string user_name_text() const override { return user_name; }
  bool main_list_enabled() const override { return list_enabled; }
  void focus(Focus target) override { focuses.push_back(target); }
  void play_cue(std::string_view path) override { cues.emplace_back(path); }
  void warning(std::string_view text, std::string_view) override { warnings.emplace_back(text); }
  std::optional<std::string> input_number(std::string_view, std::string_view,
                                          std::string_view) override {
    const size_t i = static_cast<size_t>(page_questions++);
    return i < page_answers.size() ? page_answers[i] : std::nullopt;
  }
  void show_video_window(std::string_view caption, std::string_view url) override {
    video = {std::string(caption), std::string(url)};
  }
  void choose_player_program() override { ++player_choices; }
  void select_site() override {
    ++site_selections;
    if (on_select_site) on_select_site();
  }
  void feedback(int label, int value, ChannelStep&) override {
    feedbacks.emplace_back(label, value);
  }
};

// A channel whose pages come from the fixture server: each entry's page is served at a
// path of its own as lines of "display name，entry". A page can be held back until it is
// let go, to stand for a slow site.
class TestChannel {
 public:
  TestChannel() = default;
  ~TestChannel() { release_all(); }

  // The page of an entry; a page-jump entry's pages are keyed by entry + "#" + page.
  void page(const std::string& key, const std::string& text) {
    const std::string path = "/page/" + std::to_string(paths_.size());
    paths_[key] = path;
    texts_[key] = text;
    server_.route(path, [this, key, text](const tessarin::test::RecordedRequest&) {
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] {
        auto it = held_.find(key);
        return it == held_.end() || !it->second;
      });
      return tessarin::test::FixtureAnswer::ok(text, "text/plain; charset=gbk");
    });
  }
  const std::string& text(const std::string& key) { return texts_[key]; }

  ChannelRoutine routine() {
    return [this](ChannelStep& step) { run(step); };
  }

  void hold(const std::string& key) {
    std::lock_guard guard(lock_);
    held_[key] = true;
  }
  void release(const std::string& key) {
    std::lock_guard guard(lock_);
    held_[key] = false;
    changed_.notify_all();
  }
  void release_all() {
    std::lock_guard guard(lock_);
    held_.clear();
    changed_.notify_all();
  }
  // Requests that reached the server.
  int fetches() const { return static_cast<int>(server_.request_count()); }
  // Steps that found themselves ended after their fetch.
  int abandoned() const { return abandoned_.load(); }
  std::vector<int> modes() {
    std::lock_guard guard(lock_);
    return modes_;
  }
  // The window the last step was given.
  MainWindow* window() {
    std::lock_guard guard(lock_);
    return window_;
  }

 private:
  void run(ChannelStep& step) {
    {
      std::lock_guard guard(lock_);
      modes_.push_back(step.mode());
      window_ = step.window();
    }
    // The page protocol's order: the new page is begun before its fetch.
    step.begin_list_page();
    step.delete_list_columns();
    step.insert_column("", 100);
    step.set_open_caption("打开\tEnter");
    std::string page;
    if (step.mode() == 1) {
      // A page row's list is rebuilt with the page number typed for it.
      const std::string key = entry_is_page_jump(step.entry())
                                  ? step.entry() + "#" + step.page_number()
                                  : step.entry();
      auto it = paths_.find(key);
      page = http_fetch_wininet(server_.url(it == paths_.end() ? "/none" : it->second));
      if (step.ended()) {
        ++abandoned_;
        // An ended step that goes on anyway, as a careless channel might: all of it must
        // be dropped.
        step.send_feedback_event(5, 1);
      }
      step.store_page(page);
    } else {
      page = step.page_text();
    }
    for (const std::string& line : text_split(page, "\r\n")) {
      const int comma = text_find(line, "，");
      step.append_list_row(text_left(line, comma - 1), text_mid(line, comma + 2),
                           text_left(line, comma - 1));
    }
    step.play_cue("\\sound\\finish.wav");
    step.finish_list_page();
    step.send_feedback_event(5, 1);
  }

  // Written before any step runs.
  std::map<std::string, std::string> paths_, texts_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, bool> held_;
  std::atomic<int> abandoned_{0};
  std::vector<int> modes_;
  MainWindow* window_ = nullptr;
  // Last, so that it stops (its held answers let go) before the rest goes.
  tessarin::test::FixtureServer server_;
};
