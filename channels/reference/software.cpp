/*
 * Fetched pages of a download site are cut into list rows at fixed HTML markers, and each row's
 * entry names the step that handles it next. The set-up row leads to the latest list, program rows
 * there and in the search results lead to the download links, and a link row opens the browser.
 * Both program lists share their columns and program_row but find date, size and category
 * differently. The introduction stands apart: it reads the program's page and hands its text and
 * links to the reader.
 */
#include "channels/reference/software.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/text_item_action.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr Column setup_column[] = {{"", 150}};
constexpr MenuCaption setup_captions[] = {{ListMenuItem::details, "软件简介\tShift+Enter"},
                                          {ListMenuItem::copy_title, "复制软件名称"}};
constexpr ListStep setup_page{
    .columns = setup_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on, .search_site = Switch::off},
    .verb = "打开",
    .captions = setup_captions,
    .menu_before = setup_menu_hidden,
    .ending = Ending::mode2_only,
};

// The address of the single row ends in "0_1.html" because parse_latest later takes the page
// number from that part of the entry. The controls are set only when there is a host, but the row
// is built either way.
void setup(ChannelStep& step, const StepInput& in) {
  if (ChannelHost* host = step.host()) {
    host->set_text(HostControl::标签2, "输入搜索内容");
    host->set_text(HostControl::搜索, "搜索");
    set_enabled(*host, {HostControl::用户名, HostControl::标签2, HostControl::搜索}, true);
    host->load_search_history("software");
  }
  CutPage page;
  page.rows.push_back({"最近更新", "{17}[step4]()" + site_address(in, "/new/0_1.html")});
  show_page(step, setup_page, page);
}

// The text from the first marker from the position (case ignored as asked), past it, up
// to the next end marker.
std::string after_up_to(std::string_view piece, int from, std::string_view end,
                        bool ignore_case = false) {
  // Text positions here count from 1, so a start of 0 or less means that the marker before it was
  // not found. The end is then passed as -1 as well, without searching.
  return cut_span(piece, from, from > 0 ? text_find(piece, end, from, ignore_case) : -1);
}

// The program's name and address from the position where its address begins.
Row program_row(std::string_view piece, int a, std::string_view name_end) {
  // The 2 skips the marker itself. A found marker gives at least 3, so a result of 2 or less means
  // it is missing, and the name is then cut from -1. The search starts at the address, so the tag
  // closed here is the one holding the link.
  const int n = text_find(piece, "\">", a) + 2;
  return {after_up_to(piece, n > 2 ? n : -1, name_end, true),
          "‘9’{17}[step6]()" + after_up_to(piece, a, "\"")};
}

// Where a program's address begins in a piece of the latest list and of the search results.
constexpr std::string_view latest_link = "class=app-name><A href=\"";
constexpr std::string_view result_link = "class=\"app-name\" href=\"";

constexpr Column program_columns[] = {{"名称", 270}, {"更新", 110}, {"大小", 90}, {"类别", 120}};

