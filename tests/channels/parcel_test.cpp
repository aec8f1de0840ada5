// The parcel tracking of the reference channel end to end: the carriers from the shipped
// menu file, the query with its two credential pairs, the events as one text, and the
// remembered parcels.
#include "channels/reference/parcel.h"

#include <gtest/gtest.h>

#include "channels/reference/query_channel.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

namespace {

using tessarin::test::FixtureAnswer;
using tessarin::test::RecordedRequest;

std::string fixture(std::string_view name) {
  return channel_fixture("reference", "express", name);
}

class ParcelTest : public ChannelRunTest {
 protected:
  ParcelTest() : ChannelRunTest(category::query, query_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    write_config_value("hosts", "express", server.url(""));
    // The tests' own credentials: the defaults are the service's and stay out of tests.
    write_config_value("settings", "expressid1", "111111");
    write_config_value("settings", "expresssecret1", "first");
    write_config_value("settings", "expressid2", "222222");
    write_config_value("settings", "expresssecret2", "second");
    start_speech(host);
    choose_site("快递查询", 5);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "快递查询") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The search button's query for the typed text and the carrier at that index.
  void query(std::string_view typed, int carrier, int mode = 1) {
    host.set_current(HostControl::搜索站点, carrier);
    host.set_text(HostControl::用户名, typed);
    const std::string entry = search_button_entry(category::query, 5, typed, carrier, carrier);
    ASSERT_FALSE(entry.empty()) << typed;
    run(mode, entry);
  }
  // The search button's refusal of the typed text with the first carrier; empty when none.
  static std::string refusal(std::string_view typed) {
    SearchForm form;
    form.category = category::query;
    form.site = 5;
    form.word = typed;
    form.option_value = form.option_position = 0;
    return build_search(form).refusal;
  }

