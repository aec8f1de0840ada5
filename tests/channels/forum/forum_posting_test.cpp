// New threads, replies and replies to a floor, written in the post editor window and sent to
// the fixture forum; and the editor's own rules.
#include "core/url.h"
#include "platform/ui/dialogs.h"
#include "tests/channels/forum/forum_test.h"

namespace {

namespace ui = platform::ui;

const std::string signature = "\r\n来源：[url=http://www.tessarin.test]Tessarin[/url]";
// Ends at "subject=" so that a test can append the quoted floor, or nothing for a plain reply. The
// values have to agree with the form in the thread fixture.
const std::string reply_head =
    "mod=post&action=reply&replysubmit=yes&infloat=yes&handlekey=fastpost&tid=88&"
    "formhash=ab12cd34&usesig=1&subject=";

// Runs the post editor without a user: its send goes back into the channel through host.send, and
// its dialogs are recorded and answered from two queues that a test fills beforehand.
class ForumPostTest : public ForumTest {
 protected:
  void SetUp() override {
    // Has to come first: the base installs the music feedback handler that is cleared below, and
    // the other order would bring it back.
    ForumTest::SetUp();
    write_config_value("hosts", "site", "www.tessarin.test");
    // The editor's send runs the channel with mode 2 and the entry as it stands.
    host.send = [this] { run(2, model.current_entry, model.current_display_name); };
    // No music question in the way of the pages.
    feedback = nullptr;
    // The responder is global to the dialogs and holds this fixture, so the former one is kept and
    // put back in TearDown.
    previous_ = ui::set_dialog_responder([this](const ui::DialogRequest& r) {
      dialogs.push_back(r);
      ui::DialogAnswer a;
      if (r.kind == ui::DialogRequest::Kind::input) {
        // With no input left the dialog is cancelled, which also ends the editor's loops that ask
        // again after a wrong address.
        if (inputs.empty()) {
          a.button = ui::answer_cancel;
        } else {
          a.text = inputs.front();
          inputs.erase(inputs.begin());
        }
      } else if (!answers.empty()) {
        a.button = answers.front();
        answers.erase(answers.begin());
      } else {
        // Without a queued answer a yes/no question gets yes and other boxes get ok, so a test
        // queues an answer where it wants No.
        a.button = r.buttons == ui::Buttons::yes_no ? ui::answer_yes : ui::answer_ok;
      }
      return a;
    });
  }
  void TearDown() override {
    // The editor goes first, while the responder and the host that its send function uses are
    // still in place.
    host.editor.reset();
    ui::set_dialog_responder(previous_);
    ForumTest::TearDown();
  }
  // Usable while the window is open, since post_editor() gives null after a close. Opening the
  // editor again then replaces the object, so a reference kept from before must not be used any
  // more.
  PostEditorWindow& editor() {
    EXPECT_NE(host.post_editor(), nullptr);
    return *host.editor;
  }
  void type_message(std::string_view text) {
    // The change handler is called by hand after set_text, so that the send button's state follows
    // the new text without relying on the box to raise the event.
    editor().正文编辑框.set_text(text);
    editor().post_editor_body_box_text_changed();
  }
  void type_title(std::string_view text) {
    editor().标题编辑框.set_text(text);
    editor().post_editor_title_box_text_changed();
  }

  // Each dialog request in the order shown, input dialogs and message boxes together, so a test
  // can check both the number and the sequence.
  std::vector<ui::DialogRequest> dialogs;
  // Texts for input dialogs, taken from the front; an empty string is a confirmed empty input, not
  // a cancel.
  Strings inputs;
  // Buttons for the other dialogs, taken from the front.
  std::vector<int> answers;

