// The lookup services of the reference channel end to end: the search button's queries,
// the set-up steps, the answers cut from the fixture pages and their failures.
#include "channels/reference/lookups.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

// Each test drives a lookup in two stages: build_search turns the typed text into a plan, then run
// carries out the plan's entry against the fixture server. The outcome is read back from the
// reader's title and text when an answer was cut, or from host.boxes when it was not.
class LookupsTest : public ChannelRunTest {
 protected:
  LookupsTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    // All four host keys point at the fixture server, so the entries built later carry its address
    // and their requests can be inspected there.
    for (const char* key : {"ipquery", "numberquery", "postcode", "shorturl"})
      write_config_value("hosts", key, server.url(""));
    start_speech(host);
  }
  // Copies the texts in the order the boxes were opened, so comparing the whole list also catches
  // a surplus or missing box.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const HeadlessHost::Box& box : host.boxes) texts.push_back(box.text);
    return texts;
  }
  // The search button's plan for the typed text; choice: the item value of "搜索站点".
  static SearchPlan plan(int site, std::string_view typed, int choice = 1) {
    SearchForm form;
    form.category = category::query;
    form.site = site;
    form.word = typed;
    form.option_value = choice;
    // The position counts from 0 while the item values count from 1: choice 2 gives position 1.
    form.option_position = choice - 1;
    return build_search(form);
  }
  static std::string entry(int site, std::string_view typed, int choice = 1) {
    // A refused text has no entry and yields an empty string here, so a comparison fails with a
    // readable difference instead of reading an empty optional.
    return plan(site, typed, choice).entry.value_or("");
  }
  // The search button's query run as it runs it: the typed text as the display name.
  void query(int site, std::string_view typed, int mode = 1, int choice = 1) {
    const SearchPlan p = plan(site, typed, choice);
    // ASSERT_TRUE only leaves this helper. The calling test goes on, and its next expectations
    // would then see the state left by the previous query.
    ASSERT_TRUE(p.entry) << typed;
    EXPECT_EQ(p.run, SearchPlan::Run::worker);
    host.set_text(HostControl::用户名, typed);
    run(mode, *p.entry, std::string(typed));
  }

  ReaderHost host{reader};
};

