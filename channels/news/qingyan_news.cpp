// The news list of the blind readers' site, paged by the site: page 1 at the list address,
// page n at the list address + n + ".html"; and its page jump.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/news/news_steps.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// Cuts the site's news page into article rows and works out the neighbouring pages from the
// address and the page's own last-page link. Rows and page links are reached through the list
// rule, while the page jump stores a new entry and starts a follow-up. Page 1 has an address
// without a number, so both the jump and the previous link treat it apart.
constexpr std::string_view list_head = "{3}[step21]()";
constexpr Column list_columns[] = {{"标题", 400}, {"时间", 200}};

Rows qingyan_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<p><a accesskey=")) {
    const int time = past_found(text_find(piece, "发表于：<a style="), 34);
    const int url = past_marker_and_character(piece, text_find(piece, "href="), "href=");
    const int title = past_marker(text_find(piece, "><u>", 1, true), "><u>");
    rows.push_back(news_article_row("晴砚网视障资讯",
                                    cut_span(piece, title, text_find(piece, "</u>", title, true)),
                                    cut_span(piece, time, text_find(piece, "</a>", time)),
                                    cut_span(piece, url, text_find(piece, "\"", url))));
  }
  return rows;
}

// The number of the last page that the page names; 0 when it names none.
double last_page(std::string_view page) {
  // The last page's link stands shortly before its label, so the search starts at most 30
  // characters back, and not before position 1. The 14 is the length of "/mangrenzixun/":
  // "/mangrenzixun/57.html" gives 57.
  const int mark = text_find(page, "尾页\">尾页");
  if (mark < 0) return 0;
  const int dir = text_find(page, "/mangrenzixun/", std::max(1, mark - 30));
  if (dir < 0) return 0;
  return number_of(cut_span(page, dir + 14, text_find(page, ".html", dir + 14)));
}

// The link up to and including its last "/", then the page.
std::string numbered_page(std::string_view link, double n) {
  return text_left(link, text_find_last(link, "/")) + number_text(n) + ".html";
}

}  // namespace

constinit const ListStep qingyan_news_list{
    .columns = list_columns,
    .header = Header::shown,
    .verb = "阅读",
    .menu_after = news_item_commands_shown,
    .parse = qingyan_rows,
    .paging = qingyan_pages,
    .jump_label = "step33",
    .marker = "<p><a accesskey=",
    .message = "获取“晴砚网 - 视障资讯”数据失败。",
};

std::string qingyan_first_page() {
  return std::string(list_head) + site_host(site_setting::news_qingyan) + "/xinwen/mangrenzixun/";
}

PageLinks qingyan_pages(std::string_view page, const StepInput& in) {
  const std::string_view link = in.entry;
  const int slash = text_find_last(link, "/");
  const int htm = text_find_last(link, ".htm", -1, true);
  // An address without a file name after its last slash counts as 0, which is how the first page
  // appears.
  const double current = slash > 0 && htm > slash ? number_of(cut_span(link, slash + 1, htm)) : 0;
  PageLinks links;
  // The small margin compares doubles: when the current page equals the last there is no next
  // link. From the bare list address the next page is "2.html".
  if (last_page(page) - current > 0.0000001)
    links.next = htm < 0 ? std::string(link) + "2.html" : numbered_page(link, current + 1);
  // Page 3 goes back to "2.html", but page 2 goes back to the bare list address.
  if (number_at_least(current, 3))
    links.previous = numbered_page(link, current - 1);
  else if (number_at_least(current, 2))
    links.previous = qingyan_first_page();
  return links;
}

void qingyan_page_jump(ChannelStep& step, const StepInput& in) {
  const bool first = static_cast<long long>(number_of(in.page_number)) <= 1;
  const std::string entry =
      first ? qingyan_first_page() : qingyan_first_page() + in.page_number + ".html";
  // The follow-up starts only when change_list accepts the new entry.
  if (step.change_list([&](ListModel& model) { model.current_entry = entry; }))
    step.start_follow_up(in.category, channel_mode::open);
}
