/*
 * Builds a window around the text, title and links in the shared ReaderState, where the user
 * reads, copies, saves or follows them. A hand-over builds the window or, when it is open, only
 * refills it; fill runs on both paths, so the state must be set beforehand. The handlers lead to
 * member commands that go back to the state: saving writes its text, and link commands look up the
 * selected row in its links. What the main window has to do goes through hooks, tested before each
 * call.
 */
#include "output/reader_window.h"

#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/message_boxes.h"
#include "output/text_files.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

constexpr std::string_view link_mark = "<link>";
constexpr int vk_t = 0x54, vk_w = 0x57;

// A link's text (before its last "<link>") and address (after it).
std::string link_title(const std::string& link) {
  // Positions count from 1 and 0 means not found: in "abc<link>x" the mark is at 4, so the title
  // is the first 3 characters and the address starts at 4 + 6 = 10. Searching from the end keeps a
  // title whole that itself contains the mark.
  const int cut = text_find_last(link, link_mark);
  return cut > 0 ? text_left(link, cut - 1) : link;
}
std::string link_address(const std::string& link) {
  const int cut = text_find_last(link, link_mark);
  return cut > 0 ? text_mid(link, cut + static_cast<int>(link_mark.size())) : std::string();
}

}  // namespace

ReaderWindow::ReaderWindow(ReaderState& state, ReaderHooks hooks)
    : state_(state), hooks_(std::move(hooks)) {}

ReaderWindow::~ReaderWindow() {
  // The handlers registered on the window hold this object's address, so the window has to go
  // before the object does.
  window3.destroy();
}

void ReaderWindow::main_label1_feedback_event() {
  if (open())
    fill(false);
  else
    reader_window_created();
}

void ReaderWindow::reader_window_created() {
  window3 = ui::Window("window3", "", {80, 40, 864, 601});
  正文框 = ui::RichView(window3, "正文框", {24, 24, 688, 480});
  链接框 = ui::ListView(window3, "链接框", {720, 48, 128, 176});
  链接框.insert_column(0, "", 120);
  // No caption names these two; readers hear what they hold.
  正文框.set_role_name("正文");
  链接框.set_role_name("链接");
  自动换行 = ui::CheckBox(window3, "自动换行", "自动换行(&W)", {32, 512, 96, 16});
  关闭 = ui::Button(window3, "关闭", "关闭(&C)", {768, 520, 64, 16});

  文件菜单 = window3.menu_bar().add_menu("文件(&F)");
  打开所在行链接 = 文件菜单.add_item("打开所在行链接");
  const struct {
    std::string_view caption;
    void (ReaderWindow::*handler)();
  } file_items[] = {
      {"复制(&C)", &ReaderWindow::reader_menu_copy_selected},
      {"追加复制(&D)", &ReaderWindow::reader_menu_append_copy_selected},
      {"另存为(&A)", &ReaderWindow::reader_menu_save_as_selected},
      {"一键保存(&S)", &ReaderWindow::reader_menu_one_key_save_selected},
      {"打开一键保存文件夹(&O)", &ReaderWindow::reader_menu_open_save_folder_selected},
  };
  打开所在行链接.on_selected([this] { reader_menu_open_line_link_selected(); });
  // The table is local, so each lambda keeps its own copy of the member pointer.
  for (const auto& item : file_items)
    文件菜单.add_item(item.caption).on_selected([this, handler = item.handler] {
      (this->*handler)();
    });
  链接操作 = ui::Menu(window3, "链接操作");
  打开链接 = 链接操作.add_item("打开");
  复制链接标题 = 链接操作.add_item("复制链接标题");
  复制链接地址 = 链接操作.add_item("复制链接地址");
  打开链接.on_selected([this] { reader_link_open(); });
  复制链接标题.on_selected([this] { reader_menu_copy_link_title_selected(); });
  复制链接地址.on_selected([this] { reader_menu_copy_link_address_selected(); });

  正文框.on_key([this](int vk, int modifiers) { return reader_body_key_pressed(vk, modifiers); });
  链接框.on_key([this](int vk, int modifiers) { return reader_links_key_pressed(vk, modifiers); });
  链接框.on_activated([this](int) { reader_link_open(); });
  链接框.on_right_click([this] { reader_links_right_clicked(); });
  链接框.on_focus([this] { reader_links_focused(); });
  自动换行.on_click([this] { reader_wrap_clicked(); });
  关闭.on_click([this] { window3.destroy(); });
  关闭.on_key([this](int vk, int modifiers) {
    if (vk != ui::vk::enter || modifiers != 0) return false;
    window3.destroy();
    return true;
  });
  window3.on_destroy([this] { reader_window_destroyed(); });

  window3.show();
  fill(true);
}

