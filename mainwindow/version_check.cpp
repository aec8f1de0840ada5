/*
 * Fetches a description of the newest release, compares its version numbers with the running one
 * and, if the user agrees or the running version is no longer supported, starts the update and
 * closes the main window. check_for_update leads the way: it puts a waiting updater in place,
 * fetches and parses the text, gets the verdict from update_offer and asks the user. Versions are
 * compared as floating-point numbers with a small tolerance. The menus run the check in the list
 * worker, so whether the thread was cancelled is tested after the fetch and after the questions
 * that can lead to an update.
 */
#include "mainwindow/version_check.h"

#include <filesystem>
#include <system_error>

#include "channels/frame/paging.h"
#include "core/http_fetch.h"
#include "core/key_values.h"
#include "core/page_text.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/wininet_request.h"
#include "mainwindow/main_window.h"
#include "platform/inet/inet.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

constexpr double kEpsilon = 0.0000001;
constexpr char kReminderTitle[] = "Tessarin提醒您：";

std::string found_version_text(const UpdateInfo& info) {
  return "检测到新版本：“" + info.name + "”。\r\n" + info.point + "\r\n";
}

int ask(std::string text, std::string title, ui::Icon icon, ui::Buttons buttons) {
  ui::MessageBox box;
  box.text = std::move(text);
  box.title = std::move(title);
  box.icon = icon;
  box.buttons = buttons;
  return ui::message_box(box);
}

// Hands over to the updater when it can apply the package to the running version, else
// opens the full installer's address; then the main window goes, whether the start
// succeeded or not, and with it the program.
void launch_update(MainWindow& window, const UpdateInfo& info, double running) {
  std::error_code error;
  const fs::path updater = program_path("\\update");
  // The package fits only versions above packageversion. Running 5.2 with packageversion 5.1
  // starts the updater; with packageversion 5.2 the difference is 0 and the browser opens instead.
  if (fs::is_regular_file(updater, error) && running - number_of(info.packageversion) > kEpsilon)
    platform::shell::start_detached({path_to_gbk(updater), "tsrnupdate"});
  else
    platform::shell::open_in_browser(info.packageurl);
  // The check can run on a worker thread, while the window has to be destroyed on the
  // user-interface thread. Callers must not use the window after this and return at once.
  ui::call_on_ui([&window] {
    window.window().destroy();
    window.main_window_will_be_destroyed();
  });
}

}  // namespace

UpdateInfo read_update_info(std::string_view text) {
  const std::vector<KeyValue> pairs = parse_key_values(text);
  UpdateInfo info;
  const std::optional<std::string> version = key_value(pairs, "version");
  // Only the presence of the key counts: a version key with an empty value is still a received
  // description.
  info.received = version.has_value();
  info.version = version.value_or("");
  const struct {
    std::string_view key;
    std::string* value;
  } fields[] = {{"oversion", &info.oversion},
                {"packageurl", &info.packageurl},
                {"name", &info.name},
                {"id", &info.id},
                {"packageversion", &info.packageversion},
                {"testversion", &info.testversion},
                {"point", &info.point}};
  // A missing key sets its field to empty text, so each field has a defined value.
  for (const auto& field : fields) *field.value = key_value(pairs, field.key).value_or("");
  info.automatic = key_value(pairs, "automatic") == "1";
  return info;
}

UpdateOffer update_offer(const UpdateInfo& info, double running) {
  // Equality counts as unsupported.
  if (number_of(info.oversion) - running >= -kEpsilon) return UpdateOffer::forced;
  // A newer version is offered only to versions above testversion. With version 5.1 and running
  // 5.0, a testversion of 4.0 gives an offer and one of 5.0 gives none.
  if (number_of(info.version) - running > kEpsilon &&
      running - number_of(info.testversion) > kEpsilon)
    return UpdateOffer::newer;
  return UpdateOffer::none;
}

std::string fetch_from_update_server(std::string_view path) {
  const std::string url = site_address(site_setting::update, path);
  if (url.empty()) return {};
  platform::inet::PageBody body;
  // The limits are set inside the call, so they apply to this one request and end with it. body is
  // filled by reference and is read only after the call has returned.
  ui::run_without_input([&] {
    const platform::inet::ScopedPageLimits limits(startup_page_limits);
    body = http_get(url);
  });
  // Read as every page is, so that the updater and this check see the same description.
  return page_text_of(body, Charset::gbk);
}

