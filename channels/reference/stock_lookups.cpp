/*
 * A typed stock query becomes a list of codes here, and a chosen code becomes a quote, a history
 * table or company announcements. The search reads the kind of result wanted and writes it into
 * each row's entry, so later steps need only that entry. Quotes are split at "~" and read by fixed
 * piece numbers. History takes three steps, for the dates, the period and the table, each
 * extending or using the address the one before it built. Announcements go from a list to the text
 * of a page.
 */
#include "channels/reference/stock_lookups.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/pattern.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr std::string_view dq = "\"";

// An index past the end gives an empty text, so a short reply leaves blanks after the labels
// instead of reading outside the vector.
std::string piece(const std::vector<std::string>& pieces, size_t index) {
  return index < pieces.size() ? pieces[index] : std::string();
}

// Piece 30, fourteen digits from the year to the second, written as the date, then the hour
// and the minute, and the second only when it is not 0 (3 p.m. is "15时0分"); midnight is
// the date alone.
std::string quote_time(std::string_view digits) {
  // The start is checked first because substr throws when it lies past the end. Parts that are
  // missing count as 0. "20230105093005" becomes "2023年1月5日9时30分5秒".
  auto number = [&](size_t at, size_t length) {
    return static_cast<int>(leading_digits(at < digits.size() ? digits.substr(at, length) : ""));
  };
  const DateParts p{number(0, 4), number(4, 2),  number(6, 2),
                    number(8, 2), number(10, 2), number(12, 2)};
  std::string text = date_text(p);
  if (p.hour == 0 && p.minute == 0 && p.second == 0) return text;
  text += std::to_string(p.hour) + "时" + std::to_string(p.minute) + "分";
  return p.second == 0 ? text : text + std::to_string(p.second) + "秒";
}

// Lines of a quote text: each a list of labels and piece numbers, ended by CR LF.
struct Part {
  std::string_view label;
  int piece = -1;  // -1: the label alone
};
// Labels carry their own punctuation, so nothing is added between parts: {{"今开：", 5}, {"，昨收：", 4}}
// with "10.2" and "10.1" in those pieces gives "今开：10.2，昨收：10.1" and the line end.
std::string quote_lines(const std::vector<std::string>& pieces,
                        std::initializer_list<std::initializer_list<Part>> lines) {
  std::string text;
  for (const auto& line : lines) {
    for (const Part& part : line)
      text += std::string(part.label) +
              (part.piece >= 0 ? piece(pieces, static_cast<size_t>(part.piece)) : "");
    text += "\r\n";
  }
  return text;
}

// The lines both quote texts begin with after their first.
std::string change_lines(const std::vector<std::string>& p) {
  return quote_lines(p, {{{"涨跌：", 31}, {"(百分之 ", 32}, {")"}},
                         {{"最高：", 33}, {"，最低：", 34}, {"，振幅：", 43}},
                         {{"今开：", 5}, {"，昨收：", 4}},
                         {{"成交量：", 36}, {"，成交额：", 37}}});
}

std::string time_line(const std::vector<std::string>& p) {
  return quote_time(piece(p, 30)) + "\r\n";
}

std::optional<std::string> plain_get(ChannelStep& step, std::string url) {
  return fetch_page(step, {.url = std::move(url)});
}

// The search choice of "搜索站点": 1 the quote, 2 the history, 3 the announcements.
int search_choice(ChannelStep& step) {
  // Without a host there is no choice to read, and the quote is taken.
  return step.host() ? step.host()->value(HostControl::搜索站点) : 1;
}

}  // namespace

// Builds an address under a host other than the one the running step belongs to. Only the host of
// this StepInput is filled in, which is all that site_address reads.
std::string stock_address(const SiteSetting& host_key, std::string_view path) {
  StepInput in;
  in.host = site_host(host_key);
  return site_address(in, path);
}

// Only the first digit decides: 600000 gives "sh" and 000002 gives "sz". An empty code also gives
// "sz".
std::string_view stock_market(std::string_view code) {
  return !code.empty() && (code[0] == '6' || code[0] == '7' || code[0] == '9') ? "sh" : "sz";
}

