#pragma once
// A window that records what the list commands do, and a test channel on the frame whose
// pages are made of "name，entry" lines.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "channels/frame/site.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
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

// A channel on the channel frame whose pages come from the fixture server: every entry
// runs one list step, whose page (served at a path of its own, under the host that its
// [hosts] key names) holds lines of "display name，entry". A page can be held back until it
// is let go, to stand for a slow site.
class TestChannel {
 public:
  static constexpr SiteSetting host_key{"hosts", "testchannel", "测试", "the test channel"};

  TestChannel() = default;
  ~TestChannel() { release_all(); }

  // The page of an entry; a page-jump entry's pages are keyed by entry + "#" + page.
  void page(const std::string& key, const std::string& text) {
    texts_[key] = text;
    server_.route(path_of(key), [this, key, text](const tessarin::test::RecordedRequest&) {
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] {
        auto it = held_.find(key);
        return it == held_.end() || !it->second;
      });
      return tessarin::test::FixtureAnswer::ok(text, "text/plain; charset=gbk");
    });
  }
  const std::string& text(const std::string& key) { return texts_[key]; }

  // The routine, with the site's host set to the fixture server in the program folder's
  // settings.
  ChannelRoutine routine() {
    write_site_setting(host_key, server_.url(""));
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
  // Steps that found themselves ended.
  int abandoned() const { return abandoned_.load(); }
  std::vector<int> modes() {
    std::lock_guard guard(lock_);
    return modes_;
  }
  // The entry each step was started with, beside its mode.
  std::vector<std::string> entries() {
    std::lock_guard guard(lock_);
    return entries_;
  }
  // The host the last step was given.
  ChannelHost* host() {
    std::lock_guard guard(lock_);
    return host_;
  }

 private:
  static std::string path_of(std::string_view key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string path = "/page/";
    for (unsigned char c : key) {
      path += digits[c >> 4];
      path += digits[c & 15];
    }
    return path;
  }
  // A page row's list is fetched with the page number typed for it.
  static Fetch address(const StepInput& in) {
    Fetch fetch;
    fetch.url = in.host +
                path_of(entry_is_page_jump(in.entry) ? in.entry + "#" + in.page_number : in.entry);
    return fetch;
  }
  static Rows parse(std::string_view page, const StepInput&) {
    Rows rows;
    for (const std::string& line : text_split(page, "\r\n")) {
      const int comma = text_find(line, "，");
      rows.push_back({text_left(line, comma - 1), text_mid(line, comma + 2), {}, {}});
    }
    return rows;
  }

  void run(ChannelStep& step) {
    {
      std::lock_guard guard(lock_);
      modes_.push_back(step.mode());
      entries_.push_back(step.entry());
      host_ = step.host();
    }
    run_channel(channel_, step);
    if (step.ended()) {
      ++abandoned_;
      // An ended step that goes on anyway, as a careless channel might: it must be dropped.
      step.send_feedback_event(feedback_label::focus, 1);
    }
  }

  static constexpr Column columns_[] = {{"", 100}};
  static constexpr ListStep list_{.columns = columns_,
                                  .verb = "打开",
                                  .address = address,
                                  .parse = parse,
                                  .found_focus = Focus::main_list};
  static constexpr StepDef steps_[] = {{.label = "](", .list = &list_}};
  // One site for every entry of the tests.
  static constexpr SiteDef sites_[] = {{"测试", 1, "{", &host_key, steps_}};
  static constexpr ChannelDef channel_{category::music, sites_, {}};

  // Written before any step runs.
  std::map<std::string, std::string> texts_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, bool> held_;
  std::atomic<int> abandoned_{0};
  std::vector<int> modes_;
  std::vector<std::string> entries_;
  ChannelHost* host_ = nullptr;
  // Last, so that it stops (its held answers let go) before the rest goes.
  tessarin::test::FixtureServer server_;
};
