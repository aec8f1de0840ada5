/*
 * Works through a queue of lines one item at a time in either of two windows, one for downloads
 * and one for saved texts. Opening a window resets the counters and calls its "next" method, which
 * raises the 1-based queue_index and hands the line's entry to the run_channel hook. The result
 * comes back through download_queue_start_item or save_queue_write_item, which finish the item and
 * ask for the next one; failures go through queue_item_failed. Both windows share the lines,
 * index, failures and target path in state_, so one does not open while the other exists. Transfer
 * reports reach the window by way of a Link and the user-interface thread.
 */
#include "userlists/transfer_queues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/http_client.h"
#include "core/new_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "userlists/user_lists.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDownloadCaption = "文件下载 - Tessarin";
constexpr std::string_view kSaveCaption = "文件保存";
// These two marks are written into queue_lines itself when an item ends. The line then changes
// from title and entry to path and mark, and the row actions tell a finished item by it.
constexpr std::string_view kDone = "(下载完成)";
constexpr std::string_view kFailed = "(下载失败)";
// Added after the real extension, so "a.mp3" is downloaded as "a.mp3.vkrd" and renamed once it is
// complete.
constexpr std::string_view kPartial = ".vkrd";

bool setting_on(std::string_view key) {
  return read_config_value("settings", key) == "1";
}

void store_check(std::string_view key, const ui::CheckBox& box) {
  write_config_value("settings", key, box.checked() ? "1" : "0");
}

// The error_code overload keeps a failed lookup from throwing; such a path counts as not existing.
bool exists(const std::string& gbk_path) {
  std::error_code error;
  return fs::exists(gbk_to_path(gbk_path), error);
}

// A missing file or a failed removal is ignored: the callers use this for cleanup and go on either
// way.
void remove_file(const std::string& gbk_path) {
  std::error_code error;
  fs::remove(gbk_to_path(gbk_path), error);
}

// The category of the first supported mark of an entry, in the queue's order; 0 for none.
int first_mark(std::string_view entry, std::initializer_list<int> categories) {
  // The order of the list decides when an entry carries several marks: with {3, 5} an entry
  // holding both ‘5’ and ‘3’ gives 3. Both quotes are part of the search, so looking for 1 does
  // not match ‘11’.
  for (int c : categories)
    if (text_contains(entry, "‘" + std::to_string(c) + "’")) return c;
  return 0;
}

// "以保存 1 项;共 3 项；33.33%": the items done of a queue.
std::string items_text(std::string_view word, int index, int lines) {
  // An empty queue gives 0 instead of a division by zero.
  const double percent = lines > 0 ? index * 100.0 / lines : 0;
  return std::string(word) + std::to_string(index) + " 项;共 " + std::to_string(lines) + " 项；" +
         two_decimals(percent) + "%";
}

std::string counts_text(int lines, int failures) {
  return "当前共完成 " + std::to_string(lines - failures) + " 项;失败 " + std::to_string(failures) +
         " 项";
}

// Whole-number division rounds down: 1 of 3 gives 33 and 2 of 3 gives 66, so the bar reaches 100
// only at the last item.
int percent_of(int index, int lines) {
  return lines > 0 ? index * 100 / lines : 0;
}

// The path of a finished row: its line before the last "(".
std::string finished_path(std::string_view line) {
  // The mark is added last, so its bracket is the last one and brackets in the file name survive:
  // "D:\a(1).mp3(下载完成)" gives "D:\a(1).mp3". Positions count from 1, hence the cut - 1.
  const int cut = text_find_last(line, "(");
  return cut > 0 ? text_left(line, cut - 1) : std::string(line);
}

// Saved items carry the same mark as downloaded ones, so this test serves the rows of both
// windows. A line with the failure mark does not match.
bool finished(std::string_view line) {
  return text_contains(line, kDone);
}

std::string mb(double bytes) {
  return two_decimals(bytes / 1048576.0);
}

void info_box(std::string_view text) {
  ui::MessageBox box;
  box.text = std::string(text);
  box.title = "恭喜您：";
  box.icon = ui::Icon::information;
  box.to_front = true;
  ui::message_box(box);
}

bool plain(int modifiers) {
  return modifiers == 0;
}

// A button's click and Enter on it (without modifiers) run the same action.
void on_click_or_enter(ui::Button& button, const std::function<void()>& action) {
  button.on_click(action);
  // The action is captured by copy because the handler outlives this call. False for other keys
  // tells the button that the key was not used here.
  button.on_key([action](int key, int mods) {
    if (key != ui::vk::enter || !plain(mods)) return false;
    action();
    return true;
  });
}

// The three options of a queue window: ticked from [settings] and stored at each click.
void connect_boxes(std::initializer_list<std::pair<ui::CheckBox*, std::string_view>> boxes) {
  for (const auto& [box, key] : boxes) {
    box->set_checked(setting_on(key));
    // The pointer and the key are copied into the handler, which runs long after this loop. The
    // boxes must therefore be members that outlive it, and the keys string literals.
    box->on_click([box = box, key = key] { store_check(key, *box); });
  }
}

}  // namespace

// What the transfer thread may reach: the queues while they listen for this transfer.
// Made anew for each transfer and read on the user-interface thread only, apart from the
// flag that keeps the transfer thread from flooding it with progress reports.
struct TransferQueues::Link {
  // Handlers test this for null before they use it; download_queue_start_item fills it in before
  // the transfer starts.
  TransferQueues* owner = nullptr;
  // Set by the transfer thread when it posts a progress report and cleared on the user-interface
  // thread when that report is handled, so at most one progress report waits at a time.
  std::atomic<bool> update_pending{false};
};

