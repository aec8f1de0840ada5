// The programme guide: the built-in guide menu, then the guide site's mobile EPG pages
// (channel groups, the channels of a group, the days of a channel, the programmes of a
// day), and the day page of a second guide site read as one text. The guide pages are GBK.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/frame/text_item_action.h"
#include "channels/live/live_steps.h"
#include "core/dates.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;
constexpr MenuShown guide_hidden[] = {{open_with, false},      {open_in_program, false},
                                      {open_alternate, false}, {open_in_browser, false},
                                      {ctrl_enter, false},     {ctrl_shift_enter, false},
                                      {copy_url, false}};
constexpr std::string_view failed = "获取电视台数据失败。";

// The guide menu's lines carry paths of the guide site: its address goes before them.
Fetch guide_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  if (fetch.url.starts_with("/")) fetch.url = in.host + fetch.url;
  return fetch;
}

std::string guide_link(const StepInput& in, std::string_view label, std::string_view link) {
  return std::string(label) + in.host + "/epg.asp" + std::string(link);
}

// The row of what the page itself shows: the same address one level deeper.
Row current_item(std::string name, const StepInput& in, std::string_view label,
                 std::string_view next) {
  return {std::move(name), text_replace(in.entry, label, next)};
}

// The page from the second byte of the marker on; the whole page without it.
std::string after_first_byte(std::string page, std::string_view marker) {
  const int at = text_find(page, marker);
  return at < 0 ? page : page.substr(static_cast<size_t>(at));
}
std::string keep_groups(std::string page) {
  return after_first_byte(std::move(page), "tv_id\">");
}
std::string keep_days(std::string page) {
  return after_first_byte(std::move(page), "week\"");
}
std::string keep_programmes(std::string page) {
  return text_replace(page, ">剧情</a>", ">");
}

constexpr ListStep groups_step{
    .verb = "打开",
    .menu_before = guide_hidden,
    .parse = guide_group_rows,
    .message = failed,
};
constexpr ListStep channels_step{
    .verb = "打开",
    .menu_before = guide_hidden,
    .parse = guide_channel_rows,
    .marker = "tid=",
    .message = " 获取电视台数据失败。",
};
constexpr ListStep days_step{
    .menu_before = guide_hidden,
    .parse = guide_day_rows,
    .message = failed,
};
constexpr ListStep programmes_step{
    .menu_before = guide_hidden,
    .parse = guide_programme_rows,
    .message = failed,
};

void run_guide_level(ChannelStep& step, const StepInput& step_in, const ListStep& def,
                     std::string (*keep)(std::string)) {
  const StepInput in = with_host(step_in, site_setting::live_guide);
  const std::optional<LivePage> page = live_page(step, in, guide_fetch(in), keep);
  if (page) show_live_page(step, def, in, *page);
}

}  // namespace

Rows guide_group_rows(std::string_view page, const StepInput& in) {
  static const Pattern group("<a href='(.+?)'><li class='libg'>(.+?)</li>");
  Rows rows;
  for (const Pattern::Groups& m : group.all(page)) {
    // A lazy link that ran over the highlighted group's anchor: its own link is the last.
    std::string link = m[1];
    if (text_contains(link, "class=")) {
      const int at = text_find_last(link, "href='");
      link = at < 0 ? std::string() : link.substr(static_cast<size_t>(at - 1) + 6);
    }
    rows.push_back({m[2], guide_link(in, "{1}[step13]()", link)});
  }
  if (rows.empty()) return rows;
  // A page without its highlighted group gets no current-item row.
  if (std::optional<std::string> name = PageCursor(page).between("li_on libg'>", "</li>"))
    rows.insert(rows.begin(), current_item(std::move(*name), in, "[step12]", "[step13]"));
  return rows;
}

Rows guide_channel_rows(std::string_view page, const StepInput& in) {
  static const Pattern channel("<li class='tv_left'><a href='(.+?)'>(.+?)</a>");
  Rows rows;
  for (const Pattern::Groups& m : channel.all(page))
    rows.push_back({m[2], guide_link(in, "{1}[step14]()", m[1])});
  // The channel on show is the one without a link.
  const std::optional<std::string> first =
      PageCursor(page).between("<li class='tv_left'>", "</li>");
  if (first && !text_contains(*first, "tid="))
    rows.insert(rows.begin(), current_item(*first, in, "[step13]", "[step14]"));
  if (rows.size() >= 5 && text_contains(rows.front().name, "CCTV-", true))
    rows.insert(rows.begin() + 5, {"CCTV-5+", guide_link(in, "‘3’{1}[step14]()",
                                                         "?tid=2&pro=ys&TVid=1&Channelid=2300")});
  return rows;
}

Rows guide_day_rows(std::string_view page, const StepInput& in) {
  static const Pattern day("<a href=\"(.+?)\"><li class=\"li_xian\" ?>(.+?)<br>(.+?)</li>");
  Rows rows;
  for (const Pattern::Groups& m : day.all(page))
    rows.push_back({m[2] + "(" + m[3] + ")", guide_link(in, "‘3’{1}[step15]()", m[1])});
  if (rows.empty()) return rows;
  rows.insert(rows.begin(), current_item("今天(" + format_date(now_datetime(), 2) + ")", in,
                                         "[step14]", "[step15]"));
  return rows;
}

Rows guide_programme_rows(std::string_view page, const StepInput& in) {
  static const Pattern programme("<li class='gray'>(.+?)<span>(.+?)</span>");
  Rows rows;
  for (const Pattern::Groups& m : programme.all(page)) {
    std::string title = m[2];
    html_to_text(title);
    if (title.ends_with("\r\n")) title.resize(title.size() - 2);
    // No step opens "[step100]": a programme row is only read.
    rows.push_back({m[1] + " " + title, guide_link(in, "‘3’{1}[step100]()", m[1])});
  }
  return rows;
}

std::string guide_day_text(std::string_view page) {
  const int body = text_find(page, "<body", 1, true);
  std::string text(body < 0 ? page : page.substr(static_cast<size_t>(body - 1)));
  return html_to_text(text);
}

std::string guide2_label(const StepInput&) {
  return site_host(site_setting::live_guide2).name();
}

void guide_menu(ChannelStep& step, const StepInput& in) {
  show_menu_items(step, guide_hidden);
  show_static_menu_page(step, in, "‘3’{1}[step12]()");
}

void guide_groups(ChannelStep& step, const StepInput& in) {
  run_guide_level(step, in, groups_step, keep_groups);
}

void guide_channels(ChannelStep& step, const StepInput& in) {
  run_guide_level(step, in, channels_step, nullptr);
}

void guide_days(ChannelStep& step, const StepInput& in) {
  run_guide_level(step, in, days_step, keep_days);
}

void guide_programmes(ChannelStep& step, const StepInput& in) {
  run_guide_level(step, in, programmes_step, keep_programmes);
}

void guide_day_page(ChannelStep& step, const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.charset = Charset::utf8;
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return;
  ChannelHost* host = step.host();
  if (!text_contains(*page, ">晚间节目")) {
    if (host) host->message_box({.text = "获取当日电视节目预告内容失败。", .title = notice_title});
    return;
  }
  if (host && !step.change_list(
                  [&](ListModel&) { host->host_text(HostText::reader_title) = in.display_name; }))
    return;
  text_item_action(step, in.mode, guide_day_text(*page));
}
