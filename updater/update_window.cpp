#include "updater/update_window.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

#include "core/http_fetch.h"
#include "core/page_text.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "platform/inet/inet.h"
#include "platform/shell/shell.h"
#include "platform/system/processes.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "updater/package.h"
#include "updater/update_description.h"

namespace fs = std::filesystem;
using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

constexpr char kMainProgram[] = "tessarin";
constexpr char kPackageName[] = "updatepackage.zip";
constexpr char kReminderTitle[] = "Tessarin提醒您：";
constexpr char kExitQuestion[] =
    "程序更新尚未完成，如果此时退出将终止升级进程。\r\n您确实要关闭当前程序吗？";
constexpr char kNoInstaller[] = "升级配置数据中没有完整安装包的下载地址。";
constexpr int kDescriptionTimeoutMs = 18000;
// A transfer ends within moments of its cancel; this only bounds a stuck one.
constexpr int kTransferEndMs = 30000;

bool plain_enter(int vk, int modifiers) {
  return vk == platform::ui::vk::enter && modifiers == 0;
}

// The description as GBK page text (a zero byte a blank); empty when the fetch failed. A
// plain GET that no cache answers; an https server is reached over verified https, since
// the description names the package that will run.
std::string fetch_description(const SiteHost& server) {
  if (server.empty()) return {};
  platform::inet::Request request;
  request.url = server + "/vkr/update.txt";
  request.user_agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
  request.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  request.connect_timeout_ms = kDescriptionTimeoutMs;
  request.idle_timeout_ms = kDescriptionTimeoutMs;
  // The same file the main program's version check reads, within the same bounds.
  const platform::inet::ScopedPageLimits limits(startup_page_limits);
  platform::inet::Response response = platform::inet::perform(request);
  if (response.error != platform::inet::Error::none) return {};
  // Read as every page is, so that the updater and the version check see the same text.
  return page_text_of(response.body, Charset::gbk);
}

}  // namespace

// What the download threads share with the window. They reach the window only through a
// call on the user-interface thread that finds closing unset, and closing is set there
// before the window goes.
struct UpdateWindow::Shared {
  std::atomic<bool> closing{false};
  std::atomic<bool> starting{false};
  UpdateWindow* window = nullptr;
};

UpdateWindow::UpdateWindow(HttpClient& http_client, Options options)
    : http_(http_client), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  shared_->window = this;
  if (!options_.open_in_browser) {
    options_.open_in_browser = platform::shell::open_in_browser;
    // The desktop's verdict comes later, from the shell layer's thread; the user hears of
    // a failure on the user-interface thread while the window lives.
    platform::shell::set_open_failed_handler([shared = shared_](const std::string& target) {
      platform::ui::post_to_ui([shared, target] {
        if (!shared->closing) shared->window->open_failed(target);
      });
    });
  }
  if (!options_.window_gone) options_.window_gone = [] { platform::ui::Application::quit(0); };
  create_controls();
  connect_events();
}

UpdateWindow::~UpdateWindow() {
  if (!destroyed_) window_.destroy();
  end_transfer();
}

void UpdateWindow::create_controls() {
  window_ = platform::ui::Window("update", "在线升级 - Tessarin", {50, 50, 480, 474});
  超级编辑框1 = platform::ui::RichView(window_, "超级编辑框1", {24, 16, 432, 312});
  超级编辑框1.set_role_name("更新日志");
  标签2 = platform::ui::Label(window_, "标签2", "", {8, 344, 192, 24});
  进度条1 = platform::ui::ProgressBar(window_, "进度条1", {8, 368, 296, 24});
  进度条1.set_range(0, 100);
  进度条1.set_role_name("进度");
  标签1 = platform::ui::Label(window_, "标签1", "选择升级服务器", {328, 351, 96, 24});
  组合框1 = platform::ui::ComboBox(window_, "组合框1", {328, 374, 120, 20});
  标签1.set_buddy(组合框1);
  按钮4 = platform::ui::Button(window_, "按钮4", "下载完整安装包(&D)", {32, 408, 120, 24});
  按钮3 = platform::ui::Button(window_, "按钮3", "访问官网(&W)", {176, 408, 88, 24});
  按钮1 = platform::ui::Button(window_, "按钮1", "升级(&U)", {288, 408, 64, 24});
  按钮2 = platform::ui::Button(window_, "按钮2", "退出(&E)", {376, 408, 64, 24});
}

