// The second shopping site's item details and reviews against its fixture pages, opened
// from a real search list through the fixture server.
#include <gtest/gtest.h>

#include "channels/shopping/shopping_channel.h"
#include "channels/shopping/shopping_steps.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/shopping/shopping_run_test.h"

namespace {

using tessarin::test::FixtureAnswer;
using enum ListMenuItem;
using Strings = std::vector<std::string>;

constexpr std::string_view search_service = "http://search.jd.example";
constexpr std::string_view club = "http://club.jd.example";
const std::string page_row(page_row_name);

std::string fixture(std::string_view name) {
  return channel_fixture("shopping", "jd", name);
}

class JdReviewsTest : public ShoppingRunTest {
 protected:
  void SetUp() override {
    ShoppingRunTest::SetUp();
    // item.jd.example is mapped although no setting below names it, because the item pages are
    // fetched from that host.
    for (const char* name :
         {"search.jd.example", "price.jd.example", "item.jd.example", "club.jd.example"})
      platform::inet::map_host(name, 80, "127.0.0.1", server.port());
    write_site_setting(site_setting::shopping2_search, search_service);
    write_site_setting(site_setting::shopping2_price, "http://price.jd.example");
    write_site_setting(site_setting::shopping2_review, club);
    choose_site("京东商城", 2);
    server.route("/prices/mgets", FixtureAnswer::ok(fixture("prices.json")));
    server.route("/Search", FixtureAnswer::ok(fixture("search.htm"), "text/html; charset=utf-8"));
    // Review pages: the page number shows in the page.
    for (const char* tail : {"0-1-0", "0-2-0", "0-3-0", "3-1-0", "3-2-0"}) {
      // The tail reads category, page and a closing 0, so "3-2-0" is page 2 of category 3 and the
      // character at index 2 is the page number.
      const std::string t(tail);
      std::string page = text_replace(fixture("reviews.htm"), "PAGE", t.substr(2, 1));
      if (t == "0-3-0") page = text_replace(page, ">下一页<", "><");  // the last page
      server.route("/review/100123-" + t + ".html", gbk(page));
    }
    // Opens the search list that the tests start from. Row 0 is item 100123 and row 1 is item
    // 100456, and the tests use these positions. If the names differ, the ASSERT keeps the test
    // body from running.
    ChannelRunTest::run(
        1, "{2}[step2]()" + std::string(search_service) + "/Search?keyword=cup&page=1", "cup");
    ASSERT_EQ(model.row_names(), (Strings{"骨瓷杯", "陶碗"}));
  }
};

TEST_F(JdReviewsTest, TheDetailsJoinDescriptionSpecificationAndPackingList) {
  server.route("/100123.html", gbk(fixture("item.htm")));
  server.route("/100456.html", gbk(fixture("item_plain.htm")));
  alternate(0, "[shangpinjianjie]");
  EXPECT_EQ(reader.reader_text,
            "商品介绍：\r\n    品牌：华光\r\n材质：骨瓷\r\n\r\n规格参数：\r\n    容量：300ml\r\n"
            "颜色：白\r\n\r\n包装清单：\r\n杯子：1个\r\n尺寸：8×10以上\r\n");
  ASSERT_EQ(recent_lines().size(), 1u);
  EXPECT_TRUE(recent_lines()[0].starts_with("骨瓷杯，‘10’【京东商城】!@"));
  // The recorded line holds an entry that opens the details by itself, without the search list.
  EXPECT_TRUE(recent_lines()[0].ends_with("{2}[step3]()http://item.jd.example/100123.html"));

  // Without a parameter table the packing list is still found.
  alternate(1, "[shangpinjianjie]");
  EXPECT_EQ(reader.reader_text, "商品介绍：\r\n    品牌：华光\r\n\r\n包装清单：\r\n碗：2个\r\n");

  // The same address now answers with a page that has no details, so the item that worked above
  // has to fail.
  server.route("/100123.html", gbk(fixture("item_none.htm")));
  // Emptied first, since the text of the item before would otherwise hide whether anything was
  // shown.
  reader.reader_text.clear();
  alternate(0, "[shangpinjianjie]");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取当前商品详情数据失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您");
  EXPECT_TRUE(reader.reader_text.empty());
  EXPECT_EQ(recent_lines().size(), 2u);
}

TEST_F(JdReviewsTest, AReviewListPagesChangesCategoryInPlaceAndBackLeavesIt) {
  const int depth = model.history.depth();
  alternate(0, "[shangpinpingjia]");
  EXPECT_EQ(server.last_request().target, "/review/100123-0-1-0.html");
  // Two reviews, the row for the whole page, then the page rows. Page 1 has no previous page, so
  // the next page is row 3 and the jump is row 4.
  EXPECT_EQ(model.row_names(), (Strings{"“买家甲”的评价_骨瓷杯", "“买家乙”的评价_骨瓷杯",
                                        "全部评价_骨瓷杯", page_row, page_row}));
  EXPECT_EQ(column(0),
            (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "下一页", "输入页数跳转"}));
  EXPECT_EQ(column(1)[0], "杯子很好看");
  EXPECT_EQ(column(2)[1], "2026-11-22");
  EXPECT_EQ(column(3)[1], "2026-12-02 10:00");
  EXPECT_EQ(model.row_entries()[0], "‘10’{2}[step8]()http://club.jd.example/repay/100123_1.html");
  EXPECT_EQ(model.row_entries()[2],
            "‘10’{2}[step8](quanwen)" + std::string(club) + "/review/100123-0-1-0.html");
  // The page rows and the side list use the same kind of entry, which changes the list in place; a
  // review's entry opens text instead.
  EXPECT_EQ(model.row_entries()[3],
            "{2}[fenpingjia]()" + std::string(club) + "/review/100123-0-2-0.html");
  EXPECT_EQ(model.row_entries()[4], "{2}[step12]()fanyezhuanyong");
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{
                {"评论者", 360}, {"内容", 3000}, {"购买时间", 150}, {"评论时间", 160}}));
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  EXPECT_EQ(host.menu_caption(ctrl_enter), "保存当前项目为文本文件\tCtrl+Enter");
  EXPECT_FALSE(shown(add_to_favourites));
  EXPECT_TRUE(shown(copy_url));
  EXPECT_EQ(side_texts(), (Strings{"全部评价(120)", "好评(100)"}));
  // The first entry is empty, so the categories start at index 1: all reviews at 1 and the good
  // ones at 2.
  EXPECT_EQ(host.row_array(RowArray::side_entries),
            (Strings{"", "{2}[fenpingjia]()" + std::string(club) + "/review/100123-0-1-0.html",
                     "{2}[fenpingjia]()" + std::string(club) + "/review/100123-3-1-0.html"}));
  // The reviews add one level to the history. Paging and changing the category must not add more,
  // which is why this depth is checked again below.
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(focus_events, (std::vector<int>{1, 1}));
  ASSERT_EQ(recent_lines().size(), 1u);
  // What is recorded is the item with its details entry, not the address of the reviews.
  EXPECT_TRUE(recent_lines()[0].ends_with("{2}[step3]()http://item.jd.example/100123.html"));

  // The next page replaces the rows and has a previous page.
  open_row(3);
  EXPECT_EQ(server.last_request().target, "/review/100123-0-2-0.html");
  EXPECT_EQ(column(0), (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "下一页", "上一页",
                                "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[4],
            "{2}[fenpingjia]()" + std::string(club) + "/review/100123-0-1-0.html");

  // A category from the side list: in place, the categories and the item's title kept.
  view.select_row(0);
  // The display name handed in is that of the current row, and the rows must still end in 骨瓷杯
  // afterwards.
  ChannelRunTest::run(1, host.row_array(RowArray::side_entries)[2], model.current_display_name);
  EXPECT_EQ(server.last_request().target, "/review/100123-3-1-0.html");
  EXPECT_EQ(model.row_names()[1], "“买家乙”的评价_骨瓷杯");
  EXPECT_EQ(column(0)[3], "下一页");  // page 1 of the category: no previous page
  EXPECT_EQ(column(0).size(), 5u);
  EXPECT_EQ(side_texts().size(), 2u);
  EXPECT_EQ(model.history.depth(), depth + 1);
  EXPECT_EQ(recent_lines().size(), 1u);  // recorded once

  // The jump to page 3 of all reviews; nothing above 0 asks for page 1.
  ChannelRunTest::run(1, host.row_array(RowArray::side_entries)[1], model.current_display_name);
  page_number = "3";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/review/100123-0-3-0.html");
  EXPECT_EQ(column(0),
            (Strings{"买家甲", "买家乙", "<查看本页全部评论>", "上一页", "输入页数跳转"}));
  page_number = "0";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/review/100123-0-1-0.html");

  // Back from any review page is the search list with the item row selected.
  view.select_row(3);
  open_row(3);
  EXPECT_EQ(model.history.depth(), depth + 1);
  back();
  EXPECT_EQ(model.row_names(), (Strings{"骨瓷杯", "陶碗"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.history.depth(), depth);
}

// The reviews keep the search lists' rule for the level below them: it is stored with the
// result page on show, so Back rebuilds that page with its own page rows.
TEST_F(JdReviewsTest, BackFromTheReviewsRebuildsTheResultPageTheyWereOpenedFrom) {
  const std::string search = "{2}[step2]()" + std::string(search_service) + "/Search?keyword=cup";
  // Page 2 is the last page of results, so its rows end with the previous page and the jump. Had
  // Back rebuilt page 1, the previous page would be missing.
  ChannelRunTest::run(1, search + "&page=2", page_row);
  ASSERT_EQ(column(0), (Strings{"骨瓷杯", "陶碗", "上一页", "输入页数跳转"}));
  const int depth = model.history.depth();
  alternate(0, "[shangpinpingjia]");
  EXPECT_EQ(model.history.depth(), depth + 1);
  back();
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(column(0), (Strings{"骨瓷杯", "陶碗", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[2], search + "&page=1");
  EXPECT_EQ(view.selected, 0);
}

TEST_F(JdReviewsTest, OneReviewOrAllReviewsOfThePageAsText) {
  alternate(0, "[shangpinpingjia]");
  open_row(1);
  EXPECT_EQ(
      reader.reader_text,
      "    买家乙：包装结实\r\n    购买时间：2026-11-22\r\n    评论时间：2026-12-02 10:00\r\n");
  EXPECT_EQ(reader.reader_title, "“买家乙”的评价_骨瓷杯");
  // Row 2 stands for the whole page. Its text has an empty line between reviews and no line break
  // at the end, while a single review ends with one.
  open_row(2);
  EXPECT_EQ(
      reader.reader_text,
      "    买家甲：杯子很好看\r\n    购买时间：2026-11-21\r\n    评论时间：2026-12-01 10:00\r\n"
      "\r\n    买家乙：包装结实\r\n    购买时间：2026-11-22\r\n    评论时间：2026-12-02 10:00");
  EXPECT_EQ(reader.reader_title, "全部评价_骨瓷杯");

  // A queued review reads its own row's review, whatever row is selected; a review that the
  // list on show does not hold reads nothing.
  const std::string first = model.row_entries()[0];
  // Row 3 is the next page and not a review, so a lookup by the selected row would find the wrong
  // thing.
  view.select_row(3);
  reader.reader_text.clear();
  ChannelRunTest::run(1, first, "“买家甲”的评价_骨瓷杯");
  EXPECT_TRUE(reader.reader_text.starts_with("    买家甲：杯子很好看"));
  reader.reader_text.clear();
  ChannelRunTest::run(1, "‘10’{2}[step8]()http://club.jd.example/repay/gone.html", "x");
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(JdReviewsTest, OneReviewHasNoWholePageRowAndAPageWithoutReviewsSaysSo) {
  // Row 1 is item 100456, which has no route from the set-up, so the test supplies its page.
  server.route("/review/100456-0-1-0.html", gbk(fixture("reviews_one.htm")));
  alternate(1, "[shangpinpingjia]");
  EXPECT_EQ(column(0), (Strings{"买家丙"}));
  EXPECT_TRUE(host.boxes.empty());

  // Changed before going back, so that opening the reviews again fetches the empty page.
  server.route("/review/100456-0-1-0.html", gbk(fixture("reviews_none.htm")));
  back();
  // Counted just before the failing attempt, which must not add a line.
  const size_t recorded = recent_lines().size();
  alternate(1, "[shangpinpingjia]");
  // An empty result still opens the review list with its four columns, so one Back is needed to
  // reach the search list again.
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(view.columns.size(), 4u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取当前商品评论列表失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(recent_lines().size(), recorded);
  back();
  EXPECT_EQ(model.row_names(), (Strings{"骨瓷杯", "陶碗"}));
  EXPECT_EQ(view.selected, 1);

  // A review page that fails in place says the same.
  server.route("/review/100123-3-2-0.html", FixtureAnswer::status_only(500));
  ChannelRunTest::run(1, "{2}[fenpingjia]()" + std::string(club) + "/review/100123-3-2-0.html",
                      page_row);
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(model.row_count(), 0);
}

TEST_F(JdReviewsTest, TheSearchJumpTakesANumberAboveZeroElseOne) {
  // Text without a number counts like zero or a negative number and leads to page 1.
  const struct {
    std::string typed, page;
  } cases[] = {{"4", "4"}, {"0", "1"}, {"-3", "1"}, {"abc", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    page_number = c.typed;
    // The jump entry carries no address, so the search address has to come from the list on show.
    // The second case starts from page 4 and must end at page 1, which shows that the old page
    // number is replaced and not added to.
    ChannelRunTest::run(1, "{2}[step11]()fanyezhuanyong", page_row);
    EXPECT_EQ(model.last_list_link,
              "{2}[step2]()" + std::string(search_service) + "/Search?keyword=cup&page=" + c.page);
  }
}

}  // namespace
