// The documents site of the reference channel end to end: the set-up, the search with its
// paging and the software site's page jump, a document's pages and a page's text.
#include "channels/reference/documents.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "wenku", name);
}

// The tests share one list model across their runs, so a later run sees the rows, page text and
// boxes that earlier runs left behind. Checks on box counts therefore cover everything since the
// test began.
class DocumentsTest : public ChannelRunTest {
 protected:
  DocumentsTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // The two hosts must differ. Entries built from "wenku" lead to the fixture server, while
    // "wenkudesktop" is an address of its own, which the last test expects for the typed page and
    // for the home page.
    write_config_value("hosts", "wenku", server.url(""));
    write_config_value("hosts", "wenkudesktop", "http://wenku.example.com");
    start_speech(host);
    choose_site("百度文库", 3);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "百度文库") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }

  ReaderHost host{reader};
};

TEST_F(DocumentsTest, TheSetUpLeavesTheListAndPreparesTheSearch) {
  // A run of another entry and a row added by hand give the set-up something it could wrongly
  // clear. The set-up only disables the list, and the old row has to survive it.
  HeadlessStep& earlier = run(1, "{1}[step2]()x", "旧");
  earlier.append_list_row("旧文档", "{3}[step6]()x", "旧文档");
  run(1, "{3}[step1]()");
  EXPECT_EQ(names(), (std::vector<std::string>{"旧文档"}));
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_TRUE(host.enabled(HostControl::用户名));
  EXPECT_EQ(host.text(HostControl::标签2), "输入搜索内容");
  EXPECT_EQ(host.text(HostControl::搜索), "搜索");
  EXPECT_EQ(host.menu_caption(ListMenuItem::open_with), "阅读方式(&H)");
  EXPECT_EQ(host.search_kind, "wenku");
  EXPECT_FALSE(shown(ListMenuItem::copy_url));

  const std::string entry = query_search_entry(3, "诗 a&b");
  // The check is split around the value of "uid", which is left open: the start ends at "uid=" and
  // the end begins at "&word=". The "&" in the word has to become "%26", or "b" would be read as a
  // parameter of its own.
  EXPECT_TRUE(entry.starts_with("{3}[sousuo]()" + server.url("/search?type=0&bd_page_type=1&uid=")))
      << entry;
  // The button encodes the word as UTF-8 but for its spaces.
  EXPECT_TRUE(entry.ends_with("&word=%E8%AF%97 a%26b&sort=0&pn=1")) << entry;
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(DocumentsTest, TheSearchListsDocumentsWithTheirSummaryAndContributor) {
  server.route("/search", FixtureAnswer::ok(fixture("search.html")));
  HeadlessStep& s = run(1, query_search_entry(3, "诗"));
  // Both paging rows carry the same display name, so they can be told apart only by their entries
  // and by the first column of the view, checked below.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"春天的诗歌赏析", "第二篇文档", "#翻页专用#", "#翻页专用#"}));
  // The next page runs the same search step with "pn=2". The jump row belongs to group 17 and
  // holds no address, so its target has to come from the list that is showing.
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "{3}[step6]()" + server.url("/view/a1b2c3.html?ssid=0&wk=sh&from=1"),
                           "{3}[step6]()" + server.url("/view/d4e5f6.html?wk=sh"),
                           "{3}[sousuo]()" + server.url("/search?word=%E8%AF%97&pn=2"),
                           "{17}[step12]()fanyezhuanyong"}));
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"春天的诗歌赏析", "一篇关于诗歌的摘要", "张三"}));
  EXPECT_EQ(view.rows[1][2], "李四");
  EXPECT_EQ(view.rows[2][0], "下一页");
  EXPECT_EQ(view.rows[3][0], "输入页数跳转");
  EXPECT_EQ(view.columns.size(), 3u);
  EXPECT_TRUE(view.header_visible);
  EXPECT_TRUE(host.enabled(HostControl::超级列表框1));
  EXPECT_EQ(s.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  // The page jump keeps the list's address up to its last "=".
  page_number = "3";
  open_row(3);
  // The search address ended in "&pn=1". Cut after its last "=" and given the typed "3", it ends
  // in "&pn=3", the five characters compared here.
  EXPECT_EQ(server.last_request().target.substr(server.last_request().target.size() - 5), "&pn=3");

  server.route("/search", FixtureAnswer::ok(fixture("search_none.html")));
  HeadlessStep& none = run(1, query_search_entry(3, "无"));
  EXPECT_TRUE(names().empty());
  // One box in the whole test: the filled search and the page jump before it showed none.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

TEST_F(DocumentsTest, ADocumentListsItsPagesAndAPageItsText) {
  server.route("/search", FixtureAnswer::ok(fixture("search.html")));
  server.route("/view/a1b2c3.html", FixtureAnswer::ok(fixture("document.html")));
  run(1, query_search_entry(3, "诗"));
  const std::string document = server.url("/view/a1b2c3.html?ssid=0&wk=sh&from=1");
  HeadlessStep& pages = run(1, "{3}[step6]()" + document, "春天的诗歌赏析");
  ASSERT_EQ(names().size(), 12u);
  EXPECT_EQ(names()[0], "第 1 页");
  // Row 4 counts from 0 and so asks for page 5. The document's "wk=sh" turns into "wk=rd" and the
  // page parameters are added at the end.
  EXPECT_EQ(entries()[4], "{3}[step8]()" + server.url("/view/a1b2c3.html?ssid=0&wk=rd&from=1") +
                              "&pn=5&maxpage=30000");
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::ctrl_enter));
  EXPECT_EQ(pages.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  // A document and its pages share one path and differ only in the query, so the answer has to be
  // exchanged before a page is opened.
  server.route("/view/a1b2c3.html", FixtureAnswer::ok(fixture("page.html")));
  open_row(4);
  EXPECT_EQ(server.last_request().target,
            "/view/a1b2c3.html?ssid=0&wk=rd&from=1&pn=5&maxpage=30000");
  EXPECT_EQ(reader.reader_title, "春天的诗歌赏析");
  EXPECT_TRUE(text_contains(reader.reader_text, "第一段文字。")) << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "第二段&文字。")) << reader.reader_text;

  // Back rebuilds the search list without a request, and the pages again in mode 2.
  const size_t requests = server.request_count();
  // Taken after page 5 was read, this is still the text the page list is cut from. Back replaces
  // it with that of the search, so it is put back by hand before the run in mode 2, which then
  // finds its 12 pages without a request.
  const std::string pages_page = model.page_text;
  back();
  EXPECT_EQ(names().size(), 4u);
  model.page_text = pages_page;
  run(2, "{3}[step6]()" + document, "春天的诗歌赏析");
  EXPECT_EQ(names().size(), 12u);
  EXPECT_EQ(server.request_count(), requests);

  // A page without text offers the browser; a document without pages warns.
  server.route("/view/a1b2c3.html", FixtureAnswer::ok(fixture("page_empty.html")));
  // The answer has to be queued before the row is opened, as the question comes up during that
  // run.
  host.box_answers = {box_yes};
  open_row(0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取正文失败。\r\n是否需要使用浏览器查看？");
  EXPECT_EQ(host.browser_opened, 1);
  server.route("/view/a1b2c3.html", FixtureAnswer::ok(fixture("document_none.html")));
  HeadlessStep& failed = run(1, "{3}[step6]()" + document, "春天的诗歌赏析");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(host.boxes.back().text, "获取“百度文库”数据失败。");
  // Unlike a search without results, which sends focus -1, a document without pages sends no focus
  // event at all.
  EXPECT_TRUE(failed.events.empty());
}

TEST_F(DocumentsTest, TheAddressInputWantsTheDesktopHostWordAndTheHomePageIsItsOwn) {
  host.clipboard = "";
  host.input_answers = {"http://other.example.com/view/1.html",
                        "http://wenku.example.com/view/1.html"};
  server.route("/view/1.html", FixtureAnswer::ok(fixture("document.html")));
  run(1, "{3}[step201]()");
  // Two inputs show that the refused address, on another host, led to a second question and did
  // not end the step.
  ASSERT_EQ(host.inputs.size(), 2u);
  EXPECT_EQ(host.inputs[0].title, "百度文库");
  EXPECT_EQ(host.boxes[0].text, "输入内容不正确！请输入一个正确的页面地址。");
  EXPECT_EQ(model.current_entry, "{3}[step6]()http://wenku.example.com/view/1.html");
  run(1, "{3}[step206]()");
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://wenku.example.com/"}));
}

}  // namespace
