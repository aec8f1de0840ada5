/*
 * Decides whether a step may reach an address and carries out the transfer. fetch_page,
 * open_site_page and step_site_address go through check_address, where decide gives the verdict
 * and the installed watch sees it and may hold the address back. Only a ready verdict leads on to
 * the browser, the transfer or a returned address; the other two end in the failure value each
 * caller has for them. The watch is process-wide state behind watch_lock, set and cleared by
 * ScopedAddressWatch.
 */
#include "channels/frame/fetch.h"

#include <mutex>
#include <string_view>

#include "channels/frame/browser_address.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/list_step.h"
#include "core/http_fetch.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/winhttp_request.h"
#include "platform/inet/inet.h"

namespace {

std::mutex watch_lock;
std::function<bool(std::string_view, AddressCheck)> watch;

AddressCheck watched(std::string_view url, AddressCheck check) {
  std::function<bool(std::string_view, AddressCheck)> w;
  {
    // The watch is copied under the lock and called outside it, so a slow callback does not hold
    // up other threads and one that installs a watch does not deadlock.
    std::lock_guard guard(watch_lock);
    w = watch;
  }
  // The watch can turn ready into no_host but cannot lift a refusal.
  if (w && !w(url, check) && check == AddressCheck::ready) return AddressCheck::no_host;
  return check;
}

AddressCheck decide(ChannelStep& step, std::string_view url, const SiteSetting* setting) {
  // Once an unset setting has been named, later addresses of the step get unset at once, even
  // those with a host.
  if (step.unset_named()) return AddressCheck::unset;
  if (address_has_host(url)) return AddressCheck::ready;
  if (setting == nullptr) setting = step.address_setting();
  // With a host in the setting, or no setting to blame, the address itself is at fault and nothing
  // is said here.
  if (setting == nullptr || !site_host(*setting).empty()) return AddressCheck::no_host;
  host_setting_ready(step, step.mode(), *setting, {}, step.batch_above());
  step.note_unset_named();
  return AddressCheck::unset;
}

}  // namespace

ScopedAddressWatch::ScopedAddressWatch(std::function<bool(std::string_view, AddressCheck)> w) {
  std::lock_guard guard(watch_lock);
  watch = std::move(w);
}

ScopedAddressWatch::~ScopedAddressWatch() {
  std::lock_guard guard(watch_lock);
  watch = nullptr;
}

Fetch site_fetch(const SiteSetting& setting, std::string_view path) {
  Fetch fetch;
  fetch.url = site_address(setting, path);
  // When site_address comes out empty the bare path stands in; if it has no host, check_address
  // can name the setting.
  if (fetch.url.empty()) fetch.url = path;
  fetch.setting = &setting;
  return fetch;
}

AddressCheck check_address(ChannelStep& step, std::string_view url, const SiteSetting* setting) {
  return watched(url, decide(step, url, setting));
}

std::optional<std::string> step_site_address(ChannelStep& step, const SiteSetting& setting,
                                             std::string_view path) {
  Fetch fetch = site_fetch(setting, path);
  if (check_address(step, fetch.url, &setting) != AddressCheck::ready) return std::nullopt;
  return std::move(fetch.url);
}

bool open_site_page(ChannelStep& step, std::string_view address, const SiteSetting* setting) {
  ChannelHost* host = step.host();
  switch (check_address(step, address, setting)) {
    case AddressCheck::unset:
      return false;
    case AddressCheck::no_host:
      // A page's link that names no page (empty, "file:///…") is said as the browser's
      // own refusal is; an address only held back by a watch stays silent.
      if (host && !step.ended() && !address_has_host(address)) warn_invalid_address(*host);
      return false;
    case AddressCheck::ready:
      break;
  }
  return host && host->open_address_in_browser(address);
}

std::optional<std::string> fetch_page(ChannelStep& step, const Fetch& fetch) {
  if (step.ended()) return std::nullopt;
  switch (check_address(step, fetch.url, fetch.setting)) {
    case AddressCheck::unset:
      return std::nullopt;
    case AddressCheck::no_host:
      return std::string();
    case AddressCheck::ready:
      break;
  }
  std::string headers = fetch.headers;
  if (!fetch.referer.empty()) headers += "Referer: " + fetch.referer + "\r\n";
  platform::inet::PageBody body;
  {
    // Steps on the list worker have this check already; a step run elsewhere gets it here.
    platform::inet::ScopedCancelCheck cancel([&step] { return step.ended(); });
    const bool post = ascii_upper(fetch.method) == "POST";
    // The everyday page fetch speaks plain http only: an address the user set as https
    // goes through the fuller request, which keeps its scheme, never as plain http.
    if (fetch.via == Fetch::Via::request || platform::inet::starts_with_ci(fetch.url, "https://")) {
      body = http_request_winhttp(fetch.url, post ? 1 : 0, fetch.body, nullptr, nullptr, &headers,
                                  nullptr, nullptr, false, {}, {},
                                  fetch.timeout_s >= 1 ? fetch.timeout_s : 0);
    } else {
      std::string method = fetch.method;
      body =
          http_fetch_wininet(fetch.url, &method, nullptr, &headers, post ? &fetch.body : nullptr);
    }
  }
  // A transfer cut short by ending the step must not pass for an empty page, so the step is asked
  // again before the body is read.
  if (step.ended()) return std::nullopt;
  return page_text_of(body, fetch.charset, fetch.remove);
}
