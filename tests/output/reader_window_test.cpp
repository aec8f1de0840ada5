// The reader window driven through its keys, menus and link list; saving real files.
#include "output/reader_window.h"

#include <gtest/gtest.h>

#include "tests/output/output_fixture.h"

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

// Virtual-key codes of letters equal their ASCII capitals: 0x54 is T and 0x57 is W.
constexpr int vk_t = 0x54, vk_w = 0x57;

// Builds the window over a ReaderState that tests edit and then hand over with
// main_label1_feedback_event. The hooks record sound cues and count folder requests, so their
// effects can be asserted.
class ReaderTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    state.reader_title = "新闻_今日要闻";
    state.reader_text = "第一行\r\n原文 http://example.org/news\r\n第三行";
    // Each entry is title<link>address; the list shows the title followed by 链接, and the copy keys
    // take the two parts separately.
    state.reader_links = {"甲站<link>http://a.example/1", "乙站<link>http://b.example/2"};
    reader = std::make_unique<ReaderWindow>(
        state, ReaderHooks{[this](std::string_view cue) { cues.emplace_back(cue); },
                           [this] { ++folder_openings; }, [this] { ++folder_questions; }});
  }
  void TearDown() override {
    reader.reset();
    OutputTest::TearDown();
  }

  std::vector<std::string> link_rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < reader->链接框.row_count(); ++r) rows.push_back(reader->链接框.cell(r, 0));
    return rows;
  }
  // Closes the window by a key of the text and tells whether it went.
  bool closes_on(int vk, int modifiers) {
    // Hands over again each time, because an earlier key may have closed the window. Events are
    // processed before open is read, so a close still queued counts.
    reader->main_label1_feedback_event();
    reader->正文框.send_key(vk, modifiers);
    ui::process_events();
    return !reader->open();
  }

  ReaderState state;
  std::unique_ptr<ReaderWindow> reader;
  std::vector<std::string> cues;
  int folder_openings = 0, folder_questions = 0;
};

TEST_F(ReaderTest, TheHandOverOpensTheWindowAndALaterOneRefillsItInPlace) {
  // The wrap setting is read when the window opens, so it has to be stored before the hand-over.
  write_config_value("settings", "line", "1");
  reader->main_label1_feedback_event();
  ASSERT_TRUE(reader->open());
  EXPECT_TRUE(ui::Window::find("新闻_今日要闻 - Tessarin").valid());
  EXPECT_EQ(reader->正文框.text(), state.reader_text);
  EXPECT_EQ(link_rows(), (std::vector<std::string>{"甲站 链接", "乙站 链接"}));
  EXPECT_TRUE(reader->链接框.enabled());
  EXPECT_TRUE(reader->正文框.word_wrap());
  EXPECT_TRUE(reader->自动换行.checked());
  EXPECT_EQ(reader->打开所在行链接.caption(), "打开当前所在行链接\tCtrl+Enter");
  EXPECT_EQ(reader->打开链接.caption(), "打开\tEnter");
  EXPECT_EQ(reader->复制链接标题.caption(), "复制链接标题\tCtrl+T");
  EXPECT_EQ(reader->复制链接地址.caption(), "复制链接地址\tCtrl+W");

  // A text without links, with the wrap setting changed meanwhile: the same window.
  const ui::Window first = reader->window3;
  write_config_value("settings", "line", "0");
  state.reader_title = "歌词_一";
  state.reader_text = "没有链接";
  state.reader_links.clear();
  reader->main_label1_feedback_event();
  // The caption changes, so the equal native handle is what shows that the window was refilled and
  // not recreated.
  EXPECT_EQ(reader->window3.native(), first.native());
  EXPECT_EQ(reader->window3.caption(), "歌词_一 - Tessarin");
  EXPECT_EQ(reader->正文框.text(), "没有链接");
  EXPECT_TRUE(link_rows().empty());
  EXPECT_FALSE(reader->链接框.enabled());
  // The stored setting is now 0, yet wrapping stays on: a refill does not apply it again.
  EXPECT_TRUE(reader->正文框.word_wrap());

  // Links again enable the list.
  state.reader_links = {"丙<link>http://c.example/"};
  reader->main_label1_feedback_event();
  EXPECT_TRUE(reader->链接框.enabled());
  EXPECT_EQ(link_rows(), (std::vector<std::string>{"丙 链接"}));
}

