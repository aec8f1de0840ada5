/*
 * Runs the window in which a forum post is written, while the main window is disabled. Text
 * changes switch the send button through send_condition; a send locks the fields and calls the
 * send_ callback, and the posting step finishes with make_usable_again or close_after_post. The
 * link and music buttons ask for a text and put forum markup at the caret. A hidden title box
 * counts neither as unsent text nor as a missing title.
 */
#include "output/post_editor_window.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "platform/ui/dialogs.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view notice = "Tessarin提醒您：";

bool plain_enter(int vk, int modifiers) {
  // Only a bare Enter counts, so combinations such as Ctrl+Enter are not taken as a click.
  return vk == ui::vk::enter && modifiers == 0;
}

// Enter without modifier keys on a button clicks it.
void click_on_enter(ui::Button& button, std::function<void()> click) {
  button.on_key([click = std::move(click)](int vk, int modifiers) {
    if (!plain_enter(vk, modifiers)) return false;
    click();
    return true;
  });
}

}  // namespace

// The result has no value when the user gives up, which callers treat differently from an empty
// answer.
std::optional<std::string> PostEditorWindow::ask(std::string_view prompt, std::string_view title) {
  ui::InputBox box;
  box.prompt = prompt;
  box.title = title;
  box.owner = ui::Owner::of(window);
  return ui::input_box(box);
}

PostEditorWindow::PostEditorWindow(std::function<void()> send)
    : send_(std::move(send)), main_window_(ui::Window::main_window()) {
  // No owner: a window owned by the main window would be disabled with it.
  window = ui::Window("post_editor_window", "", {50, 50, 438, 442});
  标题标签 = ui::Label(window, "标题标签", "标题", {24, 8, 80, 24});
  标题编辑框 = ui::Edit(window, "标题编辑框", {16, 32, 376, 20});
  正文标签 = ui::Label(window, "正文标签", "正文", {24, 72, 152, 24});
  正文编辑框 = ui::Edit(window, "正文编辑框", {24, 96, 392, 208}, ui::Edit::Kind::multi_line);
  添加链接按钮 = ui::Button(window, "添加链接按钮", "", {24, 312, 72, 24});
  添加音乐 = ui::Button(window, "添加音乐", "", {112, 312, 72, 24});
  表情标签 = ui::Label(window, "表情标签", "表情", {216, 312, 80, 24});
  表情组合框 = ui::ComboBox(window, "表情组合框", {216, 328, 100, 20});
  选择框1 = ui::CheckBox(window, "选择框1", "", {24, 368, 96, 24});
  添加表情按钮 = ui::Button(window, "添加表情按钮", "", {144, 376, 64, 16});
  发送按钮 = ui::Button(window, "发送按钮", "", {272, 384, 56, 16});
  取消发送按钮 = ui::Button(window, "取消发送按钮", "关闭(&C)", {344, 382, 64, 18});
  // Until the forum gives them their captions, each says what it is for.
  const std::pair<ui::Control*, std::string_view> roles[] = {{&添加链接按钮, "插入链接"},
                                                             {&添加音乐, "插入音乐"},
                                                             {&选择框1, "不显示来源"},
                                                             {&添加表情按钮, "插入表情"},
                                                             {&发送按钮, "发送"}};
  for (const auto& [control, role] : roles) control->set_role_name(role);
  标题标签.set_buddy(标题编辑框);
  正文标签.set_buddy(正文编辑框);
  表情标签.set_buddy(表情组合框);

  // The handlers capture this, so the object must stay where it is for as long as the window
  // exists.
  发送按钮.on_click([this] { post_editor_send_button_clicked(); });
  添加链接按钮.on_click([this] { post_editor_link_button_clicked(); });
  添加音乐.on_click([this] { post_editor_music_button_clicked(); });
  添加表情按钮.on_click([this] { post_editor_emoticon_button_clicked(); });
  取消发送按钮.on_click([this] { post_editor_close_button_clicked(); });
  click_on_enter(发送按钮, [this] { post_editor_send_button_clicked(); });
  click_on_enter(添加链接按钮, [this] { post_editor_link_button_clicked(); });
  click_on_enter(添加音乐, [this] { post_editor_music_button_clicked(); });
  click_on_enter(添加表情按钮, [this] { post_editor_emoticon_button_clicked(); });
  click_on_enter(取消发送按钮, [this] { post_editor_close_button_clicked(); });
  表情组合框.on_key([this](int vk, int modifiers) {
    if (!plain_enter(vk, modifiers)) return false;
    post_editor_emoticon_button_clicked();
    return true;
  });
  标题编辑框.on_key(
      [this](int vk, int modifiers) { return post_editor_title_box_key_pressed(vk, modifiers); });
  正文编辑框.on_key(
      [this](int vk, int modifiers) { return post_editor_body_box_key_pressed(vk, modifiers); });
  标题编辑框.on_changed([this] { post_editor_title_box_text_changed(); });
  正文编辑框.on_changed([this] { post_editor_body_box_text_changed(); });
  window.on_close_request([this] { return post_editor_window_can_be_closed(); });
  window.on_destroy([this] { post_editor_window_will_be_destroyed(); });

  window.show();
  post_editor_window_created();
}

