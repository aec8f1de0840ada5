/*
 * Looks up the computer's public address and area, stores them in the settings and posts them with
 * a status to the report server. The start does the lookup and the storing; the exit reads the
 * stored values back, so it needs no lookup of its own. Only the exit's request runs under a time
 * limit.
 */
#include "mainwindow/usage_report.h"

#include <chrono>

#include "core/page_text.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/url.h"
#include "core/wininet_request.h"
#include "platform/inet/inet.h"

namespace {

constexpr auto kExitReportTime = std::chrono::seconds(3);

}  // namespace

std::string lookup_public_ip(std::string& area) {
  // Cleared first, so that an early return leaves no old area with the caller.
  area.clear();
  const std::string page_address = site_address(site_setting::iplookup);
  if (page_address.empty()) return {};
  const std::string page = page_text_of(http_request_wininet(page_address), Charset::gbk);
  // The lookup page only frames the real answer: the frame's address is cut out of it and fetched
  // in a second request.
  const std::string frame = text_between(page, "<iframe src=\"", "\" rel=\"nofollow");
  if (frame.empty()) return {};
  const std::string answer = page_text_of(http_request_wininet(frame), Charset::gbk);
  area = text_between(answer, "来自：", "</center>");
  return text_between(answer, "您的IP是：[", "]");
}

std::string usage_report_body(std::string_view ip, std::string_view area, std::string_view state) {
  return "hcode=" + url_encode_bytes(ip, true) + "&username=" + url_encode_bytes(area, true, true) +
         "&status=" + std::string(state);
}

void report_usage_to_server(int kind) {
  const std::string report_address = site_address(site_setting::usage, "/user.php");
  std::string ip, area;
  if (kind == 1) {
    // Every start keeps what the lookup gave, empty values too, whether or not a report
    // goes out.
    ip = lookup_public_ip(area);
    write_config_value("settings", "ipcode", ip);
    write_config_value("settings", "iparea", area);
  } else {
    ip = read_config_value("settings", "ipcode");
    area = read_config_value("settings", "iparea");
  }
  if (report_address.empty()) return;
  const std::string body = usage_report_body(ip, area, kind == 1 ? "yes" : "no");
  if (kind == 1) {
    http_request_wininet(report_address, 1, body);
    return;
  }
  // A steady clock is used so that a change of the system time cannot stretch or shorten the
  // limit. The check stays in force until the function returns, which covers the one request
  // below.
  const auto deadline = std::chrono::steady_clock::now() + kExitReportTime;
  platform::inet::ScopedCancelCheck time_limit(
      [deadline] { return std::chrono::steady_clock::now() >= deadline; });
  http_request_wininet(report_address, 1, body);
}

void usage_report_thread(int kind) {
  report_usage_to_server(kind);
}
