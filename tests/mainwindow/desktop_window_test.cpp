// What the main window hands to the desktop and what it brings forward: the help files
// that the build ships, addresses the desktop cannot open, the reader's save folder, the
// post editor in front, the stored combo positions and the translation field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/site_settings.h"
#include "output/post_editor_window.h"
#include "output/reader_window.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/controls.h"
#include "tests/mainwindow/window_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Edit;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The main window with a stand-in for xdg-open first in PATH: it writes the arguments it
// was given, one a line, to a file, and ends with the status it is made with.
class DesktopWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const char* path = std::getenv("PATH");
    old_path = path ? path : "/usr/bin:/bin";
    fs::create_directories(folder.path() / "fakebin");
    ::setenv("PATH", ((folder.path() / "fakebin").string() + ":" + old_path).c_str(), 1);
    opener(0);
  }
  void TearDown() override {
    WindowTest::TearDown();
    ::setenv("PATH", old_path.c_str(), 1);
  }

  void opener(int status) {
    const fs::path program = folder.path() / "fakebin" / "xdg-open";
    std::ofstream(program, std::ios::trunc)
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record.string() << ".part\"\nmv \""
        << record.string() << ".part\" \"" << record.string() << "\"\nexit " << status << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }

  // What xdg-open was given, once it has run.
  std::string opened() {
    wait([&] { return fs::exists(record); }, 10000);
    std::string text = read_file(record);
    fs::remove(record);
    return text;
  }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const platform::ui::DialogRequest& r : boxes) texts.push_back(r.text);
    return texts;
  }

  std::string old_path;
  fs::path record = folder.path() / "opened.txt";
};

TEST_F(DesktopWindowTest, TheBuildShipsTheHelpFilesInUtf8) {
  const struct {
    const char* name;
    const char* holds;
  } files[] = {{"readme.txt", "[hosts]"}, {"history.txt", "2.244"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const fs::path shipped = fs::path(TESSARIN_PROGRAM_DIR) / f.name;
    ASSERT_TRUE(fs::is_regular_file(shipped));
    const std::string text = read_file(shipped);
    EXPECT_EQ(text, read_file(fs::path(TESSARIN_SOURCE_DIR) / "data" / "help" / f.name));
    // Valid UTF-8 that the desktop's editor shows as Chinese.
    const std::string gbk = platform::utf8_to_gbk(text);
    EXPECT_EQ(platform::gbk_to_utf8(gbk), text);
    EXPECT_NE(text.find(f.holds), std::string::npos);
    EXPECT_NE(text.find(platform::gbk_to_utf8("Tessarin")), std::string::npos);
  }
  EXPECT_NE(read_file(fs::path(TESSARIN_PROGRAM_DIR) / "readme.txt")
                .find(platform::gbk_to_utf8("程序说明")),
            std::string::npos);
  EXPECT_NE(read_file(fs::path(TESSARIN_PROGRAM_DIR) / "history.txt")
                .find(platform::gbk_to_utf8("升级日志")),
            std::string::npos);
}

TEST_F(DesktopWindowTest, TheHelpMenuOpensTheShippedFilesInTheTextEditor) {
  for (const char* name : {"readme.txt", "history.txt"})
    fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / name, folder.path() / name);
  ASSERT_TRUE(start());
  window->menu_item(MenuId::help_readme).trigger();
  EXPECT_EQ(opened(), (folder.path() / "readme.txt").string() + "\n");
  window->menu_item(MenuId::help_update_log).trigger();
  EXPECT_EQ(opened(), (folder.path() / "history.txt").string() + "\n");
  platform::ui::wait_ms(200);
  EXPECT_TRUE(boxes.empty());

  // Without them each says so in its own words.
  fs::remove(folder.path() / "readme.txt");
  fs::remove(folder.path() / "history.txt");
  window->menu_item(MenuId::help_readme).trigger();
  window->menu_item(MenuId::help_update_log).trigger();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{
                             "未找到帮助文件。", "升级日志文件未找到，请重装本程序解决此问题。"}));
}

TEST_F(DesktopWindowTest, WhatTheDesktopCannotOpenIsShownNamedAndSpoken) {
  ASSERT_TRUE(start());
  const std::string said =
      "无法打开“http://example.org/下一页”：桌面没有可以打开它的程序，或者打开它的程序未能启动。";
  // Opened: nothing to say.
  window->open_address_in_browser("http://example.org/下一页");
  EXPECT_EQ(opened(), platform::gbk_to_utf8("http://example.org/下一页\n"));
  platform::ui::wait_ms(300);
  EXPECT_TRUE(boxes.empty());

  // Failed, with speech off: the box alone, without blocking the window meanwhile.
  opener(1);
  window->open_address_in_browser("http://example.org/下一页");
  ASSERT_TRUE(wait([&] { return !boxes.empty(); }));
  EXPECT_EQ(box_texts(), std::vector<std::string>{said});
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(boxes[0].icon, platform::ui::Icon::warning);
  EXPECT_NE(globals.speech.speech_text, said);

  // With speech on the same words are spoken; a chat link and a file are named alike.
  window->menu_item(MenuId::voice_output).set_checked(true);
  boxes.clear();
  window->open_address_in_browser("tencent://message/?uin=12345");
  ASSERT_TRUE(wait([&] { return !boxes.empty(); }));
  const std::string chat =
      "无法打开“tencent://message/"
      "?uin=12345”：桌面没有可以打开它的程序，或者打开它的程序未能启动。";
  EXPECT_EQ(box_texts(), std::vector<std::string>{chat});
  EXPECT_EQ(globals.speech.speech_text, chat);

  boxes.clear();
  fs::copy_file(fs::path(TESSARIN_PROGRAM_DIR) / "readme.txt", folder.path() / "readme.txt");
  window->menu_item(MenuId::help_readme).trigger();
  ASSERT_TRUE(wait([&] { return !boxes.empty(); }));
  EXPECT_NE(boxes[0].text.find(path_to_gbk(folder.path() / "readme.txt")), std::string::npos);
}

