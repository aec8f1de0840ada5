#pragma once
// The news channel's portals run end to end through the fixture server, under the portals'
// own host names and with their [hosts] settings.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "channels/news/news_channel.h"
#include "channels/news/news_steps.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"

class PortalTest : public ChannelRunTest {
 protected:
  using Strings = std::vector<std::string>;
  using Cells = std::vector<Strings>;
  using Events = std::vector<std::pair<int, int>>;

  PortalTest() : ChannelRunTest(category::news, news_channel) {}
  // The host names sent to the fixture server and the settings, then the rolling news.
  void set_up_portals(std::initializer_list<const char*> names,
                      std::initializer_list<std::pair<std::string_view, const char*>> hosts) {
    for (const char* name : names) platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    for (const auto& [key, value] : hosts) write_config_value("hosts", key, value);
    start_speech(host);
    choose_site("实时滚动", 2);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "新闻") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  void serve(std::string target, std::string_view portal, std::string_view file) {
    server.route(std::move(target),
                 tessarin::test::FixtureAnswer::ok(channel_fixture("news", portal, file)));
  }
  // The rows' visible cells, paging rows included.
  Cells cells() const { return view.rows; }
  void expect_list_frame(std::string_view what) {
    EXPECT_EQ(model.open_caption, "阅读\tEnter") << what;
    EXPECT_TRUE(shown(ListMenuItem::copy_title)) << what;
    EXPECT_TRUE(shown(ListMenuItem::add_to_favourites)) << what;
  }
  // The failure box of a list, with its message.
  void expect_list_failure(std::string_view message) {
    EXPECT_EQ(model.row_count(), 0) << message;
    ASSERT_EQ(host.boxes.size(), 1u) << message;
    EXPECT_EQ(host.boxes[0].text, message);
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您。");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    expect_list_frame(message);
    host.boxes.clear();
  }

  ReaderHost host{reader};
};
