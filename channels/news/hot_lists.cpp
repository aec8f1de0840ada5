// The portals' hot lists of the hot-news sub-site: 网易网, 新浪网, 中新网 and 凤凰网 from their
// category menus, 环球网 from the menu page. Every row opens its article through the rolling
// news' article rules and carries the news mark, so that it is recorded and queued.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/escape_decode.h"
#include "channels/frame/pattern.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

constexpr ListStep hot_list(ListStep step) {
  step = portal_list(step);
  // Set after portal_list, so the header is shown whatever that function or the caller's
  // definition chose.
  step.header = Header::shown;
  return step;
}

Fetch netease_fetch(const StepInput& in) {
  return portal_path_fetch(in, site_setting::news_163);
}
Fetch sina_fetch(const StepInput& in) {
  Fetch fetch = portal_path_fetch(in, site_setting::news_sina_top);
  fetch.setting = &site_setting::news_sina_top;
  // Joined with "&", so the path in the menu entry must already have a query.
  fetch.url += "&top_time=" + format_date(now_datetime(), 3);
  return fetch;
}
Fetch chinanews_fetch(const StepInput& in) {
  return portal_path_fetch(in, site_setting::news_chinanews);
}
// Always the ranking host's root page: the menu row's address is not it.
Fetch huanqiu_fetch(const StepInput&) {
  Fetch fetch = site_fetch(site_setting::news_huanqiu_ranking, "/");
  fetch.charset = Charset::utf8;
  return fetch;
}
Fetch ifeng_fetch(const StepInput& in) {
  Fetch fetch = portal_path_fetch(in, site_setting::news_ifeng);
  fetch.charset = Charset::utf8;
  return fetch;
}

// Serves twice: as the marker of the list step and as the place where netease_part begins its cut.
constexpr std::string_view netease_marker = ">点击数</th>";
constexpr Column netease_columns[] = {{"标题", 360}, {"点击数", 150}};
constexpr Column sina_columns[] = {{"标题", 360}, {"时间", 150}, {"来源", 120}};
constexpr Column ifeng_columns[] = {{"标题", 360}, {"时间", 150}, {"点击", 120}};
constexpr Column huanqiu_columns[] = {{"新闻", 100}, {"人气", 100}};

constexpr ListStep netease_step = hot_list({
    .columns = netease_columns,
    .address = netease_fetch,
    .parse = netease_hot_rows,
    .marker = netease_marker,
    .message = "获取“网易网”热点新闻数据失败。",
});
constexpr ListStep sina_step = hot_list({
    .columns = sina_columns,
    .address = sina_fetch,
    .parse = sina_hot_rows,
    .marker = "title\":",
    .message = "获取“新浪网”热点新闻数据失败。",
});
constexpr ListStep chinanews_step = hot_list({
    .address = chinanews_fetch,
    .parse = chinanews_hot_rows,
    .marker = "class=\"dd_bt",
    .message = "获取“中新网”热点新闻数据失败。",
});
// The test is a match of the pattern, though the first match makes no row.
constexpr ListStep huanqiu_step = hot_list({
    .columns = huanqiu_columns,
    .address = huanqiu_fetch,
    .parse = huanqiu_hot_rows,
    .message = "获取“环球网”热点新闻数据失败。",
});

// One pattern for both the test in huanqiu_found and the rows, so the two cannot drift apart. It
// is built at the first call and then kept. Its groups are the address, the title and the number
// shown as popularity.
const Pattern& huanqiu_pattern() {
  static const Pattern pattern("<li><a href=\"(.+?)\" title=\"(.+?)\">.+?<span>(\\d+?)</span>",
                               true);
  return pattern;
}

// The list's part of a 网易网 page: from its marker up to the page's last "channel-end".
std::string netease_part(std::string_view page) {
  const int first = text_find(page, netease_marker);
  if (first < 0) return std::string(page);
  const int end = text_find_last(page, "channel-end");
  // If "channel-end" is missing or stands before the marker, everything from the marker on is
  // kept: with the marker at 500, an end at 9000 gives 500 to 9000, and an end at 300 gives 500 to
  // the end of the page. The marker itself stays in the part, so a part that is cut again still
  // finds its start.
  return end > first ? cut_span(page, first, end) : text_mid(page, first);
}