PostEditorWindow::~PostEditorWindow() {
  // Done in the destructor body, while the members that the destroy handler uses are still alive.
  window.destroy();
}

void PostEditorWindow::post_editor_window_created() {
  // Each way of closing has to reach post_editor_window_will_be_destroyed, the one place here that
  // enables the main window again.
  main_window_.set_enabled(false);
  // Both fields start empty, so there is nothing to send until a text change says otherwise.
  发送按钮.set_enabled(false);
}

void PostEditorWindow::post_editor_window_will_be_destroyed() {
  // Enabled before it is brought forward, since a disabled window takes no input even when it is
  // in front.
  main_window_.set_enabled(true);
  if (main_window_.visible()) main_window_.bring_to_front();
}

// One filled field is enough here, while send_condition needs both. With the title "Hi" and no
// body, closing asks first, yet sending is not possible.
bool PostEditorWindow::unsent_text() const {
  return !正文编辑框.text().empty() || (标题编辑框.visible() && !标题编辑框.text().empty());
}

bool PostEditorWindow::send_condition() const {
  return !正文编辑框.text().empty() && (!标题编辑框.visible() || !标题编辑框.text().empty());
}

bool PostEditorWindow::close_question() {
  ui::MessageBox box;
  box.text = "当前还有未发送的内容，确实要退出吗？";
  box.title = "警告：";
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  box.default_button = 1;
  box.to_front = true;
  box.owner = ui::Owner::of(window);
  // Any answer other than yes keeps the window open.
  return ui::message_box(box) == ui::answer_yes;
}

void PostEditorWindow::warn(std::string_view text) {
  ui::MessageBox box;
  box.text = text;
  box.title = notice;
  box.icon = ui::Icon::warning;
  box.owner = ui::Owner::of(window);
  ui::message_box(box);
}

bool PostEditorWindow::post_editor_window_can_be_closed() {
  // The question appears only when there is text to lose; an empty window closes at once.
  return !unsent_text() || close_question();
}

void PostEditorWindow::post_editor_close_button_clicked() {
  if (unsent_text() && !close_question()) return;
  window.destroy();
}

void PostEditorWindow::post_editor_body_box_text_changed() {
  发送按钮.set_enabled(send_condition());
}

bool PostEditorWindow::post_editor_title_box_key_pressed(int vk, int) {
  if (vk != ui::vk::enter) return false;
  正文编辑框.set_focus();
  return true;
}