std::string duration_text(long long s) {
  if (s < 60) return std::to_string(s) + " 秒";
  if (s < 3600) return std::to_string(s / 60) + " 分 " + std::to_string(s % 60) + " 秒";
  // The remainder of the hour is taken before the minutes: 3725 gives 3725 / 3600 = 1 hour, 125 /
  // 60 = 2 minutes and 3725 % 60 = 5 seconds.
  return std::to_string(s / 3600) + " 小时 " + std::to_string(s % 3600 / 60) + " 分 " +
         std::to_string(s % 60) + " 秒";
}

namespace {
// The title a queue line starts with, in the line's own bytes.
std::string_view title_of(std::string_view line) {
  // The last separator that is followed by an opening quote ends the title, so a title may itself
  // hold "，": "a，b，‘3’…" gives "a，b". A line without that pair is all title. The result is a view
  // into the line and must not outlive it.
  const int cut = text_find_last(line, "，‘");
  return cut > 0 ? line.substr(0, static_cast<size_t>(cut - 1)) : line;
}
}  // namespace

std::string queue_line_title(std::string_view line) {
  return std::string(title_of(line));
}

std::string queue_line_entry(std::string_view line) {
  const int cut = text_find_last(line, "，‘");
  // The "，" takes two bytes in GBK, so cut + 2 starts the entry at its "‘", which first_mark needs
  // to recognise the category. A line without the separator gives an empty entry, and so no
  // category.
  return cut > 0 ? text_mid(line, cut + 2) : std::string();
}

std::string download_extension(std::string_view url) {
  // Tested first because the limit of three characters below would shorten it to "fla".
  if (text_contains(url, ".flac")) return "flac";
  // Up to three letters or digits after the last dot are taken: "….mp3?k=1" gives "mp3", since the
  // "?" ends the loop. An address without a dot starts the loop at its end and gives an empty
  // extension.
  const size_t dot = url.rfind('.');
  std::string ext;
  // Only letters and digits: the extension becomes part of a file name.
  for (size_t i = dot == std::string_view::npos ? url.size() : dot + 1;
       i < url.size() && ext.size() < 3; ++i) {
    // std::isalnum is undefined for negative values, which a plain char above 127 may have.
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c)) break;
    ext += static_cast<char>(c);
  }
  return ext;
}

std::string two_decimals(double value) {
  char buf[64];
  // The text always has two decimals at this point, so the trimming below stops at the point at
  // the latest: "33.30" becomes "33.3", and "100.00" becomes "100." and then "100", keeping its
  // own zeros.
  std::snprintf(buf, sizeof buf, "%.2f", std::round(value * 100.0) / 100.0);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative value such as -0.001 rounds to negative zero and prints as "-0.00", which the
  // trimming leaves as "-0".
  return s == "-0" ? "0" : s;
}

std::string shown_folder(std::string_view folder) {
  // A drive root keeps its backslash, since "D:" alone means the current folder of that drive.
  // Other folders lose one closing separator: "D:\music\" is shown as "D:\music". This is for
  // display; queue_folder itself keeps its separator because file names are joined straight onto
  // it.
  if (folder.size() == 3 && folder[1] == ':' && folder[2] == '\\') return std::string(folder);
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  return std::string(folder);
}

namespace {
// The queues of the program, for the label's feedback and the exit.
TransferQueues* active_queues = nullptr;

// A row for each queue line, its title and then the same further cells, in one insert.
void append_queue_rows(ui::ListView& list, const std::vector<std::string>& lines,
                       std::initializer_list<std::string_view> further) {
  // The cells of all rows lie in one flat list of views into lines and further, so both must stay
  // unchanged until append_rows has been called.
  std::vector<std::string_view> cells;
  cells.reserve(lines.size() * (1 + further.size()));
  std::vector<size_t> row_ends;
  row_ends.reserve(lines.size());
  for (const std::string& line : lines) {
    cells.push_back(title_of(line));
    cells.insert(cells.end(), further.begin(), further.end());
    // Each row is marked by the running total of cells: two lines with four further cells give 5
    // and 10.
    row_ends.push_back(cells.size());
  }
  list.append_rows(cells, row_ends);
}
}  // namespace

void label7_feedback(int value) {
  // The value is the failure mode of queue_item_failed (5, 7 or 8); that method ignores other
  // values.
  if (active_queues) active_queues->queue_item_failed(value);
}

void download_queue_start_item(std::string_view address) {
  const std::string copy(address);
  // The lambda reaches copy by reference, so it has to run before this function returns. The
  // reports in the transfer callback are posted instead and capture by value.
  ui::call_on_ui([&] {
    if (active_queues) active_queues->download_queue_start_item(copy);
  });
}

void end_transfers_for_exit() {
  if (active_queues) active_queues->end_for_exit();
}

TransferQueues::TransferQueues(QueueState& state, HttpClient& http, TransferHooks hooks)
    : state_(state),
      http_(http),
      hooks_(std::move(hooks)),
      timer_(std::make_unique<ui::Timer>()),
      link_() {
  timer_->on_timeout([this] { download_timer_event(); });
  // The free functions above have no object of their own and reach the one constructed last.
  active_queues = this;
}

TransferQueues::~TransferQueues() {
  // Cleared first, so that the free functions no longer find this object while it is taken down.
  // The transfer is then ended before the windows go, and the windows are destroyed here while the
  // members their handlers use still exist.
  if (active_queues == this) active_queues = nullptr;
  end_for_exit();
  if (dl_.window.valid()) dl_.window.destroy();
  if (sv_.window.valid()) sv_.window.destroy();
}

void TransferQueues::cue(std::string_view path) {
  // Hooks are tested before they are called because calling an empty std::function throws.
  if (hooks_.play_cue) hooks_.play_cue(path);
}

std::string TransferQueues::partial_path() const {
  // An empty path means that no transfer is held, and end_for_exit relies on this to decide
  // whether there is something to cancel. Code that needs the path must therefore read it before
  // it resets link_.
  if (!link_) return {};
  return state_.queue_target_path + "." + extension_ + std::string(kPartial);
}

