// The forum's latest, "我的", author and search lists end to end against their fixtures.
#include "tests/channels/forum/forum_test.h"

namespace {

const std::string forum = "http://bbs.qingyan.test/";
const std::string latest_path = "/forum.php?mod=guide&view=new&page=";
const std::string my_page = forum + "forum.php?mod=guide&view=my";
const std::string search_target =
    "/search.php?mod=forum&orderby=lastpost&&ascdesc=desc&searchsubmit=yes&srchtxt=%B6%C1%C6%C1"
    "&page=1";
// Later pages are addressed with a searchid, so this path differs from the first one in more than
// its page number. The final 2 is cut off further down to build the previous page's entry.
const std::string search_next =
    "/search.php?mod=forum&searchid=7&orderby=lastpost&ascdesc=desc&searchsubmit=yes&srchtxt="
    "%B6%C1&page=2";
const std::string space =
    "/home.php?mod=space&uid=101&do=thread&view=me&type=thread&from=space&page=1";

using Columns = std::vector<std::pair<std::string, int>>;

// A thread piece without its title gives no row; the author item of the next row opens
// that row's own author.
TEST_F(ForumTest, AThreadWithoutItsTitleLeavesTheNextRowItsOwnAuthor) {
  // Builds one list piece with a chosen title, thread and author, so that a piece with an empty
  // title can stand before a good one. The counts, the author's name and the date are the same in
  // both.
  const auto piece = [](std::string_view title, std::string_view tid, std::string_view uid) {
    return "<a accesskey=\"x\" title=\"" + std::string(title) +
           "&nbsp;1人围观&nbsp;1次回复&nbsp;作者：甲&nbsp;摘要\" "
           "href=\"forum.php?mod=viewthread&amp;tid=" +
           std::string(tid) +
           "&amp;extra=\">x</a>\r\n<p>作者：<a href=\"home.php?mod=space&amp;uid=" +
           std::string(uid) + "\">甲</a> <em><span>2026-12-1</span></em>\r\n";
  };
  server.route(latest_path + "1",
               FixtureAnswer::ok(piece("", "1", "301") + piece("求助", "2", "302")));
  run(1, "‘11’{1}[remenxiangmu]()forum.php?mod=guide&view=new&page=1", "最新回复");
  EXPECT_EQ(shown_texts(), (Strings{"求助"}));
  // The array starts with a blank, so index 1 is row 0. Had 301 been stored for the dropped piece,
  // the row of thread 2 would open the wrong author.
  EXPECT_EQ(array(forum_author_entries), (Strings{"", "{1}[zuozhezhuti]()302"}));
}

TEST_F(ForumTest, TheLatestMenuAListOnItAndBackTwoLevelsWithoutARequest) {
  run(1, "{1}[step1]()");
  HeadlessStep& menu = open_row(1);
  EXPECT_TRUE(menu.events.empty());
  EXPECT_EQ(names(), (Strings{"最新回复", "最新发表", "热门主题", "精华主题", "等待回复"}));
  EXPECT_EQ(model.row_entries()[0], "‘11’{1}[remenxiangmu]()forum.php?mod=guide&view=new&page=1");
  EXPECT_EQ(server.request_count(), 0u);

  server.route(latest_path + "1", FixtureAnswer::ok(fixture("latest.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, latest_path + "1");
  EXPECT_EQ(shown_texts(), (Strings{"新版发布", "求助", "下一页", "输入页数跳转"}));
  // The thread's address gets &page=1 at its end, even after an empty extra=, because paging and
  // the stored reading position need a page number to change.
  EXPECT_EQ(model.row_entries()[0], "‘11’【晴砚论坛】<赵六>!@@!#%2026-12-18 08:00%#{1}[tiezi](-1)" +
                                        forum + "forum.php?mod=viewthread&tid=120&extra=&page=1");
  // The abstract loses its line break and nothing else; the section name is cut too.
  EXPECT_EQ(view.rows[0], (Strings{"新版发布", "赵六", "300", "12", "新版本今天发布", "读屏软件",
                                   "2026-12-18 08:00"}));
  EXPECT_EQ(view.rows[1][6], "2026-12-1");
  EXPECT_EQ(model.row_entries()[2], "‘11’{1}[remenxiangmu]()forum.php?mod=guide&view=new&page=2");
  EXPECT_EQ(view.columns, (Columns{{"主题", 300},
                                   {"作者", 120},
                                   {"点击", 90},
                                   {"回复", 90},
                                   {"摘要", 600},
                                   {"所属", 120},
                                   {"发表时间", 120}}));
  // There is no post row on this list, so the first thread's author is at index 1; on a logged-in
  // section list it is at 2.
  EXPECT_EQ(array(forum_author_entries),
            (Strings{"", "{1}[zuozhezhuti]()201", "{1}[zuozhezhuti]()202"}));
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  EXPECT_TRUE(shown(ListMenuItem::singer));

  // A thread from it, then Back twice without a request.
  server.route("/forum.php?mod=viewthread&tid=120&extra=&page=1",
               FixtureAnswer::ok(fixture("thread_one.htm")));
  open_row(1);
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(shown_texts()[0], "新版发布");
  EXPECT_EQ(view.selected, 1);
  back();
  EXPECT_EQ(names()[0], "最新回复");
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(ForumTest, ALatestListThatFailsShowsItsMessage) {
  // A page without a thread list and a server error have to end alike: no rows, one box and no
  // author entries.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("latest_none.htm")), FixtureAnswer::status_only(500)}) {
    host.boxes.clear();
    server.route(latest_path + "1", answer);
    HeadlessStep& step =
        run(1, "‘11’{1}[remenxiangmu]()forum.php?mod=guide&view=new&page=1", "最新回复");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取“晴砚论坛”分类数据失败。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    EXPECT_TRUE(array(forum_author_entries).empty());
    EXPECT_TRUE(step.events.empty());
  }
}

TEST_F(ForumTest, TheMyMenuByLoginAndItsLists) {
  struct Case {
    FixtureAnswer answer;
    Strings rows;
  };
  // The logged-in page has to stay last, because the row entries compared after the loop are the
  // ones it leaves. A failed fetch is treated like a logged-out page.
  const Case cases[] = {
      {FixtureAnswer::ok(fixture("latest_none.htm")), {"登录后查看"}},
      {FixtureAnswer::status_only(404), {"登录后查看"}},
      {FixtureAnswer::ok(fixture("my.htm")), {"主题", "回复", "点评"}},
  };
  for (const Case& c : cases) {
    server.route("/forum.php?mod=guide&view=my", c.answer);
    run(1, "{1}[wode]()" + my_page, "我的");
    EXPECT_EQ(shown_texts(), c.rows);
    EXPECT_EQ(view.columns, (Columns{{"", 120}}));
    EXPECT_FALSE(view.header_visible);
    EXPECT_EQ(model.open_caption, "打开\tEnter");
    EXPECT_FALSE(shown(ListMenuItem::singer));
  }
  // Even the 404 raised no box: the login row takes the place of an error message.
  EXPECT_TRUE(host.boxes.empty());
  // The menu's own address is extended and not replaced: type and page are appended to it.
  EXPECT_EQ(model.row_entries(),
            (Strings{"{1}[remenxiangmu]()" + my_page + "&type=thread&page=1",
                     "{1}[remenxiangmu]()" + my_page + "&type=reply&page=1",
                     "{1}[remenxiangmu]()" + my_page + "&type=postcomment&page=1"}));
  // Logged out, the one row leads to the login.
  server.route("/forum.php?mod=guide&view=my", FixtureAnswer::ok(fixture("latest_none.htm")));
  run(1, "{1}[wode]()" + my_page, "我的");
  EXPECT_EQ(names(), (Strings{"#翻页专用#"}));
  EXPECT_EQ(model.row_entries(), (Strings{"$111${1}[dengluzhanghao]()"}));

  // "主题" is a thread list like the latest ones.
  server.route("/forum.php?mod=guide&view=my", FixtureAnswer::ok(fixture("my.htm")));
  // The menu is loaded again because the logged-out run above replaced its rows, and row 0 has to
  // be 主题 for the step below.
  run(1, "{1}[wode]()" + my_page, "我的");
  server.route("/forum.php?mod=guide&view=my&type=thread&page=1",
               FixtureAnswer::ok(fixture("latest.htm")));
  open_row(0);
  EXPECT_EQ(shown_texts()[0], "新版发布");
  // The paging entry repeats the form of the one that was opened: there is no ‘11’ in front here,
  // while the latest lists have it.
  EXPECT_EQ(model.row_entries()[2], "{1}[remenxiangmu]()" + my_page + "&type=thread&page=2");
}

TEST_F(ForumTest, AnAuthorsMenuJudgesTheListBelowAndListsTheAuthorsThreads) {
  open_section();
  const size_t requests = server.request_count();
  view.select_row(1);
  // Index 2 is the author of row 1, since element 0 is blank. The step reads the login state from
  // the page already stored for the section list, so that page has to be in the history when the
  // menu opens.
  run(1, array(forum_author_entries)[2], "欢迎新朋友");
  EXPECT_EQ(server.request_count(), requests);  // no fetch
  EXPECT_EQ(shown_texts(), (Strings{"TA的主题", "TA的回帖"}));
  const std::string home = "{1}[step4]()" + forum + "home.php?mod=space&uid=101&do=thread&view=me&";
  EXPECT_EQ(model.row_entries(), (Strings{home + "type=thread&from=space&page=1",
                                          home + "type=reply&from=space&page=1"}));
  // The section's page is the menu's own.
  EXPECT_EQ(model.history.top().page_text, model.history.at(model.history.depth() - 1).page_text);

  server.route(space, FixtureAnswer::ok(fixture("author.htm")));
  open_row(0);
  EXPECT_EQ(server.last_request().target, space);
  EXPECT_EQ(shown_texts(), (Strings{"我的第一帖", "回复的帖子"}));
  EXPECT_EQ(view.rows[0], (Strings{"我的第一帖", "55", "4", "综合交流"}));
  EXPECT_EQ(view.rows[1], (Strings{"回复的帖子", "70", "9", "读屏软件"}));
  // A reply's link leads to its thread; no author and no time in the entries.
  EXPECT_EQ(model.row_entries(), (Strings{"‘11’【晴砚论坛】<>!@@!{1}[tiezi](-1)" + forum +
                                              "forum.php?mod=viewthread&tid=130&page=1",
                                          "‘11’【晴砚论坛】<>!@@!{1}[tiezi](-1)" + forum +
                                              "forum.php?mod=viewthread&tid=131&pid=9&page=1"}));
  // This list has no author and no time column, in keeping with the empty fields for both in the
  // entries above.
  EXPECT_EQ(view.columns, (Columns{{"主题", 300}, {"点击", 120}, {"回复", 120}, {"所属", 120}}));
  EXPECT_TRUE(shown(ListMenuItem::singer));
  EXPECT_TRUE(array(forum_author_entries).empty());  // the author item finds nothing to run

  // Back twice, without a request: the menu from its own page, then the section.
  const size_t before = server.request_count();
  // The menu is built again from the page kept in its own level, not from the author's page that
  // was just left.
  back();
  EXPECT_EQ(shown_texts(), (Strings{"TA的主题", "TA的回帖"}));
  back();
  EXPECT_EQ(shown_texts()[1], "欢迎新朋友");
  EXPECT_EQ(view.selected, 1);
  // The author's list had emptied this array, so Back has to fill it again with the section's five
  // elements.
  EXPECT_EQ(array(forum_author_entries).size(), 5u);
  EXPECT_EQ(server.request_count(), before);

  // An author page without threads.
  server.route(space, FixtureAnswer::ok(fixture("latest_none.htm")));
  run(1, home + "type=thread&from=space&page=1", "TA的主题");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(host.boxes.back().text, "获取“晴砚论坛”分类数据失败。");
}

TEST_F(ForumTest, AnAuthorsMenuOnALoggedOutListOffersTheLogin) {
  server.route(section_path + "3", FixtureAnswer::ok(fixture("section_last.htm")));
  run(1, section_entry + "3", "综合交流");
  view.select_row(1);
  // The stored section page is a logged-out one, so the menu shrinks to the login row and the
  // author's number 103 appears in no entry.
  run(1, "{1}[zuozhezhuti]()103", "老帖子");
  EXPECT_EQ(names(), (Strings{"#翻页专用#"}));
  EXPECT_EQ(shown_texts(), (Strings{"登录后查看"}));
  EXPECT_EQ(model.row_entries(), (Strings{"$111${1}[dengluzhanghao]()"}));
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ForumTest, SearchResultsTheirPagesAndBack) {
  server.route(search_target, FixtureAnswer::ok(fixture("search.htm")));
  // forum ends in a slash and search_target starts with one, so one of the two is cut to avoid a
  // double slash in the address.
  HeadlessStep& step =
      run(1, "{1}[sousuo]()" + forum.substr(0, forum.size() - 1) + search_target, "读屏");
  EXPECT_EQ(server.last_request().target, search_target);
  // A search with hits asks for the focus; one without hits sends no event.
  EXPECT_EQ(step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(shown_texts(), (Strings{"关于读屏的讨论", "另一个帖子", "下一页", "输入页数跳转"}));
  // The highlighting is gone from the title and the abstract.
  EXPECT_EQ(view.rows[0], (Strings{"关于读屏的讨论", "孙八", "12", "3", "大家聊聊读屏软件",
                                   "2026-12-10 10:00", "读屏软件"}));
  EXPECT_EQ(model.row_entries()[0], "‘11’【晴砚论坛】<孙八>!@@!#%2026-12-10 10:00%#{1}[tiezi](-1)" +
                                        forum + "forum.php?mod=viewthread&tid=140&page=1");
  // The author link of the other form.
  EXPECT_EQ(array(forum_author_entries),
            (Strings{"", "{1}[zuozhezhuti]()301", "{1}[zuozhezhuti]()302"}));
  // Here the slash is cut from the path instead. The entry carries a searchid, which the address
  // opened above did not have.
  EXPECT_EQ(model.row_entries()[2], "{1}[sousuo]()" + forum + search_next.substr(1));
  // 发表时间 comes before 所属 here, the reverse of the latest lists, so the two kinds of list cannot
  // share column numbers.
  EXPECT_EQ(view.columns, (Columns{{"主题", 300},
                                   {"作者", 120},
                                   {"点击", 90},
                                   {"回复", 90},
                                   {"摘要", 600},
                                   {"发表时间", 120},
                                   {"所属", 120}}));

  // The next page, in place, now with "上一页".
  const int depth = model.history.depth();
  // The same results page is served again, and it gave no 上一页 row the first time. The new row
  // therefore comes from the page number 2 in the link.
  server.route(search_next, FixtureAnswer::ok(fixture("search.htm")));
  open_row(2);
  EXPECT_EQ(server.last_request().target, search_next);
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts()[3], "上一页");
  // substr drops the leading slash and the final 2, and 1 is added: page 2 leads back to page 1.
  EXPECT_EQ(model.row_entries()[3],
            "{1}[sousuo]()" + forum + search_next.substr(1, search_next.size() - 2) + "1");

  // A thread, then Back: the results again from the stored page, focused again.
  server.route("/forum.php?mod=viewthread&tid=140&page=1",
               FixtureAnswer::ok(fixture("thread_one.htm")));
  open_row(0);
  const size_t requests = server.request_count();
  HeadlessStep& again = back();
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(shown_texts()[0], "关于读屏的讨论");
  // Back shows the results anew, so the focus event is sent a second time although nothing was
  // fetched.
  EXPECT_EQ(again.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
}

TEST_F(ForumTest, ASearchWithoutHits) {
  // A page that reports no hits and a failed request give the same message, so the box does not
  // tell the two apart.
  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("search_none.htm")), FixtureAnswer::status_only(404)}) {
    host.boxes.clear();
    server.route(search_target, answer);
    HeadlessStep& step =
        run(1, "{1}[sousuo]()" + forum.substr(0, forum.size() - 1) + search_target, "读屏");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_TRUE(step.events.empty());  // the focus stays
  }
}

}  // namespace