// What the browser may not get is said with the invalid-address warning, and a page of an
// empty setting the user asked for names the setting; neither reaches the desktop.
TEST_F(DesktopWindowTest, ARefusedAddressOrAnEmptySettingIsSaid) {
  ASSERT_TRUE(start());
  for (const char* refused : {"file:///etc/passwd", "", "/path"}) {
    SCOPED_TRACE(refused);
    boxes.clear();
    window->open_address_in_browser(refused);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"输入内容不正确！请输入一个正确的网站地址。"});
  }
  write_config_value("hosts", "site", "");
  write_config_value("hosts", "forum", "");
  const struct {
    MenuId item;
    const SiteSetting* setting;
  } items[] = {{MenuId::help_official_site, &site_setting::site},
               {MenuId::help_feedback, &site_setting::forum}};
  for (const auto& i : items) {
    boxes.clear();
    window->menu_item(i.item).trigger();
    EXPECT_EQ(box_texts(), std::vector<std::string>{unset_site_message(*i.setting)});
  }
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(DesktopWindowTest, TheReadersSaveFolderCommandReachesTheSaveFolder) {
  ASSERT_TRUE(start());
  // No folder yet: the offer to set it.
  window->reader().reader_menu_open_save_folder_selected();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"您还未设置一键保存的文件夹，是否现在设置？"});
  // A folder: shown in the file manager.
  fs::create_directories(folder.path() / "saved");
  write_config_value("settings", "path", path_to_gbk(folder.path() / "saved") + "/");
  window->reader().reader_menu_open_save_folder_selected();
  EXPECT_EQ(opened(), (folder.path() / "saved").string() + "/\n");
}

TEST_F(DesktopWindowTest, ShowingTheWindowWithThePostEditorOpenBringsTheEditorForward) {
  ASSERT_TRUE(start());
  PostEditorWindow* editor = window->open_post_editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(window->window().enabled());
  window->ops_menu_hide_selected();
  ASSERT_FALSE(window->window().visible());
  window->tray_menu_show_hide_selected();
  EXPECT_TRUE(window->window().visible());
  EXPECT_TRUE(wait([&] { return editor->window.active(); }, 3000));
  EXPECT_FALSE(window->window().active());
  editor->close_after_post();
}

TEST_F(DesktopWindowTest, AStoredSitePositionBeyondTheItemsSelectsNoSite) {
  // "语聊登陆舱" holds one site; position 5 is beyond it.
  write_config_value("location", "cabin", "0");
  write_config_value("location", "chat", "5");
  ASSERT_TRUE(start());
  EXPECT_EQ(window->category(), 1);
  EXPECT_EQ(window->检索框.count(), 1);
  EXPECT_EQ(window->检索框.current(), -1);
  EXPECT_EQ(read_config_value("location", "chat"), "-1");
}

TEST_F(DesktopWindowTest, AStoredCategoryPositionBeyondTheItemsSetsNothingUp) {
  write_config_value("location", "cabin", "11");
  ASSERT_TRUE(start());
  EXPECT_EQ(window->总分类.current(), -1);
  EXPECT_EQ(window->category(), -1);
  EXPECT_EQ(window->检索框.count(), 0);
  EXPECT_EQ(read_config_value("location", "cabin"), "-1");
}

TEST_F(DesktopWindowTest, TheTranslationSiteTakesItsTextPlainOnManyLines) {
  use_channel(9);
  write_config_value("location", "cabin", "10");
  write_config_value("location", "query", "11");  // "在线翻译"
  ASSERT_TRUE(start());
  ASSERT_EQ(window->检索框.item_value(window->检索框.current()), 16);
  EXPECT_EQ(window->密码.kind(), Edit::Kind::multi_line);
  EXPECT_TRUE(window->密码.enabled());
  EXPECT_EQ(window->标签3.caption(), "翻译内容");
  EXPECT_EQ(window->密码.accessible_name(), "翻译内容");
  window->密码.set_text("第一行\r\n第二行");
  EXPECT_EQ(window->密码.text(), "第一行\r\n第二行");

  // Masked again, it is named a password field again.
  window->检索框.set_current(0);
  window->subsite_combo_item_selected();
  EXPECT_EQ(window->密码.kind(), Edit::Kind::masked);
  EXPECT_FALSE(window->密码.enabled());
  EXPECT_EQ(window->标签3.caption(), "密码");
  EXPECT_EQ(window->密码.accessible_name(), "密码");
  window->检索框.set_current(11);
  window->subsite_combo_item_selected();
  EXPECT_EQ(window->密码.kind(), Edit::Kind::multi_line);
  EXPECT_EQ(window->密码.accessible_name(), "翻译内容");

  // Another category masks it again.
  window->总分类.set_current(3);
  window->category_combo_item_selected();
  EXPECT_EQ(window->密码.kind(), Edit::Kind::masked);
  EXPECT_EQ(window->密码.accessible_name(), "密码");
}

}  // namespace
