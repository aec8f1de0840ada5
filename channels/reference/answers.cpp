/*
 * Turns a search into a list of questions and an opened question into one plain text. Each result
 * row's entry carries the question's id in parentheses and its link behind them, and the question
 * step rebuilds the page address from these. The page is then reshaped by text replacement so that
 * one mark separates the question from its answers, and the pieces are joined again, numbered,
 * before the markup is removed. The steps share no variables: what one passes to the next travels
 * in the entry.
 */
#include "channels/reference/answers.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr std::string_view site_name = "百度知道";

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  // The controls belong to the host, so without one there is nothing to prepare.
  if (host == nullptr) return;
  clear_list(step);
  set_choices(*host, {"热门提问", "最近一天", "最近一周", "最近一月", "最近一年"}, 0, "搜索范围");
  host->set_text(HostControl::搜索, "搜索");
  host->set_text(HostControl::标签2, "输入搜索内容");
  set_enabled(*host, search_controls, true);
  host->show_menu_item(ListMenuItem::details, false);
  host->load_search_history("zhidao");
}

Row result_row(std::string_view piece, std::string_view user_page) {
  // The piece begins right after "data-rank=", so a piece starting with "3:4567" in quotes gives
  // the id 4567.
  const std::string id = text_between(piece, ":", "\"");
  const int link_start = past_marker_and_character(piece, text_find(piece, "a href="), "a href=");
  std::string name;
  std::string link;
  // Without a link the name and link stay empty, but the row is still built and its entry keeps
  // the id.
  if (link_start > 0) {
    name = text_replace(text_between(piece, "\">", "</a>", link_start), "\n", "");
    link = text_before(text_mid(piece, link_start), "\"");
  }
  Row row{name, "‘9’{2}[step8](" + id + ")" + link};
  // The cells are set by index below, so all four must exist first; a cell whose text is not found
  // then stays empty. The question itself is the row's name, not one of the four.
  row.columns.resize(4);
  row.columns[0] = text_between(piece, "<span class=\"mr-8\">", "</span>");
  if (const int at = text_find(piece, "log=\"pos:ans"); at > 0)
    row.columns[1] = text_between(piece, "\">", "回答", at);
  if (text_contains(piece, "答：</i>")) row.columns[2] = text_between(piece, "答：</i>", "</dd>");
  // The author is recognised by a link to a user page. An empty user_page is not searched for, and
  // the general name is shown instead.
  const int user = user_page.empty() ? -1 : text_find(piece, user_page);
  row.columns[3] = user > 0 ? text_between(piece, "\">", "</a>", user) : "知道网友";
  return row;
}

// Paging rows are added only when there is a result, so a page without results returns no rows at
// all.
Rows parse_results(std::string_view page, const StepInput& in) {
  // The highlight tags go first, because they can stand inside the very texts that result_row cuts
  // out.
  const std::string text = text_replace(text_replace(page, "<em>", ""), "</em>", "");
  const std::string users = site_host(site_setting::websearch).name();
  // With an empty host setting the mark stays empty too; "/p/" alone could match links that are
  // not user pages.
  const std::string user_page = users.empty() ? "" : users + "/p/";
  Rows rows;
  for (std::string_view piece : pieces_after(text, "data-rank="))
    rows.push_back(result_row(piece, user_page));
  // The page jump is the encyclopaedia's, which brings the call back through this list's
  // own entry.
  if (!rows.empty())
    append_paging_rows(
        rows,
        page_links(in.entry, page_rule::equals, text_contains(text, ">下一页&gt;</a>"), 10, 0), 1,
        "step11");
  return rows;
}

constexpr Column result_columns[] = {
    {"问题", 400}, {"时间", 120}, {"回答数", 88}, {"摘要", 2000}, {"回答者", 150}};
constexpr MenuCaption result_captions[] = {{ListMenuItem::open_with, "查看方式(&H）"},
                                           {ListMenuItem::copy_title, "复制问题标题"}};
constexpr MenuShown result_menu_after[] = {{ListMenuItem::open_with, true},
                                           {ListMenuItem::copy_title, true},
                                           {ListMenuItem::copy_url, true},
                                           {ListMenuItem::ctrl_enter, true}};
