/*
 * Leads from a search to a document's list of pages and from there to the text of one page. Each
 * stage writes the address for the next into a row's entry, with the label of the step that is to
 * read it: results point to "[step6]", page rows to "[step8]", and paging links back to
 * "[sousuo]". A page whose text comes out empty can be opened in the browser instead. The address
 * input and the home page run on a copy of the input that has been moved to the desktop host.
 */
#include "channels/reference/documents.h"

#include <algorithm>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// The site's own host setting is its mobile host, whose pages the steps read; the desktop
// host gives the home page and the host word of a typed address. The search sends the
// client identifier of [settings], or this one when it is empty.
constexpr std::string_view default_uid = "5A3C0E9B7D214F68A1B2C3D4E5F60718";
// More page rows than any document has: a page count beyond it is cut there.
constexpr int most_pages = 10000;

// Takes the input by value, so the caller's stays on the mobile host. The key is set first because
// the host is looked up through it, and the two must agree.
StepInput desktop(StepInput in) {
  in.host_key = &site_setting::wenkudesktop;
  in.host = site_host(*in.host_key);
  return in;
}

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  search_box_only(*host, "输入搜索内容", "搜索");
  step.change_list([](ListModel& model) { model.open_caption = "打开\tEnter"; });
  host->set_menu_caption(ListMenuItem::open_with, "阅读方式(&H)");
  host->set_menu_caption(ListMenuItem::copy_title, "复制项目标题");
  show_menu_items(step, setup_menu_hidden);
  host->load_search_history("wenku");
}

// Links in the markup write "&" as "&amp;"; left so, the parameters after the first would get
// wrong names: "?a=1&amp;pn=10" must become "?a=1&pn=10".
std::string unescaped_link(std::string_view link) {
  return text_replace(link, "&amp;", "&");
}

// The link of a paging marker: after the last "href=" before it, up to the next quote.
std::string paging_link(std::string_view page, std::string_view marker, const StepInput& in) {
  // The marker is the link's text, so its address lies before it and is searched for backwards. A
  // page without the marker gives an empty link.
  const int at = text_find(page, marker);
  if (at < 1) return {};
  const int href = text_find_last(page, "href=\"", at);
  if (href < 1) return {};
  // The 6 is the length of href=" with its quote, so the cut starts at the address.
  const int start = href + 6;
  return "{3}[sousuo]()" +
         site_address(in, unescaped_link(cut_span(page, start, text_find(page, "\"", start))));
}

Rows parse_results(std::string_view raw, const StepInput& in) {
  // Highlighting inside titles and summaries is removed before the cuts. All "</span>" go, not
  // just those that close a highlight.
  const std::string page =
      replace_each(std::string(raw), {{"<span class=\"chot\">", ""}, {"</span>", ""}});
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<p><a href=\"")) {
    // The piece starts with the address and positions count from 1: in /view/7">甲</a> the closing
    // quote is at 8, so the first 7 characters are the link.
    const int close = text_find(piece, "\">");
    Row row{text_between(piece, "\">", "</a>"),
            "{3}[step6]()" + site_address(in, unescaped_link(text_left(piece, close - 1)))};
    const int contributor = text_find(piece, "贡献者");
    // The two cells follow the order of result_columns after the title. A result without a
    // contributor still gets its second cell, left empty.
    row.columns = {text_between(piece, "<p>", "</p>"),
                   contributor > 0
                       ? cut_span(piece, contributor + 8, text_find(piece, "</", contributor + 8))
                       : std::string()};
    rows.push_back(std::move(row));
  }
  // The page jump is the software site's: it keeps this list's address up to its last "="
  // and the site field brings the call back here.
  append_paging_rows(rows, {paging_link(page, ">下页</a>", in), paging_link(page, ">上页</a>", in)},
                     17, "step12");
  return rows;
}

constexpr Column result_columns[] = {{"标题", 360}, {"摘要", 2000}, {"贡献者", 300}};
constexpr MenuShown result_menu_after[] = {{ListMenuItem::open_with, false},
                                           {ListMenuItem::copy_title, false},
                                           {ListMenuItem::copy_url, false},
                                           {ListMenuItem::ctrl_enter, false}};