TEST_F(LookupsTest, TheSearchButtonsQueriesTestTheTypedText) {
  struct Case {
    int site;
    std::string typed;
    bool accepted;
  };
  // The rows sit on both sides of each limit. Site 10 takes 7 or 11 digits starting with 1, so 8
  // and 10 digits fail; site 13 takes 15 or 18 characters, but not two closing X; site 12 takes
  // six digits, or three or four with a leading 0. Sites 9 and 14 accept an empty text.
  const Case cases[] = {
      {10, "1380013", true},
      {10, "13800138000", true},
      {10, "13800138", false},
      {10, "1380013800", false},
      {10, "2380013", false},
      {10, "138001a", false},
      {13, "11010519491231002X", true},
      {13, "110105491231002", true},
      {13, "1101051949123100", false},
      {13, "1101051949123100XX", false},
      {11, "昆山", true},
      {11, "昆", false},
      {11, "abc", false},
      {12, "215300", true},
      {12, "0512", true},
      {12, "010", true},
      {12, "05123", false},
      {12, "1512", false},
      {12, "21530", false},
      {9, "", true},
      {14, "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plan(c.site, c.typed).refusal.empty(), c.accepted) << c.site << " " << c.typed;
  EXPECT_EQ(plan(10, "23").refusal, "输入内容不正确。请输入要查询的手机号（至少前七位）。");
  EXPECT_EQ(plan(13, "1").refusal, "输入内容不正确。请输入要查询的18位完整身份证号码。");
  EXPECT_EQ(plan(11, "a").refusal, "输入内容不正确。请输入要查询的地区名称。");
  EXPECT_EQ(plan(12, "a").refusal, "输入内容不正确。请输入要查询的区号或邮编。");

  const std::string base = server.url("");
  // Site 12 picks its step from the text: 215300 goes to step2 as a zip, while 0512, with its
  // leading 0, goes to step3 as a zone.
  EXPECT_EQ(entry(12, "215300"),
            "{12}[step2]()" + base + "/post/search.asp?zip=215300&action=zip2area");
  EXPECT_EQ(entry(12, "0512"),
            "{12}[step3]()" + base + "/post/search.asp?action=zone2area&zone=0512");
  // The place name is escaped as GBK, two bytes a character: 昆 is C0 A5 and 山 is C9 BD.
  EXPECT_EQ(entry(11, "昆山"),
            "{11}[step2]()" + base + "/post/search.asp?action=area2zip&area=%C0%A5%C9%BD");
  // Typed marks stay inside the query's field.
  EXPECT_EQ(entry(9, "a.example&x=1"), "{9}[step2]()" + base + "/?IP=a.example%26x%3D1");
  // The option value alone selects the step and page here. The typed address is not part of the
  // entry; it travels in the POST body when the step runs.
  EXPECT_EQ(entry(14, "", 2), "{14}[step3]()" + server.url("/query.php"));
  EXPECT_EQ(entry(14, "", 1), "{14}[step2]()" + server.url("/create.php"));
}

TEST_F(LookupsTest, TheSetUpStepsPrepareTheSearchControls) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"{9}[step1]()", "IP地址/域名", "ip"},
      {"{10}[step1]()", "手机号码", "phone"},
      {"{13}[step1]()", "身份证号码", "identity"},
      {"{11}[step1]()", "地区名称", "postplace"},
      {"{12}[step1]()", "邮政编码/区号", "postalcode"},
  };
  // All rows share one host, so each step has to overwrite the caption and search kind left by the
  // row before it.
  for (const auto& [entry, caption, kind] : cases) {
    run(1, entry, "查询");
    EXPECT_EQ(host.text(HostControl::标签2), caption);
    EXPECT_EQ(host.text(HostControl::搜索), "查询(&Q)");
    EXPECT_EQ(host.search_kind, kind);
    EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
    EXPECT_FALSE(host.enabled(HostControl::搜索站点));
    EXPECT_TRUE(host.enabled(HostControl::用户名));
  }
  // The loop left 搜索站点 disabled, so this step must enable it again as well as fill it.
  run(1, "{14}[step1]()", "短网址解析");
  EXPECT_EQ(host.controls[HostControl::搜索站点].items,
            (std::vector<std::pair<std::string, int>>{{"压缩", 1}, {"还原", 2}}));
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_EQ(host.text(HostControl::标签5), "解析方式");
  EXPECT_EQ(host.text(HostControl::搜索), "生成(&A)");
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_EQ(host.search_kind, "url");
  // Checked last so that it covers all the set-up steps above: none of them may contact the
  // server.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(LookupsTest, EachLookupCutsItsAnswerAndTitlesItWithTheQuery) {
  struct Case {
    int site;
    std::string typed, path, fixture, title, text;
  };
  const Case cases[] = {
      {9, "8.8.8.8", "/", "ip/answer.html", "IP查询_8.8.8.8",
       "IP地址：8.8.8.8\r\n地理位置：美国 加利福尼亚州\r\n数字地址：134744072\r\n"},
      {10, "1380013", "/sj.asp", "mobile/answer.html", "手机归属地查询_1380013",
       "手机号码:1380013归属地:北京卡类型:移动"},
      {13, "11010519491231002X", "/idcard.asp", "identity/answer.html",
       "身份证查询_11010519491231002X",
       "身份证号码:11010519491231002X性别:男出生日期:1949年12月31日"},
      {11, "昆山", "/post/search.asp", "postcode/place.html", "邮编/区号查询_昆山",
       "江苏省苏州市昆山市  215300  0512\r\n"},
      {12, "215300", "/post/search.asp", "postcode/zip.html", "邮编查询_215300",
       "江苏省 苏州市 昆山市\r\n"},
      {12, "0512", "/post/search.asp", "postcode/zone.html", "区号查询_0512", "江苏省 苏州市\r\n"},
  };
  for (const Case& c : cases) {
    // Sites 11 and 12 share one path, so the page is routed anew before each query; otherwise a
    // row would be answered with the previous row's fixture.
    server.route(c.path, FixtureAnswer::ok(channel_fixture("reference", "", c.fixture)));
    query(c.site, c.typed);
    EXPECT_EQ(reader.reader_title, c.title);
    EXPECT_EQ(reader.reader_text, c.text) << c.title;
  }
  EXPECT_TRUE(host.boxes.empty());
  // This must stay ahead of the query below, which would replace the last request. The target
  // belongs to the final row, 0512.
  EXPECT_EQ(server.last_request().target, "/post/search.asp?action=zone2area&zone=0512");

  // Read aloud with mode 2.
  query(10, "1380013", 2);
  EXPECT_EQ(state.speech_text, "手机号码:1380013归属地:北京卡类型:移动");
}

