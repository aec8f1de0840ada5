// The second site's item details as one text, the buyers' reviews of an item page by page
// and by review category (the side list), and one review or all reviews of a page as text.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/text_item_action.h"
#include "channels/shopping/shopping_steps.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;

constexpr std::string_view review_start = "data-nickname=\"";
constexpr std::string_view reviews_failed = "获取当前商品评论列表失败。";

// The item whose reviews are open; it names the rows of every page and category of its
// list. Used inside the steps' hand-overs to the user-interface thread only.
std::string& review_item_title() {
  static std::string title;
  return title;
}

std::string review_base() {
  return shopping_setting(site_setting::shopping2_review).address();
}

// A review page address as its page number and what stands around it: the number between
// the last "-0-" and the last "-". An address without "-0-" (a review category's) pages by
// the number before its last "-".
struct ReviewPage {
  std::string head, tail;
  double page = 0;
};
std::optional<ReviewPage> review_page_of(std::string_view link) {
  const int last = text_find_last(link, "-");
  if (last < 0) return std::nullopt;
  int head_end = -1;
  const int zero = text_find_last(link, "-0-");
  if (zero > 0 && zero + 2 <= last)
    head_end = zero + 2;
  else if (last > 1)
    head_end = text_find_last(link, "-", last - 1);
  if (head_end < 0) return std::nullopt;
  ReviewPage page;
  page.head = text_left(link, head_end);
  page.tail = text_mid(link, last);
  page.page = number_of(cut_span(link, head_end + 1, last));
  return page;
}

// One review of the page: what follows its review start.
struct Review {
  std::string nickname, content, bought, link, time;
};
std::string field_after(std::string_view piece, std::string_view label) {
  const int at = text_find(piece, label);
  return at < 0 ? std::string() : after_until(piece, "<dd>", "</dd>", at);
}
Review review_of(std::string_view piece) {
  Review r;
  r.nickname = cut_span(piece, 1, text_find(piece, "\""));
  r.content = field_after(piece, "得：</dt>");
  r.bought = field_after(piece, ">购买日期：</dt>");
  const int label = text_find(piece, "查看评价详情\"");
  const int href = label < 0 ? -1 : text_find(piece, "href=\"", label);
  if (href > 0) {
    r.link = cut_span(piece, href + 6, text_find(piece, "\"", href + 6));
    r.time = after_until(piece, "\">", "</a>", href + 6);
  }
  return r;
}
std::string review_text(const Review& r) {
  return "    " + r.nickname + "：" + r.content + "\r\n    购买时间：" + r.bought +
         "\r\n    评论时间：" + r.time;
}

// The page as the review steps cut it: without line breaks, in pieces at every review start
// (element 1 the text before the first review, element k + 1 the k-th review's).
std::vector<std::string> review_pieces(std::string_view page_text) {
  const std::string page = text_replace(text_replace(page_text, "\n", ""), "\r", "");
  std::vector<std::string> pieces{std::string()};
  const int first = text_find(page, review_start);
  if (first < 0) return pieces;
  pieces.push_back(text_left(page, first - 1));
  for (std::string_view piece : pieces_after(page, review_start)) pieces.emplace_back(piece);
  return pieces;
}

struct ReviewRows {
  Rows rows;
  std::vector<std::string> pieces;
  std::vector<std::string> side_entries, side_texts;
  bool found = false;
};
// The rows of a review page: the reviews, the whole-page row, and the paging rows (the
// previous page only where asked).
ReviewRows review_rows(std::string_view page, std::string_view link, std::string_view title,
                       std::string_view top_name, bool previous) {
  ReviewRows out;
  out.found = text_contains(page, review_start);
  if (!out.found) return out;
  out.pieces = review_pieces(page);
  for (size_t k = 2; k < out.pieces.size(); ++k) {
    const Review r = review_of(out.pieces[k]);
    out.rows.push_back({"“" + r.nickname + "”的评价_" + std::string(title),
                        "‘10’{2}[step8]()" + r.link,
                        r.nickname,
                        {r.content, r.bought, r.time}});
  }
  if (out.rows.size() >= 2)
    out.rows.push_back({"全部评价_" + std::string(top_name),
                        "‘10’{2}[step8](quanwen)" + entry_url(link), "<查看本页全部评论>"});
  const std::string base = review_base();
  const std::string category = "\"><a href=\"" + base + "/review/";
  for (std::string_view piece : pieces_after(page, category)) {
    const int open = text_find(piece, "\">");
    if (open < 0) continue;
    out.side_entries.push_back("{2}[fenpingjia]()" + base + "/review/" +
                               text_left(piece, open - 1));
    const int count = text_find(piece, "<em>", open + 2);
    out.side_texts.push_back(
        cut_span(piece, open + 2, count) +
        (count < 0 ? std::string() : after_until(piece, "<em>", "</em>", count)));
  }
  if (const std::optional<ReviewPage> at = review_page_of(link)) {
    PageLinks links;
    if (text_contains(page, ">下一页<"))
      links.next = at->head + number_text(at->page + 1) + at->tail;
    if (previous && number_at_least(at->page, 2))
      links.previous = at->head + number_text(at->page - 1) + at->tail;
    append_paging_rows(out.rows, links, 2, "step12");
  }
  return out;
}

