// The net-disk search of the reference channel end to end: the range table from the
// settings, the search entry, the hits with paging and the page jump, the hits opened in
// the browser.
#include "channels/reference/netdisk.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "netdisk", name);
}

// Sets up two services numbered 1 and 3, leaving 2 unset. The gap lets the tests see that item
// values follow the service's number and not its place among those present.
class NetdiskTest : public ChannelRunTest {
 protected:
  NetdiskTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    write_config_value("hosts", "netdisksearch", server.url(""));
    // A setting holds the shown name and the host, parted by a full-width comma.
    write_config_value("netdisk", "1", "云盘甲，pan.example.com");
    write_config_value("netdisk", "3", "云盘丙，disk.example.net");
    start_speech(host);
    choose_site("网盘搜索", 21);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "网盘搜索") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }
  // The search button's entry with the range of this item value of "搜索站点" chosen; below 1:
  // none chosen.
  static std::string search_entry(std::string_view word, int range_value) {
    // The last argument is the chosen position: 0 for a range value of 1 or more, -1 when nothing
    // is chosen.
    return search_button_entry(category::query, 21, word, range_value, range_value < 1 ? -1 : 0);
  }

  ReaderHost host{reader};
};

TEST_F(NetdiskTest, TheSetUpOffersTheRangesAndTheSearchEntryTheirHosts) {
  run(1, "{21}[step1]()");
  const std::vector<std::string>& side = host.row_array(RowArray::side_entries);
  // Slot 0 covers all set services and slot n holds service n, so the unset service 2 leaves slot
  // 2 empty instead of moving service 3 up. In slot 0 the hosts are joined by "%7C", an encoded
  // "|".
  ASSERT_EQ(side.size(), 15u);
  EXPECT_EQ(side[0], "不限，pan.example.com%7Cdisk.example.net");
  EXPECT_EQ(side[3], "云盘丙，disk.example.net");
  EXPECT_TRUE(side[2].empty());
  // The unset service is left out of the list, but the values keep the gap: service 3 has value 3
  // + 1 = 4.
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"不限", 1}, {"云盘甲", 2}, {"云盘丙", 4}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_EQ(host.text(HostControl::标签5), "搜索范围");
  EXPECT_EQ(host.text(HostControl::标签2), "输入搜索内容");
  EXPECT_EQ(host.search_kind, "netdisk");
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  for (ListMenuItem item :
       {ListMenuItem::open_with, ListMenuItem::details, ListMenuItem::ctrl_enter})
    EXPECT_FALSE(shown(item));

  // Item value 1 is every service, n + 1 service n; none chosen is every service too.
  for (int range : {1, 0})
    EXPECT_EQ(search_entry("文件 a&b", range),
              "{21}[step2]()" + server.url("/web?query=%E6%96%87%E4%BB%B6 a%26b") +
                  "&insite=pan.example.com%7Cdisk.example.net&freecode=1&num=50&page=1");
  // Value 4 picks slot 3, the host of service 3. Value 3 below picks the empty slot 2 and sends an
  // empty "insite", with no fallback to the whole range.
  EXPECT_EQ(search_entry("x", 4), "{21}[step2]()" +
                                      server.url("/web?query=x&insite=disk.example.net") +
                                      "&freecode=1&num=50&page=1");
  EXPECT_EQ(search_entry("x", 3),
            "{21}[step2]()" + server.url("/web?query=x&insite=") + "&freecode=1&num=50&page=1");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(NetdiskTest, TheHitsArePagedAndTheJumpLoadsTheTypedPage) {
  server.route("/web", FixtureAnswer::ok(fixture("hits.html"), "text/html; charset=utf-8"));
  // Done before the entry is built, because the hosts are written into it then. With one service
  // left, "insite" has no "%7C".
  write_config_value("netdisk", "3", "");
  const std::string search = search_entry("文件", 1);
  // The head ends with "page=", so adding a number gives the entry of that page.
  const std::string head = text_left(search, text_find_last(search, "="));
  HeadlessStep& first = run(1, search);
  EXPECT_EQ(server.last_request().target,
            "/web?query=%E6%96%87%E4%BB%B6&insite=pan.example.com&freecode=1&num=50&page=1");
  EXPECT_EQ(names(), (std::vector<std::string>{"文件分享合集", "第二个 & 文件", "#翻页专用#",
                                               "#翻页专用#"}));
  EXPECT_EQ(view.rows[0][0], "文件分享合集");
  EXPECT_EQ(view.rows[2][0], "下一页");
  // The second hit is on disk.example.net although the search named pan.example.com alone: hits
  // are not filtered by range. The "&amp;" of the page's link has become "&".
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"‘9’{21}[step3]()http://pan.example.com/s/1abc?a=1&b=2",
                                      "‘9’{21}[step3]()http://disk.example.net/share/xyz",
                                      head + "2", "{17}[step12]()fanyezhuanyong"}));
  EXPECT_EQ(first.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 360}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_TRUE(shown(ListMenuItem::copy_url));

  // Page 2 in place of page 1: back to 1 and on to 3.
  open_row(2);
  EXPECT_EQ(entries()[2], head + "3");
  EXPECT_EQ(entries()[3], head + "1");
  EXPECT_EQ(view.rows[3][0], "上一页");

  // The jump replaces the page number of the list on show.
  page_number = "7";
  open_row(4);
  EXPECT_EQ(server.last_request().target,
            "/web?query=%E6%96%87%E4%BB%B6&insite=pan.example.com&freecode=1&num=50&page=7");

  // The last page offers only the way back; the label's letter case does not matter.
  server.route("/web", FixtureAnswer::ok(fixture("last_page.html")));
  // Page 4 has one hit, the way back and the jump; there is no next row.
  run(1, text_replace(head, "[step2]", "[STEP2]") + "4");
  EXPECT_EQ(names(), (std::vector<std::string>{"最后一页的文件", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(view.rows[1][0], "上一页");
  EXPECT_EQ(view.rows[2][0], "输入页数跳转");
}

// Every hit is a row, one without its link too.
TEST_F(NetdiskTest, AHitWithoutItsLinkIsStillARow) {
  // The removed text has to match the fixture exactly, "&amp;" included; otherwise the first hit
  // would keep its link and the empty entry below would not appear.
  const std::string page =
      text_replace(fixture("hits.html"), " href=\"http://pan.example.com/s/1abc?a=1&amp;b=2\"", "");
  server.route("/web", FixtureAnswer::ok(page, "text/html; charset=utf-8"));
  run(1, search_entry("文件", 1));
  // Two hits and two paging rows. The hit without a link keeps its place with an empty entry, so
  // names and entries stay in step.
  ASSERT_EQ(entries().size(), 4u);
  EXPECT_EQ(entries()[0], "");
  EXPECT_EQ(entries()[1], "‘9’{21}[step3]()http://disk.example.net/share/xyz");
}

TEST_F(NetdiskTest, NoHitsSaysSoAndTheHitsOpenInTheBrowserInEveryMode) {
  server.route("/web", FixtureAnswer::ok(fixture("none.html")));
  HeadlessStep& none = run(1, search_entry("无", 0));
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  // An empty result still moves the focus, with -1 where a filled list reports 1.
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_TRUE(shown(ListMenuItem::copy_title));

  // The mode makes no difference to a hit: four runs give the same address four times.
  for (int mode : {1, 2, 5, 7}) run(mode, "‘9’{21}[step3]()http://pan.example.com/s/1?a=1&b=2");
  EXPECT_EQ(host.browser_addresses,
            (std::vector<std::string>(4, "http://pan.example.com/s/1?a=1&b=2")));
  // The one request is the search; opening a hit hands its address to the browser without fetching
  // it.
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
