/*
 * Turns the files offered for one song into a list with three rows per file: play, download and
 * copy address. The step sets the item title, collects offers through the definition's callback,
 * builds the rows and hands them to show_page. An empty result goes the same way, with found false
 * and the failure message. answering_offers is a separate filter that keeps candidates whose size
 * request gives a length.
 */
#include "channels/frame/quality_list.h"

#include <cmath>
#include <cstdio>

#include "channels/frame/channel_step.h"
#include "channels/frame/menu_items.h"
#include "core/http_client.h"
#include "core/list_model.h"

namespace {

constexpr Column quality_column[] = {{"", 120}};

}  // namespace

std::string megabytes_text(int64_t length) {
  // Rounds to hundredths: 2621440 bytes give 250, so "2.50", cut to "2.5". Stripping zeros stops
  // at the point, so 20971520 bytes go from "20.00" to "20." and then "20".
  const double hundredths = std::round(static_cast<double>(length) / 1048576.0 * 100.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string quality_text(const FileOffer& offer) {
  return std::string(offer.quality) + megabytes_text(offer.length) + " MB(" +
         std::string(offer.format) + ")";
}

Rows quality_rows(const QualityList& def, std::string_view title,
                  std::span<const FileOffer> offers) {
  Rows rows;
  const std::string name(title);
  for (const FileOffer& offer : offers) {
    const std::string text = quality_text(offer);
    rows.push_back(
        {name, std::string(def.play_prefix) + offer.address, "试听【" + text + "】", {}});
    rows.push_back(
        {name, std::string(def.download_prefix) + offer.address, "下载【" + text + "】", {}});
    rows.push_back({name,
                    std::string(def.copy_prefix) + offer.address,
                    "复制【" + text + "】外链地址到剪贴板",
                    {}});
  }
  return rows;
}

void run_quality_list(ChannelStep& step, const QualityList& def, const StepInput& in) {
  // When change_list returns false, the step stops here, before any offers are fetched.
  if (ChannelHost* host = step.host())
    if (!step.change_list(
            [&](ListModel&) { host->host_text(HostText::item_title) = in.display_name; }))
      return;
  std::vector<FileOffer> offers = def.offers ? def.offers(step, in) : std::vector<FileOffer>{};
  // The callback may fetch, so the step can have ended by now; no page is shown then.
  if (step.ended() || step.unset_named()) return;
  const std::string message = def.failure_message.empty()
                                  ? "解析“" + std::string(def.source_name) + "”作品地址失败。"
                                  : std::string(def.failure_message);
  ListStep list;
  list.columns = quality_column;
  list.header = Header::hidden;
  list.verb = "执行";
  list.menu_before = def.menu;
  list.message = message;
  list.found_focus = def.focus_list ? Focus::main_list : Focus::none;
  CutPage page;
  page.rows = quality_rows(def, in.display_name, offers);
  page.found = !page.rows.empty();
  show_page(step, list, page);
}

std::vector<FileOffer> answering_offers(std::vector<FileOffer> candidates) {
  HttpClient http;
  std::vector<FileOffer> found;
  for (FileOffer& offer : candidates) {
    const int64_t length = http.remote_file_size(offer.address, 1);
    // A negative length drops the candidate; a length of 0 is kept.
    if (length < 0) continue;
    offer.length = length;
    found.push_back(std::move(offer));
  }
  return found;
}