constexpr Column review_columns[] = {
    {"评论者", 360}, {"内容", 3000}, {"购买时间", 150}, {"评论时间", 160}};
constexpr MenuCaption review_captions[] = {{ctrl_enter, "保存当前项目为文本文件\tCtrl+Enter"}};
constexpr MenuShown review_menu_before[] = {{details, false},          {copy_title, false},
                                            {ctrl_shift_enter, false}, {add_to_favourites, false},
                                            {delete_row, false},       {delete_all, false}};
constexpr MenuShown review_menu_after[] = {{open_with, true}, {copy_url, true}, {ctrl_enter, true}};
const ListStep review_list{
    .columns = review_columns,
    .header = Header::shown,
    .controls = {.clear_side_list = true},
    .verb = "查看",
    .captions = review_captions,
    .menu_before = review_menu_before,
    .menu_after = review_menu_after,
    .message = reviews_failed,
    .found_focus = Focus::main_list,
};

// The page's review pieces and categories beside the list.
void keep_review_arrays(ChannelHost& host, ReviewRows& reviews, bool categories) {
  host.row_array(RowArray::aux_texts) = std::move(reviews.pieces);
  if (!categories) return;
  host.row_array(RowArray::side_entries) = beside_rows(std::move(reviews.side_entries));
  for (const std::string& text : reviews.side_texts)
    host.add_item(HostControl::超级列表框2, text, 0);
}

// The text steps' review: the row of the list on show whose entry is the step's own, the
// selected one first, so that a queued review reads its own text; none when the list on
// show holds no such review.
std::optional<Review> shown_review(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  std::optional<Review> review;
  if (host == nullptr) return review;
  step.change_list([&](ListModel& model) {
    const int row = row_of_entry(model, in.entry);
    const std::vector<std::string>& pieces = host->row_array(RowArray::aux_texts);
    const size_t k = static_cast<size_t>(row) + 2;
    if (row >= 0 && k < pieces.size()) review = review_of(pieces[k]);
  });
  return review;
}

void set_reader_title(ChannelStep& step, std::string title) {
  if (ChannelHost* host = step.host())
    step.change_list(
        [&](ListModel&) { host->host_text(HostText::reader_title) = std::move(title); });
}

}  // namespace

void jd_details(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  std::string name = in.display_name, entry = in.entry;
  if (!step.change_list([&](ListModel& model) {
        model.main_list_item_changed();
        name = model.current_display_name;
        entry = model.current_entry;
      }))
    return;
  Fetch fetch;
  fetch.url = entry_url(entry);
  fetch.via = Fetch::Via::request;
  fetch.remove = "\r\n";
  const std::optional<std::string> fetched = fetch_page(step, fetch);
  if (!fetched) return;
  const std::string& page = *fetched;
  int h = text_find(page, "product-detail-1");
  if (h < 0) {
    if (host)
      host->message_box(
          {.text = "获取当前商品详情数据失败。", .title = "Tessarin提醒您", .owned = false});
    return;
  }
  h += 18;
  std::string text =
      "商品介绍：\r\n    " +
      text_replace(cut_span(page, h, text_find(page, "</ul>", h)), "</li>", "\r\n", true);
  const int parameters = text_find(page, "detail-content", h);
  h = parameters < 0 ? 15 : parameters + 16;
  if (parameters > 0)
    text += "#huanhang#规格参数：\r\n    " +
            text_replace(cut_span(page, h, text_find(page, "<div class=\"mc  hide", h, true)),
                         "<BR>", "\r\n", true);
  const int packing = text_find(page, "product-detail-2", h, true);
  if (packing > 0) {
    h = packing + 18;
    const int end = text_find(page, "ui-switchable-panel hide", h, true);
    text += "\r\n#huanhang#包装清单：\r\n    " +
            text_replace(cut_span(page, h, end < 0 ? -1 : end - 15), "</td><td>", "：", true);
    for (std::string_view mark : {"id=\"product-detail-3\">", "id=\"product-detail-4\">"})
      text = text_replace(text, mark, ">\r\n");
    text = text_replace(text, "&#215;", "×");
    for (std::string_view mark : {"</div></div>", "</p>", "<tr>"})
      text = text_replace(text, mark, "\r\n");
  }
  text = text_replace(text_replace(text, "<br/>", "\r\n"), "<br />", "\r\n");
  html_to_text(text, 1);
  text_item_action(step, in.mode, text);
  if (host) step.change_list([&](ListModel&) { record_item(*host, name, entry); });
}