bool PostEditorWindow::post_editor_body_box_key_pressed(int vk, int modifiers) {
  // The modifiers must be exactly Ctrl: plain Enter and Ctrl+Shift+Enter both return false and are
  // not treated as a send.
  if (vk != ui::vk::enter || modifiers != ui::mod_ctrl) return false;
  // With both fields empty the title is asked for first; with a title but no body, the last branch
  // asks for the body.
  if (发送按钮.enabled()) {
    post_editor_send_button_clicked();
  } else if (标题编辑框.visible() && 标题编辑框.text().empty()) {
    warn("请输入一个标题。");
    标题编辑框.set_focus();
  } else {
    warn("请输入正文内容。");
    正文编辑框.set_focus();
  }
  return true;
}

void PostEditorWindow::post_editor_send_button_clicked() {
  // Read-only while the request runs; the posting step makes it usable again or closes it.
  正文编辑框.set_read_only(true);
  标题编辑框.set_read_only(true);
  // 取消发送按钮 is not in this list, so the window can still be closed while the request runs.
  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&正文标签, &标题标签, &选择框1, &发送按钮, &添加音乐,
                                           &添加链接按钮, &添加表情按钮, &表情组合框, &表情标签})
    c->set_enabled(false);
  // The button that started the send may have held the focus and is now disabled. The body is
  // read-only but still enabled, so it can take the focus.
  正文编辑框.set_focus();
  if (send_) send_();
}

void PostEditorWindow::make_usable_again(bool new_thread) {
  正文编辑框.set_read_only(false);
  // The send button comes back without asking send_condition, because both fields have been
  // read-only since the send.
  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&选择框1, &添加音乐, &添加链接按钮, &发送按钮})
    c->set_enabled(true);
  // Unless new_thread is set, the title box stays read-only.
  if (new_thread) 标题编辑框.set_read_only(false);
}

void PostEditorWindow::close_after_post() {
  正文编辑框.set_text("");
  window.destroy();
}

void PostEditorWindow::insert_markup(std::string_view markup) {
  // At the caret, in place of the selection; the clipboard is left as it was.
  正文编辑框.insert_text(markup);
  // Called directly, so the send button follows the new text without depending on the insertion
  // raising a change event.
  post_editor_body_box_text_changed();
  正文编辑框.set_focus();
}

void PostEditorWindow::post_editor_link_button_clicked() {
  // Only a rejected address goes round again, and it starts over with the name; cancelling either
  // box leaves without inserting anything.
  for (;;) {
    const std::optional<std::string> name =
        ask("网站名称(不填写将以网站地址作为名称)：", "插入链接");
    if (!name) return;
    const std::optional<std::string> address = ask("链接地址：", "插入链接");
    if (!address) return;
    // The size is in bytes: "ab" is rejected and "abc" passes. Nothing else about the address is
    // checked.
    if (address->size() < 3) {
      warn("输入内容不正确。请输入一个正确的链接地址。");
      continue;
    }
    // With the address "abc", an empty name gives "[url=abc]abc[/url]" and the name "x" gives
    // "[url=abc]x[/url]".
    insert_markup("[url=" + *address + "]" + (name->empty() ? *address : *name) + "[/url]");
    return;
  }
}

void PostEditorWindow::post_editor_music_button_clicked() {
  for (;;) {
    const std::optional<std::string> address = ask("音乐地址：", "插入音乐");
    if (!address) return;
    // The ending is looked for anywhere in the text, not just at its end, so "a.mp3?x=1" is
    // accepted and becomes "[audio]a.mp3?x=1[/audio]".
    if (!text_contains(*address, ".mp3") && !text_contains(*address, ".wma") &&
        !text_contains(*address, ".wav")) {
      warn(
          "输入内容不正确。请输入一个以MP3、WMA、WAV、为后缀名的绝对音乐路径地址。\r\n"
          "温馨提示：歌曲音乐舱支持导出音乐外链作为论坛、空间等的背景音乐地址哦！");
      continue;
    }
    insert_markup("[audio]" + *address + "[/audio]");
    return;
  }
}
