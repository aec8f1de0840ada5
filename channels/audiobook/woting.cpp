// The story-telling site 我听评书 (site 1): categories, works, episodes, search results,
// introductions, the play address that its script variables spell out, and the two page
// jumps that other sites' lists use too. Its pages are GBK; its category lines in Item.dat
// carry paths.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/list_entry.h"
#include "core/text.h"

namespace {

// Builds the list line that opens a work through step3 of site 1. Host and path are joined with
// nothing between them, so the path has to bring its own leading "/": host H and path "/a/1.html"
// end the line with "H/a/1.html".
std::string work_entry(const StepInput& in, std::string_view path) {
  return "‘7’【我听评书】!@@!#$$#{1}[step3]()" + in.host + std::string(path);
}

// Category pages are numbered between their last "_" and ".html", searches after "=".
PageLinks works_pages(std::string_view page, const StepInput& in) {
  // The current page number comes from the entry's own address; the page text only tells whether a
  // link to the last page is there.
  return page_links(in.entry, page_rule::underscore, text_contains(page, ">尾页</a>"));
}
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, text_contains(page, ">最后一页</a>"));
}

using enum ListMenuItem;
constexpr MenuShown works_hidden[] = {
    {open_with, false}, {play_all, false}, {copy_url, false}, {ctrl_enter, false}, {batch, false}};
// Unlike works_hidden, this table leaves play_all and copy_url untouched.
constexpr MenuShown search_hidden[] = {{open_with, false}, {ctrl_enter, false}, {batch, false}};

constexpr ArticleStep introduction_step{
    .hand_over = ItemHandOver::none,
    .cut = woting_introduction_text,
    .failure_notice = "获取当前作品简介内容失败。",
    .action = audio_book_introduction_action,
};

// The value of one part of the address expression: a quoted literal, or the variable whose
// assignment "name = '...'" the page holds.
std::string part_value(std::string_view page, std::string_view part) {
  // A literal is recognised by its quote, wherever in the part it stands: '.mp3' gives .mp3.
  // Anything without a quote is taken for a variable name.
  if (const int quote = text_find(part, "'"); quote > 0)
    return cut_span(part, quote + 1, text_find(part, "'", quote + 1));
  // An empty name would search for " = " alone and pick up the value of some unrelated assignment.
  if (part.empty()) return {};
  const std::string assignment = std::string(part) + " = ";
  const int at = text_find(page, assignment);
  // A variable the page never assigns contributes nothing, and the rest of the address is still
  // built.
  if (at < 0) return {};
  const int first = at + static_cast<int>(assignment.size()) + 1;  // past the opening quote
  return cut_span(page, first, text_find(page, "'", first));
}

// The parts of the expression that ends just before "var url= new Array()", or, when that
// is a single name, of the one after "url_status=1".
std::vector<std::string> expression_parts(std::string_view page) {
  std::vector<std::string> parts;
  const int array = text_find(page, "var url= new Array()");
  // The search runs backwards from the array to the nearest "=", then forwards to ";". For
  // "u=a+'/b'+c;var url= new Array()" the parts are a, '/b' and c, in that order.
  if (array > 1) {
    const int equals = text_find_last(page, "=", array - 1);
    if (equals > 0)
      parts = text_split(cut_span(page, equals + 1, text_find(page, ";", equals + 1)), "+");
  }
  // A single name is replaced by the expression that follows "]+" after the status line:
  // "url[i]+a+b;" gives a and b. If either marker is missing, the single name stays as the result.
  if (parts.size() == 1) {
    const int status = text_find(page, "url_status=1");
    const int join = status < 0 ? -1 : text_find(page, "]+", status);
    if (join > 0) parts = text_split(cut_span(page, join + 2, text_find(page, ";", join + 2)), "+");
  }
  return parts;
}

// Gets the address in two downloads: the download page yields a query, and the page asked for with
// that query yields the server and the address parts. An empty optional means the host was not
// ready or a download failed.
std::optional<Resolved> resolve_play_page(ChannelStep& step, const StepInput& in) {
  if (!site_host_ready(step, in, 4)) return std::nullopt;
  Fetch download;
  download.url = woting_download_page(entry_url(in.entry));
  const std::optional<std::string> page = fetch_page(step, download);
  if (!page) return std::nullopt;
  const std::optional<std::string> query = woting_stream_query(*page);
  // The page arrived but holds no stream link, so the result has an empty address and carries the
  // page along, which keeps this case apart from a failed download.
  if (!query) return Resolved{{}, *page};
  Fetch stream;
  stream.url = in.host + "/play/flv_down.asp?" + *query;
  const std::optional<std::string> stream_page = fetch_page(step, stream);
  if (!stream_page) return std::nullopt;
  return Resolved{woting_stream_address(*stream_page, telecom_line_off()), *stream_page};
}

}  // namespace

// The marker is the same text that woting_works_rows cuts by, so the two have to change together.
// Underscore paging goes with jump label "step5" here, while the search results pair "=" paging
// with "step6".
constinit const ListStep woting_works_list{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = audio_book_menu::work_commands,
    .address = host_path_fetch,
    .parse = woting_works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .marker = "ny_txt",
    .message = "获取“我听评书”作品数据失败。",
};

// No paging is set, because the rows are read from a single page.
constinit const ListStep woting_episode_list{
    .verb = "播放",
    .captions = audio_book_menu::episode_caption,
    .menu_before = audio_book_menu::episode_before,
    .menu_after = audio_book_menu::episode_commands,
    .parse = woting_episode_rows,
    .marker = "/play/",
    .message = "获取“我听评书”章节数据失败。",
    .ending = Ending::bookmark,
    .bookmark = select_last_heard_episode,
};