void UpdateWindow::connect_events() {
  window_.on_close_request([this] { return update_window_can_be_closed(); });
  window_.on_destroy([this] { update_window_will_be_destroyed(); });
  组合框1.on_selected([this](int) { server_combo_item_selected(); });
  组合框1.on_key([this](int vk, int m) { return server_combo_key_pressed(vk, m); });
  按钮1.on_click([this] { upgrade_button_clicked(); });
  按钮1.on_key([this](int vk, int m) { return upgrade_button_key_pressed(vk, m); });
  按钮2.on_click([this] { exit_button_clicked(); });
  按钮2.on_key([this](int vk, int m) { return exit_button_key_pressed(vk, m); });
  按钮3.on_click([this] { site_button_clicked(); });
  按钮3.on_key([this](int vk, int m) { return site_button_key_pressed(vk, m); });
  按钮4.on_click([this] { installer_button_clicked(); });
  按钮4.on_key([this](int vk, int m) { return installer_button_key_pressed(vk, m); });
  时钟1.on_timeout([this] { unpack_timer_elapsed(); });
}

int UpdateWindow::ask(std::string_view text, std::string_view title, Icon icon, Buttons buttons) {
  platform::ui::MessageBox box;
  box.text = std::string(text);
  box.title = std::string(title);
  box.icon = icon;
  box.buttons = buttons;
  box.owner = platform::ui::Owner::of(window_);
  return platform::ui::message_box(box);
}

void UpdateWindow::open_address(std::string_view url) {
  // A refused address is said, not met with silence.
  if (!options_.open_in_browser(url)) open_failed(url);
}

void UpdateWindow::open_failed(std::string_view target) {
  ask("无法打开“" + std::string(target) + "”：桌面没有可以打开它的程序，或者打开它的程序未能启动。",
      kReminderTitle, Icon::warning, Buttons::ok);
}

void UpdateWindow::update_window_created() {
  标签2.set_caption("正在获取所需升级配置数据...");
  const SiteHost server = site_host(site_setting::update);
  std::string text;
  // The window keeps painting while it waits, but takes no input.
  platform::ui::run_without_input([&] { text = fetch_description(server); });
  const UpdateDescription description = parse_update_description(text);
  if (!description.usable) {
    if (ask("获取所需升级配置数据失败,请稍后再试。\r\n点击“确定”去官网瞧瞧。", kReminderTitle,
            Icon::warning, Buttons::ok_cancel) == platform::ui::answer_ok)
      site_button_clicked();
    window_.destroy();
    return;
  }
  超级编辑框1.set_text(description.log);
  for (const UpdateServer& server_entry : description.servers) {
    package_addresses_.push_back(server_entry.package_url);
    组合框1.add_item(server_entry.name);
  }
  package_addresses_.push_back(description.installer_url);
  if (组合框1.count() > 0) 组合框1.set_current(0);
  server_combo_item_selected();
  超级编辑框1.set_focus();
  标签2.set_caption("配置更新信息...");
}

bool UpdateWindow::update_window_can_be_closed() {
  if (unpacking_) return false;  // the window takes no input until the unpacking returns
  if (!upgrade_in_progress_) return true;
  if (!exit_confirmed()) return false;
  http_.cancel_download();
  return true;
}

bool UpdateWindow::exit_confirmed() {
  // The unpacking waits while the question is open: its timer and the transfer's end come
  // in the question's own event loop, and a Yes must find every file as it was.
  if (exit_question_open_) return false;
  exit_question_open_ = true;
  const bool yes =
      ask(kExitQuestion, "确认退出", Icon::question, Buttons::yes_no) == platform::ui::answer_yes;
  exit_question_open_ = false;
  // After a No the unpacking carries on, from the timer as always, once the caller is done.
  if (!yes && unpack_waiting_ && !destroyed_) 时钟1.set_period(1000);
  unpack_waiting_ = false;
  return yes;
}

