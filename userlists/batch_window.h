#pragma once
// The batch window "批量操作": the rows of the current list with check boxes, quick ways to
// tick them, and the hand-off of the ticked queue lines to the play, reading, download and
// save queues.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class TransferQueues;

struct BatchHooks {
  std::function<void(bool enabled)> enable_main_window;
  std::function<void()> bring_main_to_front;
  // Hands the ticked lines to the play queue (play) or the reading queue and starts it.
  std::function<void(bool play, std::vector<std::string> lines)> start_queue;
};

class BatchWindow {
 public:
  BatchWindow(TransferQueues& queues, BatchHooks hooks);
  ~BatchWindow();
  BatchWindow(const BatchWindow&) = delete;
  BatchWindow& operator=(const BatchWindow&) = delete;

  // batch_window_created over the main list's rows (display names and entries) and the
  // title of the list's parent (the display name on top of the navigation history).
  void open(const std::vector<std::string>& names, const std::vector<std::string>& entries,
            std::string parent_title);
  bool exists() const { return window.valid(); }

  // One queue line (display name, "，", entry) per row of the window's list.
  std::vector<std::string> batch_lines;

  platform::ui::Window window;
  platform::ui::ListView 超级列表框1;
  platform::ui::Button 全选按钮, 按钮2, 按钮3, 按钮4, 按钮5, 按钮6, 按钮7, 按钮8, 按钮9;

 private:
  void tick(const std::function<bool(int row)>& ticked);
  std::vector<std::string> ticked_lines() const;
  bool nothing_ticked(const std::vector<std::string>& lines, std::string_view what,
                      std::string_view title = "Tessarin提醒您：") const;
  void play_or_read();
  void download_or_save();
  void make_book();
  void destroyed();

  TransferQueues& queues_;
  BatchHooks hooks_;
  std::string parent_title_;
};