 private:
  ui::DialogResponder previous_;
};

TEST_F(ForumPostTest, ANewThreadIsPostedAndItsSectionShownWithTheThreadSelected) {
  open_section();
  const int depth = model.history.depth();
  HeadlessStep& opened = open_row(0);  // "在本版块发帖"
  EXPECT_TRUE(opened.events.empty());
  PostEditorWindow& e = editor();
  EXPECT_EQ(e.window.caption(), "发表主题_综合交流 - 晴砚论坛");
  EXPECT_EQ(e.标题标签.caption(), "帖子标题");
  EXPECT_EQ(e.正文标签.caption(), "正文(Ctrl+Enter发表)");
  EXPECT_EQ(e.添加链接按钮.caption(), "插入链接(&L)");
  EXPECT_EQ(e.添加音乐.caption(), "插入音乐(&M)");
  EXPECT_EQ(e.发送按钮.caption(), "发表(&S)");
  EXPECT_EQ(e.选择框1.caption(), "不显示来源(&N)");
  EXPECT_TRUE(e.标题编辑框.visible());
  EXPECT_FALSE(e.表情组合框.visible());
  EXPECT_FALSE(e.表情标签.visible());
  EXPECT_FALSE(e.添加表情按钮.visible());
  EXPECT_EQ(model.history.depth(), depth);  // no page begun
  // The section page is the only request so far: the editor opens from the page already loaded.
  EXPECT_EQ(server.request_count(), 1u);

  // An empty title keeps the send button off.
  type_message("内容");
  EXPECT_FALSE(e.发送按钮.enabled());
  type_title("老帖子");
  EXPECT_TRUE(e.发送按钮.enabled());

  // Two routes, as the post goes to the bare path and the page after it to an address with a
  // query. That address has no "orderby", unlike section_path, so it needs its own answer.
  server.route("/forum.php", FixtureAnswer::ok(fixture("newthread_answer.htm")));
  server.route("/forum.php?mod=forumdisplay&fid=36&page=1",
               FixtureAnswer::ok(fixture("section.htm")));
  e.post_editor_send_button_clicked();
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/forum.php");
  // The signature is joined to the text before encoding, so its line break, brackets and Chinese
  // text are encoded with the message.
  EXPECT_EQ(sent[0].body,
            "mod=post&action=newthread&fid=36&formhash=ab12cd34&posttime=1766021234&topicsubmit="
            "yes&wysiwyg=1&subject=" +
                url_encode_alnum("老帖子") + "&message=" + url_encode_alnum("内容" + signature));
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "发表成功!\r\n点击“确定”后将为您刷新并跳转到发帖前页面。");
  EXPECT_EQ(host.boxes.back().title, "恭喜您：");
  EXPECT_EQ(host.post_editor(), nullptr);  // destroyed, unasked
  EXPECT_TRUE(dialogs.empty());
  // The section's first page, fetched afresh in place, with the new thread selected.
  EXPECT_EQ(server.last_request().target, "/forum.php?mod=forumdisplay&fid=36&page=1");
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(shown_texts()[0], "在本版块发帖");
  // section.htm already lists 老帖子, the title typed above, and row 3 is where that title is found.
  EXPECT_EQ(view.selected, 3);
  EXPECT_EQ(host.focus, HostControl::超级列表框1);
}

TEST_F(ForumPostTest, AFailedPostKeepsTheEditorAndATitleNotOnThePageSelectsNothing) {
  open_section();
  open_row(0);
  type_title("全新的话题");
  type_message("正文");
  // Ticked before the send, so the body checked below has to end right after the encoded 正文.
  editor().选择框1.set_checked(true);
  server.route("/forum.php", FixtureAnswer::ok(fixture("post_failed.htm")));
  editor().post_editor_send_button_clicked();
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "发表失败。");
  EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您");
  PostEditorWindow& e = editor();
  EXPECT_EQ(e.正文编辑框.text(), "正文");
  // The controls are usable again after the failure, so the same window can send once more below
  // without retyping.
  EXPECT_TRUE(e.发送按钮.enabled());
  EXPECT_TRUE(e.选择框1.enabled());
  EXPECT_TRUE(e.添加链接按钮.enabled());
  EXPECT_FALSE(e.正文标签.enabled());  // the caption labels stay off
  // Ticked: no signature line.
  EXPECT_TRUE(posts().back().body.ends_with("&message=" + url_encode_alnum("正文")));

  server.route("/forum.php", FixtureAnswer::ok(fixture("newthread_answer.htm")));
  server.route("/forum.php?mod=forumdisplay&fid=36&page=1",
               FixtureAnswer::ok(fixture("section.htm")));
  e.post_editor_send_button_clicked();
  EXPECT_EQ(host.post_editor(), nullptr);
  // 全新的话题 is not among the titles in section.htm, so no row is selected, although the post itself
  // succeeded and closed the editor.
  EXPECT_EQ(view.selected, -1);
}

TEST_F(ForumPostTest, WithoutTheHomePageSettingTheSourceHasNoLink) {
  // Overrides the value from SetUp before the post is built; without an address the source is
  // plain text with no [url] tag.
  write_config_value("hosts", "site", "");
  open_section();
  open_row(0);
  type_title("话题");
  type_message("正文");
  server.route("/forum.php", FixtureAnswer::ok(fixture("post_failed.htm")));
  editor().post_editor_send_button_clicked();
  ASSERT_FALSE(posts().empty());
  EXPECT_TRUE(
      posts().back().body.ends_with("&message=" + url_encode_alnum("正文\r\n来源：Tessarin")))
      << posts().back().body;
}

