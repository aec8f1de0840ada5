#pragma once
// Steps of the channel table run as the main window runs them, without a window: a
// temporary program folder holding the shipped data files, the headless list and host, and
// every transfer sent to the loopback fixture server, whatever its host.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/channel_run_test.h"

class SweepRunTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    copy_shipped_data_files();
    // A step whose address names an outside host still reaches only loopback.
    for (int port : {80, 443}) platform::inet::map_host("", port, "127.0.0.1", server.port());
    platform::ui::ensure_application();
  }
  void TearDown() override { platform::inet::clear_host_map(); }

  // "\appdata\" as the build ships it.
  void copy_shipped_data_files() {
    namespace fs = std::filesystem;
    fs::create_directories(folder.path() / "appdata");
    for (const fs::directory_entry& file :
         fs::directory_iterator(fs::path(TESSARIN_PROGRAM_DIR) / "appdata"))
      fs::copy_file(file.path(), folder.path() / "appdata" / file.path().filename(),
                    fs::copy_options::overwrite_existing);
  }

  // The channel of the category runs the entry, the site chosen in "检索框"; a follow-up
  // step is not started.
  HeadlessStep& run_entry(int category, int site, int mode, std::string entry,
                          std::string page_text = {}) {
    host.clear_items(HostControl::检索框);
    host.add_item(HostControl::检索框, "site", site);
    host.set_current(HostControl::检索框, 0);
    steps.push_back(std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, std::move(entry), "name", std::move(page_text), "",
                           view.selected_row(), &host},
        model));
    HeadlessStep& step = *steps.back();
    step.follow_up = [](int, int) { return false; };
    channel_for_category(category)(step);
    step.flush();
    return step;
  }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  ListModel model{view};
  ReaderState reader;
  ReaderHost host{reader};
  std::vector<std::unique_ptr<HeadlessStep>> steps;
};
