// A work of the portal: its page with the episodes of its first source and its sources in
// the side list, the switch to another source, playing an episode, the work's introduction
// and the download of a video through the parsing site.
#include "channels/frame/article_step.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/text_item_action.h"
#include "channels/video/video_steps.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

using enum ListMenuItem;

constexpr std::string_view chosen = "(已选择)";
constexpr std::string_view source_head = "$111${1}[step5]()";
constexpr std::string_view work_page_episode = "‘6’【全网视频】<>$111$!@@!#$$#{1}[step8](";
constexpr std::string_view switched_episode = "‘6’【全网视频】<>!@@!#$$#$111${1}[step8](";
constexpr int recent_view = 101;

// The row of the episode last watched, marked "上次看到："; else row 0.
void select_last_watched(ListModel& model) {
  ModelRows rows(model);
  ListPlace place{model.current_entry, model.last_list_link, rows};
  video_bookmark(ItemState{}, place, 1);
}

Rows work_page_rows(std::string_view page, const StepInput& in) {
  return video_episode_rows(page, video_sources(page).first_key, work_page_episode,
                            in.display_name);
}

constexpr Column work_column[] = {{"", 170}};
constexpr MenuShown work_before[] = {{details, false},
                                     {add_to_favourites, false},
                                     {delete_row, false},
                                     {delete_all, false},
                                     {ctrl_enter, true}};
constexpr MenuShown work_after[] = {{open_with, true}, {copy_title, true}, {copy_url, true}};

const ListStep work_page{
    .columns = work_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::on, .clear_side_list = true},
    .verb = "播放",
    .menu_before = work_before,
    .menu_after = work_after,
    .parse = work_page_rows,
    // Every link of the block is an episode: k, its place in the block, is its row.
    .rows = RowCheck::none,
    .marker = "id=\"site",
    .message = "获取作品数据失败。",
    .ending = Ending::bookmark,
    .bookmark = select_last_watched,
};

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The side rows of the sources, unmarked, and the first that holds the key marked.
SideRows side_rows(std::string_view page, std::string_view key) {
  SideRows side;
  if (!text_contains(page, "<label title=\"")) {
    // One source: its title stands in a hidden input, its site's name in the nearest
    // title before it.
    constexpr std::string_view input = "<input type='hidden' title=\"";
    const int at = text_find(page, input);
    const int h = at < 0 ? -1 : at + static_cast<int>(input.size());
    const std::string t2 = h < 0 ? std::string() : cut_span(page, h, text_find(page, "\"", h));
    const int near = h < 0 ? -1 : text_find_last(page, "title=", h - 20);
    const std::string t1 =
        near < 0 ? std::string() : cut_span(page, near + 7, text_find(page, "\"", near + 7));
    side.entries.push_back(std::string(source_head) + std::string(key));
    side.texts.push_back(t1 + " - " + t2);
  } else {
    for (std::string_view piece : pieces_after(page, "<label title=\"")) {
      side.entries.push_back(
          std::string(source_head) +
          cut_past_marker_and_character(piece, text_find(piece, " id="), " id=", "\""));
      side.texts.push_back(text_after_until(piece, ">", "</label>") + " - " +
                           cut_span(piece, 1, text_find(piece, "\"")));
    }
  }
  return side;
}

// The side list and side_entries := the rows, row `marked` marked "(已选择)" and selected.
void show_sources(ChannelHost& host, const SideRows& side, int marked, bool select) {
  std::vector<std::string>& entries = host.row_array(RowArray::side_entries);
  entries.assign(1, std::string());  // side row r is element r + 1
  host.clear_items(HostControl::超级列表框2);
  for (size_t k = 0; k < side.entries.size(); ++k) {
    entries.push_back(side.entries[k]);
    host.add_item(HostControl::超级列表框2,
                  side.texts[k] + (static_cast<int>(k) == marked ? std::string(chosen) : ""), 0);
  }
  if (select) host.set_current(HostControl::超级列表框2, marked);
}

Article introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "class=\"intro\">");
  if (at < 0) return article;
  article.body =
      text_replace(cut_span(page, at + 14, text_find(page, "</span>", at + 14)), "<br/>", "\r\n");
  return article;
}

// The portal without its host setting names it and fetches nothing.
std::optional<std::string> portal_fetch(ChannelStep& step, const StepInput& in,
                                        const Fetch& fetch) {
  if (!site_host_ready(step, in)) return std::nullopt;
  return fetch_page(step, fetch);
}

void introduction_action(ChannelStep& step, int mode, std::string& text) {
  text_item_action(step, mode, text);
}

