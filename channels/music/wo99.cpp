// Site {5}: the weekly accompaniment chart, the search by song, singer, first singer or
// uploader, and the songs, whose audio address their song page names. Its pages are GBK.
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/text.h"

namespace {

// Cuts the site's HTML at fixed marks into list rows, each carrying a text entry that names the
// step to run next. The home row leads to chart, rows of chart and search lead to song, and the
// table at the end binds the labels in those entries to functions. The song leaf and the quality
// list both get their file through song_address. No state is kept here between steps: the input
// and the page read supply everything. Positions from text_find count from 1, so a result below 1
// means the mark is absent.
constexpr std::string_view dq = "\"";
constexpr std::string_view tag_end = "\">";

using enum ListMenuItem;
// 1. Site home: the captions it sets besides the main caption.
constexpr MenuCaption home_captions[] = {
    {details, "歌词匹配\tShift+Enter"},
    {copy_title, "复制歌曲名称"},
    {copy_url, "复制歌曲地址"},
    {ctrl_enter, "下载\tCtrl+Enter"},
};
void site_home(ChannelStep& step, const StepInput& in) {
  // The address starts at page 1 with the number after an underscore, the form that chart_pages
  // and chart_page_jump rely on.
  const std::string line =
      "伴奏周排行，{5}[step2]()" + site_address(site_setting::music5_list) + "/bzlist_1.html";
  // The view points into line, so line has to outlive the call below.
  const std::string_view lines[] = {line};
  music_site_home(step, in, 100, lines, home_captions);
}

// 2. Weekly chart.
constexpr std::string_view chart_mark = "></b> <a href='";
Rows chart_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, chart_mark))
    rows.push_back({text_span(piece, ">", 1, "</a>"),
                    "‘5’<>!@@!【WO99伴奏网】{5}[step7]()" + text_before(piece, "'"),
                    {},
                    {}});
  return rows;
}
PageLinks chart_pages(std::string_view page, const StepInput& in) {
  // The next page depends on the page's own "下页" link; the number itself is taken from the entry's
  // address.
  return page_links(in.entry, page_rule::underscore, text_contains(page, ">下页</a>"));
}
constexpr Column chart_column[] = {{"", 350}};
// The jump label has to match the "[step31]" entry of the step table, and the marker is the same
// one chart_rows splits at.
constexpr ListStep chart_page{.columns = chart_column,
                              .header = Header::hidden,
                              .verb = "播放",
                              .menu_after = music_menu::song_page,
                              .parse = chart_rows,
                              .paging = chart_pages,
                              .jump_label = "step31",
                              .marker = chart_mark,
                              .message = "获取“WO99伴奏网”作品数据失败。"};
void chart(ChannelStep& step, const StepInput& in) {
  const std::optional<ListPage> page = read_list_page(step, in, Charset::gbk);
  if (!page) return;
  CutPage cut = cut_page(chart_page, page->text, in);
  // Set after the cut because cut_page returns a whole CutPage; a page that was not newly fetched
  // is not handed on as fetched.
  if (page->fetched) cut.fetched = page->text;
  show_page(step, chart_page, cut);
}

void chart_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::underscore);
}