  ReaderHost host{reader};
};

TEST_F(ParcelTest, TheSetUpOffersTheShippedCarriersAndTheRememberedParcels) {
  run(1, "{5}[step1]()");
  const auto& items = host.controls[HostControl::搜索站点].items;
  ASSERT_GE(items.size(), 8u);
  EXPECT_EQ(items[0], (std::pair<std::string, int>{"顺丰速运", 0}));
  EXPECT_EQ(items[7].first, "邮政包裹：  国内邮政包裹及挂号信");
  EXPECT_EQ(host.value(HostControl::搜索站点), 0);
  EXPECT_EQ(host.text(HostControl::标签2), "输入快递单号");
  EXPECT_EQ(host.text(HostControl::标签5), "快递公司");
  EXPECT_EQ(host.text(HostControl::搜索), "查询(&Q)");
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  EXPECT_TRUE(host.enabled(HostControl::搜索站点));
  EXPECT_EQ(host.search_kind, "(#infomation#)express");

  // The search button takes the carrier of the item chosen in "搜索站点".
  EXPECT_EQ(search_button_entry(category::query, 5, "SF1234567890", 0, 0),
            "{5}[step2]()&com=shunfeng&nu=SF1234567890");
  EXPECT_EQ(search_button_entry(category::query, 5, "SF1234567890 - 顺丰速运", 2, 2),
            "{5}[step2]()&com=yuantong&nu=SF1234567890");
  for (std::string_view refused : {"1234", "12345 -", "12 345", "SF123&x=1", ""})
    EXPECT_EQ(refusal(refused), parcel_refusal) << refused;
  EXPECT_EQ(refusal("SF1234567890"), "");
  EXPECT_EQ(parcel_refusal, "输入内容不正确。请输入要查询的完整快递单号。");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(ParcelTest, TheEventsAreReadLastFirstAndTheParcelIsRemembered) {
  server.route("/", [](const RecordedRequest& r) {
    return FixtureAnswer::ok(text_contains(r.target, "secret=second") ? fixture("track.json")
                                                                      : fixture("failed.json"));
  });
  run(1, "{5}[step1]()");
  // Another list in between, with its own rows and arrays, leaves the carriers alone.
  model.begin_list_page(1);
  for (const char* name : {"甲", "乙", "丙"}) model.append_list_row(name, "{1}[step2]()x", name);
  host.row_array(RowArray::side_entries) = {"x"};
  query("SF1234567890", 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/?id=111111&secret=first&type=json&com=shunfeng&nu=SF1234567890");
  EXPECT_EQ(requests[1].target, "/?id=222222&secret=second&type=json&com=shunfeng&nu=SF1234567890");
  EXPECT_EQ(reader.reader_title, "快递查询_SF1234567890 - 顺丰速运");
  EXPECT_EQ(reader.reader_text,
            "    已揽收。  时间：2023-01-04 20:00:00\r\n"
            "    派送中。  时间：2023-01-05 09:00:00\r\n"
            "    已签收，签收人：本人。  时间：2023-01-05 18:00:00\r\n");
  EXPECT_EQ(model.last_list_link, "SF1234567890 - 顺丰速运，0");
  EXPECT_EQ(config_cipher_value(1, "infomation", "express"), "SF1234567890 - 顺丰速运，0#||#");
  EXPECT_TRUE(host.text(HostControl::用户名).empty());
  EXPECT_TRUE(host.boxes.empty());

  // The same number with another carrier is a second parcel; with its own carrier again it
  // moves to the front once. A typed carrier is replaced by the chosen one.
  query("SF1234567890 - 顺丰速运", 1);
  EXPECT_EQ(model.last_list_link, "SF1234567890 - 申通快递，1");
  query("SF1234567890 - 顺丰速运", 0, 2);
  EXPECT_EQ(model.last_list_link, "SF1234567890 - 顺丰速运，0");
  EXPECT_TRUE(text_contains(state.speech_text, "已签收")) << state.speech_text;
  EXPECT_EQ(config_cipher_value(1, "infomation", "express"),
            "SF1234567890 - 顺丰速运，0#||#SF1234567890 - 申通快递，1#||#");

  // Both pairs failing: the warning, and the parcel is remembered all the same.
  server.route("/", FixtureAnswer::ok(fixture("failed.json")));
  reader.reader_text.clear();
  query("YT9876543210", 2);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "查询当前快递单号失败。");
  EXPECT_TRUE(reader.reader_text.empty());
  EXPECT_TRUE(config_cipher_value(1, "infomation", "express")
                  .starts_with("YT9876543210 - 圆通速递，2#||#"));
}

// The carrier code comes from the menu file through its one read: while the file is missing
// or damaged the search button names it instead of sending a query without a carrier.
TEST_F(ParcelTest, TheSearchNamesABrokenMenuFileInsteadOfQuerying) {
  const std::filesystem::path menus = program_path("\\appdata\\Item.dat");
  ASSERT_FALSE(search_button_entry(category::query, 5, "SF1234567890", 0, 0).empty());
  std::filesystem::remove(menus);
  SearchForm form;
  form.category = category::query;
  form.site = 5;
  form.word = "SF1234567890";
  form.option_value = form.option_position = 0;
  const SearchPlan plan = build_search(form);
  EXPECT_FALSE(plan.entry);
  EXPECT_EQ(plan.refusal, "找不到数据文件：" + path_to_gbk(menus));
  EXPECT_EQ(plan.focus, SearchPlan::Focus::option);
}

TEST_F(ParcelTest, TheStoreKeepsTheNewestElevenDistinctParcels) {
  for (int k = 0; k < 14; ++k) remember_parcel("P" + std::to_string(k) + " - 顺丰速运，0");
  remember_parcel("P12 - 顺丰速运，0");
  const std::vector<std::string> stored =
      text_split(config_cipher_value(1, "infomation", "express"), "#||#");
  ASSERT_EQ(stored.size(), 11u);
  EXPECT_EQ(stored[0], "P12 - 顺丰速运，0");
  EXPECT_EQ(stored[1], "P13 - 顺丰速运，0");
  EXPECT_EQ(stored[10], "P3 - 顺丰速运，0");
}

}  // namespace