Rows parse_latest(std::string_view page, const StepInput& in) {
  // Everything behind this marker is dropped first, so that links below the list cannot become
  // rows.
  const std::string list = text_before(page, "<!--列表页循环结束后面部分-->");
  Rows rows;
  for (std::string_view piece : pieces_after(list, "<SPAN class=app-date>")) {
    Row row = program_row(piece, past_marker(text_find(piece, latest_link, 1, true), latest_link),
                          "</A>");
    // A date in red stands inside its own font tag, and 16 is the length of that tag. Otherwise
    // the piece itself begins with the date, which runs up to the first " | ". The size lies
    // between the first and second " | ".
    const int red = text_find(piece, "<font color=red>");
    const std::string updated =
        red > 0 ? after_up_to(piece, red + 16, "</font>") : text_before(piece, " | ");
    const int cate = text_find(piece, "class=app-cate>");
    const int cate_name = cate > 0 ? text_find(piece, "\">", cate) : -1;
    row.columns = {updated, text_between(piece, " | ", " | "),
                   after_up_to(piece, cate_name > 0 ? cate_name + 2 : -1, "</A>", true)};
    rows.push_back(std::move(row));
  }
  // The page number stands between the last "_" and the last ".htm" of the list's address.
  const int underscore = text_find_last(in.entry, "_");
  const int htm = text_find_last(in.entry, ".htm", -1, true);
  const double number = number_of(cut_span(in.entry, underscore + 1, htm));
  // The head keeps the underscore. For an entry ending in "/new/0_3.html" the number is 3 and the
  // head ends in "0_", so the next page is "0_4.html" and the previous one "0_2.html".
  const std::string head = underscore > 0 ? text_left(in.entry, underscore) : std::string();
  PageLinks links;
  if (text_contains(page, "Title=\"Next Page\">4</font></a>"))
    links.next = head + number_text(number + 1) + ".html";
  // Page 1 gets no row for a previous page, because the number must be at least 2.
  if (number_at_least(number, 2)) links.previous = head + number_text(number - 1) + ".html";
  append_paging_rows(rows, links, 17, "step11");
  return rows;
}

constexpr MenuShown latest_before[] = {{ListMenuItem::copy_url, false}};
constexpr MenuShown latest_after[] = {{ListMenuItem::details, true}};
constexpr ListStep latest_list{
    .columns = program_columns,
    .header = Header::shown,
    .menu_before = latest_before,
    .menu_after = latest_after,
    .parse = parse_latest,
    .marker = "<!--列表页循环结束后面部分-->",
    .message = "获取软件数据失败。",
};

Rows parse_results(std::string_view page, const StepInput& in) {
  // The last occurrence of the marker ends the list, and the 1 taken off leaves out the marker's
  // first character. When the marker is missing the whole page is searched.
  const int end = text_find_last(page, "<!--右边调用-->");
  const std::string list = end > 0 ? text_left(page, end - 1) : std::string(page);
  constexpr std::string_view centre = "align=\"center\">";
  Rows rows;
  for (std::string_view piece : pieces_after(list, ">[<a href=\"")) {
    Row row = program_row(piece, past_marker(text_find(piece, result_link), result_link), "</a>");
    const int red = text_find(piece, "<font color=red>");
    // A red date starts 16 characters after its font tag begins. Otherwise the date fills the
    // first centred cell, whose marker is 15 characters long. A found marker gives at least 16, so
    // a smaller value means there is none and s becomes -1.
    int s = red > 0 ? red + 16 : text_find(piece, centre) + 15;
    if (red < 1 && s < 16) s = -1;
    const std::string updated = after_up_to(piece, s, red > 0 ? "</font" : "</td>");
    // The search goes on from the start of the date, past the date cell's own marker, so the next
    // centred cell is the size.
    const int size_at = s > 0 ? text_find(piece, centre, s) : -1;
    // The pieces are split right after ">[<a href=\"", so each begins inside the category link.
    // The first "\">" therefore closes that link's tag, and the category name follows it.
    const int cate = text_find(piece, "\">");
    row.columns = {updated, after_up_to(piece, size_at > 0 ? size_at + 15 : -1, "</td>"),
                   after_up_to(piece, cate > 0 ? cate + 2 : -1, "</a>")};
    rows.push_back(std::move(row));
  }
  append_paging_rows(rows,
                     page_links(in.entry, page_rule::equals, text_contains(page, ">下一页</a>")),
                     17, "step12");
  return rows;
}

constexpr MenuShown results_after[] = {{ListMenuItem::copy_title, true},
                                       {ListMenuItem::copy_url, false},
                                       {ListMenuItem::details, true}};