TEST_F(ForumPostTest, AReplyOnAPageWithRoomShowsThatPageWithTheReplySelected) {
  open_thread();
  const int depth = model.history.depth();
  open_row(6);  // "回复本帖"
  PostEditorWindow& e = editor();
  EXPECT_EQ(e.window.caption(), "回复主题_欢迎新朋友 - 晴砚论坛");
  EXPECT_FALSE(e.标题编辑框.visible());
  EXPECT_FALSE(e.标题标签.visible());
  EXPECT_EQ(e.正文标签.caption(), "正文(Ctrl+Enter回复)");
  EXPECT_EQ(e.发送按钮.caption(), "回复(&H)");
  type_message("我的回复");
  EXPECT_TRUE(e.发送按钮.enabled());  // no title needed

  server.route("/forum.php", FixtureAnswer::ok(fixture("reply_answer.htm")));
  const size_t requests = server.request_count();
  e.post_editor_send_button_clicked();
  // A plain reply has no subject, so "subject=" is followed directly by "&message=".
  EXPECT_EQ(posts().back().body,
            reply_head + "&message=" + url_encode_alnum("我的回复" + signature));
  EXPECT_EQ(server.request_count(), requests + 1);  // the answer is the page
  EXPECT_EQ(host.boxes.back().text, "回复成功!\r\n点击“确定”后将为您跳转到所回帖子页面。");
  EXPECT_EQ(host.post_editor(), nullptr);
  EXPECT_EQ(shown_texts()[3], "我自己");
  // The forum answers with the page that holds the new reply, and the row of 我自己, the user's own
  // post, is selected.
  EXPECT_EQ(view.selected, 3);
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_EQ(model.last_list_link, thread_row);
  // The thread's place is recorded at the reply.
  EXPECT_EQ(host.items.item_row_text, "3");
  // List 101 holds one line for the thread, its place changed from the (-1) of thread_row to (3),
  // the selected row. last_list_link above keeps the (-1) form.
  ASSERT_EQ(lines_of(101).size(), 1u);
  EXPECT_TRUE(lines_of(101)[0].ends_with("{1}[tiezi](3)" + thread_url + "1"));
  EXPECT_EQ(host.focus, HostControl::超级列表框1);
}

TEST_F(ForumPostTest, AReplyOnAFullPageMovesToTheNextPage) {
  open_thread();
  open_row(6);
  type_message("下一页的回复");
  server.route("/forum.php", FixtureAnswer::ok(fixture("thread_one.htm")));
  editor().post_editor_send_button_clicked();
  // thread_row ends in "page=1", so dropping one character and adding "2" gives the next page.
  // This holds while the page number has a single digit.
  const std::string next = thread_row.substr(0, thread_row.size() - 1) + "2";
  EXPECT_EQ(model.last_list_link, next);
  EXPECT_EQ(model.history.top().entry, next);
  EXPECT_EQ(shown_texts()[0], "张三");
  // The answer is a page with a single floor, so the new reply is row 0 and both the link and the
  // history entry have moved to page 2.
  EXPECT_EQ(view.selected, 0);
}

TEST_F(ForumPostTest, AReplyToAFloorQuotesItOrSendsALoggedOutUserToTheLogin) {
  open_thread();
  view.select_row(1);
  // What the list menu's "回复TA" makes of the floor's entry.
  const std::string floor = text_replace(model.current_entry, "[step8]", "[huifulouceng]") +
                            array(forum_pieces)[3] + "<a onclick=\":qyvt_cf('欢迎欢迎！');\">";
  // Has to be set as well as passed to run, because the editor's send runs whatever current_entry
  // holds at that moment.
  model.current_entry = floor;
  run(1, floor, "李四");
  PostEditorWindow& e = editor();
  EXPECT_EQ(e.window.caption(), "回复楼层_李四_欢迎新朋友 - 晴砚论坛");
  EXPECT_FALSE(e.标题编辑框.visible());
  type_message("同意");
  e.选择框1.set_checked(true);
  server.route("/forum.php", FixtureAnswer::ok(fixture("post_failed.htm")));
  e.post_editor_send_button_clicked();
  EXPECT_EQ(posts().back().body,
            reply_head + url_encode_alnum("欢迎欢迎！") + "&message=" + url_encode_alnum("同意"));
  EXPECT_EQ(host.boxes.back().text, "回复失败。");
  EXPECT_NE(host.post_editor(), nullptr);
  // The failed reply left the window open with text in it. Closing it here without a question lets
  // the null check at the end speak for the logged-out case.
  e.close_after_post();

  // Logged out: the login form instead of the editor.
  open_thread("thread_one.htm");
  host.boxes.clear();
  view.select_row(0);
  run(1, text_replace(model.current_entry, "[step8]", "[huifulouceng]"), "张三");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "请登录后在回复。\r\n点击“确定”后将为您跳转到登陆页面。");
  // The parentheses are empty and no form follows, as the user has not typed a name or password
  // yet.
  EXPECT_EQ(model.current_entry, "{1}[dengluzhanghao]()");
  EXPECT_EQ(host.text(HostControl::搜索), "登 录(&L)");
  EXPECT_EQ(host.loaded_pairs, (Strings{"qyvt"}));
  EXPECT_EQ(host.post_editor(), nullptr);
}

