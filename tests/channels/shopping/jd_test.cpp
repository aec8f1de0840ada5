/*
 * Runs site 2 of the shopping channel against a local fixture server and compares the list, menus,
 * boxes and requests with exact texts. SetUp maps the host names to that server and writes the
 * settings; run() then passes an entry, where "{2}" picks the site and "[stepN]" the step. A list
 * with items takes two requests, the result page and then its prices, so the price request is the
 * last one after a search. Boxes and focus events pile up within a test.
 */
#include <gtest/gtest.h>

#include "channels/shopping/shopping_channel.h"
#include "channels/shopping/shopping_steps.h"
#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/search_button_entry.h"
#include "tests/channels/shopping/shopping_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;
using enum ListMenuItem;
using Strings = std::vector<std::string>;

constexpr std::string_view search_service = "http://search.jd.example";
// The scheme closes this prefix, so a test appends an address from its "//" on.
constexpr std::string_view item_head = "‘10’【京东商城】!@@!$111${2}[step3]()http:";

std::string fixture(std::string_view name) {
  return channel_fixture("shopping", "jd", name);
}
FixtureAnswer utf8(std::string body) {
  return FixtureAnswer::ok(std::move(body), "text/html; charset=utf-8");
}

// A result page of n items numbered from 200001.
std::string page_of(int n) {
  std::string page = "<html><body><ul>";
  // k starts at 0, so 29 items get the numbers 200001 to 200029.
  for (int k = 0; k < n; ++k)
    page += text_replace(fixture("block.htm"), "ID", std::to_string(200001 + k));
  return page + "</ul></body></html>";
}

