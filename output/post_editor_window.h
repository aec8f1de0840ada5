#pragma once
// The window in which the user writes a forum post: a title (new threads only), the message,
// link and music markup inserted at the caret, the signature line left out on request, and
// the send button or Ctrl+Enter, which hand the post to the forum's posting step. It is
// loaded without waiting; while it exists the main window is disabled.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/controls.h"

class PostEditorWindow {
 public:
  // Loads the window. send runs the posting step (the forum's routine with mode 2) on the
  // user-interface thread's behalf and returns when it has finished.
  explicit PostEditorWindow(std::function<void()> send);
  // Destroys the window when it is still open.
  ~PostEditorWindow();
  PostEditorWindow(const PostEditorWindow&) = delete;
  PostEditorWindow& operator=(const PostEditorWindow&) = delete;

  bool open() const { return window.valid(); }

  // The message box not empty, or the title box shown and not empty.
  bool unsent_text() const;
  // The message box not empty and the title box hidden or not empty.
  bool send_condition() const;
  // After a failed post: the message box, the check box, the link, music and send buttons
  // (and the title box's input for a new thread) usable again; the caption labels stay off.
  void make_usable_again(bool new_thread);
  // After a successful post: the message emptied and the window destroyed, unasked.
  void close_after_post();

  void post_editor_send_button_clicked();
  void post_editor_link_button_clicked();
  void post_editor_music_button_clicked();
  void post_editor_emoticon_button_clicked() {}
  void post_editor_close_button_clicked();
  bool post_editor_window_can_be_closed();
  void post_editor_body_box_text_changed();
  void post_editor_title_box_text_changed() { post_editor_body_box_text_changed(); }
  bool post_editor_body_box_key_pressed(int vk, int modifiers);
  bool post_editor_title_box_key_pressed(int vk, int modifiers);

  // The reply to a floor's form data up to its subject, kept from the opening to the send.
  std::string kept_form;

  platform::ui::Window window;
  platform::ui::Label 标题标签, 正文标签, 表情标签;
  platform::ui::Edit 标题编辑框, 正文编辑框;
  platform::ui::Button 添加链接按钮, 添加音乐, 添加表情按钮, 发送按钮, 取消发送按钮;
  platform::ui::ComboBox 表情组合框;
  platform::ui::CheckBox 选择框1;

 private:
  void post_editor_window_created();
  void post_editor_window_will_be_destroyed();
  bool close_question();
  void warn(std::string_view text);
  // An input box of the editor, empty at the start; nothing when cancelled.
  std::optional<std::string> ask(std::string_view prompt, std::string_view title);
  // The markup at the caret of the message box, which then takes the focus.
  void insert_markup(std::string_view markup);

  std::function<void()> send_;
  platform::ui::Window main_window_;
};