TEST_F(ForumPostTest, TheEditorsLinkMusicAndKeys) {
  open_section();
  open_row(0);
  PostEditorWindow& e = editor();
  // Ctrl+Enter names what is missing: the title first, then the message.
  e.正文编辑框.send_key(ui::vk::enter, ui::mod_ctrl);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "请输入一个标题。");
  EXPECT_EQ(dialogs[0].title, "Tessarin提醒您：");
  type_title("题目");
  e.正文编辑框.send_key(ui::vk::enter, ui::mod_ctrl);
  EXPECT_EQ(dialogs.back().text, "请输入正文内容。");

  // A link without a name; an address too short is asked for again.
  dialogs.clear();
  // A marker that shows the insertion leaves the user's clipboard as it was.
  ui::set_clipboard_text("剪贴板");
  // Two rounds of name and address: empty and "ab", which is refused, then empty and a full
  // address. Four inputs and one message make the five dialogs, and with no name the address
  // serves as link and label.
  inputs = {"", "ab", "", "http://a.test/x"};
  e.post_editor_link_button_clicked();
  ASSERT_EQ(dialogs.size(), 5u);
  EXPECT_EQ(dialogs[0].text, "网站名称(不填写将以网站地址作为名称)：");
  EXPECT_EQ(dialogs[0].title, "插入链接");
  EXPECT_EQ(dialogs[1].text, "链接地址：");
  EXPECT_EQ(dialogs[2].text, "输入内容不正确。请输入一个正确的链接地址。");
  EXPECT_EQ(e.正文编辑框.text(), "[url=http://a.test/x]http://a.test/x[/url]");
  EXPECT_EQ(ui::clipboard_text(), "剪贴板");
  EXPECT_TRUE(e.发送按钮.enabled());

  // Music: capitals only are refused, a query part after ".mp3" is fine; Cancel ends it.
  dialogs.clear();
  // A.MP3 is refused and a.mp3?x=1 accepted, so the three dialogs are an input, the message and a
  // second input.
  inputs = {"http://m.test/A.MP3", "http://m.test/a.mp3?x=1"};
  e.post_editor_music_button_clicked();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].title, "插入音乐");
  EXPECT_TRUE(dialogs[1].text.starts_with("输入内容不正确。请输入一个以MP3、WMA、WAV、"));
  EXPECT_TRUE(e.正文编辑框.text().ends_with("[audio]http://m.test/a.mp3?x=1[/audio]"));
  const std::string text = e.正文编辑框.text();
  e.post_editor_music_button_clicked();  // no answers: cancelled
  EXPECT_EQ(e.正文编辑框.text(), text);
  e.post_editor_emoticon_button_clicked();
  EXPECT_EQ(e.正文编辑框.text(), text);
}

TEST_F(ForumPostTest, ClosingWithUnsentTextAsksFirst) {
  // The main window is disabled while the editor exists.
  ui::Window main("main", "main", {0, 0, 200, 200});
  main.show();
  // Registered before the editor opens, because opening it is what disables the main window.
  ui::Window::set_main_window(main);
  open_section();
  open_row(0);
  EXPECT_FALSE(main.enabled());
  // A typed title alone is unsent text; No keeps the window.
  type_title("题目");
  // A single No: the close button must leave the window and its title in place, so that the second
  // try has something to ask about.
  answers = {ui::answer_no};
  editor().post_editor_close_button_clicked();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "当前还有未发送的内容，确实要退出吗？");
  EXPECT_EQ(dialogs[0].title, "警告：");
  EXPECT_EQ(dialogs[0].buttons, ui::Buttons::yes_no);
  EXPECT_NE(host.post_editor(), nullptr);
  answers = {ui::answer_yes};
  editor().post_editor_close_button_clicked();
  EXPECT_EQ(host.post_editor(), nullptr);
  EXPECT_TRUE(main.enabled());

  // Without text it closes at once.
  open_row(0);
  // The first half left two questions in the list; emptied, it shows that a new editor without
  // text closes without asking.
  dialogs.clear();
  editor().post_editor_close_button_clicked();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(host.post_editor(), nullptr);
}

}  // namespace
