// The first site's item details with the shop's three scores, the buyers' reviews of an
// item page by page (the marketplace's own items and Tmall items from their two rating
// services), and one review or all reviews of a page as text.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/text_item_action.h"
#include "channels/shopping/shopping_steps.h"
#include "core/escapes.h"
#include "core/html_text.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "userlists/recent_lists.h"

namespace {

using enum ListMenuItem;

constexpr std::string_view tmall_mark = "tmall.";

// The item whose reviews are open, kept for the later pages of its list. Used on the
// user-interface thread only.
struct ReviewItem {
  // The shop is the link stored beside the item's row; rating_link takes the seller number from
  // behind its last "=".
  std::string title, entry, shop;
};
// Returns a reference to one object that lives until the program ends, so what one step writes
// here the next step finds.
ReviewItem& review_item() {
  static ReviewItem item;
  return item;
}

std::string after_last(std::string_view text, std::string_view marker) {
  // Positions count from 1, so adding the marker's length lands on the character behind it: for
  // "id=55" and "=", 3 + 1 = 4 gives "55". A missing marker gives empty text.
  const int at = text_find_last(text, marker);
  return at < 0 ? std::string() : text_mid(text, at + static_cast<int>(marker.size()));
}

// The characters written as decimal numeric references, each as its character; the rest of
// the text is dropped.
std::string numeric_references(std::string_view text) {
  std::u16string chars;
  size_t at = 0;
  while ((at = text.find("&#", at)) != std::string_view::npos) {
    size_t end = at + 2;
    unsigned long code = 0;
    // Reading stops once the value exceeds the largest Unicode code point, so a long run of digits
    // cannot overflow code; the test below then rejects it.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && code <= 0x10FFFF)
      code = code * 10 + static_cast<unsigned long>(text[end++] - '0');
    // Accepts a reference with at least one digit and a closing ";" whose value is neither zero
    // nor a surrogate. "A&#21697;B" yields just 品.
    if (end > at + 2 && end < text.size() && text[end] == ';' && code > 0 && code <= 0x10FFFF &&
        (code < 0xD800 || code > 0xDFFF)) {
      if (code > 0xFFFF) {
        // Characters above 0xFFFF need two UTF-16 units: 0x1F600 leaves 0xF600, which splits into
        // 0xD83D and 0xDE00.
        code -= 0x10000;
        chars.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        chars.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
      } else {
        chars.push_back(static_cast<char16_t>(code));
      }
      at = end + 1;
    } else {
      // Steps over the "&#" alone, so a valid reference directly behind a broken one is still
      // found.
      at += 2;
    }
  }
  return chars.empty() ? std::string() : utf16_to_ansi(chars);
}

struct Review {
  std::string reviewer, content, address, date;
};

// One record by the Tmall rule when it holds a Tmall content key, else the ordinary rule.
Review review_of(std::string_view record) {
  Review r;
  // The record was cut right behind the opening quote of the reviewer's name, so the name ends at
  // the first quote.
  r.reviewer = cut_span(record, 1, text_find(record, "\""));
  // The kind is read from the record itself, because the steps that open stored reviews pass no
  // item. The key is matched without regard to case.
  const bool tmall = text_contains(record, "ratecontent\":\"", true);
  r.content = tmall ? after_until(record, "ratecontent\":\"", "\"", 1, true)
                    : after_until(record, "content\":\"", "\"");
  r.address = after_until(record, tmall ? "displayUserLink\":\"" : "nickUrl\":\"", "\"");
  // Ignoring case lets one marker match "date" as well as keys that end in "Date".
  r.date = after_until(record, "Date\":\"", "\"", 1, true);
  return r;
}

std::string review_text(const Review& r) {
  return "    " + r.reviewer + "：" + r.content + "\r\n    评论时间：" + r.date;
}

// Chooses the rating service, the record marker and the last-page key, so all three must ask about
// the same item entry.
bool is_tmall(std::string_view item_entry) {
  return text_contains(item_entry, tmall_mark);
}

// The rating address of a page of the item's reviews.
std::string rating_link(std::string_view item_entry, std::string_view shop, int page) {
  // With no shop kept this is empty, and the link is still built with an empty seller number.
  const std::string seller = after_last(shop, "=");
  if (is_tmall(item_entry)) {
    const int id = text_find(item_entry, "id=");
    std::string item = id < 0 ? std::string() : text_mid(item_entry, id + 3);
    const int amp = text_find(item, "&");
    // Keeps what stands before the "&": in "123&x=1" it is at position 4, so 3 characters remain.
    if (amp > 0) item = text_left(item, amp - 1);
    return "{1}[shangpinpingjia]()" + shopping_setting(site_setting::shopping1_tmall_rating) +
           "/list_detail_rate.htm?itemId=" + item + "&sellerId=" + seller +
           "&currentPage=" + std::to_string(page);
  }
  // Here the item number is whatever follows the entry's last "=". In both forms the page number
  // comes last, since review_rows reads and replaces the text behind the final "=".
  return "{1}[shangpinpingjia]()" + shopping_setting(site_setting::shopping1_rating) +
         "/feedRateList.htm?userNumId=" + seller + "&auctionNumId=" + after_last(item_entry, "=") +
         "&siteID=7&currentPageNum=" + std::to_string(page);
}

constexpr Column review_columns[] = {{"评论者", 360}, {"内容", 3000}, {"评论时间", 160}};
constexpr MenuCaption review_captions[] = {{ctrl_enter, "保存当前项目为文本文件\tCtrl+Enter"}};
// The shop item goes too: on a review list the array beside the rows holds review texts.
constexpr MenuShown review_menu_before[] = {{details, false},
                                            {copy_title, false},
                                            {ctrl_shift_enter, false},
                                            {add_to_favourites, false},
                                            {delete_row, false},
                                            {delete_all, false},
                                            {album, false}};
constexpr MenuShown review_menu_after[] = {{open_with, true}, {copy_url, true}, {ctrl_enter, true}};
const ListStep review_list{
    .columns = review_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "查看",
    .captions = review_captions,
    .menu_before = review_menu_before,
    .menu_after = review_menu_after,
    .message = "获取当前商品评论列表失败。",
    .found_focus = Focus::main_list,
};

Rows review_rows(std::string_view page, const std::vector<std::string>& records,
                 const ReviewItem& item, std::string_view link) {
  Rows rows;
  for (const std::string& record : records) {
    const Review r = review_of(record);
    // The name carries the item's title and the reviewer, while the third member holds the
    // reviewer alone for the 评论者 column.
    rows.push_back({item.title + "-“" + r.reviewer + "”的评价",
                    "‘10’{1}[step8]()" + r.address,
                    r.reviewer,
                    {r.content, r.date}});
  }
  // A single review needs no row for all reviews; such a page gets no paging rows either.
  if (rows.size() < 2) return rows;
  rows.push_back({item.title + "-全部评价",
                  "‘10’{1}[step8](quanwen)" + entry_url(item.entry) + "&on_comment=1",
                  "<查看本页全部评论>"});
  const double current = number_of(after_last(link, "="));
  const double last =
      number_of(after_until(page, is_tmall(item.entry) ? "lastPage\":" : "maxPage\":", ","));
  // Includes the "=", so a new number can be appended directly.
  const std::string prefix = text_left(link, text_find_last(link, "="));
  PageLinks links;
  // The page numbers are doubles, hence the small margin. On page 2 of 3 the links lead to pages 3
  // and 1; on page 3 there is no next link.
  if (current < last - 0.0000001) links.next = prefix + number_text(current + 1);
  if (number_at_least(current, 2)) links.previous = prefix + number_text(current - 1);
  // The 2 is the second site's number: its "[step11]" serves the page jump of these lists, while
  // the first site's own "[step11]" is for searches.
  append_paging_rows(rows, links, 2, "step11");
  return rows;
}

// The records of the review list on show (element n + 2 belongs to row n), or nothing.
std::vector<std::string> shown_records(ChannelStep& step) {
  // Filled with a copy, so the caller can parse the records after the list change has ended.
  // Without a host it stays empty.
  std::vector<std::string> records;
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { records = host->row_array(RowArray::aux_texts); });
  return records;
}

