#include "mainwindow/daily_fetch.h"

#include "core/encrypted_file.h"
#include "core/http_fetch.h"
#include "core/paths.h"
#include "core/settings.h"
#include "platform/ui/dialogs.h"

std::string fetch_from_host(const SiteSetting& host_key, std::string_view path) {
  const std::string url = site_address(host_key, path);
  if (url.empty()) return {};
  const platform::inet::ScopedPageLimits limits(startup_page_limits);
  return http_get(url);
}

std::optional<std::string> read_shipped_data_file(std::string_view windows_path,
                                                  std::string_view kind_word) {
  const std::filesystem::path path = program_path(windows_path);
  FileText file = read_encrypted_text(path, data_password(kind_word), open_read, share_deny_write);
  if (!file.opened) {
    platform::ui::message_box("找不到数据文件：" + path_to_gbk(path), "Tessarin提醒您：",
                              platform::ui::Icon::warning);
    return std::nullopt;
  }
  return std::move(file.text);
}