// ---------------------------------------------------------------- the current item

void TransferQueues::save_or_download_current_item(int kind, std::string_view name,
                                                   std::string_view entry) {
  if (download_window_exists()) {
    ui::message_box("请先关闭文件下载窗口。", "Tessarin提醒您：", ui::Icon::warning);
    return;
  }
  if (kind != 1 && kind != 2) return;
  // Kind 1 saves a text and kind 2 downloads.
  const bool save = kind == 1;
  if (save) {
    // This text also acts as a switch: create_save_window compares book_text with it and makes
    // separate files on a match, or one book otherwise.
    state_.book_text = "保存文件";
  } else if (setting_on("iedownload")) {
    // This way out hands over just the category and leaves the queue and the windows untouched.
    const int channel = first_mark(entry, {3, 5, 6, 7, 8, 9});
    if (channel != 0 && hooks_.start_list_worker) hooks_.start_list_worker(channel, 4);
    return;
  }
  // Called after queue_lines and queue_folder are set, because creating the window starts the
  // first item at once.
  auto open = [&] { save ? open_save_window() : open_download_window(); };
  if (setting_on("quickdownload")) {
    // A queue of one line in the same form as the longer ones. The entry must start with "‘", or
    // title_of takes the whole line as the title.
    state_.queue_lines = {std::string(name) + "，" + std::string(entry)};
    // An empty default folder means the program folder.
    std::string folder = default_save_folder();
    // The closing separator is needed because the target path is made by joining queue_folder and
    // the file name directly.
    if (folder.empty()) folder = path_to_gbk(program_folder()) + "/";
    state_.queue_folder = folder;
    open();
    return;
  }
  ui::FileDialog dialog;
  dialog.save = true;
  dialog.folder = read_config_value("location", "file");
  if (save) {
    // An ending the name already has is taken off first, so "a.txt" does not become "a.txt.txt".
    dialog.file_name = safe_file_name(text_replace(name, ".txt", "") + ".txt");
    dialog.title = "文件保存";
    dialog.filter = "文本文档(*.txt)|*.txt";
    dialog.default_extension = "txt";
  } else {
    dialog.file_name = safe_file_name(text_replace(name, ".mp3", "") + ".vkrd");
    dialog.title = "文件下载";
    dialog.filter = "Tessarin下载文件(*.vkrd)|*.vkrd";
    dialog.default_extension = "vkrd";
  }
  const std::optional<std::string> chosen = ui::file_dialog(dialog);
  // A cancelled dialog leaves the queue as it was.
  if (!chosen || chosen->empty()) return;
  // The chosen name's own extension is dropped: a download gets its address's one.
  const int slash = std::max(text_find_last(*chosen, "\\"), text_find_last(*chosen, "/"));
  const std::string folder = slash > 0 ? text_left(*chosen, slash) : std::string();
  std::string base = text_mid(*chosen, slash > 0 ? slash + 1 : 1);
  const int dot = text_find_last(base, ".");
  // A dot in first place is part of the name, so ".abc" is kept whole rather than cut to nothing.
  if (dot > 1) base = text_left(base, dot - 1);
  state_.queue_lines = {base + "，" + std::string(entry)};
  state_.queue_folder = folder;
  open();
  write_config_value("location", "file", folder);
}

void TransferQueues::open_save_folder() {
  const std::string folder = default_save_folder();
  if (!folder.empty()) {
    if (hooks_.show_in_folder) hooks_.show_in_folder(folder);
    return;
  }
  ui::MessageBox box;
  box.text = "您还未设置一键保存的文件夹，是否现在设置？";
  box.title = "Tessarin提醒您：";
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  if (ui::message_box(box) == ui::answer_yes && hooks_.choose_save_folder)
    hooks_.choose_save_folder();
}

// ---------------------------------------------------------------- download window

bool TransferQueues::download_window_exists() const {
  return dl_.window.valid();
}

void TransferQueues::open_download_window() {
  if (download_window_exists() || save_window_exists()) return;
  create_download_window();
}