constexpr ListStep search_results{
    .columns = result_columns,
    .header = Header::shown,
    .controls = {.main_list = Switch::on},
    .verb = "查看",
    .captions = result_captions,
    .menu_after = result_menu_after,
    .parse = parse_results,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The question's address: an absolute link, or one on the site's own host, as it stands;
// else built from the question id and the link's query.
std::string question_address(const StepInput& in) {
  const std::string host = in.host.name();
  const std::string link = entry_url(in.entry);
  if (has_scheme(link) || (!host.empty() && text_contains(in.entry, host))) return link;
  // For example, "{2}[step8](4567)/x?fr=1" gives the path "/question/4567.html" followed by
  // "?fr=1"; the "?" is kept with the query.
  const std::string id = text_between(in.entry, "](", ")");
  const int query = text_find(in.entry, "?");
  return site_address(in, "/question/" + id + ".html") +
         (query > 0 ? text_mid(in.entry, query) : std::string());
}

void question(ChannelStep& step, const StepInput& in) {
  const std::string address = question_address(in);
  if (!site_host_ready(step, in)) return;
  const std::optional<std::string> fetched = fetch_page(step, {.url = address});
  if (!fetched) return;
  std::string page = *fetched;
  const std::string title = text_between(page, "<title>", "_");
  // The order matters, as each replacement works on the result of the one before.
  // class="quality-content mb" becomes class="line content mb" and then class="line content"><mb",
  // so the split mark below matches whatever classes follow, and the leftover still reads as a
  // tag.
  page = replace_each(std::move(page), {{"quality-", "line "},
                                        {"pgc-rich line q-content", "line content"},
                                        {"line content ", "line content\"><"}});
  // The script's title doubles as the test for a usable page: without it the user is offered the
  // browser and no text is handed on.
  const int title_start = text_find(page, "title: '", 1, true);
  if (title_start < 1) {
    offer_browser(step, "获取问题详细内容失败。\r\n是否需要使用浏览器查看？", address);
    return;
  }
  // Piece 0 is what stands before the first mark and holds the question; pieces 1 and up are the
  // answers, which gives them their numbers.
  const std::vector<std::string> pieces = text_split(page, "<div class=\"line content\">");
  const std::string first = pieces.empty() ? std::string() : pieces[0];
  std::string body;
  if (const int accuse = text_find(first, "-content\" accuse=", 1, true); accuse > 0) {
    const int body_start = text_find(first, "\">", accuse, true) + 2;
    const int body_end = text_find_last(first, "</pre>");
    // Positions count from 1 and a failed search is negative, so a found tag end gives at least 3
    // here. The test for more than 2 therefore rejects a missing one, and the second test rejects
    // an empty or reversed span.
    if (body_start > 2 && body_end > body_start)
      body = text_mid(first, body_start, body_end - body_start);
  }
  const std::string question_title = text_before(text_mid(page, title_start + 8), "'");
  std::string text = "      " + question_title + "\r\n" + body + "#huanhang##huanhang#";
  for (size_t k = 1; k < pieces.size(); ++k) {
    // An answer ends at its "</dl>"; if it has none, the first "</div>" is used.
    int end = text_find(pieces[k], "</dl>");
    if (end < 1) end = text_find(pieces[k], "</div>");
    text += "  答案" + std::to_string(k) + "：" + text_left(pieces[k], end - 1) +
            "#huanhang##huanhang#";
  }
  // Real line breaks are first turned into "<br />" so that they survive the removal of bare "\n",
  // then all breaks become "\r\n" together: "a\r\nb\nc<br />d" gives the lines a, bc and d. "<div"
  // loses its name but keeps "<", so the rest of the tag can still be removed as markup.
  text = replace_each(std::move(text), {{"\r\n", "<br />"},
                                        {"\n", ""},
                                        {"<br />", "\r\n"},
                                        {"<p>", "\r\n"},
                                        {"<div", "\r\n<"},
                                        {"&lt;br&gt;", "\r\n"},
                                        {"&#160;", "\r\n"}});
  html_to_text(text, 1);
  // Drops the last blank line and whatever follows it.
  if (const int last = text_find_last(text, "\r\n\r\n"); last > 0) text = text_left(text, last - 1);
  hand_text(step, title, text);
}

// The typed address is placed behind empty parentheses, so question_address has no id to build
// from and relies on the scheme or host in the address.
void address_input(ChannelStep& step, const StepInput& in) {
  address_input_step(step, in,
                     {site_name, "输入内容不正确！请输入一个正确的页面地址。", "{2}[step8]()"});
}

}  // namespace

// The label "[step2](" includes its closing bracket; with "[step2" alone it would also match the
// entries of steps 201 and 206.
constinit const StepDef answers_steps[5] = {
    {.label = "[step1](", .run = setup},
    {.label = "[step2](", .list = &search_results, .ignore_case = true},
    {.label = "[step8](", .run = question},
    {.label = "[step201]", .run = address_input},
    {.label = "[step206", .run = home_page_step},
};