void hand_review_text(ChannelStep& step, const StepInput& in, std::string text) {
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) {
      // The title is set before the text is handed on, with the full-width colon turned into a
      // plain one.
      host->host_text(HostText::reader_title) = text_replace(in.display_name, "：", ":");
    });
  html_to_text(text, 1);
  text_item_action(step, in.mode, text);
}

}  // namespace

void taobao_details(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // Start values from the step, replaced by the current row's name and entry once the list change
  // runs.
  std::string name = in.display_name, entry = in.entry;
  step.change_list([&](ListModel& model) {
    model.main_list_item_changed();
    name = model.current_display_name;
    entry = model.current_entry;
  });
  Fetch fetch;
  fetch.url = entry_url(entry);
  fetch.remove = "\r\n";
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return;
  constexpr std::string_view score_marker = "shopdsr-score-con";
  int at = text_find(*page, score_marker);
  if (at < 0) {
    if (host)
      host->message_box(
          {.text = "获取当前商品详情数据失败。", .title = "Tessarin提醒您", .owned = false});
    return;
  }
  std::string scores[3];
  for (std::string& score : scores) {
    // Skips the marker and the two characters behind it, the closing quote and ">". The marker has
    // 17 characters, so one found at 101 puts the score's start at 120.
    const int from = at + static_cast<int>(score_marker.size()) + 2;
    score = cut_span(*page, from, text_find(*page, "</span>", from));
    // Looks for the next marker unless this was the third score. If one is missing the loop ends
    // and the remaining scores stay empty.
    if (&score != &scores[2]) at = text_find(*page, score_marker, from);
    if (at < 0) break;
  }
  std::string text = "描述相符：" + scores[0] + "\r\n服务态度：" + scores[1] + "\r\n发货速度：" +
                     scores[2] + "\r\n";
  const std::string attributes = after_until(*page, "J_AttrUL\">", "</ul");
  for (std::string_view piece : pieces_after(attributes, "title=\"")) {
    const int close = text_find(piece, "\">");
    if (close < 0) continue;
    // The value comes from the title attribute, where it is written as numeric references; the
    // label comes from the element's text up to its colon. As close counts from 1, close - 1 is
    // the length before the marker.
    const std::string value = numeric_references(piece.substr(0, static_cast<size_t>(close) - 1));
    const int from = close + 2;
    text += cut_span(piece, from, text_find(piece, ":", from)) + "：" + value + "\r\n";
  }
  text += "\r\n";
  html_to_text(text, 1);
  text_item_action(step, in.mode, text);
  // Reached after the text was handed on, so an item whose page failed to load or had no scores is
  // not recorded.
  if (host) step.change_list([&](ListModel&) { record_item(*host, name, entry); });
}

