// The forum's lists beside the section list: the latest menu and lists, the "我的" menu and
// lists, an author's menu and threads, and the search results.
#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

// Cuts forum pages into rows by searching for literal HTML markers, and gives each row the entry
// that runs when it is chosen. Each fetched list pairs a ListStep, holding columns, menu set and
// failure message, with a function that cuts the page; the functions at the end join the two. The
// latest and search lists go through run_forum_list because their rows bring author entries, while
// an author's threads use the plain list step. Two menus depend on the login test and offer a
// login row when it fails. A marker that is missing leaves its field empty and the row stays.
constexpr std::string_view list_marker = "<a accesskey=\"x";
constexpr std::string_view list_failure = "获取“晴砚论坛”分类数据失败。";
constexpr std::string_view login_row = "$111${1}[dengluzhanghao]()";

// The row's title fills the first column and its column texts fill the rest in order, so
// latest_rows must keep this order. The section stands before the post time here, but after it in
// search_columns.
constexpr Column latest_columns[] = {{"主题", 300}, {"作者", 120}, {"点击", 90},     {"回复", 90},
                                     {"摘要", 600}, {"所属", 120}, {"发表时间", 120}};
constexpr Column search_columns[] = {{"主题", 300}, {"作者", 120},     {"点击", 90}, {"回复", 90},
                                     {"摘要", 600}, {"发表时间", 120}, {"所属", 120}};
constexpr Column author_columns[] = {{"主题", 300}, {"点击", 120}, {"回复", 120}, {"所属", 120}};
constexpr Column menu_column[] = {{"", 120}};

// The position just after the first marker from start; 0 when it is missing.
int after(std::string_view text, std::string_view marker, int start = 1) {
  const int at = text_find(text, marker, start);
  // Positions count from 1, which leaves 0 free to mean missing: "<em>" found at 5 gives 9.
  return at < 0 ? 0 : at + static_cast<int>(marker.size());
}

// The text from just after the first marker at or after start up to the next right marker;
// empty when start is 0 (a marker before it was missing).
std::string between_from(std::string_view text, int start, std::string_view left,
                         std::string_view right) {
  return start <= 0 ? std::string() : text_between(text, left, right, start);
}

ForumListPage latest_rows(std::string_view page, const StepInput& in) {
  ForumListPage list;
  const std::string base = forum_base(in);
  for (std::string_view piece : pieces_after(page, "<a accesskey=\"x\" title=\"")) {
    ThreadFields f = thread_fields(piece);
    // thread_fields leaves the abstract as the page has it, so its line breaks are taken out here
    // to keep the column on one line.
    f.abstract = text_replace(f.abstract, "\r\n", "");
    const std::string section =
        between_from(piece, text_find(piece, "&amp;fid="), "_blank\">", "</a>");
    list.rows.push_back({f.title,
                         thread_entry(f.author, f.post_time, base + f.path),
                         {},
                         {f.author, f.views, f.replies, f.abstract, section, f.post_time},
                         {{forum_author_entries, author_entry(f.author_id)}}});
  }
  append_forum_paging(list.rows, page, in.entry);
  return list;
}