void TransferQueues::create_download_window() {
  using ui::Rect;
  auto& d = dl_;
  d.window = ui::Window("文件下载", kDownloadCaption, Rect{50, 50, 540, 528});
  d.下载任务列表框 = ui::ListView(d.window, "下载任务列表框", Rect{8, 16, 512, 216});
  d.下载任务列表框.set_role_name("下载任务");
  // The order matters to the rest of the code, which addresses cells by number: size is 1, format
  // 2, status 3 and location 4.
  const std::pair<std::string_view, int> columns[] = {
      {"文件名", 160}, {"大小", 90}, {"格式", 80}, {"状态", 100}, {"位置", 160}};
  for (int i = 0; i < 5; ++i)
    d.下载任务列表框.insert_column(i, columns[i].first, columns[i].second);
  d.进度条1 = ui::ProgressBar(d.window, "进度条1", Rect{48, 264, 184, 24});
  d.进度条1.set_role_name("当前文件进度");
  d.标签1 = ui::Label(d.window, "标签1", "", Rect{240, 264, 152, 24});
  d.标签2 = ui::Label(d.window, "标签2", "", Rect{400, 256, 80, 24});
  d.进度条2 = ui::ProgressBar(d.window, "进度条2", Rect{48, 312, 160, 24});
  d.进度条2.set_role_name("全部任务进度");
  d.标签3 = ui::Label(d.window, "标签3", "", Rect{216, 312, 160, 24});
  d.标签4 = ui::Label(d.window, "标签4", "", Rect{216, 344, 152, 24});
  d.选择框3 =
      ui::CheckBox(d.window, "选择框3", "下载完成后关闭当前窗口(&R)", Rect{48, 376, 184, 24});
  d.选择框2 =
      ui::CheckBox(d.window, "选择框2", "自动跳过下载失败的项目(&A)", Rect{48, 403, 192, 24});
  d.选择框1 = ui::CheckBox(d.window, "选择框1", "关闭声音提示(&S)", Rect{48, 432, 144, 24});
  d.隐藏下载窗口 = ui::Button(d.window, "隐藏下载窗口", "隐藏(&H)", Rect{320, 424, 88, 24});
  d.取消下载按钮 = ui::Button(d.window, "取消下载按钮", "关闭(&C)", Rect{416, 424, 72, 24});
  d.下载菜单 = ui::Menu(d.window, "下载菜单");
  d.open_file_item = d.下载菜单.add_item("打开文件\tEnter");
  d.open_folder_item = d.下载菜单.add_item("打开文件夹\tCtrl+Enter");

  connect_boxes({{&d.选择框1, "dclosesound"}, {&d.选择框2, "dskip"}, {&d.选择框3, "dclosewindow"}});
  // The button and the window's own close both ask before they interrupt a running queue. Once the
  // window is destroyed, download_window_destroyed cancels the transfer and empties the queue.
  auto close = [this] {
    if (!download_running() || confirm_close("当前还有任务正在下载，确实要退出吗？"))
      dl_.window.destroy();
  };
  on_click_or_enter(d.取消下载按钮, close);
  // Hiding does not stop anything: the window still exists, so the queue goes on and the rows are
  // updated out of sight.
  auto hide = [this] {
    cue("\\sound\\hide.wav");
    dl_.window.hide();
    if (hooks_.bring_main_to_front) hooks_.bring_main_to_front();
  };
  on_click_or_enter(d.隐藏下载窗口, hide);
  d.window.on_close_request([this] {
    return !download_running() || confirm_close("当前还有任务正在下载，确实要退出吗？");
  });
  d.window.on_destroy([this] { download_window_destroyed(); });
  // The hook gets true when the window is hidden and false when it is shown or destroyed, so its
  // items stand in for a window that is out of view.
  d.window.on_shown([this] {
    if (hooks_.show_download_items) hooks_.show_download_items(false);
  });
  d.window.on_hidden([this] {
    if (hooks_.show_download_items) hooks_.show_download_items(true);
  });
  auto& list = d.下载任务列表框;
  connect_rows(list, d.下载菜单, d.open_file_item, d.open_folder_item);

  // download_window_created
  if (hooks_.enable_main_window) hooks_.enable_main_window(true);
  const int lines = static_cast<int>(state_.queue_lines.size());
  d.标签3.set_caption("以下载 0 项;共 " + std::to_string(lines) + " 项;0%");
  d.标签4.set_caption(counts_text(0, 0));
  const std::string where = shown_folder(state_.queue_folder);
  // The further cells follow the column order: size, format, status, location.
  append_queue_rows(list, state_.queue_lines, {"未知", "未知", "等待下载", where});
  d.window.show();
  if (lines > 0) list.set_selected(0);
  list.set_focus();
  // Zero means that no item has started; download_queue_next raises it to 1 for the first line.
  // All counters and the start time must be set before that call, since it begins the work.
  state_.queue_index = 0;
  state_.queue_failures = 0;
  state_.queue_opened_time = std::chrono::steady_clock::now();
  download_queue_next();
}

bool TransferQueues::confirm_close(std::string_view text) {
  ui::MessageBox box;
  box.text = std::string(text);
  box.title = "警告：";
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  box.to_front = true;
  // An explicit No keeps the window open; any other answer counts as agreement.
  return ui::message_box(box) != ui::answer_no;
}

bool TransferQueues::download_running() const {
  // queue_index already equals the number of lines once the last item has started, so the progress
  // bar has to tell whether that item is still under way.
  return state_.queue_index < static_cast<int>(state_.queue_lines.size()) ||
         dl_.进度条1.value() != 100;
}

void TransferQueues::download_queue_next() {
  if (!download_window_exists()) return;
  auto& d = dl_;
  const int lines = static_cast<int>(state_.queue_lines.size());
  // The index counts started items, so reaching the number of lines here means that the last one
  // has ended as well.
  if (state_.queue_index >= lines) {
    d.window.set_caption(kDownloadCaption);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - state_.queue_opened_time)
                             .count();
    info_box("下载完成！用时：" + duration_text(seconds) + "！");
    if (d.选择框3.checked() && d.window.valid()) d.window.destroy();
    return;
  }
  // Raised before the work starts, so during an item the index is its 1-based number and its row
  // is the index minus one.
  state_.queue_index += 1;
  const std::string& line = state_.queue_lines[static_cast<size_t>(state_.queue_index - 1)];
  const std::string title = queue_line_title(line);
  d.window.set_caption(title + "_" + std::string(kDownloadCaption));
  // The path has no extension yet: that is known when the address arrives in
  // download_queue_start_item. A ".mp3" in the title is dropped so that it does not appear twice.
  state_.queue_target_path = state_.queue_folder + safe_file_name(text_replace(title, ".mp3", ""));
  // Cleared so that a timer event left from the item before does not finish this one.
  transfer_done_ = false;
  // Set back from 100 so that download_running sees the last item as unfinished.
  d.进度条1.set_value(0);
  const std::string entry = queue_line_entry(line);
  const int channel = first_mark(entry, {3, 5, 7, 8, 9});
  // A line of no supported category stops the queue here.
  if (channel != 0 && hooks_.run_channel) hooks_.run_channel(channel, 5, entry);
}

