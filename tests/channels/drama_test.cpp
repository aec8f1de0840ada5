// The TV-drama plots of the reference channel end to end: the set-up, the search with one
// or several dramas, a drama's plot list with its three fixed rows, and a plot's text.
#include "channels/reference/drama.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "drama", name);
}

class DramaTest : public ChannelRunTest {
 protected:
  DramaTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    write_config_value("hosts", "drama", server.url(""));
    start_speech(host);
    // The number given here is the group that the channel's entries carry as "{26}".
    choose_site("剧情查询", 26);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "剧情查询") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> entries() const { return model.row_entries(); }

  ReaderHost host{reader};
};

TEST_F(DramaTest, TheSetUpMakesTheColumnAndKeepsTheRows) {
  HeadlessStep& earlier = run(1, "{1}[step2]()x", "旧");
  earlier.append_list_row("旧剧", "{26}[juqing]()x", "旧剧");
  // The set-up runs twice because a column added without clearing the old one would show only the
  // second time, as two columns of 260.
  for (int k = 0; k < 2; ++k) run(1, "{26}[step1]()");
  EXPECT_EQ(names(), (std::vector<std::string>{"旧剧"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"标题", 260}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_EQ(host.text(HostControl::标签2), "输入查询内容");
  EXPECT_EQ(host.text(HostControl::搜索), "查询");
  EXPECT_EQ(host.search_kind, "drama");
  EXPECT_FALSE(shown(ListMenuItem::copy_title));
  EXPECT_EQ(server.request_count(), 0u);
  // This site takes the word in GBK, two bytes a character: "大" is B4 F3, "宅" D5 AC and "门" C3 C5.
  // The blank becomes "%20" and the digit stays as it is, whereas the documents site gets UTF-8
  // and keeps its blanks.
  EXPECT_EQ(query_search_entry(26, "大宅门 2"),
            "‘9’{26}[sousuo]()" + server.url("/search.asp?KeyWords=%B4%F3%D5%AC%C3%C5%20") +
                "2&KeyType=2");
}

TEST_F(DramaTest, TheSearchListsDramasOrTheOneItFoundOrSaysNone) {
  server.route("/search.asp", FixtureAnswer::ok(fixture("results.html")));
  HeadlessStep& several = run(1, query_search_entry(26, "大宅门"));
  EXPECT_EQ(names(), (std::vector<std::string>{"大宅门", "大宅门续集"}));
  EXPECT_EQ(entries()[1], "{26}[juqing]()" + server.url("/jq1.asp?id=102"));
  EXPECT_TRUE(host.enabled(HostControl::超级列表框1));
  EXPECT_EQ(several.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  // The plot list, then Back re-cuts the search page with the same focus event.
  server.route("/jq1.asp", FixtureAnswer::ok(fixture("plots.html")));
  open_row(1);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"剧集概述", "演职员表", "播出时间", "第1集", "第2集"}));
  // The drama was opened with id 102, while the plot links on the fixture page carry 101. The
  // difference shows where each id comes from: the fixed rows take it from the opened address, the
  // plots from the page's links.
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"{26}[step8]()" + server.url("/jq3.asp?id=102&tid=3"),
                                      "{26}[step8]()" + server.url("/jq1.asp?id=102&tid=1"),
                                      "{26}[step8]()" + server.url("/jq4.asp?id=102&tid=4"),
                                      "{26}[step8]()" + server.url("/jq2.asp?id=101&ep=1"),
                                      "{26}[step8]()" + server.url("/jq2.asp?id=101&ep=2")}));
  const size_t requests = server.request_count();
  HeadlessStep& back_step = back();
  EXPECT_EQ(names().size(), 2u);
  // Back selects the row the plot list was opened from, not the first one.
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(back_step.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  EXPECT_EQ(server.request_count(), requests);

  server.route("/search.asp", FixtureAnswer::ok(fixture("single.html")));
  run(1, query_search_entry(26, "大宅门"));
  EXPECT_EQ(names(), (std::vector<std::string>{"大宅门"}));
  // The search address has no id, so the 101 of this single row can only come from the answered
  // page.
  EXPECT_EQ(entries()[0], "{26}[juqing]()" + server.url("/jq1.asp?id=101"));

  server.route("/search.asp", FixtureAnswer::ok(fixture("results_empty.html")));
  HeadlessStep& empty = run(1, query_search_entry(26, "x"));
  EXPECT_TRUE(names().empty());
  // A result page without a match still counts as a list and sends focus 1. Only the page of the
  // next case, which is no result list, brings the box and focus -1.
  EXPECT_EQ(empty.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
  // The result list without a match: an empty list, no word.
  EXPECT_TRUE(host.boxes.empty());

  server.route("/search.asp", FixtureAnswer::ok(fixture("none.html")));
  HeadlessStep& none = run(1, query_search_entry(26, "x"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            " 抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。");
  EXPECT_EQ(none.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));

  // A plot page without plot links keeps the three fixed rows.
  server.route("/jq1.asp", FixtureAnswer::ok(fixture("none.html")));
  run(1, "{26}[juqing]()" + server.url("/jq1.asp?id=7"));
  EXPECT_EQ(names(), (std::vector<std::string>{"剧集概述", "演职员表", "播出时间"}));
  // The page offers no links here, so the id 7 must be taken from the address of the run.
  EXPECT_EQ(entries()[0], "{26}[step8]()" + server.url("/jq3.asp?id=7&tid=3"));
}

TEST_F(DramaTest, APlotTextIsCutFromItsPageAndTitledWithTheDrama) {
  server.route("/jq2.asp", FixtureAnswer::ok(fixture("plot_select.html")));
  server.route("/jq3.asp", FixtureAnswer::ok(fixture("plot_info.html")));
  run(1, "{26}[step8]()" + server.url("/jq2.asp?id=101&ep=1"), "第1集");
  // The title joins the row's name and the drama's with "_". The run is given only "第1集", so the
  // drama's name has to be found elsewhere than in its arguments.
  EXPECT_EQ(reader.reader_title, "第1集_大宅门");
  EXPECT_TRUE(text_contains(reader.reader_text, "第一集讲的是白家。")) << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "白景琦出生。")) << reader.reader_text;
  // The fixture holds this phrase outside the plot, so finding it would mean that the cut reached
  // too far.
  EXPECT_FALSE(text_contains(reader.reader_text, "不应读到")) << reader.reader_text;

  run(2, "{26}[step8]()" + server.url("/jq3.asp?id=101&tid=3"), "剧集概述");
  EXPECT_EQ(reader.reader_title, "剧集概述_大宅门");
  // Mode 2 hands the text to speech, so it is looked for there and not in the reader, though the
  // reader's title is set in both modes.
  EXPECT_TRUE(text_contains(state.speech_text, "共四十集。")) << state.speech_text;

  // No answer is routed for this path, so the plot cannot be fetched. The single box below also
  // shows that the two plots read before raised none.
  run(1, "{26}[step8]()" + server.url("/jq4.asp?id=101&tid=4"), "播出时间");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, " 获取数据失败。");
}

}  // namespace