// creation is true for a window just built and false when a further text replaces the one shown;
// the second case returns early and leaves word wrap as the user has it.
void ReaderWindow::fill(bool creation) {
  window3.set_caption(state_.reader_title + " - Tessarin");
  正文框.set_text(state_.reader_text);
  正文框.set_focus();
  // Rows are added in the order of reader_links, and selected_link relies on row n being link n.
  // Rows left over from the former text would shift that match.
  链接框.clear();
  for (const std::string& link : state_.reader_links) 链接框.append_row(link_title(link) + " 链接");
  const bool links = !state_.reader_links.empty();
  if (links) {
    复制链接标题.set_caption("复制链接标题\tCtrl+T");
    复制链接地址.set_caption("复制链接地址\tCtrl+W");
    if (creation) 打开链接.set_caption("打开\tEnter");
  }
  链接框.set_enabled(links);
  ui::beep();
  if (!creation) return;
  // Only the exact value "1" turns wrapping on; reader_wrap_clicked writes the same key, so the
  // choice carries over to the next window.
  const bool wrap = read_config_value("settings", "line") == "1";
  正文框.set_word_wrap(wrap);
  自动换行.set_checked(wrap);
  打开所在行链接.set_caption("打开当前所在行链接\tCtrl+Enter");
}

void ReaderWindow::reader_window_destroyed() {
  ui::Window main = ui::Window::main_window();
  // The main window can be disabled while another window is in use, as with the post editor; it is
  // then not brought forward.
  if (main.visible() && main.enabled()) main.bring_to_front();
}

// The modifiers are compared for equality, so Ctrl+Shift+Enter neither closes the window nor opens
// a link. True means the key was acted on.
bool ReaderWindow::reader_body_key_pressed(int vk, int modifiers) {
  if (modifiers == 0 && (vk == ui::vk::enter || vk == ui::vk::back || vk == ui::vk::space)) {
    window3.destroy();
    return true;
  }
  if (vk == ui::vk::enter && modifiers == ui::mod_ctrl) {
    reader_menu_open_line_link_selected();
    return true;
  }
  return false;
}

bool ReaderWindow::reader_links_key_pressed(int vk, int modifiers) {
  // The copy shortcuts and the menu key need a selected link and otherwise fall through to false.
  // Plain Enter is taken either way, since reader_link_open tests the selection itself.
  const bool selected = selected_link() != nullptr;
  if (vk == vk_t && modifiers == ui::mod_ctrl && selected) {
    reader_menu_copy_link_title_selected();
    return true;
  }
  if (vk == vk_w && modifiers == ui::mod_ctrl && selected) {
    reader_menu_copy_link_address_selected();
    return true;
  }
  if (vk == ui::vk::apps && modifiers == 0 && selected) {
    链接操作.popup_at_control(链接框);
    return true;
  }
  if (vk == ui::vk::enter && modifiers == 0) {
    reader_link_open();
    return true;
  }
  if (vk == ui::vk::back && modifiers == 0) {
    正文框.set_focus();
    return true;
  }
  return false;
}

void ReaderWindow::reader_links_right_clicked() {
  if (selected_link() != nullptr) 链接操作.popup_at_cursor();
}

void ReaderWindow::reader_links_focused() {
  // Arriving with nothing selected picks the first row, so Enter and the copy shortcuts have a
  // link to work on at once.
  if (链接框.selected() < 0 && 链接框.row_count() > 0) 链接框.set_selected(0);
}

void ReaderWindow::reader_wrap_clicked() {
  const bool wrap = 自动换行.checked();
  write_config_value("settings", "line", wrap ? "1" : "0");
  正文框.set_word_wrap(wrap);
}