void jd_review_list(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  std::string entry = in.entry, title = in.display_name;
  if (!step.change_list([&](ListModel& model) {
        if (in.mode == channel_mode::open) {
          model.main_list_item_changed();
          title = model.current_display_name;
          entry = model.current_entry;
        }
        review_item_title() = title;
      }))
    return;
  const std::string item = entry_url(entry);
  const int slash = text_find_last(item, "/");
  const std::string id =
      slash < 0 ? item : cut_span(item, slash + 1, text_find(item, ".", slash + 1));
  const std::string link = "{2}[fenpingjia]()" + review_base() + "/review/" + id + "-0-1-0.html";
  std::optional<std::string> page = in.page_text;
  if (in.mode == channel_mode::open) {
    page = fetch_page(step, {.url = entry_url(link), .setting = &site_setting::shopping2_review});
    if (!page) return;
  }
  ReviewRows reviews = review_rows(*page, link, title, in.display_name, false);
  CutPage cut;
  cut.found = reviews.found;
  cut.rows = std::move(reviews.rows);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  if (!show_page(step, review_list, cut)) return;
  step.change_list([&](ListModel& model) {
    model.last_list_link = link;
    if (host == nullptr) return;
    keep_review_arrays(*host, reviews, true);
    if (reviews.found && in.mode == channel_mode::open) record_item(*host, title, entry);
  });
}

void jd_review_page(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  const std::optional<std::string> page =
      fetch_page(step, {.url = entry_url(in.entry), .setting = &site_setting::shopping2_review});
  if (!page) return;
  std::string title, top_name;
  if (!step.change_list([&](ListModel& model) {
        title = review_item_title();
        if (!model.history.empty()) top_name = model.history.top().display_name;
      }))
    return;
  ReviewRows reviews = review_rows(*page, in.entry, title, top_name, true);
  // The list changes in place: no history level, and the columns, menus and categories stay.
  step.change_list([&](ListModel& model) {
    model.current_entry = in.entry;
    model.begin_list_page(channel_mode::back);
    model.page_text = *page;
    if (host) keep_review_arrays(*host, reviews, false);
    if (!reviews.found) {
      if (host) host->message_box({.text = reviews_failed, .title = notice_title});
    } else {
      step.send_feedback_event(feedback_label::focus, 1);
      append_rows(model, reviews.rows);
      model.play_cue("\\sound\\finish.wav");
    }
    model.finish_list_page(in.mode);
  });
}

void jd_review_jump(ChannelStep& step, const StepInput& in) {
  bool jumped = false;
  // A list link that names no page has nothing to jump to.
  if (!step.change_list([&](ListModel& model) {
        if (const std::optional<ReviewPage> at = review_page_of(model.last_list_link)) {
          model.current_entry = at->head + page_above_zero(in.page_number) + at->tail;
          jumped = true;
        }
      }))
    return;
  if (jumped) step.start_follow_up(in.category, channel_mode::open);
}

void jd_one_review(ChannelStep& step, const StepInput& in) {
  const std::optional<Review> review = shown_review(step, in);
  if (!review) return;
  set_reader_title(step, text_replace(in.display_name, "：", ":"));
  std::string text = review_text(*review);
  html_to_text(text, 1);
  text_item_action(step, in.mode, text);
}

void jd_all_reviews(ChannelStep& step, const StepInput& in) {
  std::vector<std::string> pieces;
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { pieces = host->row_array(RowArray::aux_texts); });
  std::string text;
  for (size_t k = 2; k < pieces.size(); ++k)
    text += review_text(review_of(pieces[k])) + "#huanhang##huanhang#";
  set_reader_title(step, in.display_name);
  html_to_text(text, 1);
  const int blank = text_find_last(text, "\r\n\r\n");
  if (blank > 0) text = text_left(text, blank - 1);
  // The text ends with the last review time, without the line breaks after it.
  while (text.ends_with("\r\n")) text.resize(text.size() - 2);
  text_item_action(step, in.mode, text);
}