TEST_F(LookupsTest, APageWithoutTheAnswerShowsTheSitesOwnMessage) {
  struct Case {
    int site;
    std::string typed, path, fixture, message;
  };
  // Identical messages for none.html and two_pieces.html show that a page with the wrong number of
  // pieces counts as having no answer. The site 13 row borrows the mobile page, which holds no
  // identity data.
  const Case cases[] = {
      {9, "8.8.8.8", "/", "ip/none.html", "查询当前IP/域名地理位置失败。"},
      {9, "8.8.8.8", "/", "ip/two_pieces.html", "查询当前IP/域名地理位置失败。"},
      {10, "1380013", "/sj.asp", "mobile/none.html", "查询当前手机归属地失败"},
      {13, "11010519491231002X", "/idcard.asp", "mobile/none.html", "查询当前身份证号码信息失败。"},
      {11, "昆山", "/post/search.asp", "postcode/none.html", "查询当前地区的区号/邮政编码失败。"},
      {12, "215300", "/post/search.asp", "postcode/none.html", "查询当前邮政编码所属地失败。"},
      {12, "0512", "/post/search.asp", "postcode/none.html", "查询当前区号所属地失败。"},
  };
  for (const Case& c : cases) {
    server.route(c.path, FixtureAnswer::ok(channel_fixture("reference", "", c.fixture)));
    // Without clearing, the boxes of earlier rows would still be in the list and the exact
    // comparison would fail from the second row on.
    host.boxes.clear();
    query(c.site, c.typed);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{c.message})) << c.fixture;
  }
  // Holds after all rows: a failed lookup opens its box and leaves the reader's text untouched.
  EXPECT_TRUE(reader.reader_text.empty());
}

TEST_F(LookupsTest, ShortAddressesArePostedAndReadWithoutBackslashes) {
  server.route("/create.php",
               FixtureAnswer::ok(channel_fixture("reference", "shorturl", "answer.json")));
  server.route("/query.php",
               FixtureAnswer::ok(channel_fixture("reference", "shorturl", "answer.json")));
  query(14, "http://www.example.com/a?b=1&c=2");
  EXPECT_EQ(server.last_request().method, "POST");
  // The colon, question mark, equals sign and ampersand are escaped but the slashes are not, so
  // the address stays one form field. The title keeps the text as typed.
  EXPECT_EQ(server.last_request().body, "url=http%3A//www.example.com/a%3Fb%3D1%26c%3D2");
  EXPECT_EQ(reader.reader_title, "解析结果_http://www.example.com/a?b=1&c=2");
  EXPECT_EQ(reader.reader_text, "http://t.example/abc");

  // Both routes serve the same answer.json, yet the result differs from the one above: step2 shows
  // the short address and step3 the long one.
  query(14, "http://t.example/abc", 1, 2);
  EXPECT_EQ(server.last_request().target, "/query.php");
  EXPECT_EQ(server.last_request().body, "tinyurl=http%3A//t.example/abc");
  EXPECT_EQ(reader.reader_text, "http://www.example.com/a?b=1");

  // Two kinds of failure are covered: a delivered answer that reports failure, and a bare status
  // 500. The boxes are not cleared beforehand, so the exact list of two also proves that the
  // successful queries opened none.
  server.route("/create.php",
               FixtureAnswer::ok(channel_fixture("reference", "shorturl", "failed.json")));
  server.route("/query.php", FixtureAnswer::status_only(500));
  query(14, "x");
  query(14, "x", 1, 2);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"压缩当前网址失败。", "还原当前网址失败。"}));
}

}  // namespace
