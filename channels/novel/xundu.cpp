// The site 迅读网 (site 13): categories, works lists named "index.shtml", "2.shtml" ..., one
// page of search results by keyword (a form post), chapter lists and chapter texts; no
// introductions. Its pages are GBK, their attribute values in single quotes.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/inner_step.h"
#include "channels/novel/novel_channel.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

constexpr std::string_view works_marker = "<span class='title'><a href='";
constexpr std::string_view chapters_marker = "class='spant'><a href='";

constexpr Column work_columns[] = {{"书名", 270}, {"作者", 200}};

using enum ListMenuItem;
// No step of this site offers details.
constexpr MenuShown work_commands[] = {{copy_title, true}, {add_to_favourites, true}};
constexpr MenuShown chapter_hidden[] = {
    {add_to_favourites, false}, {delete_row, false}, {delete_all, false}};

// The text from just after the first "'>" up to the first "</a>".
std::string link_text(std::string_view piece) {
  return cut_span(piece, past_marker(text_find(piece, "'>"), "'>"), text_find(piece, "</a>"));
}

Rows work_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, works_marker)) {
    std::string author;
    if (const int a = text_find(piece, "'author'>"); a > 0) {
      const int name = text_find(piece, "'>", a + 9);
      if (name > 0) author = cut_span(piece, name + 2, text_find(piece, "</a>", name + 2));
    }
    rows.push_back(
        {link_text(piece),
         "‘8’#$$#【迅读网】!@@!<" + author + ">{13}[step3](-1)" + in.host + text_before(piece, "'"),
         {},
         {author}});
  }
  return rows;
}

// The first s bytes of the link, s the position of its last "/".
std::string folder_of(std::string_view link) {
  return text_left(link, text_find_last(link, "/"));
}

// Page 1 is "index.shtml", page p "p.shtml".
PageLinks works_pages(std::string_view page, const StepInput& in) {
  const std::string_view link = in.entry;
  const std::string name = cut_span(link, text_find_last(link, "/") + 1, text_find(link, ".shtml"));
  const double p = number_of(name);
  const std::string folder = folder_of(link);
  PageLinks links;
  if (text_contains(page, "'>[下一页]</a>"))
    links.next = folder + (name == "index" ? "2" : number_text(p + 1)) + ".shtml";
  if (number_at_least(p, 2))
    links.previous = folder + (name == "2" ? "index" : number_text(p - 1)) + ".shtml";
  return links;
}

Rows chapter_rows(std::string_view page, const StepInput& in) {
  const std::string folder = folder_of(entry_url(in.entry));
  Rows rows;
  for (std::string_view piece : pieces_after(page, chapters_marker))
    rows.push_back(
        placed_row(link_text(piece), "‘8’{13}[step8](", ")" + folder + text_before(piece, "'>")));
  return rows;
}

Article chapter_text(std::string_view page) {
  Article article;
  constexpr std::string_view open = "content_1\">";
  const int at = text_find(page, open);
  if (at < 0) return article;
  const int first = at + static_cast<int>(open.size());
  article.body =
      text_replace(cut_span(page, first, text_find(page, "</div>", first)), "<br>", "\r\n", true);
  return article;
}

// The search posts "key=" and the encoded word, the entry's tail.
Fetch search_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = in.host + "/search.aspx";
  fetch.method = "POST";
  fetch.body = entry_url(in.entry);
  return fetch;
}

}  // namespace

constinit const ListStep xundu_works_list = novel_works_list({
    .columns = work_columns,
    .menu_after = work_commands,
    .address = site_fetch,
    .parse = work_rows,
    .paging = works_pages,
    .jump_label = "step31",
    .marker = works_marker,
    .message = "获取“迅读网”作品数据失败。",
});

// One page of results, without page rows.
constinit const ListStep xundu_search_results = novel_search_results({
    .columns = work_columns,
    .menu_after = work_commands,
    .address = search_fetch,
    .parse = work_rows,
    .marker = works_marker,
});

constinit const ListStep xundu_chapter_list = novel_chapter_list({
    .menu_before = chapter_hidden,
    .parse = chapter_rows,
    .marker = chapters_marker,
    .message = "获取“迅读”章节数据失败。",
});

void xundu_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, {});
}

// The page typed goes on in this step, on its thread: a further worker started from here
// would take the place of the run that started it.
void xundu_works_jump(ChannelStep& step, const StepInput& in) {
  if (step.change_list([&](ListModel& model) {
        model.current_entry = folder_of(model.last_list_link) +
                              (in.page_number == "1" ? "index" : in.page_number) + ".shtml";
      }))
    run_inside(step, channel_mode::open, novel_channel);
}

void xundu_chapter(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep chapter = novel_chapter_step(chapter_text);
  run_article_step(step, chapter, in);
}
