// What the television and radio branches share: the station files, the group pieces kept
// in side_entries, the page of a step and the record of what was watched or heard.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "channels/live/live_steps.h"
#include "core/encrypted_file.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "userlists/recent_lists.h"

namespace {

constexpr std::string_view crlf = "\r\n";

}  // namespace

Rows station_rows(std::string_view piece, std::string_view entry_head) {
  const std::vector<std::string> lines = text_split(piece, crlf);
  Rows rows;
  for (size_t k = 1; k < lines.size(); ++k) rows.push_back(name_address_row(lines[k], entry_head));
  return rows;
}

Rows station_search_rows(std::string_view file_text, std::string_view word,
                         std::string_view entry_head) {
  const std::vector<std::string> lines = text_split(file_text, crlf);
  Rows rows;
  for (size_t k = 1; k < lines.size(); ++k)
    if (text_contains(lines[k], word) && !text_contains(lines[k], "(#"))
      rows.push_back(name_address_row(lines[k], entry_head));
  return rows;
}

std::optional<LivePage> live_page(ChannelStep& step, const StepInput& in, const Fetch& fetch,
                                  std::string (*keep)(std::string page)) {
  // Modes other than open return before the host check and the fetch, so they work from the page
  // on show even while the host setting is empty.
  if (in.mode != channel_mode::open) return LivePage{in.page_text, false};
  LivePage page{{}, true};
  if (!site_host_ready(step, in)) return std::nullopt;
  std::optional<std::string> text = fetch_page(step, fetch);
  if (!text) return std::nullopt;
  page.text = std::move(*text);
  // Trimming comes before the page is cut or stored, so a later mode that reads the stored page
  // cuts the same text as this one.
  if (keep) page.text = keep(std::move(page.text));
  return page;
}

void show_live_page(ChannelStep& step, const ListStep& def, const StepInput& in,
                    const LivePage& page) {
  CutPage cut = cut_page(def, page.text, in);
  // Only a newly fetched page is handed over for storing; in other modes the page is already the
  // one on show.
  if (page.fetched) cut.fetched = page.text;
  show_page(step, def, cut);
}

StepInput with_host(StepInput in, const SiteSetting& host_key) {
  // Only the address of the setting is kept, so host_key must outlive the returned input. Key and
  // host are replaced together so that they name the same site.
  in.host_key = &host_key;
  in.host = site_host(host_key);
  return in;
}

std::optional<std::string> fetch_service(ChannelStep& step, const SiteSetting& service,
                                         std::string_view path) {
  Fetch fetch;
  // Nothing is put between host and path, so the caller's path brings its own leading slash, as in
  // "/v6/media/channellives/12".
  fetch.url = site_host(service) + path;
  fetch.setting = &service;
  fetch.charset = Charset::utf8;
  return fetch_page(step, fetch);
}