// Minus signs become a word, so "-1.25" reads "负 1.25". The replacement covers the whole page
// before it is split, so a hyphen in a name changes as well, but the "~" separators and the piece
// numbers do not.
std::vector<std::string> quote_pieces(std::string_view page) {
  return text_split(text_replace(page, "-", "负 "), "~");
}

std::string index_quote(const std::vector<std::string>& p) {
  return quote_lines(p, {{{"点数：", 3}}}) + change_lines(p) +
         quote_lines(p, {{{"外盘：", 7}, {"，内盘：", 8}}, {{"市净率:", 46}}}) + time_line(p);
}

std::string stock_quote(const std::vector<std::string>& p) {
  constexpr std::string_view bids[] = {"买一：", "买二：", "买三：", "买四：", "买五："};
  constexpr std::string_view asks[] = {"，卖一：", "，卖二：", "，卖三：", "，卖四：", "，卖五："};
  std::string text =
      quote_lines(p, {{{"", 1}, {"(", 2}, {")"}}, {{"价格：", 3}}}) + change_lines(p);
  // Bids and asks lie in two blocks of price and lot pairs, ten pieces apart. The first round
  // reads 9 and 10 for the bid and 19 and 20 for the ask, the last one 17 and 18, then 27 and 28.
  for (int k = 0; k < 5; ++k)
    text += std::string(bids[k]) + piece(p, 9 + 2 * k) + "共" + piece(p, 10 + 2 * k) + "手" +
            std::string(asks[k]) + piece(p, 19 + 2 * k) + "共" + piece(p, 20 + 2 * k) + "手\r\n";
  return text +
         quote_lines(p, {{{"外盘：", 7}, {"，内盘：", 8}},
                         {{"总市值：", 45}, {"，流通市值：", 44}},
                         {{"涨停：", 47}, {"，跌停：", 48}},
                         {{"换手率：", 38}, {"，市盈率：", 39}, {"，市净率:", 46}}}) +
         time_line(p);
}

void index_quote_text(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = plain_get(step, entry_url(in.entry));
  if (!page) return;
  const std::vector<std::string> pieces = quote_pieces(*page);
  // A reply without any "~" does not split into two pieces, and that is how a failed query is
  // recognised.
  if (pieces.size() < 2) {
    warn(step, "查询失败。");
    return;
  }
  hand_text(step, in.display_name, index_quote(pieces));
}

void stock_quote_text(ChannelStep& step, const StepInput& in) {
  // For these rows the part behind the label is the bare code, not an address. 600000 is asked for
  // as "/q=sh600000".
  const std::string code = entry_url(in.entry);
  const std::optional<std::string> page = plain_get(
      step,
      stock_address(site_setting::stockquote, "/q=" + std::string(stock_market(code)) + code));
  if (!page) return;
  const std::vector<std::string> pieces = quote_pieces(*page);
  if (pieces.size() < 2) {
    warn(step, " 查询失败。");
    return;
  }
  // The title comes from the reply, pieces 1 and 2 being name and code, while the index text uses
  // the name of the chosen row.
  hand_text(step, piece(pieces, 1) + "(" + piece(pieces, 2) + ")行情", stock_quote(pieces));
}

// ---------------------------------------------------------------- code search

namespace {

constexpr ListStep code_search_list{
    .message = "查询失败。",
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

Rows code_rows(std::string_view page, std::string_view prefix) {
  // The second field is the code and the fifth the name: "x,600000,11,y,Name,1;" gives the row
  // "Name(600000)", with the code added to the prefix as its entry.
  static const Pattern pattern(".+?,(\\d+?),\\d+?,.+?,(.+?),\\d+?;");
  // Only the announcement prefix holds this word. Its address continues after the code, as in
  // "/cn/600000/gsgg.shtml", while the other two prefixes end with the bare code.
  const std::string tail = text_contains(prefix, "gonggao") ? "/gsgg.shtml" : "";
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2] + "(" + m[1] + ")", std::string(prefix) + m[1] + tail});
  return rows;
}

}  // namespace