void UpdateWindow::update_window_will_be_destroyed() {
  destroyed_ = true;
  时钟1.set_period(0);
  end_transfer();
  remove_package();
  options_.window_gone();
}

void UpdateWindow::server_combo_item_selected() {
  按钮1.set_enabled(组合框1.current() >= 0);
}

bool UpdateWindow::server_combo_key_pressed(int vk, int modifiers) {
  if (!plain_enter(vk, modifiers)) return false;
  if (按钮1.enabled()) upgrade_button_clicked();
  return true;
}

void UpdateWindow::upgrade_button_clicked() {
  upgrade_in_progress_ = true;
  按钮2.set_focus();
  按钮1.set_enabled(false);
  组合框1.set_enabled(false);
  标签2.set_caption("正在下载所需组件...请稍后");
  start_package_download();
}

bool UpdateWindow::upgrade_button_key_pressed(int vk, int modifiers) {
  if (!plain_enter(vk, modifiers)) return false;
  upgrade_button_clicked();
  return true;
}

void UpdateWindow::exit_button_clicked() {
  if (!upgrade_in_progress_) {
    window_.destroy();
    return;
  }
  if (!exit_confirmed()) return;
  http_.cancel_download();
  window_.destroy();
}

bool UpdateWindow::exit_button_key_pressed(int vk, int modifiers) {
  if (!plain_enter(vk, modifiers)) return false;
  exit_button_clicked();
  return true;
}

void UpdateWindow::site_button_clicked() {
  // The official site's home page by the one host rule; an unset site is named instead.
  const std::string address = site_address(site_setting::site, "/");
  if (address.empty())
    ask(unset_site_message(site_setting::site), kReminderTitle, Icon::warning, Buttons::ok);
  else
    open_address(address);
}

bool UpdateWindow::site_button_key_pressed(int vk, int modifiers) {
  if (!plain_enter(vk, modifiers)) return false;
  site_button_clicked();
  return true;
}

void UpdateWindow::installer_button_clicked() {
  if (package_addresses_.empty()) return;
  // A description that names no installer leaves nothing to open: that is what is said.
  if (package_addresses_.back().empty())
    ask(kNoInstaller, kReminderTitle, Icon::warning, Buttons::ok);
  else
    open_address(package_addresses_.back());
}

bool UpdateWindow::installer_button_key_pressed(int vk, int modifiers) {
  if (!plain_enter(vk, modifiers)) return false;
  installer_button_clicked();
  return true;
}

bool UpdateWindow::transfer_running() const {
  return shared_->starting || http_.download_running();
}

