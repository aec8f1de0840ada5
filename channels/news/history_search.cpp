// The hot-news sub-site's searches and its history pages: the events of a day in past years
// (today's, or a typed month/day), the history site's search and the portal news search,
// each with its page jump.
#include <array>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// Used both to build a day's address and, in day_fetch, to recognise one. Changing it changes both
// together.
constexpr std::string_view day_path = "/code/plus/wannianli/data/";

// The day page of a month/day text on the history site of the setting.
std::string day_address(std::string_view day) {
  // For "1/1" the result is the host followed by "/code/plus/wannianli/data/1/1/index.htm".
  return site_host(site_setting::news_history) + std::string(day_path) + std::string(day) +
         "/index.htm";
}

// A typed day's entry carries its page; the menu row's only the site's root, for today.
Fetch day_fetch(const StepInput& in) {
  Fetch fetch = utf8_entry_fetch(in);
  if (!text_contains(fetch.url, day_path)) {
    // day_path begins with a slash, so every slash at the end of the root is dropped first;
    // otherwise the address would have a double one. Only the address is replaced, and the UTF-8
    // setting of the fetch stays.
    std::string root = fetch.url;
    while (root.ends_with("/")) root.pop_back();
    fetch.url = root + std::string(day_path) + format_date(now_datetime(), 1) + "/index.htm";
  }
  return fetch;
}

// The groups are the title, the address and the year, in the order in which the page's script
// gives them. An event with year 1990 and title X becomes the row "1990年的今天：X". The pattern is
// static so that it is built once, not at each cut.
Rows day_rows(std::string_view page, const StepInput&) {
  static const Pattern event("title:'(.+?)',url:'(.+?)',pic.+?year:(.+?),month", true);
  Rows rows;
  for (const Pattern::Groups& g : event.all(page))
    rows.push_back({g[3] + "年的今天：" + g[1], "‘4’【历史上的今天】!@@!<>{2}[step8]()" + g[2]});
  // The extra row for entering a date is added only behind real events. Added always, it would
  // keep the list from ever being empty, and a failed cut would look like a result.
  if (!rows.empty())
    rows.push_back({std::string(page_row_name), "$111${3}[step23]()", "<输入时间查看>"});
  return rows;
}

constexpr Column day_columns[] = {{"标题", 360}};
constexpr ListStep day_list{
    .columns = day_columns,
    .header = Header::hidden,
    .verb = "阅读",
    .menu_after = news_item_commands_shown,
    .address = day_fetch,
    .parse = day_rows,
    .rows = RowCheck::title,
    .message = "获取“历史上的今天”数据失败。",
};

// A search's result list: its page in UTF-8, the focus on the list, or on the search box
// with the message when nothing was found.
constexpr ListStep search_list(ListStep step) {
  // These six fields are set after the caller's, so a value given for one of them in a search's
  // own definition is overwritten.
  step.header = Header::shown;
  step.verb = "阅读";
  step.address = utf8_entry_fetch;
  step.message = no_search_result;
  step.found_focus = Focus::main_list;
  step.empty_focus = Focus::search_box;
  return step;
}

// The history site's results come with their words in "<em>".
std::optional<std::string> history_search_fetch(ChannelStep& step, const StepInput&,
                                                const Fetch& fetch) {
  // A failed fetch is passed on as an empty result. The tags have to go before the rows are cut,
  // since the pattern there copies title and summary as they stand in the page.
  std::optional<std::string> page = fetch_page(step, fetch);
  if (page) *page = text_replace(text_replace(*page, "<em>", ""), "</em>", "");
  return page;
}

Rows history_search_rows(std::string_view page, const StepInput&) {
  // Groups 1 to 3 are the address, the title and the summary. The fourth, behind "... ", goes into
  // no row but is part of what a result must contain to match.
  static const Pattern result(
      "c-title.+?href=\"(.+?)\".+?>(.+?)</a>.+?c-abstract\" >(.+?)</div>.+?\\.\\.\\. (.+?)</span>",
      true);
  Rows rows;
  for (const Pattern::Groups& g : result.all(page))
    rows.push_back(
        {g[2], "‘4’!@@!【历史上的今天】<>{2}[step8]()" + g[1], {}, {text_replace(g[3], "\n", "")}});
  return rows;
}

// Page indexes count from 0.
PageLinks history_search_pages(std::string_view page, const StepInput& in) {
  // A next page is offered only if the page shows its link. The 1 is the step between pages and
  // the 0 the first index, so index 0 has no previous page.
  return page_links(in.entry, page_rule::equals, text_contains(page, ">下一页&gt;</a>"), 1, 0);
}

// The item commands shown, the details command hidden.
constexpr std::array<MenuShown, 11> history_search_menu = [] {
  // Ten places are copied from the common news menu and the eleventh is this list's own. If the
  // common menu changes its length, the 10 and the 11 have to follow, or commands are lost.
  std::array<MenuShown, 11> items{};
  for (size_t i = 0; i < 10; ++i) items[i] = news_item_commands_shown[i];
  items[10] = {ListMenuItem::details, false};
  return items;
}();

constexpr Column history_search_columns[] = {{"标题", 350}, {"摘要", 3000}};
constexpr ListStep history_search_list = search_list({
    .columns = history_search_columns,
    .menu_after = history_search_menu,
    .fetch_with = history_search_fetch,
    .parse = history_search_rows,
    .paging = history_search_pages,
    .jump_label = "step32",
});

