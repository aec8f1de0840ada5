// The sports live schedule: a one-row menu, the days of the sports site's home page (UTF-8),
// the events of a day with their time and stations, the live links of an event (a JSON page)
// and a link opened in the browser.
#include <optional>
#include <span>

#include "channels/frame/browser_address.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/live/live_steps.h"
#include "core/escapes.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;
constexpr Column one_column[] = {{"", 200}};
constexpr Column event_columns[] = {{"赛事", 200}, {"时间", 130}, {"直播台", 130}};
constexpr Column link_columns[] = {{"标题", 360}, {"时间", 150}};
// The menu hides all of them, the days the first eleven, the events the first ten.
constexpr MenuShown sports_hidden[] = {{open_with, false},      {open_in_program, false},
                                       {open_alternate, false}, {open_in_browser, false},
                                       {play_all, false},       {ctrl_enter, false},
                                       {batch, false},          {copy_title, false},
                                       {copy_url, false},       {add_to_favourites, false},
                                       {details, false},        {delete_row, false},
                                       {delete_all, false}};
constexpr std::span<const MenuShown> days_hidden = std::span(sports_hidden).first(11);
constexpr std::span<const MenuShown> events_hidden = std::span(sports_hidden).first(10);

constexpr std::string_view days_marker = "h2><a";

std::string no_page(const StepInput&) {
  return {};
}

Rows menu_rows(std::string_view, const StepInput&) {
  return {{"直播动态", "{1}[step22]()" + site_host(site_setting::live_sports) + "/"}};
}

// The day sections of a home page: the text before its first "h2><a", without bold
// markup, cut at each "<h2 title=" (what comes before the first day first).
std::vector<std::string> day_sections(std::string_view page) {
  const int end = text_find(page, days_marker);
  std::string text = end < 0 ? std::string(page) : text_left(page, end - 1);
  text = text_replace(text_replace(text, "<b>", "", true), "</b>", "", true);
  return pieces_with_head(text, "<h2 title=");
}

Rows day_rows(std::string_view page, const StepInput&) {
  const std::vector<std::string> sections = day_sections(page);
  Rows rows;
  for (size_t k = 1; k < sections.size(); ++k)
    rows.push_back({text_between(sections[k], "\">", "</h2"),
                    "$111${1}[step23]()",
                    {},
                    {},
                    {{RowArray::side_entries, sections[k]}}});
  return rows;
}

// The events of a day section; links gets the links of the last event's name.
Rows event_rows(std::string_view section, const StepInput& in, std::vector<std::string>& links) {
  static const Pattern event("<li label=.+?>(.+?) (.+?) <a href=\"(.+?).htm.+?>(.+?)</a>");
  Rows rows;
  for (const Pattern::Groups& m : event.all(section)) {
    std::string name = m[2];
    html_to_text(name, 1, &links);
    // The name is one line: its line end would be read out with it.
    if (name.ends_with("\r\n")) name.resize(name.size() - 2);
    rows.push_back(
        {std::move(name),
         "{1}[step24]()" + in.host + "/m/android/json" + m[3] + ".json?aabbccddeeff=1452943515060",
         {},
         {m[1], text_replace(m[4], " ", "、")}});
  }
  return rows;
}

// A day's section stands beside its row.
constexpr RowArray day_sections_beside[] = {RowArray::side_entries};
constexpr ListStep days_step{
    .columns = one_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = days_hidden,
    .parse = day_rows,
    .rows = RowCheck::title,
    .beside = day_sections_beside,
    .marker = days_marker,
    .message = "获取赛事直播动态数据失败。",
};

constexpr ListStep events_step{
    .columns = event_columns,
    .header = Header::shown,
    .verb = "打开",
    .menu_before = events_hidden,
};

constexpr ListStep links_step{
    .columns = link_columns,
    .header = Header::shown,
    .verb = "收看",
    .parse = sports_link_rows,
    .message = "获取直播台数据失败。",
};

}  // namespace

constinit const ListStep sports_menu{
    .columns = one_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = sports_hidden,
    .source = no_page,
    .parse = menu_rows,
};

Rows sports_link_rows(std::string_view page, const StepInput&) {
  static const Pattern link("name\":\"(.+?)\".+?url\":\"(.+?)\"");
  Rows rows;
  // The escaping backslashes go; the two-byte-aware replace leaves a character whose
  // second byte is 0x5C whole.
  for (const Pattern::Groups& m : link.all(page))
    rows.push_back(
        {decode_unicode_escapes(m[1]), "$111${1}[step25]()" + text_replace(m[2], "\\", "")});
  return rows;
}

void sports_days(ChannelStep& step, const StepInput& step_in) {
  const StepInput in = with_host(step_in, site_setting::live_sports);
  Fetch fetch = entry_fetch(in);
  fetch.charset = Charset::utf8;
  const std::optional<LivePage> page = live_page(step, in, fetch);
  if (!page) return;
  show_live_page(step, days_step, in, *page);
}

void sports_events(ChannelStep& step, const StepInput& step_in) {
  const StepInput in = with_host(step_in, site_setting::live_sports_mobile);
  // Day k is row k - 1 and side entry k + 1.
  const std::optional<std::string> section = chosen_side_entry(step, in.mode, 2);
  if (!section) return;
  std::vector<std::string> links;
  CutPage page;
  page.rows = event_rows(*section, in, links);
  if (in.mode == channel_mode::open) page.fetched = *section;
  if (!show_page(step, events_step, page) || page.rows.empty()) return;
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { host->reader_links() = std::move(links); });
}

void sports_links(ChannelStep& step, const StepInput& step_in) {
  const StepInput in = with_host(step_in, site_setting::live_sports_mobile);
  // Only the links of an event of the sports site are listed: its JSON pages lie under the
  // mobile base's host name + "/m".
  const std::string domain = in.host.name();
  if (!domain.empty() && !text_contains(in.entry, domain + "/m")) return;
  const std::optional<LivePage> page = live_page(step, in, entry_fetch(in));
  if (page) show_live_page(step, links_step, in, *page);
}

void sports_open_link(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  if (const std::optional<std::string> url = browser_address_or_warn(*host, entry_url(in.entry)))
    open_site_page(step, *url);
}