void install_new_updater() {
  // The error-code forms of the file functions are used so that a failing file operation does not
  // throw into the version check.
  std::error_code error;
  const fs::path fresh = program_path("\\update[1]");
  if (!fs::is_regular_file(fresh, error)) return;
  const fs::path updater = program_path("\\update");
  // A package made elsewhere may carry no execute bits: the new updater runs as the old one.
  const fs::file_status old = fs::status(updater, error);
  if (!error && fs::is_regular_file(old))
    fs::permissions(fresh, old.permissions(), fs::perm_options::replace, error);
  // One rename: there is always an updater, the old or the new one.
  fs::rename(fresh, updater, error);
}

bool check_for_update(MainWindow& window, int mode) {
  // Done before anything is fetched, so that an update launched further down already starts the
  // new updater.
  install_new_updater();
  const std::string text = fetch_from_update_server("/vkr/update.txt");
  // Tested before the result is used: a cancelled fetch must not be reported as a failed one.
  if (platform::inet::thread_cancelled()) return false;
  const UpdateInfo info = read_update_info(text);
  if (!info.received) {
    if (mode == 2) {
      ask(failure_naming_unset("获取版本信息数据失败，请稍后再试。", site_setting::update),
          kReminderTitle, ui::Icon::warning, ui::Buttons::ok);
    }
    return false;
  }
  const double running = number_of(window.globals().numeric_version);
  switch (update_offer(info, running)) {
    case UpdateOffer::forced:
      // The box has a single button and its answer is ignored: in either mode the update follows
      // unless the thread was cancelled meanwhile.
      ask(found_version_text(info) + "您当前使用的版本已被停用。\r\n点击“确定”立即升级。",
          "Tessarin 升级提示：", ui::Icon::warning, ui::Buttons::ok);
      if (platform::inet::thread_cancelled()) return false;
      launch_update(window, info, running);
      return true;
    case UpdateOffer::newer:
      if (mode == 1) {
        // At start-up the offer is dropped when the description is not marked automatic or when
        // its id is the one the user has dismissed.
        if (!info.automatic || info.id == config_cipher_value(1, "others", "UID")) return false;
        const int answer =
            ask(found_version_text(info) + "您是否需要立即升级？\r\n点击“取消”下次不再提示。",
                "Tessarin 升级提示：", ui::Icon::question, ui::Buttons::yes_no_cancel);
        if (platform::inet::thread_cancelled()) return false;
        // Cancel stores the id, which silences this release at later starts; a release with
        // another id is offered again. No stores nothing, so the question returns at the next
        // start.
        if (answer == ui::answer_cancel) config_cipher_value(2, "others", "UID", info.id);
        if (answer != ui::answer_yes) return false;
      } else {
        const int answer = ask(found_version_text(info) + "您是否需要立即升级？",
                               "Tessarin升级提示：", ui::Icon::question, ui::Buttons::yes_no);
        if (platform::inet::thread_cancelled() || answer != ui::answer_yes) return false;
      }
      launch_update(window, info, running);
      return true;
    case UpdateOffer::none:
      if (mode == 2)
        ask("当前已是最新版本，" + window.globals().display_version + "。", kReminderTitle,
            ui::Icon::information, ui::Buttons::ok);
      return false;
  }
  return false;
}

void update_check_thread(MainWindow& window, int mode) {
  check_for_update(window, mode);
}

void tray_menu_check_update_selected(MainWindow& window) {
  // The check takes the list worker's slot, so work still running there is ended first.
  window.commands().end_list_worker();
  ChannelStep::Start start;
  start.mode = 2;
  start.host = &window;
  window.commands().worker().start([&window](ChannelStep&) { update_check_thread(window, 2); },
                                   std::move(start));
}

void help_menu_check_update_selected(MainWindow& window) {
  tray_menu_check_update_selected(window);
}

void connect_update_menus(MainWindow& window) {
  window.menu_item(MenuId::help_check_update).on_selected([&window] {
    help_menu_check_update_selected(window);
  });
  window.menu_item(MenuId::tray_check_update).on_selected([&window] {
    tray_menu_check_update_selected(window);
  });
}