void code_search(ChannelStep& step, const StepInput& in) {
  std::string prefix;
  // The prefix decides which step a found code leads to. The history prefix carries no address,
  // because history_dates puts the code into one of its own.
  switch (search_choice(step)) {
    case 2:
      prefix = "$111${25}[lishihangqing]()";
      break;
    case 3:
      prefix = "{25}[sougonggao]()" + stock_address(site_setting::stocknotice, "/cn/");
      break;
    default:
      prefix = "{25}[step8](hangqing)";
  }
  CutPage page;
  std::string text = in.page_text;
  // Only the open mode sends the query. In any other mode the rows are cut from the page text the
  // step was given.
  if (in.mode == channel_mode::open) {
    // The typed text is encoded, so that it stays one field of the query.
    const std::optional<std::string> fetched = plain_get(
        step, stock_address(site_setting::stocksuggest, "/SuggestData/Default.aspx?search=") +
                  url_encode_keep_marks(entry_url(in.entry)));
    if (!fetched) return;
    text = *fetched;
    page.fetched = text;
  }
  page.rows = code_rows(text, prefix);
  // This step builds its rows without a parse function, so it reports itself whether anything was
  // found.
  page.found = !page.rows.empty();
  show_page(step, code_search_list, page);
}

// ---------------------------------------------------------------- history quotes

void history_dates(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The dates are asked for an address under the notice host: without it, it is named first.
  if (!host_setting_ready(step, in.mode, site_setting::stocknotice,
                          site_host(site_setting::stocknotice), step.batch_above()))
    return;
  // A wrong entry in either box starts again with the first date, so both dates come from the same
  // round. The check is on form: exactly eight digits, such as 20230105.
  for (;;) {
    const DateTime today = now_datetime();
    const std::optional<std::string> start =
        host->input_text("起始时间：", "历史行情查询", format_date(today - 120, 3));
    if (!start) return;
    if (!all_digits(*start, 8)) {
      warn(step, "输入内容不正确。请按所给格式书写。");
      continue;
    }
    const std::optional<std::string> end =
        host->input_text("终止时间：", "历史行情查询", format_date(today - 1, 3));
    if (!end) return;
    if (!all_digits(*end, 8)) {
      warn(step, " 输入内容不正确。请按所给格式书写。");
      continue;
    }
    // The address ends in an open "period=" on purpose. history_periods adds the letter, so
    // nothing may be put after it here.
    const std::string entry =
        "{25}[lishixiangmu]()" +
        stock_address(site_setting::stocknotice, "/hisHq?code=cn_" + entry_url(in.entry) +
                                                     "&start=" + *start + "&end=" + *end +
                                                     "&stat=1&order=D&period=");
    // The next step works from the current entry, so it is started only when change_list returns
    // true.
    if (step.change_list([&](ListModel& model) { model.current_entry = entry; }))
      step.start_follow_up(in.category, channel_mode::open);
    return;
  }
}

namespace {

constexpr Column period_column[] = {{"标题", 70}};
constexpr ListStep periods_page{
    .columns = period_column,
    .header = Header::hidden,
};

}  // namespace

// Nothing is fetched here. The three rows complete the same address with "d", "w" or "m", giving
// for example "&period=d&callback=historySearchHandler&rt=jsonp", and the chosen one is loaded by
// the "[lishineirong]" step.
void history_periods(ChannelStep& step, const StepInput& in) {
  const std::string address = entry_url(in.entry);
  CutPage page;
  for (const auto& [name, period] : {std::pair{"按日", "d"}, {"按周", "w"}, {"按月", "m"}})
    page.rows.push_back({name, "{25}[lishineirong]()" + address + period +
                                   "&callback=historySearchHandler&rt=jsonp"});
  if (!show_page(step, periods_page, page)) return;
  if (ChannelHost* host = step.host()) host->set_focus(HostControl::超级列表框1);
}

