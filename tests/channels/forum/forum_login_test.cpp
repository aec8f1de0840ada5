// The forum's login form and its login request against the forum's fixture answers.
#include <atomic>

#include "tests/channels/forum/forum_test.h"

namespace {

using tessarin::test::RecordedRequest;

// The login entry as the search button builds it: name and password encoded alike.
const std::string login_form =
    "mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&inajax=1&username=tom&"
    "cookietime=1&password=p%26w%3D1%25&quickforward=yes&handlekey=lsi";
// Joined during static initialisation in order of definition, so login_form has to stay above this
// line.
const std::string login_entry = "{1}[dengluzhanghao]()" + login_form;
// Has to match the logout link in home.htm, formhash included: logged_out turns true when the
// handler routed at this target runs.
const std::string logout_target = "/member.php?mod=logging&action=logout&formhash=ef56";

class ForumLoginRun : public ForumTest {
 protected:
  // A logged-out section page on show, then the login request for "tom".
  void SetUp() override {
    ForumTest::SetUp();
    // Routed before the runs below because the second of them fetches page 3.
    server.route(section_path + "3", FixtureAnswer::ok(fixture("section_last.htm")));
    run(1, "{1}[step1]()");
    run(1, section_entry + "3", "综合交流");
    // Row 1 is chosen so that a later selection of row 0 shows that the login moved it.
    view.select_row(1);
  }
  // Mode 2 sends the form held in the entry. The name is passed apart from it, and the channel
  // compares that name with the account the forum reports as logged in.
  HeadlessStep& log_in() { return run(2, login_entry, "tom"); }
  // No level of the history holds the password.
  bool history_without_password() const {
    // Levels count from 1 up to and including depth(). The current entry is held apart from the
    // history, so it is checked on its own after the loop.
    for (int i = 1; i <= model.history.depth(); ++i)
      if (text_contains(model.history.at(i).entry, "password")) return false;
    return !text_contains(model.current_entry, "password");
  }
};

TEST_F(ForumLoginRun, TheFormLeavesTheRowsAndTheHistory) {
  const int depth = model.history.depth();
  const Strings rows = shown_texts();
  HeadlessStep& form = open_row(0);  // "登录后在本版块发帖"
  EXPECT_TRUE(form.events.empty());
  EXPECT_EQ(host.text(HostControl::标签2), "输入或选择用户名");
  EXPECT_EQ(host.text(HostControl::标签3), "密 码");
  EXPECT_EQ(host.text(HostControl::搜索), "登 录(&L)");
  EXPECT_TRUE(host.enabled(HostControl::标签3));
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_EQ(host.loaded_pairs, (Strings{"qyvt"}));
  EXPECT_EQ(host.focus, HostControl::用户名);
  EXPECT_EQ(shown_texts(), rows);
  EXPECT_EQ(model.history.depth(), depth);
  // The one request is the section page from SetUp; opening the form asks the server for nothing.
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ForumLoginRun, AnAcceptedLoginRebuildsThePageBeforeItLoggedIn) {
  const int depth = model.history.depth();
  FixtureAnswer ok = FixtureAnswer::ok(fixture("login_ok.xml"), "text/xml");
  // The client keeps the pair and drops the attribute: the next request carries "qyvt_auth=t0k"
  // without "; path=/".
  ok.headers.push_back({"Set-Cookie", "qyvt_auth=t0k; path=/"});
  server.route("/member.php", ok);
  // Takes the place of the logged-out page at the same target, so row 0 changes from 登录后在本版块发帖 to
  // 在本版块发帖 only if the page is fetched again.
  server.route(section_path + "3", FixtureAnswer::ok(fixture("section.htm")));
  log_in();
  const std::vector<RecordedRequest> sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/member.php");
  // The password p&w=1% travels as p%26w%3D1%25. Encoding the entry a second time would send
  // %2526, and decoding it would split the field at the "&".
  EXPECT_EQ(sent[0].body, login_form);  // "&", "=" and "%" of the password stay encoded
  EXPECT_EQ(host.accepted_logins, 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "登录成功！\r\n点击“确定”后将为您跳转到登录前页面。");
  EXPECT_EQ(host.boxes[0].title, "恭喜您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::information);
  // The page fetched afresh with the forum's cookie, now logged in, row 0 selected.
  EXPECT_EQ(server.last_request().target, section_path + "3");
  EXPECT_EQ(server.last_request().header("Cookie"), "qyvt_auth=t0k");
  EXPECT_EQ(shown_texts()[0], "在本版块发帖");
  EXPECT_EQ(view.selected, 0);
  // The fresh page takes over the current level instead of adding one, so going back does not pass
  // through the logged-out copy.
  EXPECT_EQ(model.history.depth(), depth);
  EXPECT_TRUE(text_contains(model.history.top().page_text, "退出"));
  EXPECT_TRUE(history_without_password());
}

TEST_F(ForumLoginRun, RefusedFailedAndAlreadyLoggedIn) {
  struct Case {
    std::string answer;  // a fixture, or empty for a failed request
    std::string name, text, title;
  };
  // Titles are compared exactly: the first ends in an ASCII colon, the others in a full-width one.
  // The last case passes 李四, the account login_other.xml reports, so the channel warns instead of
  // offering a logout.
  const Case cases[] = {
      {"login_refused.xml", "tom", "登录失败，您还可以尝试 4 次。", "Tessarin提醒您:"},
      {"login_failed.xml", "tom", "登录当前账号失败。", "Tessarin提醒您："},
      {"", "tom", "登录当前账号失败。", "Tessarin提醒您："},
      {"login_other.xml", "李四", "相同账号已经登录。", "Tessarin提醒您："},
  };
  const Strings rows = shown_texts();
  for (const Case& c : cases) {
    // Emptied for each case, so that the count of one box below belongs to this answer alone.
    host.boxes.clear();
    server.route("/member.php", c.answer.empty() ? FixtureAnswer::status_only(503)
                                                 : FixtureAnswer::ok(fixture(c.answer)));
    const size_t requests = server.request_count();
    run(2, login_entry, c.name);
    ASSERT_EQ(host.boxes.size(), 1u) << c.text;
    EXPECT_EQ(host.boxes[0].text, c.text);
    EXPECT_EQ(host.boxes[0].title, c.title);
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
    EXPECT_EQ(server.request_count(), requests + 1);  // the login alone
  }
  EXPECT_EQ(host.accepted_logins, 0);
  EXPECT_EQ(shown_texts(), rows);
}

TEST_F(ForumLoginRun, AnotherAccountIsLoggedOutOnlyOnYes) {
  // Shared by the two handlers and the test body, and atomic in case the server answers on its own
  // thread. The handlers hold it by reference, so no request may reach them after the test ends.
  std::atomic<bool> logged_out{false};
  server.route("/member.php", [&](const RecordedRequest&) {
    return FixtureAnswer::ok(fixture(logged_out ? "login_ok.xml" : "login_other.xml"));
  });
  server.route(logout_target, [&](const RecordedRequest&) {
    logged_out = true;
    return FixtureAnswer::ok("ok");
  });
  server.route("/", FixtureAnswer::ok(fixture("home.htm")));

  // No: that account stays.
  host.box_answers = {box_no};
  // The name is tom and the forum reports 李四, so the channel asks instead of giving the warning
  // that a matching name gets.
  log_in();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "程序检测到用户名为“李四”的账号已经登录，要想登录其他账号必须先注销此账号。\r\n"
            "是否现在注销？");
  EXPECT_EQ(host.boxes[0].title, "账号登录：");
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_EQ(posts().size(), 1u);
  EXPECT_FALSE(logged_out);

  // Yes: the home page's logout link, then the login again, accepted.
  host.boxes.clear();
  host.box_answers = {box_yes};
  server.route(section_path + "3", FixtureAnswer::ok(fixture("section.htm")));
  log_in();
  EXPECT_TRUE(logged_out);
  // One login from the round answered No, then two from this round: the one that finds 李四 and the
  // one repeated after the logout.
  EXPECT_EQ(posts().size(), 3u);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].title, "恭喜您：");
  EXPECT_EQ(host.accepted_logins, 1);
  EXPECT_EQ(shown_texts()[0], "在本版块发帖");
}

