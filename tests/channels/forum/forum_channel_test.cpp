/*
 * Runs forum entries against fixture pages from a test server and compares what they leave in the
 * model, the view, the host's menu and boxes, the history and the stored lists. A test routes an
 * answer to a path, executes an entry with run or open_row and reads the results; back then
 * rebuilds an earlier level, and an unchanged request count shows that stored data was used. This
 * state carries over between the steps of one test, so a route must be set before the step that
 * fetches it, and counters and boxes need a fresh baseline. The last test calls entry_field
 * directly.
 */
#include "tests/channels/forum/forum_test.h"

namespace {

using enum ListMenuItem;

TEST_F(ForumTest, TheMainMenuAndBackToIt) {
  host.set_enabled(HostControl::超级列表框1, false);
  run(1, "{1}[step1]()");
  EXPECT_EQ(names(), (Strings{"版块", "最新", "我的"}));
  EXPECT_EQ(model.row_entries(),
            (Strings{"$111${1}[bankuai]()", "$111${1}[remen]()",
                     "{1}[wode]()" + std::string(base) + "forum.php?mod=guide&view=my"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 100}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_TRUE(host.enabled(HostControl::超级列表框1));
  EXPECT_FALSE(host.enabled(HostControl::搜索站点));
  EXPECT_FALSE(host.enabled(HostControl::标签5));
  EXPECT_EQ(host.text(HostControl::搜索), "搜 索");
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(host.menu_caption(singer), "当前作者的全部帖子(&T)");
  EXPECT_TRUE(no_item_shown({open_with, play_all, details, copy_title, copy_url, ctrl_enter,
                             ctrl_shift_enter, batch, delete_row, delete_all, add_to_favourites,
                             singer, album}));
  EXPECT_EQ(view.selected, -1);  // mode 1 selects no row
  EXPECT_EQ(server.request_count(), 0u);

  // The sections, then Back rebuilds the three rows and restores the row.
  HeadlessStep& sections = open_row(0);
  EXPECT_TRUE(sections.events.empty());
  ASSERT_EQ(model.row_count(), 7);
  EXPECT_EQ(names()[1], "综合交流");
  EXPECT_EQ(model.row_entries()[1], section_entry + "1");
  back();
  EXPECT_EQ(names(), (Strings{"版块", "最新", "我的"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.history.depth(), 1);
}

TEST_F(ForumTest, TheSectionsMenuLeavesTheDeleteItemsAsTheyWere) {
  // One delete item starts shown and the other hidden, so a step that set both to the same state,
  // either way, would fail below. The copy item starts shown to prove that the step turns it off.
  host.show_menu_item(delete_row, true);
  host.show_menu_item(delete_all, false);
  host.show_menu_item(copy_title, true);
  run(1, "$111${1}[bankuai]()");
  EXPECT_EQ(names()[0], "站务公告");
  EXPECT_EQ(model.row_entries()[0],
            "‘11’{1}[bankuaixiangmu]()forum.php?mod=forumdisplay&fid=2&orderby=lastpost&page=1");
  EXPECT_TRUE(shown(delete_row));
  EXPECT_FALSE(shown(delete_all));
  EXPECT_FALSE(shown(copy_title));
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(ForumTest, ALoggedInSectionListWithItsPostRowAuthorsAndPages) {
  open_section();
  EXPECT_EQ(server.last_request().target, section_path + "1");
  EXPECT_EQ(server.last_request().header("Host"), "bbs.qingyan.test");
  EXPECT_EQ(shown_texts(), (Strings{"在本版块发帖", "欢迎新朋友", "读屏软件对比", "老帖子",
                                    "下一页", "输入页数跳转"}));
  EXPECT_EQ(names()[0], "#翻页专用#");
  EXPECT_EQ(model.row_entries()[0],
            "$111${1}[fabiaozhuti]()mod=post&action=newthread&fid=36&formhash=ab12cd34&posttime="
            "1766021234&topicsubmit=yes&wysiwyg=1");
  EXPECT_EQ(model.row_entries()[1], thread_row);
  EXPECT_EQ(view.rows[1], (Strings{"欢迎新朋友", "张三", "120", "5", "大家好，<我>是新来的。\r\n",
                                   "2026-12-18 09:30"}));
  EXPECT_EQ(view.rows[2][5], "2026-12-17 20:15");  // the second form of the post time
  EXPECT_EQ(view.rows[3][5], "2025-1-2");          // and the third
  // An entry holds the source, the author between < and >, the access time between !@ and @!, the
  // post time between #% and %#, then the step label. The access time is empty for a thread not
  // read yet, and the -1 after [tiezi] holds the place of a floor number.
  EXPECT_EQ(model.row_entries()[3],
            "‘11’【晴砚论坛】<王五>!@@!#%2025-1-2%#{1}[tiezi](-1)http://bbs.qingyan.test/"
            "forum.php?mod=viewthread&tid=90&extra=page%3D1&page=1");
  EXPECT_EQ(model.row_entries()[4], section_entry + "2");
  EXPECT_EQ(model.row_entries()[5], "{1}[step31]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"主题", 300},
                                                                    {"作者", 120},
                                                                    {"点击", 90},
                                                                    {"回复", 90},
                                                                    {"摘要", 600},
                                                                    {"发表时间", 120}}));
  EXPECT_TRUE(view.header_visible);
  // One author entry per row, the post row's empty.
  EXPECT_EQ(
      array(forum_author_entries),
      (Strings{"", "", "{1}[zuozhezhuti]()101", "{1}[zuozhezhuti]()102", "{1}[zuozhezhuti]()103"}));
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  EXPECT_EQ(host.menu_caption(open_with), "查看方式(&H)");
  EXPECT_EQ(host.menu_caption(open_alternate), "Internet Explorer\tCtrl+2");
  EXPECT_TRUE(all_shown({open_with, copy_title, copy_url, add_to_favourites, singer}));
  EXPECT_TRUE(no_item_shown(
      {open_in_browser, play_all, details, ctrl_enter, ctrl_shift_enter, batch, album}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.history.depth(), 3);
}

TEST_F(ForumTest, ASectionPieceWithoutItsTitleOrAddressGivesNoRow) {
  std::string page = fixture("section.htm");
  const std::string second = "<h3><a accesskey=\"x\" title=\"读屏软件对比";
  // insert throws when its position is npos, so a fixture that lost this text has to stop the test
  // here.
  ASSERT_NE(page.find(second), std::string::npos);
  // A piece without its link, one without the mark its title ends at, and the row marker
  // at the very end of the page.
  page.insert(page.find(second),
              "<h3><a accesskey=\"x\" title=\"无链接&nbsp;1人围观&nbsp;\">无链接</a></h3>\r\n"
              "<h3><a accesskey=\"x\" title=\"无标题\" "
              "href=\"forum.php?mod=viewthread&amp;tid=99\">无标题</a></h3>\r\n");
  // Neither a closing quote nor a link follows this marker, so the search for the end of its title
  // finds nothing.
  page += "<h3><a accesskey=\"x\" title=\"";
  server.route(section_path + "1", FixtureAnswer::ok(page));
  run(1, section_entry + "1", "综合交流");
  // The rows and author entries equal those of the untouched page. A bad piece has to be dropped
  // from both together: an author stored for a piece without a row would shift the later ones, and
  // a row would open the author of another thread.
  EXPECT_EQ(shown_texts(), (Strings{"在本版块发帖", "欢迎新朋友", "读屏软件对比", "老帖子",
                                    "下一页", "输入页数跳转"}));
  EXPECT_EQ(
      array(forum_author_entries),
      (Strings{"", "", "{1}[zuozhezhuti]()101", "{1}[zuozhezhuti]()102", "{1}[zuozhezhuti]()103"}));
}

// Author names are put into entries, and entries are searched for step labels. The name in this
// test has the form of a label, so its markers have to come out before it goes in.
TEST_F(ForumTest, AnAuthorsNameCannotChangeTheStepOfItsRow) {
  open_section();
  // The page gave the author "{2}李四[step1]($111$)".
  const std::string entry = model.row_entries()[2];
  // Traced: {2} becomes 2, 李四 stays, [step1] becomes step1 and ($111$) becomes 111, which join up
  // as 2李四step1111. The characters between the markers survive, but without brackets the name can
  // no longer match a label.
  EXPECT_EQ(entry, "‘11’【晴砚论坛】<2李四step1111>!@@!#%2026-12-17 20:15%#{1}[tiezi](-1)" +
                       std::string(base) + "forum.php?mod=viewthread&tid=89&extra=page%3D1&page=1");
  EXPECT_EQ(view.rows[2][1], "{2}李四[step1]($111$)");  // shown as the page has it
  // Enter opens the thread page, not the main menu.
  const std::string path = "/forum.php?mod=viewthread&tid=89&extra=page%3D1&page=1";
  server.route(path, FixtureAnswer::ok(fixture("thread_one.htm")));
  open_row(2);
  EXPECT_EQ(server.last_request().target, path);
  EXPECT_EQ(names()[0], "张三");
}

TEST_F(ForumTest, ALoggedOutLastPageAndThePageJump) {
  server.route(section_path + "3", FixtureAnswer::ok(fixture("section_last.htm")));
  run(1, section_entry + "3", "综合交流");
  EXPECT_EQ(shown_texts(), (Strings{"登录后在本版块发帖", "老帖子", "上一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[0], "$111${1}[dengluzhanghao]()");
  EXPECT_EQ(model.row_entries()[2], section_entry + "2");

  // Typing 5 opens page 5 in place.
  const int depth = model.history.depth();
  server.route(section_path + "5", FixtureAnswer::ok(fixture("section_last.htm")));
  page_number = "5";
  open_row(3);
  EXPECT_EQ(server.last_request().target, section_path + "5");
  // Paging replaces the current level instead of adding one, so a single Back leaves the list
  // however many pages were visited.
  EXPECT_EQ(model.history.depth(), depth);
  // Pages 3 and 5 are served from the same fixture, so the previous pages 2 and 4 come from the
  // number in the opened link and not from the page's text.
  EXPECT_EQ(model.row_entries()[2], section_entry + "4");
  EXPECT_EQ(model.last_list_link, section_entry + "5");

  // A link without "&page=" jumps nowhere.
  const size_t requests = server.request_count();
  // The jump takes its target from last_list_link and swaps the page number in it. With no number
  // to swap, the entry ends without a request.
  model.last_list_link = "‘11’{1}[bankuaixiangmu]()forum.php?fid=36";
  run(1, "{1}[step31]()fanyezhuanyong", "#翻页专用#");
  EXPECT_EQ(server.request_count(), requests);
}

TEST_F(ForumTest, ASectionWithoutThreadsAndAFailedOne) {
  server.route(section_path + "1", FixtureAnswer::ok(fixture("section_empty.htm")));
  run(1, section_entry + "1", "综合交流");
  EXPECT_EQ(shown_texts(), (Strings{"登录后在本版块发帖", "输入页数跳转"}));
  EXPECT_TRUE(host.boxes.empty());

  for (const FixtureAnswer& answer :
       {FixtureAnswer::ok(fixture("section_none.htm")), FixtureAnswer::status_only(404)}) {
    host.boxes.clear();
    server.route(section_path + "1", answer);
    run(1, section_entry + "1", "综合交流");
    EXPECT_EQ(model.row_count(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取“晴砚论坛”版块数据失败。");
    EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    // Author entries are looked up by row, so ones left from an earlier list would belong to rows
    // that are gone.
    EXPECT_TRUE(array(forum_author_entries).empty());
  }
  // Without the base address nothing is fetched, and the box names the setting.
  write_site_setting(site_setting::bbs);
  const size_t requests = server.request_count();
  run(1, section_entry + "1", "综合交流");
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(host.boxes.back().text,
            "“晴砚论坛”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 bbs。");
}

// A floor whose heading names no one keeps its row, and every floor its author entries.
TEST_F(ForumTest, AFloorWithoutItsHeadingKeepsItsRow) {
  // The replacement takes the name and the 说： out of the second floor's heading but leaves the
  // link's end tag, so the floor is still there with nobody named in it.
  server.route(thread_path + "1",
               FixtureAnswer::ok(text_replace(fixture("thread.htm"), "李四</a> 说：", "</a>")));
  run(1, thread_row, "欢迎新朋友");
  ASSERT_EQ(names().size(), 7u);
  EXPECT_EQ(names()[1], "");
  EXPECT_EQ(names()[2], "张三");
  // Element 0 of these arrays is blank, so row r has its author at r + 1. Index 3 is row 2, by
  // 101, and index 2 is the nameless row 1, which still leads to 102: the author's number does not
  // depend on the name being found.
  EXPECT_EQ(array(forum_author_entries)[3], "{1}[zuozhezhuti]()101");
  EXPECT_EQ(array(forum_author_entries)[2], "{1}[zuozhezhuti]()102");
}

TEST_F(ForumTest, TheThreadPageListsItsFloorsAndIsRecorded) {
  open_thread();
  EXPECT_EQ(server.last_request().target, thread_path + "1");
  EXPECT_EQ(shown_texts(), (Strings{"张三", "李四", "张三", "<显示本页所有楼层>", "下一页",
                                    "输入页数跳转(当前第1页)", "回复本帖"}));
  const std::string floor = "‘11’【晴砚论坛】<>$111$!@@!{1}[step8](";
  // The number in parentheses is the floor's zero-based place on this page, while the #pid part
  // identifies the post itself. Floor 0 is pid5001 and floor 2 is pid5003.
  EXPECT_EQ(model.row_entries()[0], floor + "0)" + thread_url + "1#pid5001");
  EXPECT_EQ(model.row_entries()[2], floor + "2)" + thread_url + "1#pid5003");
  EXPECT_EQ(view.rows[0],
            (Strings{"张三", "大家好，版规请先看。", "2026-12-18 09:30:00", "2019-3-5"}));
  EXPECT_EQ(view.rows[1][2], " 2026-12-18 10:05");  // the second form of the post time
  EXPECT_EQ(names()[3], "全部楼层_欢迎新朋友");
  // This entry has the number 0 just like the first floor's. The added ￥111￥ and the absent #pid
  // are what tell the two apart.
  EXPECT_EQ(model.row_entries()[3],
            "‘11’【晴砚论坛】<>$111$￥111￥!@@!{1}[step8](0)" + thread_url + "1");
  EXPECT_EQ(model.row_entries()[4], thread_row.substr(0, thread_row.size() - 1) + "2");
  EXPECT_EQ(model.row_entries()[5], "{1}[step31]()fanyezhuanyong");
  EXPECT_EQ(model.row_entries()[6],
            "$111${1}[huifuzhuti]()mod=post&action=reply&replysubmit=yes&infloat=yes&handlekey="
            "fastpost&tid=88&formhash=ab12cd34&usesig=1&subject=");
  // Two truth values are compared: a row from 3 to 6 has the paging name exactly when it is not
  // row 3. That row needs a name of its own, which becomes the title of the text it opens.
  for (int r : {3, 4, 5, 6}) EXPECT_EQ(names()[static_cast<size_t>(r)] == "#翻页专用#", r != 3);
  EXPECT_EQ(
      view.columns,
      (std::vector<std::pair<std::string, int>>{
          {"作者", 300}, {"内容", 2000}, {"发表时间", 90}, {"注册时间", 90}, {"发表时间", 120}}));
  // After the blank element comes one entry per floor. Author 101 wrote two floors and is listed
  // twice, because the place in the array has to match the row; the service rows after the floors
  // add nothing.
  EXPECT_EQ(
      array(forum_author_entries),
      (Strings{"", "{1}[zuozhezhuti]()101", "{1}[zuozhezhuti]()102", "{1}[zuozhezhuti]()101"}));
  // thread_url ends in &page=, which is six characters; cutting them lets authorid go in before
  // the page number.
  const std::string only =
      "{1}[tiezi](zhuanshulouceng)" + thread_url.substr(0, thread_url.size() - 6);
  EXPECT_EQ(array(forum_author_views),
            (Strings{"", only + "&authorid=101&page=1", only + "&authorid=102&page=1",
                     only + "&authorid=101&page=1"}));
  // The pieces that the text steps and the reply to a floor read: the head, then the floors.
  const Strings pieces = array(forum_pieces);
  // Floor k is at k + 2: index 1 is the head of the page and 2 to 4 are the three floors. The
  // steps that read a floor depend on this offset.
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_TRUE(pieces[1].find("退出") != std::string::npos);
  EXPECT_TRUE(pieces[2].starts_with("<a href=\"home.php?mod=space&amp;uid=101\">张三</a> 说："));
  // The list menu.
  EXPECT_EQ(host.menu_caption(open_alternate), "语音库\tCtrl+2");
  EXPECT_EQ(host.menu_caption(open_in_browser), "Internet Explorer\tCtrl+3");
  EXPECT_EQ(host.menu_caption(play_all), "从当前列表位置朗读所有项目(&A)");
  EXPECT_EQ(host.menu_caption(ctrl_shift_enter), "回复TA\tCtrl+Shift+Enter");
  EXPECT_EQ(host.menu_caption(album), "只看该作者（&R）");
  EXPECT_TRUE(all_shown({open_with, open_in_browser, details, copy_url, ctrl_enter,
                         ctrl_shift_enter, singer, album}));
  EXPECT_TRUE(
      no_item_shown({play_all, copy_title, batch, add_to_favourites, delete_row, delete_all}));
  EXPECT_EQ(view.selected, 0);
  // The thread moves to the top of the recent list with its page and last floor.
  const std::string time = host.items.access_time_text;
  // With an empty time the expected line below would contain !@@!, the form of a thread not read
  // yet, and the comparison would prove nothing about the time stamp.
  ASSERT_FALSE(time.empty());
  // The number is 2, the last of three floors counted from 0, although row 0 is selected: the
  // record says how far the page goes, not where the selection is.
  EXPECT_EQ(lines_of(101), (Strings{"欢迎新朋友，‘11’【晴砚论坛】<张三>!@" + time +
                                    "@!#%2026-12-18 09:30%#{1}[tiezi](2)" + thread_url + "1"}));
  EXPECT_EQ(host.items.item_row_text, "2");
}

TEST_F(ForumTest, AThreadReadBeforeOpensOnItsPageAndFloorAndTheFavouritesFollow) {
  const std::string stored =
      "欢迎新朋友，‘11’【晴砚论坛】<张三>!@t@!#%x%#{1}[tiezi](1)" + thread_url + "2";
  // The recent line points to page 2, floor 1, while the row opened below asks for page 1, so the
  // request shows which of the two wins. The favourite has no position yet, which makes its later
  // change visible.
  write_list("Recently-Bbs", stored + "\r\n");
  write_list("Bbs",
             "欢迎新朋友，‘11’【晴砚论坛】<张三>!@@!#%x%#{1}[tiezi](-1)" + thread_url + "1\r\n");
  server.route(thread_path + "2", FixtureAnswer::ok(fixture("thread_page2.htm")));
  run(1, thread_row, "欢迎新朋友");
  EXPECT_EQ(server.last_request().target, thread_path + "2");
  EXPECT_EQ(shown_texts(), (Strings{"李四", "上次看到：张三", "<显示本页所有楼层>", "下一页",
                                    "上一页", "输入页数跳转(当前第2页)", "登录后回复本帖"}));
  EXPECT_EQ(view.selected, 1);
  // The list link and the history entry move to page 2 as well. A page jump works from this link,
  // so leaving page 1 in it would describe a page that is not on screen.
  EXPECT_EQ(model.last_list_link, thread_row.substr(0, thread_row.size() - 1) + "2");
  EXPECT_EQ(model.history.top().entry, model.last_list_link);
  EXPECT_EQ(model.row_entries()[4], thread_row);  // 上一页
  const std::string time = host.items.access_time_text;
  // The favourite takes over the time, the floor and page 2, but its own %x% stays: the post time
  // is not refreshed from the opened row.
  EXPECT_EQ(lines_of(100), (Strings{"欢迎新朋友，‘11’【晴砚论坛】<张三>!@" + time +
                                    "@!#%x%#{1}[tiezi](1)" + thread_url + "2"}));

  // A paging row: no resume, no mark, but recorded.
  server.route(thread_path + "3", FixtureAnswer::ok(fixture("thread_one.htm")));
  open_row(3);
  EXPECT_EQ(server.last_request().target, thread_path + "3");
  EXPECT_EQ(shown_texts(), (Strings{"张三", "上一页", "输入页数跳转(当前)", "登录后回复本帖"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].ends_with("{1}[tiezi](0)" + thread_url + "3"));
}

TEST_F(ForumTest, OneFloorNoPagesAndTheAuthorOnlyView) {
  choose_site("最近浏览", 101);
  // This level plays the recent view that the thread is opened from. Its selection of 5 differs
  // from the 0 that a recorded thread would bring.
  model.history.push({"{101}[step1]()", {}, 5, "最近浏览"});
  // Here five characters go, page= without its &, because the text added starts with authorid and
  // not with &.
  const std::string author_only = "{1}[tiezi](zhuanshulouceng)" +
                                  thread_url.substr(0, thread_url.size() - 5) +
                                  "authorid=101&page=1";
  const std::string path = thread_path.substr(0, thread_path.size() - 5) + "authorid=101&page=1";
  server.route(path, FixtureAnswer::ok(fixture("thread_one.htm")));
  run(1, author_only, "欢迎新朋友");
  EXPECT_EQ(server.last_request().target, path);
  // One floor: no all-floors row; page 1 without a next link: no paging rows.
  EXPECT_EQ(shown_texts(), (Strings{"张三", "登录后回复本帖"}));
  EXPECT_EQ(model.row_entries()[1], "$111${1}[dengluzhanghao]()");
  EXPECT_EQ(view.selected, 0);
  // An author-only view is not recorded, so the recent list keeps its order and the level below
  // can keep row 5. The ordinary thread opened next does move to the top, which makes row 0 the
  // one to return to.
  EXPECT_TRUE(lines_of(101).empty());
  EXPECT_EQ(model.history.at(1).selection, 5);
  // From the recent view an ordinary thread brings Back to the view's first row.
  open_thread("thread_one.htm");
  EXPECT_EQ(model.history.top().selection, 0);
  EXPECT_EQ(lines_of(101).size(), 1u);
}

TEST_F(ForumTest, AFailedThreadPageAndBackTwoLevelsWithoutARequest) {
  open_section();
  server.route(thread_path + "1", FixtureAnswer::ok(fixture("thread_none.htm")));
  HeadlessStep& failed = open_row(1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取“晴砚论坛”楼层数据失败。");
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(failed.events.empty());   // no music question without floors
  EXPECT_EQ(model.history.depth(), 4);  // the level stays, and Back leaves it
  EXPECT_TRUE(lines_of(101).empty());
  back();
  EXPECT_EQ(shown_texts()[1], "欢迎新朋友");
  EXPECT_EQ(view.selected, 1);

  server.route(thread_path + "1", FixtureAnswer::ok(fixture("thread.htm")));
  open_row(1);
  ASSERT_EQ(model.row_count(), 7);
  const size_t requests = server.request_count();
  back();
  EXPECT_EQ(shown_texts()[1], "欢迎新朋友");
  EXPECT_EQ(view.selected, 1);
  // Section and thread lists fill the same array: 4 elements on the thread page, 5 here with the
  // blank element and the post row. Back has to refill it, or row 1 would lead to 102, a floor's
  // author, instead of 101.
  EXPECT_EQ(array(forum_author_entries).size(), 5u);  // the section's again
  back();
  EXPECT_EQ(names()[1], "综合交流");
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.history.depth(), 2);
}

TEST_F(ForumTest, ThePagesBackgroundMusicIsOfferedAndPlayedThroughThePlayQueue) {
  // The single prepared answer is used up by the first question; the second one falls to the
  // default, Yes.
  host.box_answers = {box_no};
  open_thread();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "当前页面含有 2 首背景音乐，是否需要播放?");
  EXPECT_EQ(host.boxes[0].title, "背景音乐播放");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_TRUE(play_queue.lines.empty());  // No leaves the queue as it was
  EXPECT_EQ(steps.size(), 1u);

  // Yes (the default): the queue holds both files and the first plays.
  play_queue.lines = {"旧，‘5’x"};
  // The old line has to be gone afterwards: the music replaces the queue and is not appended to
  // it.
  open_thread();
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(
      play_queue.lines,
      (Strings{"帖子背景音乐（1），‘11’{1}[beijingyinyue]()http://music.qingyan.test/a.mp3",
               "帖子背景音乐（2），‘11’{1}[beijingyinyue]()http://music.qingyan.test/b.mp3"}));
  // The index counts from 1, unlike the list rows.
  EXPECT_EQ(play_queue.current_index, 1);
  EXPECT_EQ(play_queue.direction, 1);
  EXPECT_EQ(host.items.playing_item_line, "‘11’");
  // steps[0] and steps[1] are the two thread pages; steps[2] is the play step started from the
  // second.
  const HeadlessStep& played = *steps[2];
  EXPECT_EQ(played.mode(), 1);
  EXPECT_EQ(played.entry(), "‘11’{1}[beijingyinyue]()http://music.qingyan.test/a.mp3");
  EXPECT_EQ(played.events, (std::vector<std::pair<int, int>>{{feedback_label::play, 0}}));
  EXPECT_EQ(host.texts[static_cast<size_t>(HostText::media_url)],
            "http://music.qingyan.test/a.mp3");
  EXPECT_EQ(host.texts[static_cast<size_t>(HostText::playing_item_title)], "帖子背景音乐（1）");
  // The page goes on with its own title and link, and the floors replace the music pieces.
  EXPECT_EQ(model.row_count(), 7);
  // The play step ran while the page was being built and has a title of its own. 全部楼层_帖子背景音乐（1）
  // here would mean that it had replaced the thread's.
  EXPECT_EQ(names()[3], "全部楼层_欢迎新朋友");
  EXPECT_EQ(array(forum_pieces).size(), 5u);
  EXPECT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].starts_with("欢迎新朋友，"));

  // The play queue's next item comes back to the step with mode 6.
  HeadlessStep& next =
      run(channel_mode::play_queue_item, "‘11’{1}[beijingyinyue]()http://music.qingyan.test/b.mp3",
          "帖子背景音乐（2）");
  EXPECT_EQ(next.events, (std::vector<std::pair<int, int>>{{feedback_label::play, 0}}));
  EXPECT_EQ(host.texts[static_cast<size_t>(HostText::media_url)],
            "http://music.qingyan.test/b.mp3");
  // The streams the players take play here too; a file or any other address never reaches
  // the player.
  for (const char* stream : {"mms://music.qingyan.test/c", "rtsp://music.qingyan.test/d"}) {
    HeadlessStep& played_stream =
        run(channel_mode::play_queue_item, std::string("‘11’{1}[beijingyinyue]()") + stream, "流");
    EXPECT_EQ(played_stream.events, (std::vector<std::pair<int, int>>{{feedback_label::play, 0}}));
    EXPECT_EQ(host.texts[static_cast<size_t>(HostText::media_url)], stream);
  }
  HeadlessStep& local = run(channel_mode::play_queue_item, "‘11’{1}[beijingyinyue]()file:///etc/x",
                            "帖子背景音乐（3）");
  EXPECT_TRUE(local.events.empty());
  // The last stream's address is still there: a refused entry leaves the player's address
  // untouched.
  EXPECT_EQ(host.texts[static_cast<size_t>(HostText::media_url)], "rtsp://music.qingyan.test/d");

  // Back to the page asks again; with "随机播放" the first item is any of them.
  shuffle = true;
  host.box_answers.clear();
  server.route(thread_path.substr(0, thread_path.size() - 5) + "authorid=101&page=1",
               FixtureAnswer::ok(fixture("thread_one.htm")));
  view.select_row(0);
  run(1, array(forum_author_views)[1], "张三");
  const int questions = music_questions;
  back();
  EXPECT_EQ(music_questions, questions + 1);
  EXPECT_EQ(host.boxes.back().title, "背景音乐播放");
  // The shuffled index is random, so its range over the two pieces is checked and not a value.
  EXPECT_GE(play_queue.current_index, 1);
  EXPECT_LE(play_queue.current_index, 2);
  EXPECT_EQ(model.row_count(), 7);
}

TEST_F(ForumTest, AFloorGoesToTheReaderAndToSpeechByMode) {
  open_thread();
  // Opening the thread asked its music question; without this line the check for no boxes further
  // down would fail.
  host.boxes.clear();
  HeadlessStep& shown_step = open_row(0);
  EXPECT_EQ(shown_step.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  const std::string text = "张三 说：大家好，版规请先看。\r\n发表于：昨天 09:30 只看该作者\r\n";
  EXPECT_EQ(reader.reader_text, text);
  EXPECT_EQ(reader.reader_title, "张三_欢迎新朋友");
  EXPECT_EQ(host.links, (Strings{"版规<link>http://bbs.qingyan.test/rules.html"}));
  EXPECT_EQ(host.items.item_title, "张三");
  // The one request is the thread page itself; the floor's text comes from the pieces stored with
  // it.
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(model.row_count(), 7);  // the list stays the thread page

  // Mode 2 speaks it as an item of the thread.
  queue.lines = {"x，‘11’y"};
  HeadlessStep& spoken = open_row(1, channel_mode::back);
  EXPECT_EQ(spoken.events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
  EXPECT_TRUE(queue.lines.empty());
  EXPECT_TRUE(state.speech_text.starts_with("李四 说：欢迎欢迎！\r\n发表于："));
  // The return point is the thread's title and entry, not the floor's, so coming back leads to the
  // list of floors.
  EXPECT_EQ(queue.return_point, "欢迎新朋友，" + thread_row);
  EXPECT_EQ(state.reading_title, "李四_欢迎新朋友");

  // Mode 4: the text alone, without a title line.
  queue.return_point = "欢迎新朋友，" + thread_row;
  HeadlessStep& read = open_row(2, channel_mode::continuous_reading);
  EXPECT_EQ(read.events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
  EXPECT_TRUE(state.speech_text.starts_with("张三 说：谢谢。"));
  EXPECT_EQ(state.reading_title, "张三_欢迎新朋友");

  // Saving leaves the text for the save queue; modes 3, 5 and 6 do nothing.
  for (int mode : {channel_mode::save_own_file, channel_mode::append_to_file}) {
    // Cleared in each round, or the text left by the first mode would let the second pass without
    // writing anything.
    host.texts[static_cast<size_t>(HostText::item_text)].clear();
    open_row(0, mode);
    EXPECT_EQ(host.texts[static_cast<size_t>(HostText::item_text)], text) << mode;
  }
  for (int mode :
       {channel_mode::context_variant, channel_mode::download, channel_mode::play_queue_item})
    EXPECT_TRUE(open_row(0, mode).events.empty()) << mode;
  EXPECT_TRUE(host.boxes.empty());

  // Shown or spoken from the recent view, Back selects the view's first row.
  choose_site("最近浏览", 101);
  for (int mode : {channel_mode::open, channel_mode::back}) {
    model.history.top().selection = 4;
    open_row(0, mode);
    EXPECT_EQ(model.history.top().selection, 0) << mode;
  }
}

TEST_F(ForumTest, AFloorOutsideThePageShowsTheFailureAndReadsNothing) {
  open_thread("thread_one.htm");
  const std::string floor = "‘11’【晴砚论坛】<>$111$!@@!{1}[step8](";
  for (const std::string& k : {std::string("1"), std::string("-1"), std::string("7")}) {
    host.boxes.clear();
    HeadlessStep& step = run(1, floor + k + ")" + thread_url + "1#pid1", "某楼");
    ASSERT_EQ(host.boxes.size(), 1u) << k;
    EXPECT_EQ(host.boxes[0].text, "获取“晴砚论坛”楼层数据失败。");
    EXPECT_TRUE(step.events.empty());
  }
  // A profile with no row selected, or beyond the floors.
  host.boxes.clear();
  // The entry says floor 0, which exists on this page. That it fails nevertheless shows that a
  // profile takes its floor from the selected row and not from the number in the entry.
  const std::string profile = "‘11’【晴砚论坛】<>$111$!@@!{1}[yonghuziliao](0)" + thread_url;
  view.select_row(-1);
  run(1, profile, "张三");
  EXPECT_EQ(host.boxes.size(), 1u);
  view.select_row(1);  // the reply row
  run(1, profile, "张三");
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(ForumTest, AllFloorsAsOneTextAndAnAuthorsProfile) {
  open_thread();
  HeadlessStep& all = open_row(3);
  EXPECT_EQ(all.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(host.items.item_title, "全部楼层");
  EXPECT_EQ(reader.reader_title, "全部楼层_欢迎新朋友");
  EXPECT_TRUE(reader.reader_text.starts_with("张三 说：大家好，版规请先看。\r\n发表于："));
  EXPECT_NE(reader.reader_text.find("\r\n\r\n李四 说：欢迎欢迎！"), std::string::npos);
  EXPECT_TRUE(reader.reader_text.ends_with("张三 说：谢谢。\r\n发表于：昨天 11:00 只看该作者\r\n"));

  // Shift+Enter on the second floor: its author's profile, under the caller's title.
  view.select_row(1);
  reader.reader_title = "用户资料_李四";
  // The label is swapped and the rest of the entry is kept. The profile is that of 李四 because row
  // 1 is selected.
  HeadlessStep& profile =
      run(1, text_replace(model.current_entry, "[step8]", "[yonghuziliao]"), "李四");
  EXPECT_EQ(profile.events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_EQ(reader.reader_text, "用户名：李四\r\n性别：女\r\n注册时间：2020-7-9\r\n");
  EXPECT_EQ(reader.reader_title, "用户资料_李四");
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ForumTest, TheDispatchTakesTheFirstLabelInItsOrder) {
  // "[bankuai]" is no part of "[bankuaixiangmu](".
  run(1, "$111${1}[bankuai]()");
  EXPECT_EQ(model.row_count(), 7);
  // An entry with "{1}" but no step label, or without "{1}" or a view mark, does nothing.
  for (const char* entry : {"{1}[nothing]()x", "{2}[step1]()", "[step1]()"}) {
    // The seven section rows serve as a witness: an entry that reached the main menu would leave
    // three.
    run(1, entry);
    EXPECT_EQ(model.row_count(), 7) << entry;
  }
  // A thread page is built in modes 1 and 2 only: a queue's mode leaves the history alone.
  const int depth = model.history.depth();
  for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file})
    run(mode, thread_row);
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(model.row_count(), 7);
  EXPECT_EQ(server.request_count(), 0u);
  // The home page in the browser.
  run(1, "{1}[step206]()");
  EXPECT_EQ(host.browser_addresses, (Strings{std::string(base)}));
  EXPECT_EQ(channel_def(category::forum), &forum_channel_def);
  // target returns null unless the std::function holds exactly this pointer type, so this checks
  // that the forum is registered as a plain function.
  EXPECT_NE(channel_for_category(category::forum).target<void (*)(ChannelStep&)>(), nullptr);
}

TEST(ForumEntryField, MarkersOfTheEntryGrammarAreRemoved) {
  EXPECT_EQ(entry_field("张三"), "张三");
  // Traced: a, b, c, 1, d, e and f lose their markers; $111$ and ‘11’ leave 111 and 11, which run
  // together as 11111; 【g】 and ￥111￥ end it with g111. What stands inside a marker is kept.
  EXPECT_EQ(entry_field("a[b](c){1}<d>!@e@!#%f%#$111$‘11’【g】￥111￥"), "abc1def11111g111");
  // Two-byte characters whose second byte is a marker stay whole.
  EXPECT_EQ(entry_field("\x81[x"), "\x81[x");
}

}  // namespace
