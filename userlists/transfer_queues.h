#pragma once
// The save and download queues with their windows "文件保存" and "文件下载 - Tessarin": one
// program-wide queue state that both share (only one of the two windows is open at a time),
// one transfer at a time through the HttpClient, and the failure path of queue items.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"

class HttpClient;

struct QueueState {
  // Queue lines (title, "，", entry); element i belongs to row i. A saved or downloaded
  // line becomes its path + "(下载完成)", a failed one the target path + "(下载失败)".
  std::vector<std::string> queue_lines;
  int queue_index = 0;            // 1-based item in progress; 0 before the first
  int queue_failures = 0;         // -1 once the save queue has finished
  std::string queue_folder;       // ends in "\"
  std::string queue_target_path;  // the file written (downloads: without extension)
  std::chrono::steady_clock::time_point queue_opened_time;
  // "保存文件" for single files; for a book empty at first, then the chapters stored so far
  // (its file holds them in UTF-8).
  std::string book_text;
};

// "59 秒", "1 分 1 秒", "1 小时 2 分 5 秒".
std::string duration_text(long long seconds);
// The title of a queue line: its text before the last "，‘" (the whole line without one).
std::string queue_line_title(std::string_view line);
// The entry of a queue line, from its last "‘" on.
std::string queue_line_entry(std::string_view line);
// The extension of a download address: "flac" when it holds ".flac", else up to three
// letters or digits after its last "."; "" when there are none.
std::string download_extension(std::string_view url);
// The number with at most two decimals, trailing zeros dropped ("33.33", "100").
std::string two_decimals(double value);
// The folder as the rows show it: without its final separator, a drive root whole.
std::string shown_folder(std::string_view folder);

// What the queues need of the rest of the program.
struct TransferHooks {
  // Runs the item's channel with this mode: downloads on the calling thread (after the
  // list worker has been ended); saves on a thread of their own, not kept.
  std::function<void(int category, int mode, const std::string& entry)> run_channel;
  std::function<void(std::string_view windows_path)> play_cue;
  // Enables or disables the main window; bring_main_to_front raises it when visible.
  std::function<void(bool enabled)> enable_main_window;
  std::function<void()> bring_main_to_front;
  // Shows or hides the two "显示下载任务窗口(&Y)" items of the main window.
  std::function<void(bool shown)> show_download_items;
  // Opens a file with its default program; shows a folder, or a file in its folder.
  std::function<void(const std::string& path)> open_file;
  std::function<void(const std::string& path)> show_in_folder;
  // settings_menu_default_save_folder_selected: lets the user set [settings] path.
  std::function<void()> choose_save_folder;
  // The browser download: ends the list worker and starts the category's channel on it.
  std::function<void(int category, int mode)> start_list_worker;
};

class TransferQueues {
 public:
  TransferQueues(QueueState& state, HttpClient& http, TransferHooks hooks);
  // Closes an open window as exit does.
  ~TransferQueues();
  TransferQueues(const TransferQueues&) = delete;
  TransferQueues& operator=(const TransferQueues&) = delete;

  QueueState& state() { return state_; }

  // The save (kind 1) or download (kind 2) command for the current item: the target asked
  // in a file dialog, or the default folder at once with quick download on.
  void save_or_download_current_item(int kind, std::string_view current_name,
                                     std::string_view current_entry);

  // open_save_folder: shows the default save folder, or offers to set it when there is none.
  void open_save_folder();

  // The download window over the queue the caller filled; nothing when one is open.
  void open_download_window();
  bool download_window_exists() const;
  // The item action of mode 5: starts the transfer of the resolved address.
  void download_queue_start_item(std::string_view address);
  void download_queue_next();
  // The current item counted and marked failed without a question or a sound (a local
  // file, never downloaded), then the next item.
  void download_queue_skip_item();
  void toggle_download_window();
  void show_download_window();

  // The save window over the queue the caller filled: single files while book_text is
  // "保存文件", else one book file (queue_target_path) titled parent_title.
  void open_save_window(std::string_view parent_title = {});
  bool save_window_exists() const;
  // The item action of modes 7 (1: own file) and 8 (2: the book) with the item's text.
  void save_queue_write_item(int mode, std::string_view item_text);
  void save_queue_next(int mode);

  // A failed queue item of mode 5, 7 or 8 moves its queue on.
  void queue_item_failed(int mode);
  // Exit, and the download window's end: cancels the transfer in flight and removes its
  // partial file, empties the queue (an item still being fetched finds it empty and writes
  // nothing); nothing is waited for.
  void end_for_exit();

  // The windows' controls, by their names in the forms (invalid while a window is closed).
  struct DownloadControls {
    platform::ui::Window window;
    platform::ui::ListView 下载任务列表框;
    platform::ui::ProgressBar 进度条1, 进度条2;
    platform::ui::Label 标签1, 标签2, 标签3, 标签4;
    platform::ui::CheckBox 选择框1, 选择框2, 选择框3;
    platform::ui::Button 隐藏下载窗口, 取消下载按钮;
    platform::ui::Menu 下载菜单;
    platform::ui::MenuItem open_file_item, open_folder_item;
  };
  struct SaveControls {
    platform::ui::Window window;
    platform::ui::ListView 制作文件列表框;
    platform::ui::ProgressBar 进度条1;
    platform::ui::Label 标签1, 标签2;
    platform::ui::CheckBox 选择框1, 选择框2, 选择框3;
    platform::ui::Button 按钮1;
    platform::ui::Menu 制作菜单;
    platform::ui::MenuItem open_file_item, open_folder_item;
  };
  DownloadControls& download_controls() { return dl_; }
  SaveControls& save_controls() { return sv_; }
  // The partial file of the item in flight ("" when none).
  std::string partial_path() const;

 private:
  struct Link;
  void create_download_window();
  void download_window_destroyed();
  bool download_running() const;
  bool confirm_close(std::string_view text);
  void download_timer_event();
  void download_skip_marks();
  void progress_update(int64_t length, int64_t bytes, int percent, int speed);
  void create_save_window(std::string_view parent_title);
  void save_window_destroyed();
  void connect_rows(platform::ui::ListView& list, platform::ui::Menu& menu,
                    platform::ui::MenuItem& open_file, platform::ui::MenuItem& open_folder);
  void row_menu(platform::ui::ListView& list, platform::ui::Menu& menu,
                platform::ui::MenuItem& open_item);
  void open_row(int row, bool sound);
  void show_row_folder(int row, bool sound);
  void cue(std::string_view path);

  QueueState& state_;
  HttpClient& http_;
  TransferHooks hooks_;
  DownloadControls dl_;
  SaveControls sv_;
  std::unique_ptr<platform::ui::Timer> timer_;  // "时钟1"
  std::shared_ptr<Link> link_;                  // what the transfer thread may reach
  std::string extension_;
  bool transfer_done_ = false;     // the current file is complete and closed
  bool book_started_ = false;      // a chapter of this book has been written
  std::uintmax_t book_bytes_ = 0;  // the size of the book file as last written
};
