#pragma once
// The reader window: a text handed over for reading on screen ("标签1"), with the list of
// the links found in it. It is read in a rich text view, copied whole or in parts, saved as
// a text file through a dialog or in one key, and its links open in the browser. It is not
// modal; a further hand-over replaces its text, title and links in place.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"

// What the reader shows, program-wide; senders set it before they hand over.
struct ReaderState {
  std::string reader_text;
  // Each link's text, "<link>" and its address.
  std::vector<std::string> reader_links;
  // The file-name property of the main window's "通用对话框1": the title of the text,
  // shown in the caption and offered as the save name.
  std::string reader_title;
};

// What the reader asks of the main window.
struct ReaderHooks {
  // An asynchronous sound cue such as "\sound\click.wav".
  std::function<void(std::string_view windows_path)> play_cue;
  // "打开一键保存文件夹(&O)": the default save folder in the file manager.
  std::function<void()> open_save_folder;
  // One-key save without a folder: asks for the default save folder.
  std::function<void()> choose_default_save_folder;
};

class ReaderWindow {
 public:
  ReaderWindow(ReaderState& state, ReaderHooks hooks);
  ~ReaderWindow();
  ReaderWindow(const ReaderWindow&) = delete;
  ReaderWindow& operator=(const ReaderWindow&) = delete;

  // "标签1": opens the window, or fills the open one again.
  void main_label1_feedback_event();
  bool open() const { return window3.valid(); }

  void reader_menu_open_line_link_selected();
  void reader_menu_copy_selected();
  void reader_menu_append_copy_selected();
  void reader_menu_save_as_selected();
  void reader_menu_one_key_save_selected();
  void reader_menu_open_save_folder_selected();
  void reader_link_open();
  void reader_menu_copy_link_title_selected();
  void reader_menu_copy_link_address_selected();

  // The window and its controls while it is open.
  platform::ui::Window window3;
  platform::ui::RichView 正文框;
  platform::ui::ListView 链接框;
  platform::ui::CheckBox 自动换行;
  platform::ui::Button 关闭;
  // "文件(&F)" and the pop-up "链接操作" of the link list.
  platform::ui::Menu 文件菜单, 链接操作;
  platform::ui::MenuItem 打开所在行链接, 打开链接, 复制链接标题, 复制链接地址;

 private:
  void reader_window_created();
  void fill(bool creation);
  void reader_window_destroyed();
  bool reader_body_key_pressed(int vk, int modifiers);
  bool reader_links_key_pressed(int vk, int modifiers);
  void reader_links_right_clicked();
  void reader_links_focused();
  void reader_wrap_clicked();
  // The selected link, or null when none is selected.
  const std::string* selected_link() const;
  // Writes the reader text; a failure is said, since the user cannot see the folder.
  bool save_to(const std::string& path_gbk);

  ReaderState& state_;
  ReaderHooks hooks_;
};