void TransferQueues::download_queue_start_item(std::string_view address) {
  // The address may arrive after the window was closed or before an item was started; it is then
  // ignored.
  if (!download_window_exists() || state_.queue_index < 1) return;
  extension_ = download_extension(address);
  const std::string final_path = state_.queue_target_path + "." + extension_;
  if (exists(final_path)) {
    ui::MessageBox box;
    box.text = "“" + final_path + "”已经存在，是否替换？";
    box.title = "文件重名：";
    box.icon = ui::Icon::question;
    box.buttons = ui::Buttons::yes_no;
    box.to_front = true;
    // A refused replacement counts as a failed item: the row is marked, the failures go up and the
    // queue moves on without a transfer.
    if (ui::message_box(box) != ui::answer_yes) {
      download_skip_marks();
      cue("\\sound\\lose.wav");
      download_queue_next();
      return;
    }
  }
  // The bytes go to a file of their own, so a file already at the final name is kept until the new
  // one is complete.
  const std::string partial = final_path + std::string(kPartial);
  link_ = std::make_shared<Link>();
  link_->owner = this;
  // Each transfer reports to a link of its own, so a late report of an earlier transfer
  // never touches the item that follows it.
  std::weak_ptr<Link> link = link_;
  // This runs on the transfer thread. It touches nothing but the link, and leaves all work on the
  // queue and its window to the function it posts.
  auto callback = [link](int64_t length, int64_t bytes, int percent, int speed, TransferEnd end) {
    auto l = link.lock();
    if (!l) return;
    if (end == TransferEnd::running) {
      // The exchange returns the earlier value: true means a progress report is still waiting, and
      // this one is dropped. Final reports skip this test, so an end is not lost to a pending
      // update.
      if (l->update_pending.exchange(true)) return;  // the window has not caught up yet
    }
    ui::post_to_ui([link, length, bytes, percent, speed, end] {
      // Locked again because the link may have been reset between the posting and this run.
      auto held = link.lock();
      if (!held) return;
      // Cleared before the window is updated, so the transfer thread can already post the next
      // report.
      held->update_pending = false;
      TransferQueues* q = held->owner;
      if (!q) return;
      // Whoever cancels a transfer also removes its file, as end_for_exit does.
      if (end == TransferEnd::cancelled) return;
      q->progress_update(length, bytes, percent, speed);
      if (end == TransferEnd::complete) {
        // The file has been closed: it may take its final name now.
        q->transfer_done_ = true;
        // The renaming waits for one timer event a second later, in download_timer_event. link_
        // stays set until then, so closing the window in between still finds and removes the
        // partial file.
        q->timer_->set_single_shot(true);
        q->timer_->set_period(1000);
      } else if (end == TransferEnd::failed) {
        // A body cut short, or a file that could not be written: no partial file stays.
        remove_file(q->partial_path());
        // The order counts: partial_path is empty once the link is gone, so the file is removed
        // first. The link is reset before the failure is reported because that call may start the
        // next item, which sets a link_ of its own.
        q->link_.reset();
        q->queue_item_failed(5);
      }
    });
  };
  // A result of 1 means that the transfer was accepted; anything else is handled as a failed item.
  if (http_.start_download(callback, address, partial) == 1) {
    const int row = state_.queue_index - 1;
    dl_.下载任务列表框.set_cell(row, 2, extension_);
    dl_.下载任务列表框.set_cell(row, 3, "正在下载");
  } else {
    // Dropped first, so that a report of the refused transfer finds no link.
    link_.reset();
    remove_file(partial);  // a refused start leaves an empty file behind
    queue_item_failed(5);
  }
}

void TransferQueues::progress_update(int64_t length, int64_t bytes, int percent, int speed) {
  auto& d = dl_;
  if (!d.window.valid()) return;
  d.进度条1.set_value(percent);
  d.下载任务列表框.set_cell(state_.queue_index - 1, 1, mb(static_cast<double>(length)) + " MB");
  // The share is worked out from the bytes to show decimals the bar does not have: 1048576 of
  // 3145728 bytes reads "1 MB / 3 MB;33.33%". A length of zero counts as 100 percent and avoids
  // the division.
  const double share = length > 0 ? bytes * 100.0 / static_cast<double>(length) : 100.0;
  d.标签1.set_caption(mb(static_cast<double>(bytes)) + " MB / " + mb(static_cast<double>(length)) +
                      " MB;" + two_decimals(share) + "%");
  // The speed is in KB per second: 999 is shown as "999 KB/S" and 1536 as "1.5 MB/S".
  d.标签2.set_caption(speed >= 1000 ? two_decimals(speed / 1024.0) + " MB/S"
                                    : std::to_string(speed) + " KB/S");
}

void TransferQueues::download_timer_event() {
  timer_->set_period(0);
  // The window may have been closed during the wait, and transfer_done_ is then false as well.
  if (!download_window_exists() || !transfer_done_) return;
  transfer_done_ = false;
  const std::string final_path = state_.queue_target_path + "." + extension_;
  // Read before the link is reset, after which it would be empty.
  const std::string partial = partial_path();
  link_.reset();
  std::error_code error;
  const fs::path target = gbk_to_path(final_path);
  // The old file goes only now that its replacement is complete. The rename sets or clears error
  // itself, so the test below reflects the rename alone.
  if (fs::exists(target, error)) fs::remove(target, error);
  fs::rename(gbk_to_path(partial), target, error);
  if (error) {
    remove_file(partial);
    queue_item_failed(5);
    return;
  }
  const int lines = static_cast<int>(state_.queue_lines.size());
  const int row = state_.queue_index - 1;
  // From here on the line holds the path and the mark in place of title and entry, which is what
  // open_row and show_row_folder read.
  state_.queue_lines[static_cast<size_t>(row)] = final_path + std::string(kDone);
  dl_.下载任务列表框.set_cell(row, 3, "下载成功");
  dl_.下载任务列表框.set_cell(row, 4, final_path);
  dl_.进度条2.set_value(percent_of(state_.queue_index, lines));
  dl_.标签3.set_caption(items_text("以下载 ", state_.queue_index, lines));
  dl_.标签4.set_caption(counts_text(lines, state_.queue_failures));
  if (!dl_.选择框1.checked()) cue("\\sound\\download.wav");
  download_queue_next();
}

// Counts the current item as failed without a question or a sound, unlike queue_item_failed.
void TransferQueues::download_queue_skip_item() {
  if (!download_window_exists()) return;
  download_skip_marks();
  download_queue_next();
}