bool UpdateWindow::make_package_folder() {
  if (!package_folder_.empty()) return true;
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (error) temporary = "/tmp";
  // A folder of our own: nobody else can put a file or a link at the package's name.
  std::string pattern = (temporary / "tessarin-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  package_folder_ = pattern;
  package_file_ = package_folder_ / kPackageName;
  return true;
}

void UpdateWindow::start_package_download() {
  const int k = 组合框1.current();
  // The last address is the full installer's, never a server's package.
  if (k < 0 || static_cast<size_t>(k) + 1 >= package_addresses_.size() || !make_package_folder()) {
    download_refused();
    return;
  }
  if (starter_.joinable()) starter_.join();
  const std::string url = package_addresses_[static_cast<size_t>(k)];
  const std::string local = path_to_gbk(package_file_);
  std::shared_ptr<Shared> shared = shared_;
  shared->starting = true;
  // Opening the transfer waits for the server; the window goes on meanwhile.
  starter_ = std::thread([this, shared, url, local] {
    auto report = [shared](int64_t length, int64_t bytes, int percent, int speed,
                           TransferEnd state) {
      if (shared->closing) return;
      platform::ui::call_on_ui([&] {
        if (!shared->closing)
          shared->window->package_download_progress(length, bytes, percent, speed, state);
      });
    };
    const int started = http_.start_download(report, url, local, 1);
    if (started == 1 && shared->closing) http_.cancel_download();
    if (started != 1)
      platform::ui::post_to_ui([shared] {
        if (!shared->closing) shared->window->download_refused();
      });
    shared->starting = false;
  });
}

void UpdateWindow::back_to_ready() {
  upgrade_in_progress_ = false;
  按钮1.set_enabled(true);
  组合框1.set_enabled(true);
  标签2.set_caption("程序升级失败。");
}

void UpdateWindow::download_refused() {
  back_to_ready();
  if (ask("下载更新所需组件失败。\r\n建议您下载安装包手动升级，或者稍后再做尝试。\r\n点击“确定”"
          "下载程序完整安装包。",
          kReminderTitle, Icon::warning, Buttons::ok_cancel) == platform::ui::answer_ok)
    installer_button_clicked();
}

void UpdateWindow::package_download_progress(int64_t, int64_t, int percent, int,
                                             TransferEnd state) {
  if (state == TransferEnd::cancelled) return;
  if (state == TransferEnd::failed) {
    // A transfer cut short holds no whole package: say so, and let the user try again.
    // Posted, so that the worker is not held while the box waits.
    platform::ui::post_to_ui([shared = shared_] {
      if (!shared->closing) shared->window->download_refused();
    });
    return;
  }
  进度条1.set_value(std::clamp(percent, 0, 100));
  标签2.set_caption("正在下载升级程序..." + std::to_string(进度条1.value()) + "%");
  // Only the report that ends the transfer comes after the file has been closed.
  if (state == TransferEnd::complete) 时钟1.set_period(1000);
}

void UpdateWindow::unpack_timer_elapsed() {
  时钟1.set_period(0);
  if (destroyed_) return;
  if (exit_question_open_) {
    unpack_waiting_ = true;
    return;
  }
  标签2.set_caption("正在解压相关组件...请稍后");
  const fs::path folder = program_folder();
  const fs::path archive = package_file_;
  const int end_ms = options_.main_program_end_ms;
  bool unpacked = false;
  unpacking_ = true;
  platform::ui::run_without_input([&] {
    platform::system::end_processes_of_executable(folder / kMainProgram, end_ms);
    unpacked = extract_package(archive, folder, [this](int percent) {
      platform::ui::call_on_ui([&] { unzip_progress(percent); });
    });
  });
  unpacking_ = false;
  if (destroyed_) return;
  if (!unpacked) {
    back_to_ready();
    if (ask("在解压相关组件时发生错误。\r\n如果还有Tessarin正在运行，请先退出程序后再做升级。\r\n"
            "如果依然不能升级，建议您下载安装包手动升级，或者重启计算机后再做尝试。\r\n点击“确定”"
            "下载程序完整安装包。",
            kReminderTitle, Icon::warning, Buttons::ok_cancel) == platform::ui::answer_ok)
      installer_button_clicked();
    return;
  }
  upgrade_in_progress_ = false;
  标签2.set_caption("程序更新完成!");
  const int answer =
      ask("更新成功！\r\n点击“是(Y)”立即运行Tessarin并退出当前程序。\r\n点击“否(N)”不运行"
          "Tessarin而直接退出当前程序。",
          "恭喜您：", Icon::information, Buttons::yes_no_cancel);
  if (answer == platform::ui::answer_yes) {
    platform::shell::start_detached({path_to_gbk(folder / kMainProgram)});
    window_.destroy();
  } else if (answer == platform::ui::answer_no) {
    window_.destroy();
  }
}

void UpdateWindow::unzip_progress(int percent) {
  进度条1.set_value(std::clamp(percent, 0, 100));
  标签2.set_caption("正在解压相关组件..." + std::to_string(进度条1.value()) + "%");
}

void UpdateWindow::end_transfer() {
  shared_->closing = true;
  http_.cancel_download();
  auto ended = [this] { return !transfer_running(); };
  // The worker may be waiting for this thread to take its report: that is taken meanwhile
  // (and dropped), so the two never wait for each other.
  if (!ended())
    platform::ui::run_without_input([&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTransferEndMs);
      while (!ended() && std::chrono::steady_clock::now() < end) {
        http_.cancel_download();  // again, for a transfer that was still being opened
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  if (starter_.joinable()) starter_.join();
}

void UpdateWindow::remove_package() {
  if (package_folder_.empty()) return;
  std::error_code error;
  fs::remove_all(package_folder_, error);
}
