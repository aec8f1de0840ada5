// The audio-book site 爱听网 (site 3): categories, works, episodes, introductions, the
// media address of an episode's form, and its search, a form posted with the word's GBK
// bytes. Its pages are GBK and give absolute addresses; its category lines in Item.dat
// carry paths. Its lists page by the text after the last "=" and jump through site 1's
// shared page-jump step.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/list_entry.h"
#include "core/text.h"

namespace {

PageLinks pages_by(std::string_view page, const StepInput& in, std::string_view next_marker) {
  return page_links(in.entry, page_rule::equals, text_contains(page, next_marker, true));
}
PageLinks works_pages(std::string_view page, const StepInput& in) {
  return pages_by(page, in, "'>下一页");
}
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return pages_by(page, in, "下一页</a>");
}

// The category page, by the fuller request with its default headers and time-outs.
Fetch works_fetch(const StepInput& in) {
  Fetch fetch = host_path_fetch(in);
  fetch.via = Fetch::Via::request;
  return fetch;
}

// The search: the entry's tail is the form's body.
Fetch search_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = in.host + "/search.asp";
  fetch.method = "POST";
  fetch.body = entry_url(in.entry);
  return fetch;
}

using enum ListMenuItem;
constexpr MenuShown works_hidden[] = {
    {open_with, false}, {play_all, false}, {copy_url, false}, {batch, false}, {ctrl_enter, false}};
constexpr MenuShown search_hidden[] = {
    {open_with, false}, {play_all, false}, {ctrl_enter, false}, {copy_url, false}, {batch, false}};
// The episode list also names its copy-address item for its episodes' pages; the name stays
// until the category is chosen again.
constexpr MenuCaption episode_captions[] = {{copy_title, "复制章节名称"},
                                            {copy_url, "复制章节地址"}};

constexpr ArticleStep introduction_step{
    .hand_over = ItemHandOver::none,
    .cut = aiting_introduction_text,
    .failure_notice = "获取当前作品简介内容失败。",
    .plain_notice = true,
    .action = audio_book_introduction_action,
};

std::optional<Resolved> resolve_play_page(ChannelStep& step, const StepInput& in) {
  Fetch fetch;
  fetch.url = entry_url(in.entry);
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return std::nullopt;
  return Resolved{aiting_media_address(*page), *page};
}

}  // namespace

constinit const ListStep aiting_works_list{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = audio_book_menu::work_commands,
    .address = works_fetch,
    .parse = aiting_works_rows,
    .paging = works_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "<li>",
    .message = "获取“爱听网”作品数据失败。",
};

constinit const ListStep aiting_episode_list{
    .verb = "播放",
    .captions = episode_captions,
    .menu_before = audio_book_menu::episode_before,
    .menu_after = audio_book_menu::episode_commands,
    .parse = aiting_episode_rows,
    .marker = "<a href='",
    .message = "获取“爱听网”章节数据失败。",
    .ending = Ending::bookmark,
    .bookmark = select_last_heard_episode,
};

constinit const ListStep aiting_search_results{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = search_hidden,
    .menu_after = audio_book_menu::work_commands,
    .address = search_fetch,
    .parse = aiting_works_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "<li>",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

Rows aiting_works_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<li>")) {
    // An item that is no work's link (a menu entry, a page number) makes no row.
    const int href = text_find(piece, "href=");
    const int title = href < 0 ? -1 : text_find(piece, "title=", href + 6);
    if (title < 0) continue;
    const int t = title + 7;
    rows.push_back({cut_span(piece, t, text_find(piece, "\"", t)),
                    "‘7’【爱听网】!@@!#$$#{3}[step3]()" +
                        cut_past_marker_and_character(piece, href, "href=", "\"")});
  }
  return rows;
}

Rows aiting_episode_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a href='")) {
    const std::string name = cut_span(piece, past_marker(text_find(piece, "_blank'>"), "_blank'>"),
                                      text_find(piece, "</a>"));
    rows.push_back({name, "‘7’{3}[step8]()" + cut_span(piece, 1, text_find(piece, "'"))});
  }
  return rows;
}

Article aiting_introduction_text(std::string_view page) {
  Article article;
  const int first = text_find(page, "introbox\">", 1, true);
  if (first < 0) return article;
  article.body = cut_span(page, first + 10, text_find(page, "</div>", first + 10));
  return article;
}

std::string aiting_media_address(std::string_view play_page) {
  const int field = text_find(play_page, "name=\"url\" value=\"");
  if (field < 0) return {};
  const int first = field + 18;
  return cut_span(play_page, first, text_find(play_page, "\"", first));
}

void aiting_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction_step, in);
}

void aiting_play(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_play_page);
}