TEST_F(ReaderTest, EnterBackspaceOrSpaceInTheTextCloseTheWindow) {
  const struct {
    int vk, modifiers;
    bool closes;
  } keys[] = {
      {ui::vk::enter, 0, true},
      {ui::vk::back, 0, true},
      {ui::vk::space, 0, true},
      {ui::vk::enter, ui::mod_shift, false},
      {ui::vk::space, ui::mod_ctrl, false},
  };
  // Only the bare keys close; with Shift or Ctrl the window stays open, and the next hand-over
  // refills it.
  for (const auto& k : keys) EXPECT_EQ(closes_on(k.vk, k.modifiers), k.closes) << k.vk;
  reader->main_label1_feedback_event();
  reader->关闭.send_key(ui::vk::enter, 0);
  EXPECT_FALSE(reader->open());
  reader->main_label1_feedback_event();
  reader->window3.request_close();
  EXPECT_FALSE(reader->open());
}

TEST_F(ReaderTest, CtrlEnterOpensTheAddressOfTheCaretLineOnly) {
  reader->main_label1_feedback_event();
  // The caret starts on the first line, which holds no address, so a message appears and no cue is
  // played.
  reader->正文框.send_key(ui::vk::enter, ui::mod_ctrl);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前所在行没有可以打开的链接。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您:");
  EXPECT_TRUE(cues.empty());
  // The caret on the second line, after "原文 ".
  reader->正文框.set_caret_position(7);
  // Positions count characters, so 7 lies past the three of 第一行 and its line break, within the
  // second line. The address is picked out of the line without the words before it.
  reader->正文框.send_key(ui::vk::enter, ui::mod_ctrl);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\click.wav"}));
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://example.org/news"}));
  EXPECT_TRUE(reader->open());
}

TEST_F(ReaderTest, TheLinkListCopiesAndOpensItsLinksAndBackspaceReturnsToTheText) {
  reader->main_label1_feedback_event();
  // Without a selected link the copy keys leave the clipboard alone.
  ui::set_clipboard_text("旧");
  // The list has rows but none is selected until it gets the focus, so the old clipboard text must
  // survive.
  reader->链接框.send_key(vk_t, ui::mod_ctrl);
  EXPECT_EQ(ui::clipboard_text(), "旧");
  reader->链接框.set_focus();
  ui::process_events();
  EXPECT_EQ(reader->链接框.selected(), 0);  // the focus selects the first link
  reader->链接框.set_selected(1);
  reader->链接框.send_key(vk_t, ui::mod_ctrl);
  EXPECT_EQ(ui::clipboard_text(), "乙站");
  reader->链接框.send_key(vk_w, ui::mod_ctrl);
  EXPECT_EQ(ui::clipboard_text(), "http://b.example/2");
  reader->链接框.send_key(ui::vk::apps, 0);
  EXPECT_TRUE(reader->链接操作.shown());
  reader->链接操作.close();
  reader->链接框.send_key(ui::vk::enter, 0);
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://b.example/2"}));
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\click.wav"}));
  // The clipboard holds the address at this point, so reading the title back shows that the menu
  // entry works like its key.
  reader->复制链接标题.trigger();
  EXPECT_EQ(ui::clipboard_text(), "乙站");
  reader->链接框.send_key(ui::vk::back, 0);
  ui::process_events();
  EXPECT_TRUE(reader->正文框.has_focus());
}

TEST_F(ReaderTest, CopyTakesTheSelectionOrAllAndAppendCopyAddsALine) {
  reader->main_label1_feedback_event();
  reader->reader_menu_copy_selected();
  EXPECT_EQ(ui::clipboard_text(), state.reader_text);
  reader->正文框.select(0, 3);
  ui::set_clipboard_text("前");
  reader->reader_menu_append_copy_selected();
  EXPECT_EQ(ui::clipboard_text(), "前\r\n第一行");
  reader->正文框.select(0, 0);
  // An empty selection appends the whole text after a line break, and what was collected so far
  // stays in front.
  reader->reader_menu_append_copy_selected();
  EXPECT_EQ(ui::clipboard_text(), "前\r\n第一行\r\n" + state.reader_text);
}