const std::string* ReaderWindow::selected_link() const {
  const int row = 链接框.selected();
  // The links are shared with the senders and may have become fewer since the list was filled,
  // hence the check against the present number. The pointer leads into that vector and holds only
  // until it changes, so callers use it at once.
  if (row < 0 || row >= static_cast<int>(state_.reader_links.size())) return nullptr;
  return &state_.reader_links[static_cast<size_t>(row)];
}

void ReaderWindow::reader_menu_open_line_link_selected() {
  const std::string address = web_address_of_line(正文框.caret_line());
  if (address.empty()) {
    ui::message_box("当前所在行没有可以打开的链接。", "Tessarin提醒您:", ui::Icon::warning);
    return;
  }
  if (hooks_.play_cue) hooks_.play_cue("\\sound\\click.wav");
  platform::shell::open_in_browser(address);
}

void ReaderWindow::reader_menu_copy_selected() {
  // With nothing selected the whole text is taken, and it stays selected in the view afterwards.
  if (正文框.selected_text().empty()) 正文框.select_all();
  ui::set_clipboard_text(正文框.selected_text());
}

void ReaderWindow::reader_menu_append_copy_selected() {
  if (正文框.selected_text().empty()) 正文框.select_all();
  ui::set_clipboard_text(ui::clipboard_text() + "\r\n" + 正文框.selected_text());
}

bool ReaderWindow::save_to(const std::string& path_gbk) {
  if (write_text_file(gbk_to_path(path_gbk), state_.reader_text)) return true;
  message_box_of(window3, "保存失败！", "Tessarin提醒您：", ui::Icon::warning);
  return false;
}

void ReaderWindow::reader_menu_save_as_selected() {
  // The cleaned name goes back into the shared state, so later saves start from it; the caption
  // changes only at the next fill.
  state_.reader_title = safe_item_file_name(state_.reader_title);
  ui::FileDialog dialog;
  dialog.save = true;
  dialog.title = "另存为";
  dialog.folder = read_config_value("location", "file");
  dialog.file_name = state_.reader_title;
  dialog.filter = "文本文档(*.txt)|*.txt";
  dialog.default_extension = "txt";
  dialog.owner = ui::Owner::of(window3);
  if (const std::optional<std::string> chosen = ui::file_dialog(dialog)) {
    save_to(*chosen);
    // The folder is kept with its closing slash: for "/a/b.txt" the last slash is at 3, and the
    // first 3 characters are "/a/". It is stored even when the write has failed.
    const int cut = text_find_last(*chosen, "/");
    write_config_value("location", "file", cut > 0 ? text_left(*chosen, cut) : std::string());
  }
  正文框.set_focus();
}

void ReaderWindow::reader_menu_one_key_save_selected() {
  const std::string folder = default_save_folder();
  state_.reader_title = safe_item_file_name(state_.reader_title);
  if (folder.empty()) {
    ui::message_box("请先设置一件保存的文件夹。", "Tessarin提醒您：", ui::Icon::warning);
    if (hooks_.choose_default_save_folder) hooks_.choose_default_save_folder();
    return;
  }
  // Nothing is put between folder and name, so the folder has to end with its separator.
  if (save_to(folder + state_.reader_title + ".txt"))
    message_box_of(window3, "保存成功！", "恭喜您：", ui::Icon::information, 2000);
  正文框.set_focus();
}

void ReaderWindow::reader_menu_open_save_folder_selected() {
  if (hooks_.open_save_folder) hooks_.open_save_folder();
}

void ReaderWindow::reader_link_open() {
  const std::string* link = selected_link();
  if (link == nullptr) return;
  const std::string address = link_address(*link);
  // An entry whose address is not accepted as a web address is passed over silently, before the
  // sound cue.
  if (!platform::shell::is_web_address(address)) return;
  if (hooks_.play_cue) hooks_.play_cue("\\sound\\click.wav");
  platform::shell::open_in_browser(address);
}

void ReaderWindow::reader_menu_copy_link_title_selected() {
  if (const std::string* link = selected_link()) ui::set_clipboard_text(link_title(*link));
}

void ReaderWindow::reader_menu_copy_link_address_selected() {
  if (const std::string* link = selected_link()) ui::set_clipboard_text(link_address(*link));
}