Rows history_rows(std::string_view page, const StepInput&) {
  Rows rows;
  Rows summaries;
  constexpr std::string_view entry = "‘9’{25}[zanshimeiyong]()";
  const std::vector<std::string> records = text_split(page, "[\"");
  // The piece before the first "[\"" belongs to no record, so counting starts at 1.
  for (size_t k = 1; k < records.size(); ++k) {
    // The percent signs are dropped because the row text says "百分之" in front of the number.
    const std::vector<std::string> f = text_split(text_replace(records[k], "%", ""), "\",\"");
    Row row{piece(f, 0), std::string(entry)};
    // A full record has at least ten quoted fields. Field 6 is placed before field 5 because the
    // table shows the highest price ahead of the lowest.
    if (f.size() >= 10) {
      // The last field runs on into the page's closing brackets.
      row.columns = {piece(f, 1),
                     piece(f, 2),
                     text_replace(piece(f, 3), "-", "负 ") + "(百分之 " + piece(f, 4) + ")",
                     piece(f, 6),
                     piece(f, 5),
                     piece(f, 7),
                     piece(f, 8),
                     text_before(piece(f, 9) + "\"", dq)};
      rows.push_back(std::move(row));
      continue;
    }
    // A summary has unquoted numbers in its middle, so they all stay in field 3. From
    // 1.5",8,12,300,4000,"2.1"] the percentage is 1.5, the lowest 8, the highest 12, the volume
    // 300, the amount 4000 and the turnover rate 2.1. Opening and closing price have no value and
    // stay blank.
    const std::string rest = piece(f, 3);
    const std::vector<std::string> parts = text_split(rest, ",");
    row.name = piece(f, 0) + piece(f, 1);
    row.columns = {
        "",
        "",
        text_replace(piece(f, 2), "-", "负 ") + "(百分之 " + text_before(rest + "\"", dq) + ")",
        piece(parts, 2),
        piece(parts, 1),
        piece(parts, 3),
        piece(parts, 4),
        text_between(piece(parts, 5), dq, dq)};
    // Each summary goes to the top of the list.
    summaries.insert(summaries.begin(), std::move(row));
  }
  // Summaries come before the dated rows, and the last one read stands first.
  rows.insert(rows.begin(), summaries.begin(), summaries.end());
  return rows;
}

namespace {

constexpr Column table_columns[] = {{"时间", 100},   {"开盘", 100},   {"收盘", 100},
                                    {"涨跌", 100},   {"最高", 100},   {"最低", 100},
                                    {"成交量", 100}, {"成交额", 100}, {"换手率", 100}};

Rows announcement_rows(std::string_view page, const StepInput&) {
  // The groups are the link, the title and the date, which stands between full-width parentheses.
  static const Pattern pattern("<li>·<a href=\"(.+?)\".+?>(.+?)</a>.+?<span>（(.+?)）</span>",
                               true);
  // The setting is read once for the page, not once a row.
  StepInput site;
  site.host = site_host(site_setting::stocknotice);
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page)) {
    // The link may be relative or a full address: site_address puts the notice host before the
    // first and leaves the second as it is.
    Row row{m[2], "‘9’{25}[step8](gonggao)" + site_address(site, m[1])};
    row.columns = {m[3]};
    rows.push_back(std::move(row));
  }
  return rows;
}

constexpr Column announcement_columns[] = {{"标题", 270}, {"时间", 100}};

}  // namespace

constinit const ListStep history_table{
    .columns = table_columns,
    .header = Header::shown,
    .parse = history_rows,
    .rows = RowCheck::title,
    .marker = "[\"",
    .message = "查询失败。",
};

constinit const ListStep announcement_list{
    .columns = announcement_columns,
    .header = Header::shown,
    .parse = announcement_rows,
    .message = "查询失败。",
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

void announcement_text(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = plain_get(step, entry_url(in.entry));
  if (!page) return;
  // The announcement is expected inside a "<pre>" block. A page without one ends in a message,
  // shown only while the step is still running.
  if (!text_contains(*page, "<pre>")) {
    if (ChannelHost* host = step.host(); host && !step.ended())
      host->message_box({.text = "获取失败。", .title = "Tessarin提醒您:", .owned = false});
    return;
  }
  std::string text = text_between(*page, "<pre>", "</pre>");
  const std::string title = text_between(*page, "<title>", "-股票行情中心 -搜狐证券");
  // The text is converted in place, so this has to come before it is handed to the reader.
  html_to_text(text, 0);
  hand_text(step, title, text);
}