Rows author_thread_rows(std::string_view page_text, const StepInput& in) {
  Rows rows;
  const std::string base = forum_base(in);
  // A reply's link leads to its thread.
  const std::string page =
      text_replace(page_text, "mod=redirect&amp;goto=findpost&amp;ptid=", "mod=viewthread&tid=");
  for (std::string_view piece : pieces_after(page, "<a accesskey=\"x\" href=\"")) {
    // The piece starts inside the href, so the path ends at the first quotation mark. With the
    // replacement above, "mod=redirect&amp;goto=findpost&amp;ptid=88&amp;pid=9" ends up as
    // "mod=viewthread&tid=88&pid=9".
    const std::string path = text_replace(text_before(piece, "\""), "amp;", "");
    const std::string title = text_between(piece, ">", "</a>");
    const int title_at = text_find(piece, ">");
    // The search starts behind the title link's opening tag, so an address inside that tag cannot
    // be taken for the section's link.
    const int forum_at = title_at < 0 ? -1 : text_find(piece, "=forumdisplay&amp;fid=", title_at);
    const std::string section = between_from(piece, forum_at, "\">", "</a>");
    const int views_at = after(piece, "<em>");
    const std::string views = text_between(piece, "<em>", "</em>");
    std::string replies;
    if (views_at > 0) {
      // The reply count is the text of the nearest link before the views, hence the backward
      // search: in "\">5</a><em>120</em>" it finds 5 replies beside 120 views.
      const int quote = text_find_last(piece, "\">", views_at - 1);
      if (quote > 0) replies = text_between(piece, "\">", "</a>", quote);
    }
    // The author field stays empty and the time field is left out; the rest follows the form of
    // thread_entry.
    rows.push_back({title,
                    "‘11’【晴砚论坛】<>!@@!{1}[tiezi](-1)" + base + path + "&page=1",
                    {},
                    {views, replies, section}});
  }
  append_forum_paging(rows, page, in.entry);
  return rows;
}

ForumListPage search_rows(std::string_view page_text, const StepInput& in) {
  ForumListPage list;
  const std::string base = forum_base(in);
  // The search word's highlighting goes.
  const std::string page = text_replace(
      text_replace(page_text, "<strong><font color=\"#ff0000\">", ""), "</font></strong>", "");
  for (std::string_view piece : pieces_after(page, "<a accesskey=\"x\" id=\"dl_")) {
    int id_at = after(piece, "&amp;uid=");
    std::string author_id = between_from(piece, id_at, "", "\"");
    // An author's link comes in two forms, the id ending at a quotation mark in one and at ".html"
    // in the other. When neither is found id_at stays 0, and both the id and the author's name are
    // empty.
    if (id_at == 0) {
      id_at = after(piece, ".net/space-uid-");
      author_id = between_from(piece, id_at, "", ".html");
    }
    const std::string author = between_from(piece, id_at, "\">", "</a>");
    const std::string post_time = between_from(piece, text_find(piece, "<p>"), "<span>", "</span>");
    // The piece begins right behind "dl_", so the thread's id is what stands before the first
    // quotation mark.
    const std::string thread_id = text_before(piece, "\"");
    const std::string title = text_between(piece, "\" >", "</a>");
    // The marker stops short of the closing "\">", which the next step skips: "class=\"xg1\">120
    // 人围观 - 5 次回复</p>" gives 120 views and 5 replies.
    const int views_at = after(piece, "class=\"xg1");
    // Past the two characters that close the class attribute.
    const std::string counted = views_at == 0 ? "" : text_mid(piece, views_at + 2);
    const std::string shown_views = text_before(counted, " 人围观 - ");
    const int replies_at = after(piece, " 人围观 - ");
    const std::string replies = between_from(piece, replies_at, "", " 次回复</p>");
    // Searching from the counts onward keeps an earlier paragraph from being taken for the
    // abstract.
    const int abstract_at = views_at == 0 ? 0 : text_find(piece, "<p>", views_at);
    const std::string abstract =
        text_replace(between_from(piece, abstract_at, "<p>", "</p>"), "\r\n", "");
    const std::string section = text_between(piece, "class=\"xi1\">", "</a>");
    list.rows.push_back(
        {title,
         thread_entry(author, post_time,
                      base + "forum.php?mod=viewthread&tid=" + entry_field(thread_id)),
         {},
         {author, shown_views, replies, abstract, post_time, section},
         {{forum_author_entries, author_entry(author_id)}}});
  }
  constexpr std::string_view next_marker = "下一页\" id=\"pagedown\" href=\"";
  std::string next;
  if (text_contains(page, next_marker))
    // Taken as the forum sends it, with its encoded query: only the entry's head picks a step.
    next =
        "{1}[sousuo]()" + base + text_replace(text_between(page, next_marker, "\""), "&amp;", "&");
  // An empty next is still passed by address, since that means there is no next page; a null
  // pointer would leave the next page to be worked out from the link's number.
  append_forum_paging(list.rows, page, in.entry, "输入页数跳转", &next);
  return list;
}