std::string chinanews_text(std::string_view page) {
  // Gives links that end in "target=_blank>" the "\">" ending that chinanews_hot_rows searches
  // for. It has to run before the page is split into pieces.
  return text_replace(text_replace(page, "target=_blank>", "\">"), "<span class=ptv>", "");
}

// The page that a hot list cuts, then cut, decoded where the portal asks, and shown.
void run_hot_list(ChannelStep& step, const ListStep& def, const StepInput& in,
                  bool (*finish)(ChannelStep&, std::string_view page, CutPage&)) {
  std::optional<std::string> page = in.page_text;
  // Only opening goes to the network; in other modes the page text that came with the input is cut
  // again.
  if (in.mode == channel_mode::open) {
    page = fetch_page(step, def.address(in));
    if (!page) return;
  }
  CutPage cut = cut_page(def, *page, in);
  if (!finish(step, *page, cut)) return;
  // The text is moved away here, so it must come after cut_page and finish, which both read it,
  // and nothing may read page afterwards.
  if (in.mode == channel_mode::open) cut.fetched = std::move(page);
  show_page(step, def, cut);
}

bool decode_sina_rows(ChannelStep& step, std::string_view, CutPage& cut) {
  for (Row& row : cut.rows) {
    // Title and source are decoded in place; the time in column 0 is left alone. The size is
    // tested before column 1 is touched. One row that is too short or cannot be decoded gives up
    // the whole list, while a list without rows passes.
    if (!decode_escaped(step, row.name) || row.columns.size() < 2 ||
        !decode_escaped(step, row.columns[1]))
      return false;
  }
  return true;
}

bool huanqiu_found(ChannelStep&, std::string_view page, CutPage& cut) {
  // Replaces the result of the step's own test. It returns true in either case, so show_page also
  // gets to deal with a page that did not match.
  cut.found = huanqiu_pattern().found_in(page);
  return true;
}

// The page text of the list, as the step cut it; the history keeps the fetched page.
void keep_page_text(ChannelStep& step, std::string (*text)(std::string_view)) {
  // The text function returns a string of its own, so the model's text can be replaced although it
  // was also the argument.
  step.change_list([&](ListModel& model) { model.page_text = text(model.page_text); });
}

Row hot_row(std::string_view portal, std::string title, std::string_view time,
            std::string_view url) {
  return news_article_row(portal, std::move(title), time, url);
}

// 环球网 and 凤凰网 rows: the source before the access-time slot.
Row source_first_row(std::string_view portal, std::string title, std::string_view time,
                     std::string_view url) {
  // The time goes both into the command and into the first column. For 凤凰网 and 08:00 the command
  // begins "‘4’【凤凰网】!@@!<08:00>"; an empty time leaves "<>" in its slot.
  return {std::move(title),
          "‘4’【" + std::string(portal) + "】!@@!<" + std::string(time) + ">{2}[step8]()" +
              std::string(url),
          {},
          {std::string(time)}};
}

}  // namespace

// The marker stops before the quote with which ifeng_hot_rows splits, so a page can pass the
// marker and still give no rows.
constinit const ListStep ifeng_hot_list = hot_list({
    .columns = ifeng_columns,
    .address = ifeng_fetch,
    .parse = ifeng_hot_rows,
    .marker = "<h3><a href=",
    .message = "获取“凤凰网”热点新闻数据失败。",
});

void netease_hot_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, netease_step, in);
  // Must follow the list step, since it shortens the page text that the model holds by then.
  keep_page_text(step, netease_part);
}

void sina_hot_list(ChannelStep& step, const StepInput& in) {
  // The texts arrive escaped, and decoding needs the step, which the parse function does not get.
  // Hence the run with a finishing function.
  run_hot_list(step, sina_step, in, decode_sina_rows);
}

void chinanews_hot_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, chinanews_step, in);
  keep_page_text(step, chinanews_text);
}

void huanqiu_hot_list(ChannelStep& step, const StepInput& in) {
  run_hot_list(step, huanqiu_step, in, huanqiu_found);
}