class JdTest : public ShoppingRunTest {
 protected:
  void SetUp() override {
    ShoppingRunTest::SetUp();
    // The item and cart hosts are not mapped, because their addresses go to the browser and are
    // compared as text.
    for (const char* name : {"search.jd.example", "price.jd.example"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::shopping2_search, search_service);
    write_site_setting(site_setting::shopping2_price, "http://price.jd.example");
    write_site_setting(site_setting::shopping2_cart, "http://cart.jd.example");
    choose_site("京东商城", 2);
    // Routed for the whole class, since a list with items asks for prices after its result page.
    server.route("/prices/mgets",
                 FixtureAnswer::ok(fixture("prices.json"), "application/json; charset=gbk"));
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "京东商城") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The search button's entry for the word with the first sort and delivery items.
  std::string search_entry(std::string_view word) {
    return worker_search_entry({.category = category::shopping,
                                .site = 2,
                                .word = std::string(word),
                                .option_value = 0,
                                .option_position = 0,
                                .filter_value = 0,
                                .filter_position = 0});
  }
};

TEST_F(JdTest, TheSiteHomeOffersSortAndDelivery) {
  run(1, "{2}[step1]()");
  Strings sorts;
  for (const auto& item : host.controls[HostControl::搜索站点].items) sorts.push_back(item.first);
  EXPECT_EQ(sorts, (Strings{"相关度", "销量", "价格", "评价数", "上架时间"}));
  // "销量" stands at position 1 but carries the value 3, so the value is not the index.
  EXPECT_EQ(host.controls[HostControl::搜索站点].items[1].second, 3);
  EXPECT_EQ(host.controls[HostControl::筛选框].items.size(), 3u);
  EXPECT_EQ(host.text(HostControl::标签6), "配送");
  EXPECT_FALSE(host.enabled(HostControl::地区框));
  EXPECT_FALSE(shown(album));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(JdTest, ASearchListsItemsWithPricesAndFilters) {
  server.route("/Search", utf8(fixture("search.htm")));
  const std::string entry = search_entry("cup");
  run(1, entry, "cup");
  EXPECT_EQ(model.row_names(), (Strings{"骨瓷杯", "陶碗"}));  // fewer than 29: no paging rows
  EXPECT_EQ(model.row_entries()[0], std::string(item_head) + "//item.jd.example/100123.html");
  EXPECT_EQ(column(1), (Strings{"99.00 元", ""}));  // one price piece for two rows
  EXPECT_EQ(column(2)[0], "129.00 元");
  EXPECT_EQ(column(3), (Strings{"1200", "35"}));
  // Both items go into one request, with "J_" before the number and a comma after it, the last one
  // included.
  EXPECT_EQ(server.last_request().target, "/prices/mgets?skuids=J_100123,J_100456,");
  EXPECT_EQ(side_texts(), (Strings{"华光", "50-99"}));  // the link without a name is skipped
  EXPECT_EQ(host.arrays[static_cast<size_t>(RowArray::side_entries)][1],
            "{2}[step2]()" + std::string(search_service) + "/Search?keyword=cup&ev=brand_1&page=1");
  EXPECT_EQ(model.open_caption, "购买\tEnter");
  EXPECT_EQ(host.menu_caption(ctrl_shift_enter), "将当前商品加入购物车\tCtrl+Shift+Enter");
  EXPECT_EQ(focus_events, (std::vector<int>{1}));

  // Buying and the cart go to the browser and are recorded.
  open_row(0);
  view.select_row(1);
  // The row's own entry runs under another label: "[step4]" turns the item number 100456 of its
  // address into the cart's "pid".
  run(1, text_replace(model.current_entry, "[step3]", "[step4]"), model.current_display_name);
  EXPECT_EQ(host.browser_addresses,
            (Strings{"http://item.jd.example/100123.html",
                     "http://cart.jd.example/InitCart.aspx?pid=100456&pcount=1&ptype=1"}));
  EXPECT_EQ(recent_lines().size(), 2u);

  // Back to the list fetches the prices again, not the result page.
  server.route("/x", utf8(fixture("search.htm")));
  run(1, "{2}[step2]()" + std::string(search_service) + "/x?page=1", "陶碗");
  // Counted after the second list has loaded, so the one further request comes from Back.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(server.request_count(), requests + 1);
  EXPECT_EQ(server.last_request().path, "/prices/mgets");
  EXPECT_EQ(model.row_names()[0], "骨瓷杯");
  // Row 1 was selected before the other list was opened, yet Back selects row 0.
  EXPECT_EQ(view.selected, 0);
}

TEST_F(JdTest, TwentyNineItemsMeanAnotherPage) {
  struct Case {
    int items;
    std::string page;
    Strings paging;
  };
  // "下一页" needs exactly 29 items, as 30 bring no such row; "上一页" needs a page above 1; the page
  // jump comes along when either is there. So 28 items on page 2 give two rows and 29 on page 3
  // give three.
  const Case cases[] = {{29, "1", {"下一页", "输入页数跳转"}},
                        {30, "1", {}},
                        {28, "2", {"上一页", "输入页数跳转"}},
                        {29, "3", {"下一页", "上一页", "输入页数跳转"}}};
  for (const Case& c : cases) {
    server.route("/Search", utf8(page_of(c.items)));
    const std::string entry = std::string("{2}[step2]()") + std::string(search_service) +
                              "/Search?keyword=cup&page=" + c.page;
    run(1, entry, "cup");
    // column() returns a new vector, so both iterators below must come from this one copy.
    const Strings shown = column(0);
    EXPECT_EQ(Strings(shown.begin() + c.items, shown.end()), c.paging) << c.items;
  }
  // The jump to page 5 replaces the list in place.
  const int depth = model.history.depth();
  // Must be set before the jump row is opened. The last case left 29 items and 3 paging rows, so
  // that row has index 31.
  page_number = "5";
  open_row(model.row_count() - 1);
  EXPECT_EQ(server.last_request().path, "/prices/mgets");
  // The last request is for prices and does not show the page, so the link kept by the model is
  // compared.
  EXPECT_EQ(model.last_list_link,
            "{2}[step2]()" + std::string(search_service) + "/Search?keyword=cup&page=5");
  EXPECT_EQ(model.history.depth(), depth);
}

TEST_F(JdTest, NothingFoundOrAFailedFetchShowsTheMessageOnce) {
  const FixtureAnswer answers[] = {utf8(fixture("search_none.htm")),
                                   FixtureAnswer::status_only(503)};
  for (const FixtureAnswer& answer : answers) {
    server.route("/Search", answer);
    // Without clearing, the second answer would find the first one's box and focus event as well.
    host.boxes.clear();
    focus_events.clear();
    run(1, search_entry("cup"), "cup");
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(view.columns.size(), 4u);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
    // -1 reports an empty list, where a filled one reports 1.
    EXPECT_EQ(focus_events, (std::vector<int>{-1}));
    EXPECT_TRUE(shown(ctrl_shift_enter));
  }
}

}  // namespace
