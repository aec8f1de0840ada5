#pragma once
// A shopping channel run through the fixture server: the reader, the focus events, and
// what the tests read of the list, the side list and the recent list.
#include <string>
#include <string_view>
#include <vector>

#include "channels/shopping/shopping_channel.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/saved_list_file.h"

inline tessarin::test::FixtureAnswer gbk(std::string body) {
  return tessarin::test::FixtureAnswer::ok(std::move(body), "text/html; charset=gbk");
}

class ShoppingRunTest : public ChannelRunTest {
 protected:
  using Strings = std::vector<std::string>;

  ShoppingRunTest() : ChannelRunTest(category::shopping, shopping_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    feedback = [this](HeadlessStep&, int label, int value) {
      if (label == feedback_label::focus) focus_events.push_back(value);
    };
  }
  // The alternate command of the selected row: its label rewritten, then the channel.
  HeadlessStep& alternate(int row, std::string_view label, int mode = 1) {
    view.select_row(row);
    return ChannelRunTest::run(mode, text_replace(model.current_entry, "[step3]", label),
                               model.current_display_name);
  }
  Strings column(size_t c) const {
    Strings texts;
    for (const auto& row : view.rows) texts.push_back(c < row.size() ? row[c] : "");
    return texts;
  }
  Strings items_of(HostControl control) {
    Strings texts;
    for (const auto& item : host.controls[control].items) texts.push_back(item.first);
    return texts;
  }
  Strings side_texts() { return items_of(HostControl::超级列表框2); }
  Strings recent_lines() {
    const std::optional<ListFile> file = recent_file(category::shopping);
    return file ? read_list_lines(*file) : Strings{};
  }

  ReaderHost host{reader};
  std::vector<int> focus_events;
};