TEST_F(ForumLoginRun, AForumThatNeverLogsOutEndsTheLoop) {
  server.route("/member.php", FixtureAnswer::ok(fixture("login_other.xml")));
  server.route(logout_target, FixtureAnswer::ok("ok"));
  server.route("/", FixtureAnswer::ok(fixture("home.htm")));
  // More answers than the loop can use, so that the channel's own limit ends it and not a lack of
  // answers.
  host.box_answers = std::vector<int>(10, box_yes);
  log_in();
  EXPECT_EQ(posts().size(), 4u);  // the first request and three after a logout
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "登录当前账号失败。");
  EXPECT_EQ(host.accepted_logins, 0);
}

TEST_F(ForumLoginRun, AnEndedLoginStoresNoAccount) {
  server.route("/member.php", FixtureAnswer::ok(fixture("login_ok.xml")));
  // Ends the running step from inside the answer, so an accepted login arrives for a step that is
  // already over; it must neither count as accepted nor show a box.
  server.route("/member.php", [this](const RecordedRequest&) {
    steps.back()->end();  // a new step started while the forum answered
    return FixtureAnswer::ok(fixture("login_ok.xml"));
  });
  log_in();
  EXPECT_EQ(host.accepted_logins, 0);
  EXPECT_TRUE(host.boxes.empty());
}

}  // namespace
