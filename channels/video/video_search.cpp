// The portal's answer to a search word: the works it names, or the single videos gathered
// from many hosting sites; the all-web results of a word; playing one search result.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/site.h"
#include "channels/video/video_steps.h"
#include "core/html_text.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "core/url.h"
#include "userlists/recent_lists.h"

namespace {

using enum ListMenuItem;

// The common tail of "s_link\">" and "p_link\">", the two marks works_rows cuts at, so one test
// finds either kind of work.
constexpr std::string_view works_check = "_link\">";
// Serves both as the test for videos and as the mark they are cut at; a piece starts right after
// it, at the video's length.
constexpr std::string_view video_item_start = "<span class=\"v-time\">";
constexpr std::string_view no_result_with_blank =
    " 抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

PageLinks equals_paging(std::string_view page, const StepInput& in) {
  // The page itself must link to a next page: without "下一页</a>" in its text it counts as the last
  // one.
  return page_links(in.entry, page_rule::equals, text_contains(page, "下一页</a>"));
}

// Declared ahead because the list definitions below name their parsers.
Rows videos_only_rows(std::string_view page, const StepInput& in);
Rows works_rows(std::string_view page, const StepInput& in);
Rows all_web_rows(std::string_view page, const StepInput& in);

// Filled by position: video_row gives the name, then pushes the length and the source, so a change
// of order here needs the same change there.
constexpr Column video_columns[] = {{"名称", 270}, {"时长", 110}, {"来源", 120}};
constexpr Column work_column[] = {{"", 270}};
constexpr Column all_web_columns[] = {{"名称", 370}, {"时长", 150}, {"来源", 120}};

constexpr MenuShown kept_row_items[] = {{copy_title, true}, {add_to_favourites, true}};

// Videos only.
constexpr MenuCaption video_captions[] = {{copy_title, "复制视频标题"}};
constexpr MenuShown video_menu[] = {
    {open_with, true}, {copy_url, true}, {ctrl_enter, true}, {details, false}};
// No marker stands here or in works_list: video_search_results picks the list by the page's marks
// and sets found itself.
const ListStep videos_list{
    .columns = video_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "播放",
    .captions = video_captions,
    .menu_before = video_menu,
    .menu_after = kept_row_items,
    .parse = videos_only_rows,
    .rows = RowCheck::none,  // every piece gives its row
    .paging = equals_paging,
    .jump_label = "step12",
    .found_focus = Focus::main_list,
};

// Works.
constexpr MenuCaption work_captions[] = {{copy_title, "复制作品名称"}};
constexpr MenuShown works_menu[] = {{open_with, false},
                                    {ctrl_enter, false},
                                    {copy_url, false},
                                    {details, true},
                                    {copy_title, true}};
const ListStep works_list{
    .columns = work_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = work_captions,
    .menu_before = works_menu,
    .menu_after = kept_row_items,
    .parse = works_rows,
    .rows = RowCheck::none,
    .found_focus = Focus::main_list,
};

// Nothing found: the columns go, the verb and the items stay.
const ListStep nothing_found{
    .controls = {.side_list = Switch::off},
    .menu_after = kept_row_items,
    .message = no_result_with_blank,
    .empty_focus = Focus::search_box,
};

// The all-web results.
constexpr MenuCaption all_web_captions[] = {{copy_title, "复制项目标题"}};
constexpr MenuShown all_web_before[] = {{details, false}};
constexpr MenuShown all_web_after[] = {{open_with, true},
                                       {ctrl_enter, true},
                                       {copy_title, true},
                                       {copy_url, true},
                                       {add_to_favourites, true}};
// video_all_web_results does not test the page before cutting it, so this list carries its own
// marker, with the message and focus for a page that lacks it.
const ListStep all_web_list{
    .columns = all_web_columns,
    .header = Header::shown,
    .verb = "播放",
    .captions = all_web_captions,
    .menu_before = all_web_before,
    .menu_after = all_web_after,
    .parse = all_web_rows,
    .rows = RowCheck::none,
    .paging = equals_paging,
    .jump_label = "step12",
    .marker = video_item_start,
    .message = no_search_result,
    .empty_focus = Focus::search_box,
};

Rows video_rows(std::string_view page, std::string_view entry_head) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, video_item_start))
    rows.push_back(video_row(piece, entry_head));
  return rows;
}

Rows videos_only_rows(std::string_view page, const StepInput&) {
  // Both video lists are cut alike; only the head differs, and with it the step a chosen row leads
  // to: [step9] here, [step8] for the all-web rows.
  return video_rows(page, "‘6’【普通 - 全网】<>$111$!@@!#$$#{1}[step9]()");
}

Rows all_web_rows(std::string_view page, const StepInput&) {
  return video_rows(page, "‘6’【普通 - 全网】<>$111${1}[step8]()");
}

// The all-web results of the word, as the last row of a works list and its own entry.
std::string all_web_entry(const StepInput& in) {
  // The word "abc" gives "{1}[step7]()", the host and "/v?keyword=abc&curpage=1". The word is
  // encoded because it stands inside a query; the list starts at page 1.
  return "{1}[step7]()" + in.host + "/v?keyword=" + url_encode_utf8(in.display_name) + "&curpage=1";
}

