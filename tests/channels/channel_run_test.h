#pragma once
// A channel run as the main window runs it, without a window: a temporary program folder
// holding the shipped Item.dat, the fixture server, the headless list and steps, speech and
// the reader. A follow-up step runs at once in the step's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"
#include "userlists/saved_list_file.h"

// A fixture page of tests/fixtures/<folder>/<site>/, in the bytes the site sends.
inline std::string channel_fixture(std::string_view folder, std::string_view site,
                                   std::string_view name) {
  std::ifstream in(std::filesystem::path(TESSARIN_FIXTURES_DIR) / folder / site / name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reader title is the reader's, as in the main window.
class ReaderHost : public HeadlessHost {
 public:
  explicit ReaderHost(ReaderState& reader) : reader_(reader) {}
  std::string& host_text(HostText which) override {
    return which == HostText::reader_title ? reader_.reader_title : HeadlessHost::host_text(which);
  }

 private:
  ReaderState& reader_;
};

// The main window's video window, seen by what it was asked to show.
class VideoHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  void show_video_window(std::string_view caption, std::string_view url) override {
    video.emplace_back(std::string(caption), std::string(url));
  }
  std::vector<std::pair<std::string, std::string>> video;
};

class ChannelRunTest : public testing::Test {
 protected:
  ChannelRunTest(int category, void (*routine)(ChannelStep&))
      : category_(category), routine_(routine) {}

  // The program folder; a derived SetUp then maps its hosts and starts speech.
  void SetUp() override {
    namespace fs = std::filesystem;
    set_program_folder(folder.path());
    fs::create_directories(folder.path() / "appdata");
    fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / "appdata" / "Item.dat",
                  folder.path() / "appdata" / "Item.dat");
    view.on_select = [this] { model.main_list_item_changed(); };
    platform::ui::ensure_application();
  }
  void TearDown() override {
    speech.reset();
    platform::inet::clear_host_map();
  }
  void start_speech(ReaderHost& host) {
    host_ = &host;
    speech = std::make_unique<SpeechControl>(state, queue, reader, host.items, SpeechHooks{});
  }
  // The site combo holds one site, chosen.
  void choose_site(std::string_view name, int value) {
    host_->clear_items(HostControl::检索框);
    host_->add_item(HostControl::检索框, name, value);
    host_->set_current(HostControl::检索框, 0);
  }

  // Runs the channel with copies of the list state as it is now.
  HeadlessStep& run(int mode, std::string entry, std::string name) {
    steps.push_back(std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, std::move(entry), std::move(name), model.page_text, page_number,
                           view.selected_row(), host_},
        model));
    HeadlessStep& step = *steps.back();
    step.on_feedback = [this, &step](int label, int value) {
      if (feedback) feedback(step, label, value);
    };
    step.follow_up = [this](int category, int follow_mode) {
      EXPECT_EQ(category, category_);
      run(follow_mode, model.current_entry, model.current_display_name);
      return true;
    };
    routine_(step);
    step.flush();
    return step;
  }
  // Enter on a row: selected, then opened with mode 1 (2 to read aloud).
  HeadlessStep& open_row(int row, int mode = 1) {
    view.select_row(row);
    return run(mode, model.current_entry, model.current_display_name);
  }
  // Backspace, as the list commands do it.
  HeadlessStep& back() {
    const NavigationHistory::Element element = model.history.at(model.history.depth() - 1);
    model.page_text = element.page_text;
    return run(2, element.entry, element.display_name);
  }
  std::vector<std::string> names() const { return model.row_names(); }
  std::vector<std::string> entries() const { return model.row_entries(); }
  // The text each row shows in its first column.
  std::vector<std::string> shown_texts() const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows) texts.push_back(row.at(0));
    return texts;
  }
  // A saved list of "\userdata\" by its kind word, and the lines of a category's favourites
  // (100) or recent list.
  void write_list(std::string_view word, std::string_view text) {
    ASSERT_TRUE(
        rewrite_encrypted_text(ensure_program_path("\\userdata\\" + std::string(word) + ".dat"),
                               data_password(word), text));
  }
  std::vector<std::string> saved_lines(int category, int which) const {
    const std::optional<ListFile> file =
        which == 100 ? favourites_file(category) : recent_file(category);
    return file ? read_list_lines(*file) : std::vector<std::string>{};
  }
  bool shown(ListMenuItem item) const { return host_->menu[static_cast<size_t>(item)].shown; }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const HeadlessHost::Box& box : host_->boxes) texts.push_back(box.text);
    return texts;
  }
  // A routine of the test's own in the channel's place.
  void use_routine(void (*routine)(ChannelStep&)) { routine_ = routine; }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  ListModel model{view};
  ReaderState reader;
  std::string page_number;
  std::vector<std::unique_ptr<HeadlessStep>> steps;
  // The window's handler of a step's FeedbackEvent, when a test gives one.
  std::function<void(HeadlessStep&, int label, int value)> feedback;
  SpeechState state;
  ReadingQueue queue;
  std::unique_ptr<SpeechControl> speech;

 private:
  int category_;
  void (*routine_)(ChannelStep&);
  ReaderHost* host_ = nullptr;
};