// The engine marks the words in its results.
std::optional<std::string> news_search_fetch(ChannelStep& step, const StepInput&,
                                             const Fetch& fetch) {
  std::optional<std::string> page = fetch_page(step, fetch);
  // Only the opening tag can be told apart here by its colour. The "</font>" left behind is
  // removed from title and summary in news_search_rows.
  if (page) *page = text_replace(*page, "<font color=\"#c60a00\">", "");
  return page;
}

std::string without_spaces(std::string_view text) {
  return text_replace(text_replace(text, " ", ""), "　", "");
}

Rows news_search_rows(std::string_view page, const StepInput&) {
  Rows rows;
  // The pieces below are views into this copy, so it has to live as long as the loop.
  const std::string work = text_replace(page, "&quot;", "\"");
  for (std::string_view piece : pieces_after(work, "<h3><a href=\"")) {
    // The 12 covers the 10 characters of "green stat" and the "\">" after them.
    const int time = past_found(text_find(piece, "green stat"), 12);
    const std::string title = text_replace(
        cut_span(piece, past_marker(text_find(piece, ">"), ">"), text_find(piece, "</a>")),
        "</font>", "");
    const int p = past_marker_and_character(piece, text_find(piece, "<p>"), "<p>");
    // A summary ends at "<nobr>" if the piece has one, otherwise at the end of its paragraph.
    int end = text_find(piece, "<nobr>", p);
    if (end < 0) end = text_find(piece, "</p>", p);
    const std::string summary = without_spaces(
        text_replace(text_replace(cut_span(piece, p, end), "</font>", ""), "\n", ""));
    Row row =
        news_article_row("网易网", title, cut_span(piece, time, text_find(piece, "</span>", time)),
                         cut_span(piece, 1, text_find(piece, "\"")));
    // news_article_row has already put the time in the columns, so the summary comes second, as
    // news_search_columns expects after the title.
    row.columns.push_back(summary);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Ten results a page, known by the offset of the first.
PageLinks news_search_pages(std::string_view page, const StepInput& in) {
  // The number in the address is an offset, not a page: at offset 10 the next page is 20 and the
  // previous 0. Offsets move in tens, so testing for at least 2 is enough to leave offset 0
  // without a previous page.
  const double v = page_number_in(in.entry, page_rule::equals);
  PageLinks links;
  if (text_contains(page, "'>下一页</a>"))
    links.next = link_for_page(in.entry, page_rule::equals, v + 10);
  if (number_at_least(v, 2)) links.previous = link_for_page(in.entry, page_rule::equals, v - 10);
  return links;
}

constexpr Column news_search_columns[] = {{"标题", 360}, {"时间", 150}, {"摘要", 1000}};
constexpr ListStep news_search_list = search_list({
    .columns = news_search_columns,
    .menu_after = news_item_commands_shown,
    .fetch_with = news_search_fetch,
    .parse = news_search_rows,
    .paging = news_search_pages,
    .jump_label = "step31",
});

// One or two digits, a slash, one or two digits.
bool is_month_day(std::string_view text) {
  // Only the shape is tested, not the calendar. A second slash fails, because it falls into the
  // part after the first one, where only digits are accepted: "1/2/3" leaves "2/3".
  const size_t slash = text.find('/');
  const auto digits = [](std::string_view part) {
    if (part.empty() || part.size() > 2) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    return true;
  };
  return slash != std::string_view::npos && digits(text.substr(0, slash)) &&
         digits(text.substr(slash + 1));
}

}  // namespace

void history_day_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, day_list, in);
}

void history_day_input(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // Asks again after each answer of the wrong form. The loop ends when the reader cancels or when
  // an answer is accepted, whether or not the list could then be changed.
  for (;;) {
    const std::optional<std::string> answer = host->input_text("查看时间：", "历史上的今天", "1/1");
    if (!answer) return;
    if (is_month_day(*answer)) {
      if (step.change_list([&](ListModel& model) {
            // The address contains day_path, so day_fetch takes it as it stands and does not put
            // today's date in its place.
            model.current_entry = "{3}[step22]()" + day_address(*answer);
          }))
        step.start_follow_up(category::news, channel_mode::open);
      return;
    }
    host->message_box({.text = "输入内容不正确！请根据所给格式书写。", .title = notice_title});
  }
}

void history_search(ChannelStep& step, const StepInput& in) {
  run_list_step(step, history_search_list, in);
}

void history_search_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page_below(step, in, page_rule::equals);
}

void portal_news_search(ChannelStep& step, const StepInput& in) {
  run_list_step(step, news_search_list, in);
}

void portal_news_search_jump(ChannelStep& step, const StepInput& in) {
  // The 10 is the number of results a page, the same step that news_search_pages uses for its
  // offsets.
  jump_to_page(step, in, page_rule::equals, 10);
}

bool jump_to_page_below(ChannelStep& step, const StepInput& in, PageRule rule) {
  // The input is const, so a copy carries the changed number and all else stays as given. For
  // sites that count from 0, a typed 1 is passed on as 0 and a typed 3 as 2.
  StepInput below = in;
  below.page_number = number_text(number_of(in.page_number) - 1);
  return jump_to_page(step, below, rule);
}
