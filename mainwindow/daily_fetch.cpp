/*
 * Fetches site pages under the start-up page limits and reads shipped data files, with each
 * reported read problem shown in a warning box.
 */
#include "mainwindow/daily_fetch.h"

#include "core/http_fetch.h"
#include "platform/ui/dialogs.h"

std::string fetch_from_host(const SiteSetting& host_key, std::string_view path, Charset charset) {
  const std::string url = site_address(host_key, path);
  if (url.empty()) return {};
  const platform::inet::ScopedPageLimits limits(startup_page_limits);
  return page_text_of(http_get(url), charset);
}

std::optional<std::string> read_shipped_data_file(const DataFile& file) {
  // The callback clears this flag, so a failed read gives no value instead of its leftover text.
  bool whole = true;
  std::string text = read_data_file(file, [&whole](const std::string& said) {
    whole = false;
    platform::ui::message_box(said, "Tessarin提醒您：", platform::ui::Icon::warning);
  });
  if (!whole) return std::nullopt;
  return text;
}