constexpr ListStep search_results{
    .columns = program_columns,
    .header = Header::shown,
    .menu_after = results_after,
    .parse = parse_results,
    .marker = "<!--右边调用-->",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The latest list carries its page number after an underscore, so it needs this jump. The search
// results carry theirs after an equals sign and use page_jump_by_equals.
void jump_by_underscore(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::underscore);
}

void introduction(ChannelStep& step, const StepInput& in) {
  // The current entry goes back to the row's own, so that Enter opens the links again.
  step.change_list([](ListModel& model) { model.main_list_item_changed(); });
  const std::optional<std::string> page = fetch_page(step, {.url = entry_url(in.entry)});
  if (!page) return;
  // The last such heading on the page is used. If there is none, the text stays empty and the step
  // ends in the warning below.
  const int at = text_find_last(*page, "<h3>软件介绍</h3>", -1, true);
  std::string text = at > 0 ? after_up_to(*page, at + 17, "<b>关键字：</b>") : std::string();
  text = text_replace(text, "<br>", "\r\n");
  std::vector<std::string> links;
  html_to_text(text, 1, &links);
  // This test comes before the links are stored, so a failed introduction leaves the links of the
  // text already in the reader alone.
  if (text.empty()) {
    warn(step, "获取当前软件简介内容失败。");
    return;
  }
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { host->reader_links() = std::move(links); });
  text_item_action(step, step.mode(), text);
}

// Two page layouts are handled. If the page has a "download-list" block, only links that directly
// open a list item count, up to the closing "</ul>". Otherwise all links between the download
// heading and the next HTML comment are taken.
Rows parse_links(std::string_view page, const StepInput&) {
  const bool listed = text_contains(page, "class=\"download-list\">");
  const std::string part =
      listed ? "class=\"download-list\">" + text_between(page, "class=\"download-list\">", "</ul>")
             : "<h3>软件下载</h3" + text_between(page, "<h3>软件下载</h3", "<!--");
  Rows rows;
  for (std::string_view piece : pieces_after(part, listed ? "<li><a href=\"" : "<a href=\"")) {
    const int thunder = text_find(piece, "thunderHref=\"");
    // An address in the thunderHref attribute is preferred, and 13 is the length of that
    // attribute's name with "=" and the quote. Without it the piece starts with the plain address.
    // The quote added at the end makes sure a closing quote is found even if the piece has none.
    const std::string address = thunder > 0 ? after_up_to(piece, thunder + 13, "\"")
                                            : text_before(std::string(piece) + "\"", "\"");
    const int name_at = text_find(piece, ">");
    rows.push_back({after_up_to(piece, name_at > 0 ? name_at + 1 : -1, "</a>", true),
                    "{17}[step7](software)" + address});
  }
  return rows;
}

constexpr Column link_column[] = {{"", 200}};
constexpr MenuShown links_before[] = {{ListMenuItem::details, false},
                                      {ListMenuItem::copy_title, false}};
constexpr MenuShown links_after[] = {{ListMenuItem::copy_url, true}};
constexpr ListStep download_links{
    .columns = link_column,
    .header = Header::hidden,
    .menu_before = links_before,
    .menu_after = links_after,
    .parse = parse_links,
    .marker = "<h3>软件下载</h3",
    .message = "获取软件下载地址数据失败。",
};

void open_link(ChannelStep& step, const StepInput& in) {
  open_site_page(step, entry_url(in.entry));
}

}  // namespace

// The closing bracket belongs to the label: "[step1]" does not occur in "[step11]" or "[step12]",
// whereas "[step1" would match all three.
constinit const StepDef software_steps[8] = {
    {.label = "[step1]", .run = setup},
    {.label = "[step11]", .run = jump_by_underscore},
    {.label = "[step4](", .list = &latest_list},
    {.label = "[step5](", .list = &search_results},
    {.label = "[step12]", .run = page_jump_by_equals},
    {.label = "[zuopinjianjie]", .run = introduction},
    {.label = "[step6](", .list = &download_links},
    {.label = "[step7](", .run = open_link},
};
