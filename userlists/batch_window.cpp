/*
 * Shows the rows of the current list with check boxes and passes the ticked ones on as queue
 * lines. open builds the controls, disables the main window and fills batch_lines in step with the
 * visible rows, so one row number serves both. The marks in the first line decide what the buttons
 * offer for the whole list. An action collects the ticked lines, hands them to the hook or puts
 * them into the shared queue state, and then destroys the window; destroyed gives the main window
 * back unless a transfer window has taken over.
 */
#include "userlists/batch_window.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/folder_dialog.h"
#include "platform/ui/keys.h"
#include "userlists/transfer_queues.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// The quotes belong to the searched text, so category 5 looks for ‘5’ and is not found in ‘15’.
bool has_mark(std::string_view line, int category) {
  return text_contains(line, "‘" + std::to_string(category) + "’");
}

// An empty folder stays empty, since a slash alone would name the root.
std::string with_separator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

}  // namespace

BatchWindow::BatchWindow(TransferQueues& queues, BatchHooks hooks)
    : queues_(queues), hooks_(std::move(hooks)) {}

// The handlers on the window and its buttons capture this, so the window must not outlive the
// object.
BatchWindow::~BatchWindow() {
  if (window.valid()) window.destroy();
}

void BatchWindow::open(const std::vector<std::string>& names,
                       const std::vector<std::string>& entries, std::string parent_title) {
  // A second call while the window exists keeps its rows and its parent title.
  if (exists()) return;
  parent_title_ = std::move(parent_title);
  window = ui::Window("批量操作", "批量操作", {60, 60, 445, 582});
  超级列表框1 = ui::ListView(window, "超级列表框1", {8, 8, 424, 300});
  超级列表框1.set_role_name("项目列表");
  超级列表框1.insert_column(0, "名称", 400);
  超级列表框1.set_check_boxes(true);
  struct ButtonDef {
    ui::Button* button;
    std::string_view name, caption;
    ui::Rect rect;
    void (BatchWindow::*action)();
  };
  // The order matters: the first five buttons take their action from ticks by index. After them, a
  // null action means that the button closes the window.
  const ButtonDef buttons[] = {
      {&全选按钮, "全选按钮", "全选(&A)", {8, 316, 100, 28}, nullptr},
      {&按钮2, "按钮2", "反选(&I)", {116, 316, 100, 28}, nullptr},
      {&按钮3, "按钮3", "不选(&N)", {224, 316, 100, 28}, nullptr},
      {&按钮4, "按钮4", "选择当前列表位置前所有项目(&F)", {8, 352, 424, 28}, nullptr},
      {&按钮5, "按钮5", "选择当前列表位置后所有项目(&B)", {8, 388, 424, 28}, nullptr},
      {&按钮6, "按钮6", "", {8, 424, 208, 28}, &BatchWindow::play_or_read},
      {&按钮7, "按钮7", "", {224, 424, 208, 28}, &BatchWindow::download_or_save},
      {&按钮8, "按钮8", "制作所选项目为全本电子书(&R)", {8, 460, 424, 28}, &BatchWindow::make_book},
      {&按钮9, "按钮9", "关闭(&C)", {332, 496, 100, 28}, nullptr},
  };
  // The tick buttons, in the order of the table.
  const std::function<void()> ticks[] = {
      [this] { tick([](int) { return true; }); },
      [this] { tick([this](int row) { return !超级列表框1.checked(row); }); },
      [this] { tick([](int) { return false; }); },
      [this] {
        // The selection is read at the click, not when the window opens. With row 2 selected, rows
        // 0 to 2 satisfy the test and later rows do not.
        const int s = 超级列表框1.selected();
        tick([s](int row) { return row <= s; });
      },
      [this] {
        const int s = 超级列表框1.selected();
        tick([s](int row) { return row >= s; });
      },
  };
  int index = 0;
  for (const ButtonDef& b : buttons) {
    *b.button = ui::Button(window, b.name, b.caption, b.rect);
    std::function<void()> action;
    if (index < 5)
      action = [this, t = ticks[index]] {
        t();
        超级列表框1.set_focus();
      };
    else if (b.action)
      action = [this, a = b.action] { (this->*a)(); };
    else
      action = [this] { window.destroy(); };
    b.button->on_click(action);
    b.button->on_key([action](int key, int mods) {
      // Only Enter without modifiers runs the action; returning false leaves every other key
      // untaken.
      if (key != ui::vk::enter || mods != 0) return false;
      action();
      return true;
    });
    ++index;
  }
  window.on_destroy([this] { destroyed(); });

  // batch_window_created
  if (hooks_.enable_main_window) hooks_.enable_main_window(false);
  batch_lines.clear();
  // Names and entries are paired by index, so a surplus in the longer vector is dropped.
  const size_t rows = std::min(names.size(), entries.size());
  batch_lines.reserve(rows);
  std::vector<std::string_view> shown;
  shown.reserve(rows);
  std::vector<size_t> row_ends;
  row_ends.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    // Skipped before either vector grows, so batch_lines and the shown rows keep the same
    // numbering.
    if (text_contains(names[i], "#翻页专用#")) continue;
    std::string& line = batch_lines.emplace_back();
    line.reserve(names[i].size() + 2 + entries[i].size());
    line.append(names[i]).append("，").append(entries[i]);
    shown.push_back(names[i]);
    // A row has a single cell, so the ends run 1, 2, 3 and so on.
    row_ends.push_back(shown.size());
  }
  // Every row starts ticked.
  超级列表框1.append_rows(shown, row_ends, true);
  window.show();
  if (!batch_lines.empty()) 超级列表框1.set_selected(0);
  // An empty list offers what a list of texts offers.
  const std::string first = batch_lines.empty() ? std::string() : batch_lines.front();
  // A first line with ‘7’ offers playing and downloading; one with ‘8’ but neither ‘5’ nor ‘7’
  // offers reading, saving and the book.
  const bool media = has_mark(first, 5) || has_mark(first, 7);
  按钮6.set_caption(media ? "播放所选项目(&P)" : "朗读所选项目(&R)");
  按钮7.set_caption(media ? "下载所选项目(&D)" : "保存所选项目(&S)");
  按钮8.set_visible(!media && has_mark(first, 8));
}