Rows netease_hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  // Limits the search to the ranking, so links elsewhere on the page make no rows. The pieces are
  // views into this string, which has to outlive the loop.
  const std::string part = netease_part(page);
  for (std::string_view piece : pieces_after(part, "><a href=\"")) {
    const int title = past_marker(text_find(piece, "\">"), "\">");
    Row row = hot_row("网易网", cut_span(piece, title, text_find(piece, "</a>", title)), "",
                      text_before(piece, "\""));
    // Assigned, not appended: the empty time that hot_row put in is replaced, because this list's
    // second column is the click count.
    row.columns = {
        cut_past_marker_and_character(piece, text_find(piece, "cBlue\""), "cBlue\"", "</td>")};
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows sina_hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "title\":\"")) {
    // The skip counts from the start of the marker and also covers the ":\"" before the value. For
    // "media\"" that is 6 + 2 = 8, for "create_date\"" 12 + 2 = 14.
    const auto quoted = [&](std::string_view marker, int skip) {
      const int first = past_found(text_find(piece, marker), skip);
      return cut_span(piece, first, text_find(piece, "\"", first));
    };
    const std::string time = quoted("create_date\"", 14) + " " + quoted("create_time\"", 14);
    // The last "url" of the piece is used, because keys that merely end in those letters would
    // match earlier. Backslashes are removed from the address below, as the script writes its
    // slashes escaped.
    const int url = past_marker(text_find_last(piece, "url\":\""), "url\":\"");
    Row row = hot_row("新浪网", text_before(piece, "\""), time,
                      text_replace(cut_span(piece, url, text_find(piece, "\"", url)), "\\", ""));
    row.columns.push_back(quoted("media\"", 8));
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows chinanews_hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  const std::string text = chinanews_text(page);
  const std::vector<std::string_view> pieces = pieces_after(text, "dd_bt\"><a href=\"");
  const std::string domain = site_host(site_setting::news_chinanews_domain).name();
  const SiteHost site = site_host(site_setting::news_chinanews);
  // The last piece makes no row: three pieces give two rows. Written as i + 1 < size, the test
  // also holds for an empty list, where size() - 1 would wrap round to a huge number.
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const int time = past_marker(text_find(piece, "dd_time\">"), "dd_time\">");
    // Starting at 1 finds a second link inside the same headline. If there is one, title and
    // address both come from it and the first link is passed over.
    const int link = text_find(piece, "><a href=", 1, true);
    std::string title, address;
    if (link > 0) {
      // Nine characters of marker and the opening quote of the address.
      const int q = link + 10;
      const int t = past_marker(text_find(piece, "\">", q, true), "\">");
      title = cut_span(piece, t, text_find(piece, "</", t, true));
      address = cut_span(piece, q, text_find(piece, "\"", q));
    } else {
      const int t = text_find(piece, "\">");
      address = cut_span(piece, 1, t);
      title = cut_span(piece, past_marker(t, "\">"), text_find(piece, "</"));
    }
    // A path outside the agency's domain is one of its site's; an absolute address stands,
    // and a piece without an address has none.
    if (!address.empty() && (domain.empty() || !text_contains(address, domain)))
      address = site_link(site.address(), address);
    rows.push_back(hot_row("中新网", std::move(title),
                           cut_span(piece, time, text_find(piece, "</div>", time)), address));
  }
  return rows;
}

Rows huanqiu_hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  const std::vector<Pattern::Groups> matches = huanqiu_pattern().all(page);
  // Starts at the second match. With a single match the page counts as found and yet gives no
  // rows.
  for (size_t i = 1; i < matches.size(); ++i) {
    Row row = source_first_row("环球网", matches[i][2], "", matches[i][1]);
    // Replaces the empty time column, so that the number stands directly behind the title as
    // huanqiu_columns has it.
    row.columns = {matches[i][3]};
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows ifeng_hot_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<h3><a href=\"")) {
    // Cell 0 is the headline, cell 1 the clicks and cell 2 the time. The time is taken only from a
    // full row of at least five cells; with two to four it stays empty and the clicks are still
    // shown.
    const std::vector<std::string> cells = text_split(piece, "<td nowrap>");
    const int title = past_marker(text_find(piece, "\">"), "\">");
    Row row = source_first_row("凤凰网", cut_span(piece, title, text_find(piece, "</a>", title)),
                               cells.size() >= 5 ? text_before(cells[2], "</td>") : std::string(),
                               text_before(piece, "\""));
    // Appended behind the time from source_first_row, which gives the order of ifeng_columns.
    if (cells.size() >= 2) row.columns.push_back(text_before(cells[1], "</td>"));
    rows.push_back(std::move(row));
  }
  return rows;
}