void TransferQueues::download_skip_marks() {
  const int lines = static_cast<int>(state_.queue_lines.size());
  const int row = state_.queue_index - 1;
  // With no item started the index is 0 and the row -1. An emptied queue is caught here too.
  if (row < 0 || row >= lines) return;
  state_.queue_failures += 1;
  // The failure mark keeps finished() false, so the row cannot be opened and its folder action
  // falls back to the queue's folder.
  state_.queue_lines[static_cast<size_t>(row)] = state_.queue_target_path + std::string(kFailed);
  dl_.下载任务列表框.set_cell(row, 3, "下载失败");
  dl_.下载任务列表框.set_cell(row, 4, "");
  dl_.进度条2.set_value(percent_of(state_.queue_index, dl_.下载任务列表框.row_count()));
  dl_.标签3.set_caption(items_text("以下载 ", state_.queue_index, lines));
  dl_.标签4.set_caption(counts_text(lines, state_.queue_failures));
}

void TransferQueues::queue_item_failed(int mode) {
  const bool download = mode == 5;
  // Mode 5 is a failed download, 7 a failed text file and 8 a failed chapter of a book. Each needs
  // its own window to exist.
  if (mode != 5 && mode != 7 && mode != 8) return;
  if (download ? !download_window_exists() : !save_window_exists()) return;
  if (mode == 8 && state_.queue_lines.empty()) return;
  const int row = state_.queue_index - 1;
  if (row < 0 || row >= static_cast<int>(state_.queue_lines.size())) return;
  const std::string& line = state_.queue_lines[static_cast<size_t>(row)];
  const int cut = text_find_last(line, "，");
  const std::string title = cut > 0 ? text_left(line, cut - 1) : line;
  // Marks the item as failed in whichever window it belongs to. It is used when the skip box is
  // ticked and when the user does not choose to retry.
  auto skip = [&] {
    if (download) return download_skip_marks();
    const int lines = static_cast<int>(state_.queue_lines.size());
    state_.queue_failures += 1;
    state_.queue_lines[static_cast<size_t>(row)] = state_.queue_target_path + std::string(kFailed);
    sv_.制作文件列表框.set_cell(row, 1, mode == 7 ? "保存失败" : "制作失败");
    sv_.制作文件列表框.set_cell(row, 2, "");
    sv_.进度条1.set_value(percent_of(state_.queue_index, sv_.制作文件列表框.row_count()));
    sv_.标签1.set_caption(items_text(mode == 7 ? "以保存 " : "以制作 ", state_.queue_index, lines));
    sv_.标签2.set_caption(counts_text(lines, state_.queue_failures));
  };
  const ui::CheckBox& skip_box = download ? dl_.选择框2 : sv_.选择框2;
  if (skip_box.checked()) {
    skip();
    cue("\\sound\\lose.wav");
  } else {
    ui::MessageBox box;
    const std::string verb = download ? "下载" : mode == 7 ? "保存" : "制作";
    box.text = "在" + verb + "“" + title + "”时发生错误！";
    box.title = mode == 8 ? "制作错误：" : "下载错误：";
    box.icon = ui::Icon::error;
    box.buttons = ui::Buttons::abort_retry_ignore;
    box.default_button = 2;
    box.to_front = true;
    // Retry lowers the index so that the "next" call below raises it to the same row: item 3 goes
    // to 2 and back to 3. The line still holds its title and entry, because skip() has not
    // replaced it.
    if (ui::message_box(box) == ui::answer_retry)
      state_.queue_index -= 1;
    else
      skip();
  }
  // save_queue_next numbers its modes differently: failure 7 continues as mode 1 (separate files)
  // and 8 as mode 2 (one book).
  if (download)
    download_queue_next();
  else
    save_queue_next(mode == 7 ? 1 : 2);
}

void TransferQueues::download_window_destroyed() {
  // This cancels a running transfer, removes its partial file and empties the queue, so an address
  // that arrives later finds no window and starts nothing.
  end_for_exit();
  if (hooks_.show_download_items) hooks_.show_download_items(false);
  ui::wait_ms(500);
  if (hooks_.bring_main_to_front) hooks_.bring_main_to_front();
}

void TransferQueues::toggle_download_window() {
  if (!download_window_exists()) return;
  if (dl_.window.visible()) {
    dl_.window.hide();
    cue("\\sound\\hide.wav");
  } else {
    show_download_window();
  }
}

void TransferQueues::show_download_window() {
  if (!download_window_exists()) return;
  dl_.window.show();
  dl_.window.bring_to_front();
}

// ---------------------------------------------------------------- rows of both windows

void TransferQueues::connect_rows(ui::ListView& list, ui::Menu& menu, ui::MenuItem& open_file,
                                  ui::MenuItem& open_folder) {
  // The handles are members of this object: the handlers reach them by address, so that no
  // control's handler holds the control itself.
  ui::ListView* l = &list;
  ui::Menu* m = &menu;
  ui::MenuItem* f = &open_file;
  // Enter opens a finished row's file, Ctrl+Enter its folder, the Apps key the menu.
  list.on_key([this, l, m, f](int key, int mods) {
    // With no row selected the key is left to the list.
    const int row = l->selected();
    if (row < 0) return false;
    if (key == ui::vk::apps && plain(mods))
      row_menu(*l, *m, *f);
    else if (key == ui::vk::enter && plain(mods))
      open_row(row, true);
    else if (key == ui::vk::enter && mods == ui::mod_ctrl)
      show_row_folder(row, true);
    else
      return false;
    return true;
  });
  list.on_right_click([this, l, m, f] { row_menu(*l, *m, *f); });
  list.on_double_click([this](int row) { open_row(row, true); });
  // The menu items open without the click sound that the keys and a double click make.
  open_file.on_selected([this, l] { open_row(l->selected(), false); });
  open_folder.on_selected([this, l] { show_row_folder(l->selected(), false); });
}