void BatchWindow::tick(const std::function<bool(int row)>& ticked) {
  超级列表框1.set_checked_rows(ticked);
}

std::vector<std::string> BatchWindow::ticked_lines() const {
  std::vector<std::string> lines;
  for (int row = 0; row < 超级列表框1.row_count(); ++row)
    if (超级列表框1.checked(row) && row < static_cast<int>(batch_lines.size()))
      lines.push_back(batch_lines[static_cast<size_t>(row)]);
  return lines;
}

bool BatchWindow::nothing_ticked(const std::vector<std::string>& lines, std::string_view what,
                                 std::string_view title) const {
  if (!lines.empty()) return false;
  ui::message_box("请先选择要" + std::string(what) + "的项目。", title, ui::Icon::warning);
  return true;
}

void BatchWindow::play_or_read() {
  // The choice is read back from the caption that open has set, so rewording the captions can
  // change which queue starts.
  const bool play = text_contains(按钮6.caption(), "播放");
  std::vector<std::string> lines = ticked_lines();
  if (nothing_ticked(lines, play ? "播放" : "朗读")) return;
  if (hooks_.start_queue) hooks_.start_queue(play, std::move(lines));
  window.destroy();
}

void BatchWindow::download_or_save() {
  const std::string first = batch_lines.empty() ? std::string() : batch_lines.front();
  const bool download = has_mark(first, 5) || has_mark(first, 7);
  // An empty list has no marks and ends here as well, before any question about ticked rows.
  if (!download && !has_mark(first, 8) && !has_mark(first, 4)) return;
  QueueState& q = queues_.state();
  std::vector<std::string> lines = ticked_lines();
  if (nothing_ticked(lines, download ? "下载" : "保存")) return;
  q.queue_lines = std::move(lines);
  if (!download) q.book_text = "保存文件";
  // Keeps the buttons from starting another action while the folder dialog is open; the cancel
  // path has to enable the window again.
  window.set_enabled(false);
  const std::string chosen =
      ui::browse_for_folder(download ? "请选择默认下载文件夹：" : "请选择默认保存文件夹：", false,
                            read_config_value("location", "file"), true);
  if (chosen.empty()) {
    window.set_enabled(true);
    window.bring_to_front();
    return;
  }
  // The trailing separator lets the parent title be appended directly: "/a" becomes "/a/", and the
  // title "b" then gives "/a/b/".
  const std::string folder = with_separator(chosen);
  write_config_value("location", "file", folder);
  if (download) {
    q.queue_folder = folder;
    queues_.open_download_window();
    // Destroyed only after the download window was opened, so that destroyed finds it and leaves
    // the main window disabled.
    window.destroy();
  } else {
    // The list's parent title names the folder; it comes from outside and stays inside.
    q.queue_folder = folder + safe_file_name(parent_title_) + "/";
    std::error_code error;
    fs::create_directories(gbk_to_path(q.queue_folder), error);
    queues_.open_save_window();
    window.destroy();
  }
}

void BatchWindow::make_book() {
  QueueState& q = queues_.state();
  std::vector<std::string> lines = ticked_lines();
  if (nothing_ticked(lines, "制作", "Tessarin提醒您 ：")) return;
  ui::FileDialog dialog;
  dialog.save = true;
  dialog.title = "文件保存";
  dialog.folder = read_config_value("location", "file");
  dialog.file_name = safe_file_name(parent_title_);
  dialog.filter = "文本文档(*.txt)|*.txt";
  dialog.default_extension = "txt";
  const std::optional<std::string> chosen = ui::file_dialog(dialog);
  // Cancelling leaves the queue state untouched, because it is written only once a path is chosen.
  if (!chosen || chosen->empty()) return;
  q.queue_lines = std::move(lines);
  q.book_text.clear();
  q.queue_target_path = *chosen;
  // Either kind of slash may separate folders, so the later one counts. Places are 1-based: in
  // "/b/c.txt" the last slash is at 3, and the folder becomes "/b/" with its separator.
  const int slash = std::max(text_find_last(*chosen, "\\"), text_find_last(*chosen, "/"));
  q.queue_folder = slash > 0 ? text_left(*chosen, slash) : std::string();
  write_config_value("location", "file", q.queue_folder);
  queues_.open_save_window(parent_title_);
  window.destroy();
}

void BatchWindow::destroyed() {
  // While a save or download window exists, the main window stays disabled and in the background.
  if (queues_.save_window_exists() || queues_.download_window_exists()) return;
  if (hooks_.enable_main_window) hooks_.enable_main_window(true);
  if (hooks_.bring_main_to_front) hooks_.bring_main_to_front();
}