TEST_F(ReaderTest, TheWrapBoxIsStored) {
  reader->main_label1_feedback_event();
  EXPECT_FALSE(reader->正文框.word_wrap());
  reader->自动换行.click();
  EXPECT_EQ(read_config_value("settings", "line"), "1");
  EXPECT_TRUE(reader->正文框.word_wrap());
  reader->自动换行.click();
  EXPECT_EQ(read_config_value("settings", "line"), "0");
  EXPECT_FALSE(reader->正文框.word_wrap());
}

TEST_F(ReaderTest, SaveAsWritesTheTextAndRemembersTheFolder) {
  state.reader_title = "问答: 何时?";
  reader->main_label1_feedback_event();
  const fs::path target = folder.path() / platform::gbk_to_utf8("问答.txt");
  // The answer is queued before the command, since the dialog takes it while the command runs. The
  // path is passed in GBK, whereas the file name on disk is UTF-8.
  answers.push_back({ui::answer_ok, path_to_gbk(target)});
  reader->reader_menu_save_as_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, ui::DialogRequest::Kind::save_file);
  EXPECT_EQ(boxes[0].title, "另存为");
  // The proposed name swaps characters that Windows file names may not hold for full-width forms:
  // the colon becomes ： and the question mark ？, while the space stays.
  EXPECT_EQ(boxes[0].initial, "问答： 何时？");
  EXPECT_EQ(boxes[0].filter, "文本文档(*.txt)|*.txt");
  EXPECT_EQ(boxes[0].default_extension, "txt");
  // In UTF-8, which the desktop's editors read.
  EXPECT_EQ(file_text(target), platform::gbk_to_utf8(state.reader_text));
  EXPECT_EQ(read_config_value("location", "file"), path_to_gbk(folder.path()) + "/");

  // A cancelled dialog writes nothing; the next one starts in the remembered folder.
  fs::remove(target);
  answers.push_back({ui::answer_cancel, ""});
  reader->reader_menu_save_as_selected();
  EXPECT_EQ(boxes.back().initial, path_to_gbk(folder.path()) + "//问答： 何时？");
  // The target was removed beforehand, so its absence shows that cancelling wrote nothing.
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(ReaderTest, OneKeySaveWritesIntoTheDefaultFolderOrAsksForOne) {
  state.reader_title = "第1章 <开始>|a/b";
  reader->main_label1_feedback_event();
  // No save folder is stored yet: the user is told, and the hook that asks for one is called once.
  reader->reader_menu_one_key_save_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "请先设置一件保存的文件夹。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(folder_questions, 1);

  fs::create_directories(folder.path() / "saved");
  // Stored without a closing slash, so the save has to add the separator itself.
  write_config_value("settings", "path", path_to_gbk(folder.path() / "saved"));
  reader->reader_menu_one_key_save_selected();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "保存成功！");
  EXPECT_EQ(boxes[1].title, "恭喜您：");
  EXPECT_EQ(boxes[1].icon, ui::Icon::information);
  EXPECT_EQ(boxes[1].timeout_ms, 2000);
  EXPECT_EQ(boxes[1].owner_caption, "第1章 <开始>|a/b - Tessarin");
  // Only the file name gets the full-width forms, such as ＜ for < and ／ for /; the window caption
  // keeps the title as given.
  const fs::path saved =
      folder.path() / "saved" / platform::gbk_to_utf8("第1章 ＜开始＞｜a／b.txt");
  EXPECT_EQ(file_text(saved), platform::gbk_to_utf8(state.reader_text));

  // A read-only file of the same name is not replaced: said so, and it keeps its text and
  // its mode.
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(saved, read_only);
  const std::string before = file_text(saved);
  state.reader_text += "更多";
  reader->reader_menu_one_key_save_selected();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, "保存失败！");
  EXPECT_EQ(file_text(saved), before);
  // On POSIX, renaming over a file needs write permission on the folder, not on the file, so a
  // swapped-in copy could succeed despite the read-only mode. Comparing text and mode catches both
  // a rewrite and a swap.
  EXPECT_EQ(fs::status(saved).permissions(), read_only);
  // Drops this failure box so that the next failure is again the third entry.
  boxes.pop_back();

  // A folder that cannot be written to: said so, and no success.
  write_config_value("settings", "path", path_to_gbk(folder.path() / "missing") + "/");
  reader->reader_menu_one_key_save_selected();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, "保存失败！");
  EXPECT_EQ(boxes[2].icon, ui::Icon::warning);

  reader->reader_menu_open_save_folder_selected();
  EXPECT_EQ(folder_openings, 1);
}

}  // namespace