constinit const ListStep woting_search_results{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = search_hidden,
    .menu_after = audio_book_menu::work_commands,
    .parse = woting_search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .marker = " - 正在搜索:",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

Rows woting_works_rows(std::string_view page, const StepInput& in) {
  // Only links before the last "ny_txt" can become rows; what follows it is cut off.
  const int last = text_find_last(page, "ny_txt");
  if (last < 0) return {};
  std::string text = text_left(page, last - 1);
  // The name is cut up to "</a>", so markup inside the link would otherwise show up in it.
  for (std::string_view tag : {"<font color=\"red\">", "</font>", "</span>"})
    text = text_replace(text, tag, "", true);
  // The opening tag becomes a space to keep two texts apart: "书<span>甲</span>" turns into "书 甲".
  text = text_replace(text, "<span>", " ", true);
  Rows rows;
  for (std::string_view piece : pieces_after(text, "href='")) {
    // A link without text would give a row with no name.
    if (text_contains(piece, "'></a>")) continue;
    const std::string name =
        cut_span(piece, past_marker(text_find(piece, "'>"), "'>"), text_find(piece, "</a>"));
    rows.push_back({name, work_entry(in, cut_span(piece, 1, text_find(piece, "'")))});
  }
  return rows;
}

Rows woting_episode_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "/play/")) {
    // A link without a page name would open no episode; the name lies inside the link.
    const int html = text_find(piece.substr(0, piece.find_first_of("\"'>")), "html");
    // Text positions count from 1, so html + 3 below is the length up to the final "l". In
    // "12/3.html" the "html" starts at 6, and the first 9 characters are the whole page name.
    if (html < 0) continue;
    const std::string name =
        cut_span(piece, past_marker(text_find(piece, ">"), ">"), text_find(piece, "</a>"));
    rows.push_back({text_replace(name, "&nbsp;", " "),
                    "‘7’{1}[step8]()" + in.host + "/play/" + text_left(piece, html + 3)});
  }
  return rows;
}

Rows woting_search_rows(std::string_view page, const StepInput& in) {
  const int found = text_find(page, " - 正在搜索:");
  if (found < 0) return {};
  // The full-width slash is removed before cutting, and the last "</ul>" bounds the results.
  const std::string text =
      text_replace(cut_span(page, found, text_find_last(page, "</ul>")), "／", "");
  Rows rows;
  for (std::string_view piece : pieces_after(text, "a href=")) {
    const std::string title =
        cut_span(piece, past_marker(text_find(piece, ">"), ">"), text_find(piece, "<"));
    const int narrator = past_marker(text_find(piece, "<span>"), "<span>");
    const std::string name =
        title + " - 播音:" + cut_span(piece, narrator, text_find(piece, "</span>", narrator));
    // The path runs from right after "a href=" to ">", as these links are read without quotes,
    // unlike those on the works page.
    rows.push_back({name, work_entry(in, cut_span(piece, 1, text_find(piece, ">")))});
  }
  return rows;
}

// Takes the text from the first "<p>" up to the paragraph that starts with "有声小说：". A page without
// "<p>" gives an empty article. Only a "<br>" directly followed by a newline becomes a line break.
Article woting_introduction_text(std::string_view page) {
  Article article;
  const int first = text_find(page, "<p>");
  if (first < 0) return article;
  const std::string text = cut_span(page, first + 3, text_find(page, "<p>有声小说：", first + 3));
  article.body = text_replace(text, "<br>\n", "\r\n");
  return article;
}

// Swaps "play" for "down" in the path alone: on host play.h, "/play/5.html" becomes "/down/5.html"
// and the host is untouched. An address with no path comes back unchanged.
std::string woting_download_page(std::string_view play_page) {
  // The scheme and host stay as they are: a host may hold "play" too.
  const int scheme = text_find(play_page, "://");
  const int path = text_find(play_page, "/", scheme < 0 ? 1 : scheme + 3);
  if (path < 0) return std::string(play_page);
  return text_left(play_page, path - 1) +
         text_replace(text_mid(play_page, path), "play", "down", true);
}

std::optional<std::string> woting_stream_query(std::string_view download_page) {
  const int link = text_find(download_page, "/play/flv_down.asp?");
  if (link < 0) return std::nullopt;
  // 19 is the length of "/play/flv_down.asp?", which resolve_play_page puts back in front of the
  // query; the two have to stay in step.
  const int first = link + 19;
  const int end = text_find(download_page, "\"", first);
  if (end < 0) return std::nullopt;
  return cut_span(download_page, first, end);
}

// Joins a server address with the values of the expression's parts. With url[0] "S/", the
// expression a+'.mp3' and a = 'x1', the result is "S/x1.mp3". The page must hold url[0] even when
// the second server is used, or the result is empty.
std::string woting_stream_address(std::string_view stream_page, bool telecom_off) {
  int head = text_find(stream_page, "url[0]= \"");
  if (head < 0) return {};
  head += 9;
  // Off a telecom line the second server; a page that offers only one keeps it.
  if (const int second = text_find(stream_page, "url[1]= \""); telecom_off && second > 0)
    head = second + 9;
  std::string address = cut_span(stream_page, head, text_find(stream_page, "\"", head));
  for (const std::string& part : expression_parts(stream_page))
    address += part_value(stream_page, part);
  return address;
}

void woting_page_jump_by_underscore(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::underscore);
}

void woting_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction_step, in);
}

void woting_play(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_play_page);
}
