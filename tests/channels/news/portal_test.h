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
                      std::initializer_list<std::pair<const SiteSetting&, const char*>> hosts) {
    for (const char* name : names) platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    for (const auto& [key, value] : hosts) write_site_setting(key, value);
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

  // A list whose page lacks its marker, then one whose fetch fails: the message each time.
  void expect_list_failures(const std::string& target, const std::string& entry,
                            std::string_view portal, std::string_view page_without_marker,
                            std::string_view message) {
    for (const tessarin::test::FixtureAnswer& answer :
         {tessarin::test::FixtureAnswer::ok(channel_fixture("news", portal, page_without_marker)),
          tessarin::test::FixtureAnswer::status_only(500)}) {
      server.route(target, answer);
      host.show_menu_item(ListMenuItem::copy_title, false);
      run(1, entry);
      expect_list_failure(message);
    }
  }
  // An article of the portal's fixtures opened from an article row; the request checked.
  HeadlessStep& read(std::string_view portal, std::string_view url, std::string_view file,
                     int mode = channel_mode::open) {
    const std::string target(url.substr(url.find('/', 7)));
    serve(target, portal, file);
    HeadlessStep& step = run(mode, "‘4’!@@!【】<>{2}[step8]()" + std::string(url));
    EXPECT_EQ(server.last_request().target, target) << file;
    return step;
  }
  // The article read into the reader with its title and text.
  void expect_read(std::string_view portal, std::string_view url, std::string_view file,
                   std::string_view title, std::string_view text) {
    HeadlessStep& step = read(portal, url, file);
    EXPECT_EQ(reader.reader_title, title) << file;
    EXPECT_EQ(reader.reader_text, text) << file;
    EXPECT_EQ(step.events, (Events{{feedback_label::reader, 0}})) << file;
  }
  // An article without its body: the browser offered, or the queue told of its item.
  void expect_article_failure(std::string_view portal, std::string_view url,
                              std::string_view file) {
    for (int mode :
         {channel_mode::open, channel_mode::continuous_reading, channel_mode::save_own_file}) {
      host.boxes.clear();
      HeadlessStep& step = read(portal, url, file, mode);
      if (mode == channel_mode::open) {
        ASSERT_EQ(host.boxes.size(), 1u) << file;
        EXPECT_EQ(host.boxes[0].text, "获取项目正文失败。\r\n是否需要使用浏览器查看？");
        EXPECT_TRUE(step.events.empty()) << file;
      } else {
        EXPECT_TRUE(host.boxes.empty()) << file;
        EXPECT_EQ(step.events, (Events{{feedback_label::queue_failed, mode}})) << file;
      }
    }
  }

  ReaderHost host{reader};
};