constexpr ListStep search_results{
    .columns = result_columns,
    .header = Header::shown,
    .controls = {.main_list = Switch::on},
    .verb = "打开",
    .menu_after = result_menu_after,
    .address = utf8_entry_fetch,
    .parse = parse_results,
    .marker = "<p><a href=\"",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

Rows parse_pages(std::string_view page, const StepInput& in) {
  // The count stands between " / " and "页", as in "1 / 12页", which gives 12 rows. A count below 1
  // gives none.
  const int count =
      std::min(static_cast<int>(number_of(text_between(page, " / ", "页"))), most_pages);
  std::string address = entry_url(in.entry);
  // The value of wk is replaced by rd and the other parameters stay: "?a=1&wk=abc&b=2" becomes
  // "?a=1&wk=rd&b=2". The search starts one past the "&" so that it finds the next parameter and
  // not this one; with no further "&" the parameter runs to the end.
  if (const int wk = text_find(address, "&wk="); wk > 0) {
    const int start = wk + 1;
    const int end = text_find(address, "&", start);
    const std::string parameter =
        end > 0 ? cut_span(address, start, end) : text_mid(address, start);
    address = text_replace(address, parameter, "wk=rd");
  }
  Rows rows;
  // Page numbers start at 1, so row 3 carries "&pn=3".
  for (int n = 1; n <= count; ++n)
    rows.push_back({"第 " + std::to_string(n) + " 页",
                    "{3}[step8]()" + address + "&pn=" + std::to_string(n) + "&maxpage=30000"});
  return rows;
}

constexpr Column page_column[] = {{"", 110}};
constexpr MenuShown page_menu_after[] = {{ListMenuItem::open_with, true},
                                         {ListMenuItem::copy_title, true},
                                         {ListMenuItem::copy_url, true},
                                         {ListMenuItem::ctrl_enter, true}};
// The marker is the text after which parse_pages reads the page count.
constexpr ListStep document_pages{
    .columns = page_column,
    .header = Header::hidden,
    .verb = "阅读",
    .menu_after = page_menu_after,
    .address = utf8_entry_fetch,
    .parse = parse_pages,
    .marker = " / ",
    .message = "获取“百度文库”数据失败。",
    .found_focus = Focus::main_list,
};

void page_text(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = fetch_page(step, utf8_entry_fetch(in));
  if (!page) return;
  std::string text = text_between(*page, "content bgcolor1\">", "</div>");
  // Every "\r" is removed before "\n" is widened, so an existing "\r\n" does not end up with two.
  // Paragraphs get a line break in front while their tags are still there.
  text = replace_each(std::move(text), {{"\r", ""}, {"\n", "\r\n"}, {"<p", "\r\n<p"}});
  const std::string title = text_between(*page, "<title>", "-");
  html_to_text(text, 1);
  // Tested after the markup is removed, so a page that holds nothing but tags also counts as
  // having no text.
  if (!text.empty()) {
    hand_text(step, title, text);
    return;
  }
  ChannelHost* host = step.host();
  // A step that has ended shows no question.
  if (host == nullptr || step.ended()) return;
  // The second button, No, is the default, so pressing Enter at once does not open the browser.
  if (host->message_box({.text = "获取正文失败。\r\n是否需要使用浏览器查看？",
                         .title = notice_title,
                         .icon = HostBox::Icon::question,
                         .buttons = HostBox::Buttons::yes_no,
                         .default_button = 2}) == box_yes)
    step.change_list([&](ListModel&) { host->open_in_browser_selected(); });
}

// The desktop host is used to judge the typed address, and the accepted one is opened as a list of
// pages, not as a single page's text.
void address_input(ChannelStep& step, const StepInput& in) {
  address_input_step(step, desktop(in),
                     {"百度文库", "输入内容不正确！请输入一个正确的页面地址。", "{3}[step6]()"});
}

void home_page(ChannelStep& step, const StepInput& in) {
  home_page_step(step, desktop(in));
}

}  // namespace

// "[sousuo]" serves both a new search and the paging rows, since paging_link writes that label.
constinit const StepDef documents_steps[6] = {
    {.label = "[step1]", .run = setup},
    {.label = "[sousuo]", .list = &search_results},
    {.label = "[step6]", .list = &document_pages},
    {.label = "[step8](", .run = page_text},
    {.label = "[step201", .run = address_input},
    {.label = "[step206", .run = home_page},
};

// The default is returned without being written to the settings here.
std::string documents_client_id() {
  const std::string uid = read_site_text(site_setting::wenkuuid);
  return uid.empty() ? std::string(default_uid) : uid;
}