void TransferQueues::row_menu(ui::ListView& list, ui::Menu& menu, ui::MenuItem& open_item) {
  const int row = list.selected();
  if (row < 0 || row >= static_cast<int>(state_.queue_lines.size())) return;
  // Only the file item depends on the row being finished; the folder item stays usable because an
  // unfinished row has the queue's folder to show.
  open_item.set_enabled(finished(state_.queue_lines[static_cast<size_t>(row)]));
  menu.popup_at_control(list);
}

void TransferQueues::open_row(int row, bool sound) {
  // The row is checked against queue_lines and not against the list, because end_for_exit can
  // empty the queue while rows are still displayed.
  if (row < 0 || row >= static_cast<int>(state_.queue_lines.size())) return;
  const std::string& line = state_.queue_lines[static_cast<size_t>(row)];
  if (!finished(line)) return;
  if (sound) cue("\\sound\\click.wav");
  if (hooks_.open_file) hooks_.open_file(finished_path(line));
}

void TransferQueues::show_row_folder(int row, bool sound) {
  if (row < 0 || row >= static_cast<int>(state_.queue_lines.size())) return;
  if (sound) cue("\\sound\\click.wav");
  const std::string& line = state_.queue_lines[static_cast<size_t>(row)];
  // A finished row passes the path of its file, any other row the folder of the queue.
  if (hooks_.show_in_folder)
    hooks_.show_in_folder(finished(line) ? finished_path(line) : state_.queue_folder);
}

// ---------------------------------------------------------------- save window

bool TransferQueues::save_window_exists() const {
  return sv_.window.valid();
}

void TransferQueues::open_save_window(std::string_view parent_title) {
  if (download_window_exists() || save_window_exists()) return;
  create_save_window(parent_title);
}

void TransferQueues::create_save_window(std::string_view parent_title) {
  using ui::Rect;
  auto& s = sv_;
  s.window = ui::Window("文件保存", kSaveCaption, Rect{60, 60, 488, 437});
  s.制作文件列表框 = ui::ListView(s.window, "制作文件列表框", Rect{8, 8, 464, 216});
  s.制作文件列表框.set_role_name("保存任务");
  // Status is cell 1 and location cell 2 here, unlike in the download window.
  const std::pair<std::string_view, int> columns[] = {{"名称", 210}, {"状态", 80}, {"位置", 160}};
  for (int i = 0; i < 3; ++i)
    s.制作文件列表框.insert_column(i, columns[i].first, columns[i].second);
  s.进度条1 = ui::ProgressBar(s.window, "进度条1", Rect{16, 240, 456, 24});
  s.进度条1.set_role_name("保存进度");
  s.标签1 = ui::Label(s.window, "标签1", "", Rect{16, 272, 456, 24});
  s.标签2 = ui::Label(s.window, "标签2", "", Rect{16, 300, 456, 24});
  s.选择框1 = ui::CheckBox(s.window, "选择框1", "关闭声音提示(&S)", Rect{16, 328, 200, 24});
  s.选择框2 =
      ui::CheckBox(s.window, "选择框2", "自动跳过保存失败的项目(&A)", Rect{16, 352, 220, 24});
  s.选择框3 =
      ui::CheckBox(s.window, "选择框3", "完成任务后关闭当前窗口(&R)", Rect{16, 376, 220, 24});
  s.按钮1 = ui::Button(s.window, "按钮1", "关闭(&C)", Rect{392, 376, 80, 24});
  s.制作菜单 = ui::Menu(s.window, "制作菜单");
  s.open_file_item = s.制作菜单.add_item("打开文件\tEnter");
  s.open_folder_item = s.制作菜单.add_item("打开文件夹\tCtrl+Enter");
  connect_boxes({{&s.选择框1, "sclosesound"}, {&s.选择框2, "sskip"}, {&s.选择框3, "sclosewindow"}});
  auto close = [this] {
    // A failure count of -1 marks a queue that has run to its end, set by save_queue_next. Closing
    // then needs no question; from 0 upwards there is still work.
    if (state_.queue_failures == -1 || confirm_close("当前还有任务正在执行，确实要退出吗？"))
      sv_.window.destroy();
  };
  on_click_or_enter(s.按钮1, close);
  s.window.on_close_request([this] {
    return state_.queue_failures == -1 || confirm_close("当前还有任务正在下载，确实要退出吗？");
  });
  s.window.on_destroy([this] { save_window_destroyed(); });
  auto& list = s.制作文件列表框;
  connect_rows(list, s.制作菜单, s.open_file_item, s.open_folder_item);

  // save_window_created
  if (hooks_.enable_main_window) hooks_.enable_main_window(false);
  // This also replaces the -1 left by an earlier finished queue, so closing asks again while this
  // one runs.
  state_.queue_failures = 0;
  const int lines = static_cast<int>(state_.queue_lines.size());
  s.标签1.set_caption("以保存 0 项;共 " + std::to_string(lines) + " 项;0%");
  s.标签2.set_caption(counts_text(0, 0));
  const std::string where = shown_folder(state_.queue_folder);
  append_queue_rows(list, state_.queue_lines, {"等待保存", where});
  s.window.show();
  if (lines > 0) list.set_selected(0);
  state_.queue_index = 0;
  state_.queue_opened_time = std::chrono::steady_clock::now();
  // Makes the first chapter written replace whatever stands at the book's name instead of being
  // appended to it.
  book_started_ = false;
  // Any other text means that the lines are chapters of one book. Its file is queue_target_path,
  // which must be set before the window opens, since mode 2 never sets it.
  if (state_.book_text != "保存文件") {
    s.window.set_caption(std::string(parent_title) + " - 全本制作");
    save_queue_next(2);
  } else {
    save_queue_next(1);
  }
}

