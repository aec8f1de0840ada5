#include "channels/chatroom/chat_room_channel.h"

#include <gtest/gtest.h>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"

namespace {

constexpr std::string_view room_head = "‘1’【YY】$111$!@@!{3}[step8]()";
constexpr std::string_view no_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

class ChatRoomTest : public ChannelRunTest {
 protected:
  ChatRoomTest() : ChannelRunTest(category::chat_room, chat_room_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    write_room_file(channel_fixture("chat", "", "YY.txt"));
    // Without its trailing "/": the room goes after the host's own.
    write_site_setting(site_setting::chat_room_web, "https://www.yy.example.com");
    model.play_sound = [this](std::string_view cue) { cues.emplace_back(cue); };
    start_speech(host);
    choose_site("YY", 3);
  }
  static void write_room_file(std::string_view text) {
    ASSERT_TRUE(rewrite_encrypted_text(ensure_program_path("\\AppData\\YY.dat"),
                                       data_password("Chat"), text));
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "YY") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::string room(std::string_view number) const {
    return std::string(room_head) + std::string(number);
  }

  ReaderHost host{reader};
  std::vector<std::string> cues;
};

using enum ListMenuItem;
constexpr ListMenuItem room_items[] = {open_with,  open_in_program,  open_alternate, details,
                                       ctrl_enter, ctrl_shift_enter, copy_title,     copy_url};

TEST_F(ChatRoomTest, MenuThenRoomListThenBackWithoutReadingTheFile) {
  host.set_enabled(HostControl::密码, true);
  run(1, "{3}[step1]()");
  EXPECT_EQ(names(), (std::vector<std::string>{"官方推荐"}));
  EXPECT_EQ(model.row_entries(), (std::vector<std::string>{"$111${3}[step2]()"}));
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{{"", 100}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(host.text(HostControl::标签2), "输入搜索内容");
  EXPECT_EQ(host.text(HostControl::搜索), "搜 索");
  EXPECT_TRUE(host.enabled(HostControl::搜索));
  EXPECT_FALSE(host.enabled(HostControl::密码));
  EXPECT_FALSE(host.enabled(HostControl::标签3));
  EXPECT_EQ(host.search_kind, "chat");
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  for (ListMenuItem item : room_items) EXPECT_FALSE(shown(item));
  EXPECT_FALSE(shown(add_to_favourites));

  open_row(0);
  // The first line is no room; the last "，" ends a name; a line without "，" is all number
  // up to its "【"; a line without "【" after its "，" has no number. Both are rooms all the
  // same, though the frame shows no row without a title or an address elsewhere.
  EXPECT_EQ(names(), (std::vector<std::string>{"读书会", "音乐，点播厅", "", "无号房间"}));
  EXPECT_EQ(model.row_entries(),
            (std::vector<std::string>{room("10001"), room("10002"), room("20003"), room("")}));
  EXPECT_EQ(view.columns,
            (std::vector<std::pair<std::string, int>>{{"聊天室", 270}, {"节目预告", 270}}));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(model.open_caption, "进入\tEnter");
  for (ListMenuItem item : room_items) EXPECT_TRUE(shown(item));
  EXPECT_TRUE(shown(add_to_favourites));
  EXPECT_FALSE(shown(delete_row));
  EXPECT_FALSE(shown(delete_all));

  // Back to the room list from a search rebuilds it from its page text: the file is gone.
  view.select_row(2);
  run(1, "{3}[sousuo]()读书", "读书");
  std::filesystem::remove(program_path("\\AppData\\YY.dat"));
  back();
  EXPECT_EQ(names().size(), 4u);
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(cues.size(), 4u);
}

TEST_F(ChatRoomTest, EnterOpensTheClientLinkAndTheWebVersionThePage) {
  run(1, "{3}[step1]()");
  open_row(0);
  open_row(1);
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"yy://join:room_id=10002"}));
  EXPECT_EQ(model.current_entry, room("10002"));
  // "网页版" (mode 2) opens the platform's page for the same room.
  run(2, model.current_entry, model.current_display_name);
  EXPECT_EQ(host.browser_addresses.back(), "https://www.yy.example.com/10002");
  EXPECT_EQ(names().size(), 4u);
  // Entering records nothing.
  EXPECT_FALSE(std::filesystem::exists(program_path("\\userdata\\YY数据.txt")));
}

TEST_F(ChatRoomTest, SearchReadsTheFirstLineAndMatchesNumbers) {
  run(1, "{3}[step1]()");
  const struct {
    const char* word;
    std::vector<std::string> names;
  } cases[] = {
      {"官方", {"YY 官方推荐"}},   // only the first line holds it
      {"0002", {"音乐，点播厅"}},  // part of a room number
      {"2000", {""}},              // "20003【无名房间】": a room without a name
      {"房间", {"", "无号房间"}},
  };
  for (const auto& c : cases) {
    HeadlessStep& found = run(1, "{3}[sousuo]()" + std::string(c.word), c.word);
    EXPECT_EQ(names(), c.names) << c.word;
    EXPECT_EQ(view.selected, -1) << c.word;
    EXPECT_EQ(found.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));
    EXPECT_EQ(model.open_caption, "进入\tEnter");
    EXPECT_TRUE(shown(details));
    EXPECT_FALSE(shown(add_to_favourites));
    EXPECT_FALSE(shown(delete_row));
  }
  EXPECT_EQ(model.row_entries()[0], room("20003"));
  EXPECT_TRUE(host.boxes.empty());

  const int depth = model.history.depth();
  HeadlessStep& empty = run(1, "{3}[sousuo]()没有", "没有");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(empty.events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, no_result);
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(model.history.depth(), depth + 1);
  // Back returns to the search it came from, its rows shown once.
  back();
  EXPECT_EQ(names(), (std::vector<std::string>{"", "无号房间"}));
}

TEST_F(ChatRoomTest, AMissingRoomFileIsNamedAndGivesAnEmptyListAndNoSearchResult) {
  const std::string file = path_to_gbk(program_path("\\AppData\\YY.dat"));
  std::filesystem::remove(program_path("\\AppData\\YY.dat"));
  run(1, "{3}[step1]()");
  open_row(0);
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "找不到数据文件：" + file);
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(cues.size(), 2u);
  run(1, "{3}[sousuo]()读书", "读书");
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[1].text, "找不到数据文件：" + file);
  EXPECT_EQ(host.boxes[2].text, no_result);
}

TEST_F(ChatRoomTest, AnEmptyOrDamagedRoomFileIsNamedAndItsRoomsStay) {
  const std::string file = path_to_gbk(program_path("\\AppData\\YY.dat"));
  write_room_file("");
  run(1, "{3}[step1]()");
  open_row(0);
  EXPECT_TRUE(names().empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "数据文件已损坏：" + file);
  // The text behind a zero byte is lost to the reader.
  write_room_file(std::string("房间\r\n读书会，10001【x】\r\n") + '\0' + "音乐，10002【y】");
  run(1, "{3}[step1]()");
  open_row(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"读书会"}));
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "数据文件已损坏：" + file);
}

}  // namespace
