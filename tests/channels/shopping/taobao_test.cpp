/*
 * Drives site 1 of the shopping channel through searches, chat, item details and reviews, with
 * fixture pages in place of the shop. A search fills the visible rows and, beside them, arrays
 * with shop links, chat addresses and related searches, which later commands look up by position.
 * Paging replaces the list in place, while a related search or a review list goes one level deeper
 * into the history, so the depth checks tell the two apart. Most tests call search() first and
 * then act on its rows, which makes the order of the calls matter.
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

constexpr std::string_view search_service = "http://s.taobao.example";
constexpr std::string_view item_head = "‘10’【淘宝】!@@!$111${1}[step3]()";
// The blank at the start belongs to the expected text; the comparison is exact.
constexpr std::string_view no_result =
    " 抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

std::string fixture(std::string_view name) {
  return channel_fixture("shopping", "taobao", name);
}
FixtureAnswer json(std::string_view name) {
  return FixtureAnswer::ok(fixture(name), "application/json; charset=utf-8");
}

class TaobaoTest : public ShoppingRunTest {
 protected:
  void SetUp() override {
    ShoppingRunTest::SetUp();
    for (const char* name : {"s.taobao.example", "item.taobao.example", "detail.tmall.example",
                             "rate.taobao.example", "rate.tmall.example"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::shopping1, search_service);
    write_site_setting(site_setting::shopping1_web, "http://www.taobao.example");
    write_site_setting(site_setting::shopping1_chat, "http://amos.example");
    write_site_setting(site_setting::shopping1_shop, "store.taobao.example");
    write_site_setting(site_setting::shopping1_tmall, "detail.tmall.example");
    write_site_setting(site_setting::shopping1_rating, "rate.taobao.example");
    write_site_setting(site_setting::shopping1_tmall_rating, "rate.tmall.example");
    choose_site("淘宝", 1);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "淘宝") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The entry the search button makes for the word with the first scope, sort and region.
  static std::string search_entry(std::string_view word) {
    return worker_search_entry({.category = category::shopping,
                                .site = 1,
                                .word = std::string(word),
                                .option_position = 0,
                                .filter_position = 0,
                                .region_position = 0});
  }
  // Search pages by their offset: 0 the JSON page, 44 its second page, 88 the HTML form.
  void route_search() {
    // The offset is what follows the last "&s=", so a target ending in "&s=44" gives "44". Offsets
    // other than 44 and 88 get the first JSON page, 0 among them.
    server.route("/search", [](const RecordedRequest& request) {
      const std::string offset =
          text_mid(request.target, text_find_last(request.target, "&s=") + 3);
      if (text_contains(request.target, "q=none")) return json("search_none.json");
      if (offset == "44") return json("search_2.json");
      if (offset == "88") return gbk(fixture("search.htm"));
      return json("search.json");
    });
  }
  // Routes before it runs the entry, because the step fetches at once. It leaves two items, "下一页"
  // and the page jump on show, with the history one level deep.
  void search(std::string_view word = "ci") {
    route_search();
    run(1, search_entry(word), std::string(word));
  }
  // These arrays count from 1 while rows and side texts count from 0: row 0 has its shop link in
  // slot 1, row 1 in slot 2. The reference goes straight into the host, so it shows what the
  // latest step wrote.
  Strings& array(RowArray which) { return host.arrays[static_cast<size_t>(which)]; }
};

TEST_F(TaobaoTest, TheSiteHomeFillsTheSearchControls) {
  // Switched off first, so that finding the box enabled below proves the step did it.
  host.set_enabled(HostControl::筛选框, false);
  run(1, "{1}[step1]()");
  EXPECT_EQ(items_of(HostControl::搜索站点), (Strings{"所有", "天猫", "二手"}));
  const Strings sorts = items_of(HostControl::筛选框);
  ASSERT_EQ(sorts.size(), 9u);
  EXPECT_EQ(sorts.front(), "综合");
  EXPECT_EQ(sorts.back(), "总价从高到低");
  const Strings regions = items_of(HostControl::地区框);
  ASSERT_FALSE(regions.empty());
  EXPECT_EQ(regions.front(), "所有地区");
  // A region list split at the wrong places would show up as an empty name or one with a line
  // break in it.
  for (const std::string& region : regions) {
    EXPECT_FALSE(region.empty());
    EXPECT_EQ(region.find('\n'), std::string::npos);
  }
  EXPECT_EQ(host.value(HostControl::筛选框), 1);
  EXPECT_EQ(host.text(HostControl::搜索), "搜 索");
  EXPECT_EQ(host.text(HostControl::标签7), "地区");
  EXPECT_TRUE(host.enabled(HostControl::筛选框));
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_EQ(model.history.depth(), 0);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(TaobaoTest, AJsonSearchListsItsItemsWithRelatedSearchesAndPaging) {
  search();
  EXPECT_EQ(server.last_request().path, "/search");
  EXPECT_EQ(column(0), (Strings{"青花瓷杯", "白瓷茶壶", "下一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[0],
            std::string(item_head) + "http://item.taobao.example/item.htm?ns=1&id=1001");
  EXPECT_EQ(model.row_entries()[1],
            std::string(item_head) + "http://detail.tmall.example/item.htm?id=2002&skuId=3");
  EXPECT_EQ(column(1)[0], "25.00 元");
  EXPECT_EQ(column(2), (Strings{"120人付款,0条评价", "36人付款,12条评价", "", ""}));
  EXPECT_EQ(column(3)[0], "瓷都小店");
  EXPECT_EQ(column(3)[1], "天猫 - 德化旗舰店");
  EXPECT_EQ(column(4)[1], "福建 德化");
  EXPECT_EQ(view.columns[0], (std::pair<std::string, int>{"商品", 360}));
  EXPECT_EQ(model.open_caption, "购买\tEnter");
  EXPECT_EQ(host.menu_caption(album), "打开当前商品所在店铺(&S)");
  EXPECT_TRUE(shown(ctrl_shift_enter));
  EXPECT_FALSE(shown(delete_row));
  EXPECT_EQ(focus_events, (std::vector<int>{1}));
  EXPECT_EQ(array(RowArray::links)[1],
            "http://store.taobao.example/shop/view_shop.htm?user_number_id=555");
  EXPECT_EQ(array(RowArray::aux_texts)[2],
            "http://amos.example/getcid.aw?spm=a230r.1.14.7.6QSNZ1&v=3&site=cntaobao&groupid=0&s=1"
            "&fromid=cntaobao&uid=德化旗舰店");

  // Related searches keep the scope, sort and region keys and start at offset 0.
  const std::string entry = search_entry("ci");
  // From "&tab=" to the end, offset included. A related search differs from the typed one in its
  // word alone.
  const std::string tail = text_mid(entry, text_find(entry, "&tab="));
  EXPECT_EQ(side_texts(), (Strings{"瓷杯", "茶壶"}));
  EXPECT_EQ(array(RowArray::side_entries)[1],
            "{1}[step2]()" + std::string(search_service) + "/search?q=%E7%93%B7%E6%9D%AF" + tail);
  EXPECT_TRUE(host.enabled(HostControl::超级列表框2));

  // The next page: offset 44, "上一页" back to 0; no related searches there.
  const std::string head = text_left(entry, static_cast<int>(entry.size()) - 1);
  // The entry ends in the offset "0"; dropping that one character leaves a head to which the tests
  // add "44", "88" or "0".
  EXPECT_EQ(model.row_entries()[2], head + "44");
  open_row(2);
  EXPECT_EQ(column(0), (Strings{"粗陶盘", "下一页", "上一页", "输入页数跳转"}));
  // Paging rows share one internal name, so they are told apart by the text in column 0 or by
  // their entry.
  EXPECT_EQ(model.row_names()[1], "#翻页专用#");
  EXPECT_EQ(model.row_entries()[1], head + "88");
  EXPECT_EQ(model.row_entries()[2], head + "0");
  EXPECT_EQ(model.row_entries()[3], "{1}[step11]()fanyezhuanyong");
  EXPECT_TRUE(side_texts().empty());
  EXPECT_FALSE(host.enabled(HostControl::超级列表框2));
  EXPECT_EQ(model.history.depth(), 1);  // paging replaces the list in place

  // The page jump: page 3 is offset 88, the HTML form.
  page_number = "3";
  open_row(3);
  EXPECT_EQ(model.last_list_link, head + "88");
  EXPECT_EQ(model.history.depth(), 1);
  EXPECT_EQ(model.row_names()[0], "青瓷碗(度量认证)");
}

// An item without its title gives no row; the row after it opens its own shop and chat.
TEST_F(TaobaoTest, AnItemWithoutItsTitleLeavesTheNextItemItsShopAndChat) {
  // The first item's name is made of its title and its badge text, as in "青瓷碗(度量认证)", so both are
  // cut from the page to leave nothing to name it with.
  std::string page = fixture("search.htm");
  page = text_replace(page, "<span class=\"icon-pit icon-service-duliang\"><b>度量</b>认证</span>",
                      "");
  page = text_replace(page, " title=\"青瓷碗\"", "");
  // The lambda holds a reference to page, so page has to outlive the requests below.
  server.route("/search", [&](const RecordedRequest&) { return gbk(page); });
  const std::string entry = search_entry("ci");
  run(1, text_left(entry, static_cast<int>(entry.size()) - 1) + "88", "ci");
  EXPECT_EQ(column(0), (Strings{"白瓷盘", "下一页", "上一页", "输入页数跳转"}));
  // Slot 1 must hold shop 999, which belongs to "白瓷盘". Had the dropped item kept its place, 999
  // would stand in slot 2 as on the full page, and row 0 would open the wrong shop.
  EXPECT_EQ(array(RowArray::links),
            (Strings{"", "http://store.taobao.example/shop/view_shop.htm?user_number_id=999"}));
  ASSERT_EQ(array(RowArray::aux_texts).size(), 2u);
  EXPECT_TRUE(text_contains(array(RowArray::aux_texts)[1], "touid=cntaobaobcg"));
}

TEST_F(TaobaoTest, AnHtmlSearchPageAndItsVariants) {
  route_search();
  const std::string entry = search_entry("ci");
  run(1, text_left(entry, static_cast<int>(entry.size()) - 1) + "88", "ci");
  EXPECT_EQ(column(0), (Strings{"青瓷碗(度量认证)", "白瓷盘", "下一页", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[0],
            std::string(item_head) + "http://item.taobao.example/item.htm?id=3003");
  EXPECT_EQ(column(1)[0], "15.50 元");
  EXPECT_EQ(column(1)[1], "9.90 元");  // no "<strong>"
  EXPECT_EQ(column(2)[0], "最近30人成交,8条评价");
  EXPECT_EQ(column(2)[1], "最近2人成交,0条评价");  // no count
  EXPECT_EQ(column(3)[0], "青瓷坊");
  EXPECT_EQ(column(3)[1], "天猫 - 白瓷馆");
  EXPECT_EQ(column(4)[0], "浙江 龙泉");
  EXPECT_EQ(column(4)[1], "");  // no "seller-loc"
  EXPECT_EQ(array(RowArray::links)[2],
            "http://store.taobao.example/shop/view_shop.htm?user_number_id=999");
  // On the HTML form the chat address is built on the web setting and names the item, here
  // gid=3003; on the JSON form it is built on the chat setting.
  EXPECT_EQ(array(RowArray::aux_texts)[1],
            "http://www.taobao.example/webww/?spm=a230r.1.14.139.e0ligs&ver=1&touid=cntaobaoqcf"
            "&siteid=cntaobao&status=2&portalId=&gid=3003&itemsId=");
  EXPECT_EQ(side_texts(), (Strings{"青瓷"}));
  // The word is escaped in GBK here, two bytes a character: "青瓷" is %C7%E0%B4%C9. The JSON page's
  // related searches are escaped in UTF-8, three bytes a character.
  EXPECT_EQ(array(RowArray::side_entries)[1],
            "{1}[step2]()" + std::string(search_service) +
                "/search?q=%C7%E0%B4%C9&tab=all&style=list&p=detail&cd=false&nouniq=true&promote=0&"
                "bcoffset=1&s=0");
}

TEST_F(TaobaoTest, NoResultsOrAFailedFetchShowTheBoxOnce) {
  const std::string entry = search_entry("ci");
  const FixtureAnswer answers[] = {json("search_none.json"), FixtureAnswer::status_only(500)};
  for (const FixtureAnswer& answer : answers) {
    server.route("/search", answer);
    host.boxes.clear();
    focus_events.clear();
    // Read anew on each pass, because a search that finds nothing still adds a level to the
    // history.
    const int depth = model.history.depth();
    run(1, entry, "ci");
    EXPECT_EQ(model.row_count(), 0);
    // The columns are set up even when no row follows.
    EXPECT_EQ(view.columns.size(), 5u);
    EXPECT_EQ(box_texts(), (Strings{std::string(no_result)}));
    EXPECT_EQ(focus_events, (std::vector<int>{-1}));
    EXPECT_EQ(model.history.depth(), depth + 1);
  }
}

TEST_F(TaobaoTest, BackToASearchListRestoresItsFirstRowFromTheCachedPage) {
  search();
  open_row(1);  // the Tmall row: bought in the browser, the list stays
  EXPECT_EQ(host.browser_addresses,
            (Strings{"http://detail.tmall.example/item.htm?id=2002&skuId=3"}));
  EXPECT_EQ(model.history.depth(), 1);
  ASSERT_EQ(recent_lines().size(), 1u);
  // A recent line is the item's name, a full-width comma and then the entry.
  EXPECT_TRUE(recent_lines()[0].starts_with("白瓷茶壶，‘10’【淘宝】!@"));

  // A related search opens a list above; Back restores row 0 and the related searches.
  view.select_row(1);
  // Puts the first related search where a selected row's entry would stand, then runs it under its
  // own word.
  model.current_entry = array(RowArray::side_entries)[1];
  run(1, model.current_entry, "瓷杯");
  EXPECT_EQ(model.history.depth(), 2);
  const size_t requests = server.request_count();
  back();
  // The page is kept with the history, so no request is made; rows, related searches and shop
  // links must still be filled again.
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_names()[0], "青花瓷杯");
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(side_texts(), (Strings{"瓷杯", "茶壶"}));
  EXPECT_EQ(array(RowArray::links).size(), 3u);
}

TEST_F(TaobaoTest, SellerChatOpensTheRowsChatAddressAndLabelsRunInOrder) {
  search();
  alternate(0, "[step4]");
  ASSERT_EQ(host.browser_addresses.size(), 1u);
  EXPECT_TRUE(host.browser_addresses[0].ends_with("&uid=瓷都小店"));
  // A chat is not written to the recent list, unlike a purchase.
  EXPECT_TRUE(recent_lines().empty());
  // A row without a chat address beside it (the page-jump row) opens nothing.
  view.select_row(3);
  // The chat address is found by the selected row and not by the entry, so the "x" is not opened
  // either. Row 3 lies behind the two items.
  run(1, "{1}[step4]()x");
  EXPECT_EQ(host.browser_addresses.size(), 1u);
  // Entries with no label of the site, or no site, do nothing.
  const size_t requests = server.request_count();
  // Site 1 has no such label, and no site carries the mark {7}; both runs must leave the list of
  // four rows alone.
  run(1, "{1}[step99]()x");
  run(1, "{7}[step2]()x");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_count(), 4);
}

TEST_F(TaobaoTest, ItemDetailsReadTheShopScoresAndAttributes) {
  search();
  server.route("/item.htm", gbk(fixture("item.htm")));
  // The label takes the place of "[step3]" in the row's entry, so the item's address stays the
  // same and is now fetched instead of going to the browser.
  alternate(0, "[shangpinjianjie]");
  EXPECT_EQ(server.last_request().target, "/item.htm?ns=1&id=1001");
  EXPECT_EQ(reader.reader_text,
            "描述相符：4.8\r\n服务态度：4.9\r\n发货速度：4.7\r\n材质：青花\r\n产地：景德镇\r\n");
  ASSERT_EQ(recent_lines().size(), 1u);
  EXPECT_TRUE(recent_lines()[0].starts_with("青花瓷杯，‘10’【淘宝】!@"));

  server.route("/item.htm", gbk(fixture("item_busy.htm")));
  // Emptied so that the last check proves the busy page put no text into the reader.
  reader.reader_text.clear();
  alternate(0, "[shangpinjianjie]");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取当前商品详情数据失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您");
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(TaobaoTest, AReviewListPagesAndReadsItsReviews) {
  search();
  // The requested page number, the text after the last "=", is written into the fixture. One
  // fixture thus answers for any page, and the paging rows follow the request.
  server.route("/feedRateList.htm", [](const RecordedRequest& request) {
    const std::string page = text_mid(request.target, text_find_last(request.target, "=") + 1);
    return gbk(text_replace(fixture("rate_page.txt"), "PAGE", page));
  });
  alternate(0, "[shangpinpingjia]");
  // Ends just before the page number. 555 is the seller's number, as in the shop link of row 0,
  // and 1001 is the item's.
  const std::string rating =
      "/feedRateList.htm?userNumId=555&auctionNumId=1001&siteID=7&currentPageNum=";
  EXPECT_EQ(server.last_request().target, rating + "1");
  EXPECT_EQ(model.row_names(), (Strings{"青花瓷杯-“买家甲”的评价", "青花瓷杯-“买家乙”的评价",
                                        "青花瓷杯-全部评价", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(column(0),
            (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "下一页", "输入页数跳转"}));
  EXPECT_EQ(column(1)[1], "包装结实");
  EXPECT_EQ(column(2)[0], "2026年12月01日 10:00");
  EXPECT_EQ(model.row_entries()[0], "‘10’{1}[step8]()http://i.taobao.example/u/1");
  // The row for the whole page carries "(quanwen)" and the item's own address with "on_comment=1"
  // added, while a single review carries its buyer's address.
  EXPECT_EQ(model.row_entries()[2],
            "‘10’{1}[step8](quanwen)http://item.taobao.example/item.htm?ns=1&id=1001&on_comment=1");
  EXPECT_EQ(model.row_entries()[3],
            "{1}[shangpinpingjia]()http://rate.taobao.example" + rating + "2");
  EXPECT_EQ(model.row_entries()[4], "{2}[step11]()fanyezhuanyong");
  EXPECT_EQ(model.history.depth(), 2);
  EXPECT_FALSE(shown(album));
  EXPECT_EQ(host.menu_caption(ctrl_enter), "保存当前项目为文本文件\tCtrl+Enter");
  ASSERT_EQ(recent_lines().size(), 1u);

  // One review, then all reviews of the page.
  open_row(1);
  EXPECT_EQ(reader.reader_text, "    买家乙：包装结实\r\n    评论时间：2026年12月02日 11:00\r\n");
  EXPECT_EQ(reader.reader_title, "青花瓷杯-“买家乙”的评价");
  open_row(2);
  // Reviews are parted by an empty line and the text ends without a line break; a single review
  // ends with one.
  EXPECT_EQ(reader.reader_text,
            "    买家甲：杯子很好看\r\n    评论时间：2026年12月01日 10:00\r\n\r\n"
            "    买家乙：包装结实\r\n    评论时间：2026年12月02日 11:00");

  // A queued review (the save queue runs the step with its own entry) reads its own row's
  // review, whatever row is selected; one the list on show does not hold reads nothing.
  view.select_row(1);
  // Emptied because row 0's review was already part of the text read before, and old text would
  // hide a step that reads nothing.
  reader.reader_text.clear();
  ChannelRunTest::run(1, model.row_entries()[0], "青花瓷杯-“买家甲”的评价");
  EXPECT_EQ(reader.reader_text, "    买家甲：杯子很好看\r\n    评论时间：2026年12月01日 10:00\r\n");
  reader.reader_text.clear();
  ChannelRunTest::run(1, "‘10’{1}[step8]()http://i.taobao.example/u/gone", "x");
  EXPECT_TRUE(reader.reader_text.empty());

  // Page 3 of 5 by the page jump, then page 4: the names keep the item's title.
  page_number = "3";
  // On page 1 there is no "上一页", so the jump is row 4.
  open_row(4);
  EXPECT_EQ(server.last_request().target, rating + "3");
  EXPECT_EQ(column(0), (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "下一页", "上一页",
                                "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[4],
            "{1}[shangpinpingjia]()http://rate.taobao.example" + rating + "2");
  // Page 3 has both "下一页" and "上一页", which moves the jump to row 5. Page 5 is the last, so "下一页"
  // is missing from its list.
  page_number = "5";
  open_row(5);
  EXPECT_EQ(column(0),
            (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_names()[0], "青花瓷杯-“买家甲”的评价");
  EXPECT_EQ(model.history.depth(), 2);

  // Back returns to the search list without a request.
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_names()[0], "青花瓷杯");
  EXPECT_EQ(model.history.depth(), 1);
}

TEST_F(TaobaoTest, TmallReviewsAndShortOrFailedReviewPages) {
  search();
  server.route("/list_detail_rate.htm", gbk(fixture("rate_tmall.txt")));
  alternate(1, "[shangpinpingjia]");
  EXPECT_EQ(server.last_request().target,
            "/list_detail_rate.htm?itemId=2002&sellerId=777&currentPage=1");
  EXPECT_EQ(column(0), (Strings{"t***1", "t***2", "<查看本页全部评论>"}));
  EXPECT_EQ(column(1)[0], "茶壶不错");
  EXPECT_EQ(column(2)[1], "2026-12-03 09:30:00");
  EXPECT_EQ(model.row_entries()[1], "‘10’{1}[step8]()http://tmall.example/u/2");
  // Returns to the search list, because the loop takes row 0 of the list on show as its item.
  back();

  struct Case {
    FixtureAnswer answer;
    size_t rows;
    size_t boxes;
  };
  // A single review gives one row, without the row for the whole page. The busy page and the
  // failed fetch give an empty list and one box.
  const Case cases[] = {{gbk(fixture("rate_one.txt")), 1, 0},
                        {gbk(fixture("rate_busy.txt")), 0, 1},
                        {FixtureAnswer::status_only(500), 0, 1}};
  for (const Case& c : cases) {
    server.route("/feedRateList.htm", c.answer);
    host.boxes.clear();
    alternate(0, "[shangpinpingjia]");
    EXPECT_EQ(static_cast<size_t>(model.row_count()), c.rows);
    EXPECT_EQ(view.columns.size(), 3u);
    // ASSERT stops the test here on a mismatch, before the box is read by index.
    ASSERT_EQ(host.boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(host.boxes[0].text, "获取当前商品评论列表失败。");
    }
    // Needed after a failure too: the empty review list has its own level in the history.
    back();
    EXPECT_EQ(model.row_names()[0], "青花瓷杯");
  }
}

}  // namespace