void TransferQueues::save_queue_next(int mode) {
  if (!save_window_exists()) return;
  const int lines = static_cast<int>(state_.queue_lines.size());
  if (state_.queue_index >= lines) {
    // Set before the message is shown, so the window can be closed from then on without a
    // question.
    state_.queue_failures = -1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - state_.queue_opened_time)
                             .count();
    info_box(mode == 1 ? "保存完成！用时：" + duration_text(seconds) + "！"
                       : "制作完成！用时：" + duration_text(seconds) + "。");
    if (sv_.选择框3.checked() && sv_.window.valid()) sv_.window.destroy();
    return;
  }
  state_.queue_index += 1;
  sv_.制作文件列表框.set_cell(state_.queue_index - 1, 1, "正在保存");
  const std::string entry =
      queue_line_entry(state_.queue_lines[static_cast<size_t>(state_.queue_index - 1)]);
  const int channel = first_mark(entry, {3, 4, 5, 8, 9, 10, 11});
  // A line of no supported category stops the queue here ("正在保存" stays).
  if (channel == 0 || !hooks_.run_channel) return;
  // Mode 8 is passed only for category 8 within a book. Category 8 as separate files and other
  // categories within a book both get 7.
  const int channel_mode = channel == 8 && mode == 2 ? 8 : 7;
  hooks_.run_channel(channel, channel_mode, entry);
}

void TransferQueues::save_queue_write_item(int mode, std::string_view item_text) {
  // A text may arrive after the window was closed or the queue emptied; it is then dropped.
  if (!save_window_exists() || state_.queue_lines.empty() || state_.queue_index < 1) return;
  const size_t row = static_cast<size_t>(state_.queue_index - 1);
  if (row >= state_.queue_lines.size()) return;
  const std::string& line = state_.queue_lines[row];
  // The texts are read in the desktop's editors, which take UTF-8.
  bool written = false;
  if (mode == 1) {
    // In this mode each item has its own file, so the target path is made anew from the line's
    // title.
    state_.queue_target_path =
        state_.queue_folder + safe_file_name(queue_line_title(line)) + ".txt";
    written = replace_file_contents(gbk_to_path(state_.queue_target_path),
                                    platform::gbk_to_utf8(item_text));
  } else {
    // The file after each chapter holds the book so far: the first chapter written starts
    // it anew and every later one is appended to the file written before. When that file
    // is gone (removed, moved away) or something else stands at its name (a link, another
    // file), the whole book so far is written anew in its place.
    const int cut = text_find_last(line, "，");
    const std::string title = cut > 0 ? text_left(line, cut - 1) : line;
    // A chapter is its indented title, a line break, the text and a closing line break, so that
    // the next chapter starts on a new line.
    const std::string chapter_text = "      " + title + "\r\n" + std::string(item_text) + "\r\n";
    const std::string chapter = platform::gbk_to_utf8(chapter_text);
    const fs::path book = gbk_to_path(state_.queue_target_path);
    // The append is tried only after a first chapter was stored, and is given the size the file
    // should have by now. When it fails, the whole text below takes over.
    const bool appended = book_started_ && append_file_contents(book, chapter, book_bytes_);
    std::string whole;
    written = appended;
    if (!written) {
      // book_text is kept in GBK and converted as a whole here, while the append above converts
      // just the new chapter.
      whole = platform::gbk_to_utf8(state_.book_text + chapter_text);
      written = replace_file_contents(book, whole);
    }
    if (written) {
      // Only a chapter stored is part of the book: a failed one is tried again or skipped.
      state_.book_text += chapter_text;
      // Counts UTF-8 bytes, as they stand in the file, not those of book_text. After an append the
      // chapter's size is added, 1000 + 200 giving 1200; after a rewrite the size is that of the
      // whole text.
      book_bytes_ = appended ? book_bytes_ + chapter.size() : whole.size();
      book_started_ = true;
    }
  }
  if (!written) {
    // A text that could not be stored is a failed item, not a saved one.
    queue_item_failed(mode == 1 ? 7 : 8);
    return;
  }
  const int lines = static_cast<int>(state_.queue_lines.size());
  // In a book the target path does not change, so its finished rows all lead to the same file.
  state_.queue_lines[row] = state_.queue_target_path + std::string(kDone);
  sv_.制作文件列表框.set_cell(static_cast<int>(row), 1, "保存成功");
  sv_.制作文件列表框.set_cell(static_cast<int>(row), 2, state_.queue_target_path);
  sv_.进度条1.set_value(percent_of(state_.queue_index, sv_.制作文件列表框.row_count()));
  sv_.标签1.set_caption(items_text("以保存 ", state_.queue_index, lines));
  sv_.标签2.set_caption(counts_text(lines, state_.queue_failures));
  if (!sv_.选择框1.checked()) cue("\\sound\\save.wav");
  save_queue_next(mode);
}

void TransferQueues::save_window_destroyed() {
  const bool unfinished = state_.queue_failures != -1;
  // Emptied before the wait, so that a text arriving during it is turned away by
  // save_queue_write_item.
  state_.queue_lines.clear();
  if (unfinished) ui::wait_ms(1000);
  if (hooks_.enable_main_window) hooks_.enable_main_window(true);
  if (hooks_.bring_main_to_front) hooks_.bring_main_to_front();
}

void TransferQueues::end_for_exit() {
  // Stops a pending rename: a download that is complete but not yet renamed still has its link, so
  // its partial file is removed below as well.
  timer_->set_period(0);
  const std::string partial = partial_path();
  if (!partial.empty()) {
    // The transfer thread closes the file itself; on this system the name can go at once.
    http_.cancel_download();
    remove_file(partial);
  }
  // Reports already posted hold the link weakly and find nothing after this.
  link_.reset();
  transfer_done_ = false;
  // An item still being fetched for the save queue finds the queue empty and writes nothing.
  state_.queue_lines.clear();
}