Rows works_rows(std::string_view page, const StepInput& in) {
  // Turning one mark into the other lets a single cut take both kinds of work in page order. The
  // changed copy has a name so that it outlives the piece views of the loop.
  const std::string text = text_replace(page, "s_link", "p_link");
  Rows rows;
  for (std::string_view piece : pieces_after(text, "p_link\">"))
    rows.push_back(video_work_row(piece, in));
  // Added even when no piece was cut, so a works list has at least this row.
  rows.push_back({std::string(page_row_name), all_web_entry(in),
                  "查看关于“" + in.display_name + "”的其他搜索结果"});
  return rows;
}

// The base block of a work piece flattened into " - "-separated parts.
std::string work_summary(std::string_view piece, int start) {
  // The block ends at its closing comment or, in a page without one, at the first "</div>".
  int end = text_find(piece, "<!--base end-->", start);
  if (end < 0) end = text_find(piece, "</div>", start);
  std::string summary = cut_span(piece, start, end);
  summary = text_replace(summary, " -->", "");
  // Has to come before the last replacement, which looks for "\r\n" only: a lone "\n" would
  // otherwise stay in the name.
  summary = text_replace(summary, "\n", "\r\n");
  html_to_text(summary, 0);
  summary = text_replace(summary, "独家冠名", "");
  return text_replace(summary, "\r\n", " - ");
}

}  // namespace

Row video_work_row(std::string_view piece, const StepInput& in) {
  // The name comes from the base block under either of its two classes, else from the title
  // attribute. With neither it stays empty, and the row is still made.
  int base = text_find(piece, "<ul class=\"base", 1, true);
  if (base < 0) base = text_find(piece, "<div class=\"s_base", 1, true);
  std::string name;
  if (base < 0) {
    const int title = text_find(piece, "title=\"", 1, true);
    if (title > 0) name = cut_span(piece, title + 7, text_find(piece, "\"", title + 7));
  } else {
    const std::string summary = work_summary(piece, base);
    const int notice = text_find(piece, "updateNotice");
    // Without a notice the last separator and what follows it are dropped: "A - B - " gives "A -
    // B". With one the summary stays whole and the notice is appended; 14 skips the 12 letters of
    // "updateNotice" and the two characters after them.
    if (notice < 0)
      name = cut_span(summary, 1, text_find_last(summary, " - "));
    else
      name = summary + cut_span(piece, notice + 14, text_find(piece, "</", notice + 14));
  }
  return {name, "‘6’【普通 - 全网】<>!@@!#$$#{1}[step4]()" + in.host +
                    text_after_until(piece, "href=\"", "\"")};
}

Row video_row(std::string_view piece, std::string_view entry_head) {
  // The address is searched from the title link on, so an earlier "?url=" in the piece is not
  // taken. Without a title the entry is the bare head.
  const int title = text_find(piece, "<a title=\"");
  // The address of the video's page on its hosting site, scheme and all, as it stands.
  const std::string address =
      title < 0 ? std::string() : text_after_until(piece, "?url=", "\"", title);
  Row row{text_after_until(piece, "<a title=\"", "\""), std::string(entry_head) + address};
  row.columns.push_back(cut_span(piece, 1, text_find(piece, "</span>")));
  row.columns.push_back(text_after_until(piece, "siteurl\">", "</span>"));
  return row;
}

void video_search_results(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = video_page(step, in);
  if (!page) return;
  const ListStep* def = &nothing_found;
  // Works are tested first: a page with both works and videos shows the works, and the videos are
  // reached through the last row.
  if (text_contains(*page, works_check))
    def = &works_list;
  else if (text_contains(*page, video_item_start))
    def = &videos_list;
  CutPage cut = cut_page(*def, *page, in);
  cut.found = def != &nothing_found;
  // Only an opened page is handed on as fetched; in other modes it is the text already on show.
  if (in.mode == channel_mode::open) cut.fetched = *page;
  if (def == &nothing_found) step.delete_list_columns();
  show_page(step, *def, cut);
}

void video_all_web_results(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = video_page(step, in);
  if (!page) return;
  // Opened from the last row of a works list, whose name is that of a paging row, the list
  // pushes the history all the same; its own paging rows ("下一页", "上一页", "输入页数跳转"),
  // which only an all-web list holds, replace it in place.
  if (in.mode == channel_mode::open && !step.change_list([&](ListModel& model) {
        // Only the head is tested, so "[step7" inside an address does not count. The selected row
        // belongs to the list being left, so the push has to precede show_page.
        if (!text_contains(entry_head(model.last_list_link), "[step7"))
          model.history.push({in.entry, "", model.view().selected_row(), in.display_name});
      }))
    return;
  CutPage cut = cut_page(all_web_list, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  show_page(step, all_web_list, cut);
}

void video_play_result(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    const int row = model.view().selected_row();
    host->show_video_window(in.display_name + " - Tessarin", entry_url(in.entry));
    ItemState& items = host->item_state();
    // The line and the time go into items before the two record calls, which are handed that same
    // object.
    items.opened_item_line = queue_line(in.display_name, in.entry);
    items.access_time_text = access_time_now();
    touch_favourite_item(items, item_kind::opened, in.entry);
    record_recent_item(items, item_kind::opened, in.entry);
    const int columns = model.view().column_count();
    // Values from 100 up pass, among them 101, the recent view of the works file. There the last
    // column of the played row is renewed at once; with no row or no column the cell is skipped.
    if (host->value(HostControl::检索框) > 99 && row >= 0 && columns > 0)
      model.view().set_cell(row, columns - 1, "刚刚(" + items.access_time_text + ")");
  });
}
