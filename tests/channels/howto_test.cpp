// The how-to guides of the reference channel end to end: the categories, sub-categories
// and guide lists with their paging, the search, a guide's sections and its texts.
#include "channels/reference/howto.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "jingyan", name);
}

// Each test runs query_channel against the fixture server. The hosts setting "jingyan" is the
// server's own address, so an expected entry is the step's prefix followed by server.url(path).
class HowtoTest : public ChannelRunTest {
 protected:
  HowtoTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    write_config_value("hosts", "jingyan", server.url(""));
    start_speech(host);
    choose_site("百度经验", 4);
  }
  // Hides the base run to default the name to the site's. A test that opens a guide passes the
  // guide's title instead, because the title goes into the row names and the reader's title.
  HeadlessStep& run(int mode, std::string entry, std::string name = "百度经验") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }

  // Built on the base class's reader, which exists before any member of this class is constructed.
  ReaderHost host{reader};
};

TEST_F(HowtoTest, TheCategoriesLeadToSubCategoriesAndPagedGuideLists) {
  // A route answers for its path whatever the query says, so every page of /list/2 gets the same
  // fixture. The differing paging rows below therefore come from the pn of the address opened.
  server.route("/list/1", FixtureAnswer::ok(fixture("subcategories.html")));
  server.route("/list/2", FixtureAnswer::ok(fixture("guides.html")));
  run(1, "{4}[step1]()");
  ASSERT_EQ(names().size(), 10u);
  EXPECT_EQ(names()[9], "时尚/美容");
  EXPECT_EQ(entries()[1], "{4}[fenlei]()" + server.url("/list/10?type=1&pn=0"));
  EXPECT_EQ(view.selected, -1);
  // The numbers are item values and not positions: "原创经验" stands third but has the value 7, the
  // one a search sends as lm.
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{
                {"全部经验", 0}, {"优秀经验", 1}, {"原创经验", 7}, {"视频经验", 4}}));
  EXPECT_EQ(host.text(HostControl::标签5), "搜索范围");
  EXPECT_EQ(host.search_kind, "jingyan");
  // The categories are listed without fetching anything; the first request comes with the
  // sub-categories.
  EXPECT_EQ(server.request_count(), 0u);

  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"早餐", "午餐"}));
  EXPECT_EQ(entries()[0], "{4}[step2]()" + server.url("/list/2?type=1&pn=0"));
  open_row(0);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"如何做蛋炒饭", "如何煮粥", "#翻页专用#", "#翻页专用#"}));
  EXPECT_EQ(entries()[0], "‘9’{4}[step6]()" + server.url("/article/abc.html"));
  // pn counts guides and not pages, 18 to a page: page 1 is pn=0 and its next page pn=18. With no
  // previous page, the jump row comes fourth.
  EXPECT_EQ(entries()[2], "{4}[step2]()" + server.url("/list/2?type=1&pn=18"));
  EXPECT_EQ(entries()[3], "{4}[step11]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 360}}));
  EXPECT_TRUE(shown(ListMenuItem::copy_url));
  // Opens the next page, pn=18. It has both a next row (36) and a previous row (0), which moves
  // the jump row from index 3 to index 4.
  open_row(2);
  EXPECT_EQ(entries()[2], "{4}[step2]()" + server.url("/list/2?type=1&pn=36"));
  EXPECT_EQ(entries()[3], "{4}[step2]()" + server.url("/list/2?type=1&pn=0"));
  // The typed page 3 becomes (3 - 1) * 18 = 36.
  page_number = "3";
  open_row(4);
  EXPECT_EQ(server.last_request().target, "/list/2?type=1&pn=36");

  // Back twice: the sub-categories, then the categories with the row that was opened.
  back();
  // Three pages of the guide list were shown, yet one Back leaves them all: paging adds no level
  // of its own to go back through.
  EXPECT_EQ(names(), (std::vector<std::string>{"早餐", "午餐"}));
  back();
  EXPECT_EQ(names().size(), 10u);
  EXPECT_EQ(view.selected, 0);

  // Replaces the answer for the same path, so the row that worked before now fails. The single box
  // also shows that none of the earlier steps raised one.
  server.route("/list/1", FixtureAnswer::ok(fixture("failed.html")));
  open_row(0);
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“百度经验”分类数据失败。");
}

TEST_F(HowtoTest, TheSearchListsGuidesWithVotesAuthorTimeAndSummary) {
  server.route("/search", FixtureAnswer::ok(fixture("search.html")));
  // The scope is the item value of "搜索站点", 0 below 1; the word is UTF-8 but for its spaces.
  const std::string search = query_search_entry(4, "面 a&b", 7, 7);
  // The "&" inside the word is sent as %26; left bare, it would end the word parameter and start
  // another.
  EXPECT_EQ(search, "{4}[sousuo]()" + server.url("/search?word=%E9%9D%A2 a%26b&lm=7&pn=0"));
  EXPECT_TRUE(query_search_entry(4, "x", -1, -1).ends_with("&lm=0&pn=0"));
  HeadlessStep& s = run(1, search);
  EXPECT_EQ(names(), (std::vector<std::string>{"如何煮面条", "如何炒面"}));
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"如何煮面条", "12", "厨师甲", " 2023-01-05 ",
                                                    "煮面条的方法"}));
  EXPECT_EQ(entries()[1], "‘9’{4}[step6]()" + server.url("/article/s2.html"));
  EXPECT_EQ(view.columns.size(), 5u);
  // The focus event carries 1 when the search found rows and -1, as below, when it found none.
  EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  server.route("/search", FixtureAnswer::ok(fixture("failed.html")));
  HeadlessStep& none = run(1, search);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