void taobao_review_list(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // Three cases follow: opening an item, moving to another page, and going back. A page row is
  // recognised by its name, whatever the mode.
  const bool opening = in.mode == channel_mode::open && in.display_name != page_row_name;
  const bool paging = in.display_name == page_row_name;
  ReviewItem item;
  std::string link = in.entry;
  if (!step.change_list([&](ListModel& model) {
        ReviewItem& kept = review_item();
        if (opening) {
          const int row = model.view().selected_row();
          const std::vector<std::string>* shops =
              host ? &host->row_array(RowArray::links) : nullptr;
          // The shop of row r is element r + 1. Row -1 would give element 0, which the row test
          // below excludes.
          const size_t i = static_cast<size_t>(row) + 1;
          // A row of another list has no shop beside it: the seller number stays empty.
          kept.shop = shops && row >= 0 && i < shops->size() ? (*shops)[i] : std::string();
          kept.title = in.display_name;
          kept.entry = in.entry;
          // The selected row's own name and entry take precedence over those of the step, which
          // serve when no valid row is selected.
          if (row >= 0 && row < model.row_count()) {
            kept.title = model.row_names()[static_cast<size_t>(row)];
            kept.entry = model.row_entries()[static_cast<size_t>(row)];
          }
        } else if (!paging) {
          // Back to a review list: its level holds the item's entry and name.
          kept.title = in.display_name;
          kept.entry = in.entry;
        }
        item = kept;
      }))
    return;
  // When paging, the step's entry already is the rating link of the wanted page; otherwise the
  // link is built for page 1.
  if (!paging) link = rating_link(item.entry, item.shop, 1);

  // In modes other than open the step has to bring the page text along, because it is read below
  // without a further test.
  std::optional<std::string> page = in.page_text;
  if (in.mode == channel_mode::open) {
    // The rating hosts are their own settings, which the link was written from.
    page = fetch_page(step, {.url = entry_url(link),
                             .setting = is_tmall(item.entry) ? &site_setting::shopping1_tmall_rating
                                                             : &site_setting::shopping1_rating});
    if (!page) return;
  }
  CutPage cut;
  // Ignoring case makes this fit both the ordinary "content" key and the Tmall one that ends in
  // it.
  cut.found = text_contains(*page, "content\"", true);
  std::vector<std::string> records;
  if (cut.found) {
    const std::string_view marker = is_tmall(item.entry) ? "displayUserNick\":\"" : "nick\":\"";
    for (std::string_view piece : pieces_after(*page, marker)) records.emplace_back(piece);
    cut.rows = review_rows(*page, records, item, link);
  }
  // Copied and not moved, because the page is read again below for the text before the first
  // record.
  if (in.mode == channel_mode::open) cut.fetched = *page;
  if (!show_page(step, review_list, cut)) return;
  step.change_list([&](ListModel& model) {
    model.last_list_link = link;
    if (host == nullptr) return;
    // The rows are now reviews, so the shops that stood beside the former list must not be read
    // for them.
    host->row_array(RowArray::links).clear();
    std::vector<std::string>& kept = host->row_array(RowArray::aux_texts);
    // Element 0 is empty, element 1 holds the page text before the first record, and the records
    // follow. Three reviews make five elements, with row 0 at element 2; shown_records and its
    // callers rely on this.
    kept.assign(1, std::string());
    if (!cut.found) return;
    const int first = text_find(*page, is_tmall(item.entry) ? "displayUserNick\":\"" : "nick\":\"");
    kept.push_back(text_left(*page, first - 1));
    kept.insert(kept.end(), records.begin(), records.end());
    // Turning pages or going back does not record the item again.
    if (opening) {
      record_item(*host, item.title, item.entry);
    }
  });
}