// The menus "我的" and an author's: their rows when the page passes the login test.
Rows my_menu_rows(std::string_view page, const StepInput& in) {
  if (login_form_hash(page).empty())
    return {{std::string(page_row_name), std::string(login_row), "登录后查看", {}}};
  const std::string my = "{1}[remenxiangmu]()" + forum_base(in) + "forum.php?mod=guide&view=my";
  return {{"主题", my + "&type=thread&page=1", {}, {}},
          {"回复", my + "&type=reply&page=1", {}, {}},
          {"点评", my + "&type=postcomment&page=1", {}, {}}};
}

Rows author_menu_rows(std::string_view page, const StepInput& in) {
  if (login_form_hash(page).empty())
    return {{std::string(page_row_name), std::string(login_row), "登录后查看", {}}};
  // The entry's address part is the user id: 123 gives
  // "home.php?mod=space&uid=123&do=thread&view=me&type=", and each row adds its own type.
  // entry_field strips characters that would mark fields in the new entry.
  const std::string space = "{1}[step4]()" + forum_base(in) +
                            "home.php?mod=space&uid=" + entry_field(entry_url(in.entry)) +
                            "&do=thread&view=me&type=";
  return {{"TA的主题", space + "thread&from=space&page=1", {}, {}},
          {"TA的回帖", space + "reply&from=space&page=1", {}, {}}};
}

// list_marker is the common beginning of the markers at which all three lists cut their pieces, so
// a page without it has no rows to give. No parse function is set here: the cut is handed to
// run_forum_list instead.
constexpr ListStep latest_list = forum_thread_list(latest_columns, list_marker, list_failure);
// A results page without the marker counts as a search that found nothing, so the message suggests
// another search word.
constexpr ListStep search_list =
    forum_thread_list(search_columns, list_marker,
                      "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。",
                      nullptr, Focus::main_list);
// This list carries its own parse function, as run_list_step takes no separate cut.
constexpr ListStep author_threads =
    forum_thread_list(author_columns, list_marker, list_failure, author_thread_rows);

constexpr ListStep my_menu{
    .columns = menu_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = forum_menu::menu_hidden,
    .address = forum_fetch,
    .parse = my_menu_rows,
    .rows = RowCheck::title,
};

// No address is set because this menu is cut from page text already at hand.
constexpr ListStep author_menu{
    .columns = menu_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = forum_menu::menu_hidden,
    .parse = author_menu_rows,
    .rows = RowCheck::title,
};

}  // namespace

void forum_latest_menu(ChannelStep& step, const StepInput& in) {
  show_menu_items(step, forum_menu::menu_hidden);
  show_static_menu_page(step, in, "‘11’{1}[remenxiangmu]()");
}

void forum_latest_list(ChannelStep& step, const StepInput& in) {
  run_forum_list(step, latest_list, in, latest_rows);
}

void forum_my_menu(ChannelStep& step, const StepInput& in) {
  run_list_step(step, my_menu, in);
}

void forum_author_menu(ChannelStep& step, const StepInput& in) {
  // The login is judged from the page of the list on which the author was chosen, which
  // becomes this menu's own page: no fetch, and Back needs none either.
  CutPage page = cut_page(author_menu, in.page_text, in);
  // Only opening records the text as a newly obtained page, as forum_thread_page does with its own
  // fetch.
  if (in.mode == channel_mode::open) page.fetched = in.page_text;
  show_page(step, author_menu, page);
}

// The author entries are cleared after the list step, so that no row here can be matched with an
// author kept from an earlier list.
void forum_author_threads(ChannelStep& step, const StepInput& in) {
  run_list_step(step, author_threads, in);
  // Its rows carry no author entries: the author item finds none to run.
  if (ChannelHost* host = step.host())
    step.change_list([host](ListModel&) { host->row_array(forum_author_entries).clear(); });
}

void forum_search(ChannelStep& step, const StepInput& in) {
  run_forum_list(step, search_list, in, search_rows);
}