// A result whose link is an absolute address keeps it; only a path gets the site in front.
TEST_F(HowtoTest, AnAbsoluteResultLinkStandsAsItIs) {
  // Only the second link is rewritten, so one list shows both cases: the path of the first result
  // still gets the site in front.
  server.route("/search",
               FixtureAnswer::ok(text_replace(fixture("search.html"), "href=\"/article/s2.html\"",
                                              "href=\"http://jy.example/a/s2.html\"")));
  run(1, query_search_entry(4, "面", 0, 0));
  EXPECT_EQ(entries(), (std::vector<std::string>{"‘9’{4}[step6]()" + server.url("/article/s1.html"),
                                                 "‘9’{4}[step6]()http://jy.example/a/s2.html"}));
}

TEST_F(HowtoTest, AGuideListsItsSectionsAndReadsThemOrTheWholeGuide) {
  server.route("/article/abc.html", FixtureAnswer::ok(fixture("guide.html")));
  server.route("/article/def.html", FixtureAnswer::ok(fixture("guide_single.html")));
  const std::string guide = "‘9’{4}[step6]()" + server.url("/article/abc.html");
  run(1, guide, "如何做蛋炒饭");
  EXPECT_EQ(names(), (std::vector<std::string>{"前言_如何做蛋炒饭", "工具/原料_如何做蛋炒饭",
                                               "方法/步骤_如何做蛋炒饭", "如何做蛋炒饭_全文"}));
  // The visible cell and the stored row name differ: the cell has no guide title, while the name
  // carries it.
  EXPECT_EQ(view.rows[3][0], "经验全文");
  // This section row and the whole-guide row hold the same address; the word in parentheses,
  // fenlei or quanwen, tells them apart.
  EXPECT_EQ(entries()[0], "‘9’$111${4}[step8](fenlei)" + server.url("/article/abc.html"));
  EXPECT_EQ(entries()[3], "‘9’$111${4}[step8](quanwen)" + server.url("/article/abc.html"));
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(reader.reader_title, "如何做蛋炒饭");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));

  // Counted once the guide page is loaded. The count must be unchanged after a section and the
  // whole guide are read, as both texts are cut from the page already fetched.
  const size_t requests = server.request_count();
  open_row(1);
  // A section's text starts with its content and leaves out its heading, while the whole guide
  // keeps the headings.
  EXPECT_EQ(reader.reader_text.find("米饭"), 0u) << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "鸡蛋")) << reader.reader_text;
  EXPECT_FALSE(text_contains(reader.reader_text, "工具")) << reader.reader_text;
  EXPECT_EQ(reader.reader_title, "如何做蛋炒饭");
  open_row(3);
  // A reference to the reader's text and not a copy, so the checks on it must come before the next
  // row is opened.
  const std::string& whole = reader.reader_text;
  EXPECT_EQ(whole.find("前言"), 0u) << whole;
  // If the text on the left were missing, find would give npos, the largest size_t, and the check
  // would fail.
  EXPECT_LT(whole.find("蛋炒饭是家常饭。"), whole.find("工具/原料")) << whole;
  EXPECT_LT(whole.find("米饭"), whole.find("方法/步骤")) << whole;
  EXPECT_TRUE(text_contains(whole, "先炒蛋\r\n再加饭")) << whole;
  EXPECT_FALSE(whole.ends_with("\r\n\r\n")) << whole;
  EXPECT_EQ(server.request_count(), requests);

  // A guide without sections gets a single row, with the label before the title and not after it
  // as in "如何做蛋炒饭_全文".
  run(1, "‘9’{4}[step6]()" + server.url("/article/def.html"), "如何煮粥");
  EXPECT_EQ(names(), (std::vector<std::string>{"经验全文_如何煮粥"}));
  open_row(0);
  EXPECT_TRUE(text_contains(reader.reader_text, "米和水一起煮。")) << reader.reader_text;

  server.route("/article/abc.html", FixtureAnswer::ok(fixture("failed.html")));
  run(1, guide, "如何做蛋炒饭");
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“百度经验”数据失败。");
}

// The typed address must hold the host word every address input takes (host_word): the
// first label alone lets another host's address through.
TEST_F(HowtoTest, TheAddressInputWantsTheHostWord) {
  write_config_value("hosts", "jingyan", "http://jingyan.example.com/");
  // The first answer has the word only in its path and the second has the right first label on
  // another domain. Each refusal asks again, hence three inputs. The third is taken although its
  // scheme differs from the setting's.
  host.input_answers = {"http://other.example.com/jingyan/1.html",
                        "http://jingyan.other.net/article/1.html",
                        "https://jingyan.example.com/article/1.html"};
  run(1, "{4}[step201]()");
  ASSERT_EQ(host.inputs.size(), 3u);
  EXPECT_EQ(host.inputs[0].title, "百度经验");
  ASSERT_GE(host.boxes.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(host.boxes[i].text, "输入内容不正确！请输入一个正确的页面地址。");
  EXPECT_EQ(model.current_entry, "{4}[step6]()https://jingyan.example.com/article/1.html");
  run(1, "{4}[step206]()");
  // The trailing "/" of the setting is not doubled in the home address.
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://jingyan.example.com/"}));
}

}  // namespace
