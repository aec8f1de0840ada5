#pragma once
// The page fetch of a list step: one options structure over the HTTP layer, so that a site
// states what it sends and never calls the request functions itself.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_text.h"

class ChannelStep;
struct SiteSetting;

struct Fetch {
  enum class Via {
    page,     // the everyday page fetch (its agent, default headers and 18 s time-outs);
              // plain http only, so an https address goes as a request
    request,  // the fuller request, with its own time-out
  };
  std::string url = {};        // with or without "http://"
  std::string method = "GET";  // "POST" (any letter case) posts the body
  std::string headers = {};    // CR LF ended lines, sent before the defaults
  std::string body = {};
  std::string referer = {};  // empty: the URL itself
  Charset charset = Charset::gbk;
  Via via = Via::page;
  int timeout_s = 15;  // with Via::request
  // Single-byte characters taken out of the page text (line breaks, backslashes); the
  // bytes of two-byte characters are never touched.
  std::string_view remove = {};
  // The host setting the url was built from; null: the setting of the step's addresses.
  // It is what the step names when the url, for want of that setting, has no host.
  const SiteSetting* setting = nullptr;
};

// A fetch of path under the setting's address (its host by the one rule), carrying the
// setting; its url has no host when the setting is empty.
Fetch site_fetch(const SiteSetting& setting, std::string_view path = {});

// Whether a step may reach an address. An address without a host (a path, a bare scheme)
// is never reached: where the setting it was built from (the given one, else the step's)
// is empty, the step names that setting as an unset site (a box and speech, or the queue's
// failure in the queue modes) and gives up; that is said once a step, however many
// addresses it goes on to build. Where no empty setting explains it, the address is only
// refused, as an unanswered fetch would be.
enum class AddressCheck { ready, unset, no_host };
AddressCheck check_address(ChannelStep& step, std::string_view url,
                           const SiteSetting* setting = nullptr);
// The address of path under the setting, for a step that hands it on (to a player, a
// download, the browser) instead of fetching it; nothing, the setting named, when it is
// empty.
std::optional<std::string> step_site_address(ChannelStep& step, const SiteSetting& setting,
                                             std::string_view path = {});
// Opens the address in the browser once check_address allows it (the host's rule of every
// hand-over applies); false when it did not. An address without a host that no unset
// setting explains gets the invalid-address warning.
bool open_site_page(ChannelStep& step, std::string_view address,
                    const SiteSetting* setting = nullptr);

// The page text, or nothing when the step has been ended (before or during the transfer,
// which ending the step aborts) or has named an unset setting (check_address). A failed
// transfer gives the empty text, as every site's fetch does, and so does an address
// without a host that no unset setting explains; nothing is retried.
std::optional<std::string> fetch_page(ChannelStep& step, const Fetch& fetch);

// Sees every address check_address decides on (what fetch_page would fetch, what goes to
// the browser or a player) with its verdict, on the step's thread; false keeps an address
// it would have allowed from being reached, as one without a host is. One at a time,
// process-wide: for tests that must know what the steps would reach without reaching it.
class ScopedAddressWatch {
 public:
  explicit ScopedAddressWatch(std::function<bool(std::string_view url, AddressCheck)> watch);
  ~ScopedAddressWatch();
  ScopedAddressWatch(const ScopedAddressWatch&) = delete;
  ScopedAddressWatch& operator=(const ScopedAddressWatch&) = delete;
};