// 3. Search: one piece per song link of the web host, its cells split at "<td".
Row search_row(std::string_view piece, std::string_view name, std::string_view web) {
  const std::vector<std::string> cells = text_split(piece, "<td");
  // Cells count from 1, and cell 1 is the rest of the song link before the first "<td". A cell
  // past the end reads as empty, so a short row gives empty columns.
  const auto cell = [&](size_t n) -> std::string_view {
    return n <= cells.size() ? std::string_view(cells[n - 1]) : std::string_view();
  };
  // The 8 skips "_blank" with the quote and bracket that close the tag.
  const std::string singer = text_span(cell(2), "_blank", 8, "</a>");
  const std::string_view owner = cell(4);
  const int uid = text_find(owner, "?uid=");
  // Searching from the uid link on finds the end of that link's own tag; without such a link the
  // uploader stays empty.
  const int after = uid < 1 ? -1 : text_find(owner, tag_end, uid);
  const std::string uploader =
      after < 1 ? std::string() : cut_span(owner, after + 2, text_find(owner, "</a>"));
  // The size has two places: with six "<td" marks the sum is 7 and it follows the link in cell 4,
  // with seven it is 8 and cell 5 holds it.
  const std::string size = text_count(piece, "<td") + 1 < 8 ? text_span(cell(4), "</a>", 4, "</td>")
                                                            : text_span(cell(5), ">", 1, "</td>");
  return {std::string(name),
          "‘5’<" + singer + ">!@@!【WO99伴奏网】{5}[step7]()" + std::string(web) + "/bplay-" +
              text_before(piece, dq),
          {},
          {singer, size, uploader}};
}
// The page's own link behind its mark, as an entry of this step.
std::string page_link(std::string_view page, std::string_view mark, std::string_view web) {
  const int at = text_find(page, mark);
  const int href = at < 1 ? -1 : text_find(page, "href=", at);
  if (href < 1) return {};
  // The 6 skips the text href= and its opening quote, so a mark found at 20 starts the link at 26.
  // What is cut there is appended directly to the script name below.
  const std::string link = cut_span(page, href + 6, text_find(page, tag_end, href));
  return "{5}[step3]()" + std::string(web) + "/search_pjz.php" + text_replace(link, "&amp;", "&");
}
constexpr Column search_columns[] = {{"歌曲", 350}, {"歌手", 200}, {"大小", 120}, {"上传者", 200}};
constexpr ListStep search_page{.columns = search_columns,
                               .verb = "播放",
                               .menu_after = music_menu::song_page,
                               .message = no_search_result,
                               .found_focus = Focus::main_list,
                               .empty_focus = Focus::search_box};
void search(ChannelStep& step, const StepInput& in) {
  const std::optional<ListPage> page = read_list_page(step, in, Charset::gbk);
  if (!page) return;
  const std::string web = in.host.address();
  // Built from the host in use, so only absolute links to that same host count as songs.
  const std::string link_mark = "<a href=\"" + web + "/bplay-";
  CutPage cut;
  if (page->fetched) cut.fetched = page->text;
  // A page with an "<h4>" counts as having no result even when it contains song links.
  cut.found = text_contains(page->text, link_mark) && !text_contains(page->text, "<h4>");
  if (cut.found) {
    for (std::string_view piece : pieces_after(page->text, link_mark)) {
      const std::string name = text_span(piece, ">", 1, "</a>");
      // A song link without text gives no row.
      if (!name.empty()) cut.rows.push_back(search_row(piece, name, web));
    }
    append_paging_rows(cut.rows,
                       {page_link(page->text, "<a title=\"后页\"", web),
                        page_link(page->text, "<a title=\"前页\"", web)},
                       2, "step32");
  }
  show_page(step, search_page, cut);
}

// The audio address that a song page names; nothing without it.
std::optional<std::string> song_address(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = fetch_page(step, entry_fetch(in));
  if (!page) return std::nullopt;
  const int from = past_marker_and_character(*page, text_find(*page, "var url = "), "var url = ");
  const int end = from < 1 ? -1 : text_find(*page, "?\"", from);
  if (end < 1) return std::nullopt;
  return cut_span(*page, from, end);
}

// 4. Quality list: the one file of the song page.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> address = song_address(step, in);
  // The step can have ended during the fetch, in which case even a found address is not offered.
  if (!address || step.ended()) return {};
  return {standard_mp3_offer(*address)};
}
constexpr auto quality_menu = hidden_except(std::array{open_in_browser});
void quality_list(ChannelStep& step, const StepInput& in) {
  QualityList def = music_quality_list(5, song_offers);
  def.menu = quality_menu;
  run_quality_list(step, def, in);
}

// 5. Song leaf.
constexpr SongLeaf song_leaf{.resolve = song_address};
void song(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

}  // namespace

// Labels must match those written into the row entries above. The array has a fixed size: an extra
// entry does not compile, while a missing one leaves a default StepDef at the end, so change
// wo99_step_count together with the table.
constinit const StepDef wo99_steps[wo99_step_count] = {
    {.label = "[step1](", .run = site_home},
    // The weekly chart's row is written from its own host.
    {.label = "[step2](",
     .run = chart,
     .ignore_case = true,
     .host_key = &site_setting::music5_list},
    {.label = "[step31]", .run = chart_page_jump},
    {.label = "[step3](", .run = search, .ignore_case = true},
    {.label = "[weisuxiazai]", .run = quality_list},
    {.label = "[step7]", .run = song},
    {.label = "[step206]", .run = music_home_page},
};