constexpr ArticleStep introduction{
    .hand_over = ItemHandOver::none,
    .address = video_fetch,
    .fetch_with = portal_fetch,
    .cut = introduction_text,
    .failure_notice = "获取当前作品简介内容失败。",
    .action = introduction_action,
};

}  // namespace

Sources video_sources(std::string_view page) {
  Sources sources;
  const int mark = text_find(page, "id=\"site");
  if (mark < 0) return sources;
  sources.first_key = cut_span(page, mark + 4, text_find(page, "\"", mark + 4));
  sources.rows = side_rows(page, sources.first_key);
  return sources;
}

Rows video_episode_rows(std::string_view page, std::string_view source_key,
                        std::string_view entry_head, std::string_view work_name) {
  Rows rows;
  const int start = source_key.empty() ? -1 : text_find(page, source_key);
  if (start < 0) return rows;
  const std::string block = cut_span(page, start, text_find(page, "</ul>", start));
  int k = 0;
  for (std::string_view piece : pieces_after(block, "<a href=\"")) {
    const std::string address = cut_span(piece, 1, text_find(piece, "\""));
    const std::string label = text_after_until(piece, ">", "</a>");
    std::string name = label;
    if (label.empty())
      name = "播放“" + std::string(work_name) + "”";
    else if (all_digits(label))
      name = label + " 集";
    rows.push_back({name, std::string(entry_head) + std::to_string(k++) + ")" + address});
  }
  return rows;
}

void video_work_page(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = video_page(step, in);
  if (!page) return;
  CutPage cut = cut_page(work_page, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  if (!show_page(step, work_page, cut) || !cut.found) return;
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const Sources sources = video_sources(*page);
  int marked = -1;
  for (size_t k = 0; k < sources.rows.entries.size() && marked < 0; ++k)
    if (text_contains(sources.rows.entries[k], sources.first_key)) marked = static_cast<int>(k);
  step.change_list([&](ListModel&) { show_sources(*host, sources.rows, marked, false); });
}

void video_switch_source(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The work page on show is the page text; the switch cuts it again and never fetches.
  const std::string_view work_page_text = in.page_text;
  const Sources sources = video_sources(work_page_text);
  step.change_list([&](ListModel& model) {
    const std::vector<std::string>& entries = host->row_array(RowArray::side_entries);
    int r = -1;
    for (size_t k = 1; k < entries.size() && r < 0; ++k)
      if (entries[k] == in.entry) r = static_cast<int>(k) - 1;
    show_sources(*host, sources.rows, r, true);

    // The episodes replace the list in place: the history stays as it is.
    model.current_entry = in.entry;
    model.begin_list_page(channel_mode::back);
    model.delete_list_columns();
    model.view().insert_column("", 200);
    model.view().set_header_visible(false);
    const std::string work = model.history.empty() ? "" : model.history.top().display_name;
    for (const Row& row :
         video_episode_rows(work_page_text, entry_url(in.entry), switched_episode, work))
      model.append_list_row(row.name, row.entry, row.name);
    model.play_cue("\\sound\\finish.wav");
    select_last_watched(model);
    host->set_focus(HostControl::超级列表框1);
  });
}

void video_play_episode(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    NavigationHistory::Element top;
    if (!model.history.empty()) top = model.history.top();
    ItemState& items = host->item_state();
    items.item_title = in.display_name;
    const int open = text_find(in.entry, "(");
    items.item_row_text =
        open < 0 ? "" : cut_span(in.entry, open + 1, text_find(in.entry, ")", open + 1));
    items.opened_item_line = top.display_name + "，" + top.entry;
    record_recent_episode_item(items, item_kind::opened);
    NoRows no_rows;
    std::string entry, link;
    ListPlace place{entry, link, no_rows};
    video_bookmark(items, place, 2);
    // An all-web video has no work above it: the list on show is a results page.
    const bool of_work = entry_category(top.entry) == category::video;
    host->show_video_window(
        in.display_name + (of_work ? "_" + top.display_name : std::string()) + " - Tessarin",
        entry_url(in.entry));
    if (host->value(HostControl::检索框) == recent_view && !model.history.empty())
      model.history.top().selection = 0;
  });
}

void video_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction, in);
}

void video_download(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // The address goes whole, its scheme included, byte by byte.
  const std::string address = site_host(site_setting::video_parse) +
                              ("/parse.php?kw=" + url_encode_alnum(entry_url(in.entry)));
  if (host == nullptr ||
      check_address(step, address, &site_setting::video_parse) != AddressCheck::ready)
    return;
  host->open_address_in_browser(address);
}