void taobao_all_reviews(ChannelStep& step, const StepInput& in) {
  const std::vector<std::string> records = shown_records(step);
  std::string text;
  // Starts at 2 to pass over the empty element and the text before the first record.
  for (size_t k = 2; k < records.size(); ++k)
    text += review_text(review_of(records[k])) + "#huanhang##huanhang#";
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) {
      host->host_text(HostText::reader_title) = text_replace(in.display_name, "：", ":");
    });
  html_to_text(text, 1);
  const int blank = text_find_last(text, "\r\n\r\n");
  // Drops the last blank line and whatever follows it; found at position 50, it leaves 49
  // characters.
  if (blank > 0) text = text_left(text, blank - 1);
  // The text ends with the last date line, without the line breaks after it.
  while (text.ends_with("\r\n")) text.resize(text.size() - 2);
  text_item_action(step, in.mode, text);
}

// The review of the step's own entry: a queued review reads its own record, whichever row
// is selected when the queue reaches it.
void taobao_one_review(ChannelStep& step, const StepInput& in) {
  const std::vector<std::string> records = shown_records(step);
  int row = -1;
  step.change_list([&](ListModel& model) { row = row_of_entry(model, in.entry); });
  const size_t i = static_cast<size_t>(row) + 2;
  // For the row of all reviews and the paging rows, i is at or beyond the number of elements, so
  // they end here, as does an entry no longer in the list.
  if (row < 0 || i >= records.size()) return;
  hand_review_text(step, in, review_text(review_of(records[i])));
}
