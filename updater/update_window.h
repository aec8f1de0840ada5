#pragma once
// The update window "在线升级 - Tessarin": the update log and the servers from the update
// description, the package download with its progress, ending the running main program,
// unpacking the package over the program folder and starting the program again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/http_client.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/timer.h"

class UpdateWindow {
 public:
  struct Options {
    // The browser command: opens an address in the desktop's browser.
    std::function<bool(std::string_view url)> open_in_browser;
    // How long the main program may take to end after it was asked to, before it is killed.
    int main_program_end_ms = 5000;
    // The window has gone; by default the program's event loop ends.
    std::function<void()> window_gone;
  };

  UpdateWindow(HttpClient& http_client, Options options);
  // Destroys the window when it still exists, after the transfer has ended.
  ~UpdateWindow();
  UpdateWindow(const UpdateWindow&) = delete;
  UpdateWindow& operator=(const UpdateWindow&) = delete;

  // Window events.
  void update_window_created();
  bool update_window_can_be_closed();
  void update_window_will_be_destroyed();

  // Control events; the key handlers return true when they took the key.
  void server_combo_item_selected();
  bool server_combo_key_pressed(int vk, int modifiers);
  void upgrade_button_clicked();
  bool upgrade_button_key_pressed(int vk, int modifiers);
  void exit_button_clicked();
  bool exit_button_key_pressed(int vk, int modifiers);
  void site_button_clicked();
  bool site_button_key_pressed(int vk, int modifiers);
  void installer_button_clicked();
  bool installer_button_key_pressed(int vk, int modifiers);

  // The download, the unpacking and the restart.
  void start_package_download();
  // On the user-interface thread, once for each report of the download worker.
  void package_download_progress(int64_t content_length, int64_t bytes_so_far, int percent,
                                 int speed, TransferEnd state);
  void unpack_timer_elapsed();
  void unzip_progress(int percent);

  bool upgrade_in_progress() const { return upgrade_in_progress_; }
  // One package address per server, then the full installer's address.
  const std::vector<std::string>& package_addresses() const { return package_addresses_; }
  // "updatepackage.zip" in this run's private temporary folder (empty before a download).
  const std::filesystem::path& package_file() const { return package_file_; }
  platform::ui::Window& window() { return window_; }
  bool destroyed() const { return destroyed_; }
  // True while a transfer is being started or runs.
  bool transfer_running() const;

  platform::ui::RichView 超级编辑框1;
  platform::ui::Label 标签2;
  platform::ui::ProgressBar 进度条1;
  platform::ui::Label 标签1;
  platform::ui::ComboBox 组合框1;
  platform::ui::Button 按钮4, 按钮3, 按钮1, 按钮2;
  platform::ui::Timer 时钟1;

 private:
  struct Shared;

  void create_controls();
  void connect_events();
  void open_address(std::string_view url);
  // The main window's word for an address the desktop could not open.
  void open_failed(std::string_view target);
  void download_refused();
  void back_to_ready();
  bool make_package_folder();
  void end_transfer();
  // Asks "确认退出"; true on Yes. An unpacking due meanwhile starts again after a No.
  bool exit_confirmed();
  void remove_package();
  int ask(std::string_view text, std::string_view title, platform::ui::Icon icon,
          platform::ui::Buttons buttons);

  HttpClient& http_;
  Options options_;
  platform::ui::Window window_;
  std::shared_ptr<Shared> shared_;  // what the download threads may still reach
  std::thread starter_;             // opens the transfer, which can take a while
  std::vector<std::string> package_addresses_;
  std::filesystem::path package_folder_, package_file_;
  bool upgrade_in_progress_ = false;
  bool unpacking_ = false;
  bool exit_question_open_ = false;
  bool unpack_waiting_ = false;  // due while the exit question was open
  bool destroyed_ = false;
};
