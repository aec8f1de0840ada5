// The portal's menus, its charts by genre and its category lists with their filter links,
// the page jumps that every paged list of the channel shares, and the portal's page fetch.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/video/video_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;

// For the main menu, whose two rows only open further menus.
constexpr MenuShown everything_hidden[] = {
    {open_with, false},  {play_all, false},   {details, false},  {ctrl_enter, false},
    {batch, false},      {copy_title, false}, {copy_url, false}, {add_to_favourites, false},
    {delete_row, false}, {delete_all, false},
};
// Unlike everything_hidden, this leaves play_all, batch, delete_row and delete_all as they are.
constexpr MenuShown item_actions_hidden[] = {
    {open_with, false},  {details, false},  {ctrl_enter, false},
    {copy_title, false}, {copy_url, false}, {add_to_favourites, false},
};
constexpr Controls side_list_off{.side_list = Switch::off};

// Stands in for a fetch in the menus built from constants; their row functions ignore the page
// text.
std::string no_page(const StepInput&) {
  return {};
}

// The labels here must match portal_steps, which sends them to the chart menu and the category
// menu.
Rows main_menu_rows(std::string_view, const StepInput&) {
  return {{"搜索排行", "$111${1}[bangdan]()"}, {"视频分类", "$111${1}[fenlei]()"}};
}

struct MenuLine {
  std::string_view name, path;
};
// Each path starts with a slash because it is appended directly to the host.
constexpr MenuLine charts[] = {
    {"电视剧", "/newtop/teleplay.html"},    {"电影", "/newtop/movie.html"},
    {"综艺", "/newtop/variety.html"},       {"动漫", "/newtop/anime.html"},
    {"音乐", "/newtop/music.html"},         {"体育", "/newtop/sports.html"},
    {"纪录片", "/newtop/documentary.html"},
};
// Five underscores before the page number.
constexpr MenuLine categories[] = {
    {"电视剧", "/channel/teleplaylist_____1.html"},
    {"电影", "/channel/movielist_____1.html"},
    {"综艺", "/channel/varietylist_____1.html"},
    {"动漫", "/channel/animelist_____1.html"},
};

// Joins head, host and path into one entry: for "电影" in the categories, "{1}[step3]()" + host +
// "/channel/movielist_____1.html". The host is read when the menu is built, so the rows carry the
// address that was set then.
Rows menu_rows(std::span<const MenuLine> lines, std::string_view head, const StepInput& in) {
  Rows rows;
  for (const MenuLine& line : lines)
    rows.push_back({std::string(line.name), std::string(head) + in.host + std::string(line.path)});
  return rows;
}

Rows chart_menu_rows(std::string_view, const StepInput& in) {
  return menu_rows(charts, "{1}[step2]()", in);
}

Rows category_menu_rows(std::string_view, const StepInput& in) {
  return menu_rows(categories, "{1}[step3]()", in);
}

constexpr Column menu_column[] = {{"", 120}};
constexpr Column category_menu_column[] = {{"", 110}};
constexpr Column chart_columns[] = {{"名称", 270}, {"人气", 150}};
constexpr Column category_column[] = {{"", 300}};

constexpr std::string_view next_page_link = "下一页</a>";

// The page only tells whether there is a next one, by holding the "下一页" link. The links themselves
// come from the current entry under the underscore rule, the same rule video_category_jump uses,
// so the two must change together.
PageLinks category_paging(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::underscore, text_contains(page, next_page_link));
}

constexpr MenuCaption work_captions[] = {{copy_title, "复制作品名称"}};
constexpr MenuShown category_menu_after[] = {
    {details, true},    {copy_title, true}, {add_to_favourites, true},
    {open_with, false}, {copy_url, false},  {ctrl_enter, false},
};

// Not in the step table itself: video_category_list runs it and then adds the filters. The jump
// label must stay equal to the "[step11]" of portal_steps, without its brackets. The marker is
// also where video_filter_rows starts its region.
constexpr ListStep category_list{
    .columns = category_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::on, .clear_side_list = true},
    .verb = "打开",
    .captions = work_captions,
    .menu_after = category_menu_after,
    .address = video_fetch,
    .parse = video_category_rows,
    .paging = category_paging,
    .jump_label = "step11",
    .marker = "catalog\">",
    .message = "获取分类数据失败。",
    .found_focus = Focus::main_list,
};

}  // namespace

// Gives the text between the first left mark at or after start and the next right mark. With left
// title=" and right ", the text title="A" status="B" gives A. A missing left mark gives an empty
// string, so callers cannot tell it from an empty value.
std::string text_after_until(std::string_view text, std::string_view left, std::string_view right,
                             int start) {
  const int at = text_find(text, left, start);
  if (at < 0) return {};
  const int from = at + static_cast<int>(left.size());
  return cut_span(text, from, text_find(text, right, from));
}

Fetch video_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.charset = Charset::utf8;
  if (ascii_lower(text_left(fetch.url, 8)) == "https://") fetch.via = Fetch::Via::request;
  return fetch;
}

// Only the open mode fetches; the other modes work on the page text they were given. The host is
// checked before the fetch, and an empty result tells the caller to stop.
std::optional<std::string> video_page(ChannelStep& step, const StepInput& in) {
  if (in.mode != channel_mode::open) return in.page_text;
  if (!site_host_ready(step, in)) return std::nullopt;
  return fetch_page(step, video_fetch(in));
}

// Needs neither a page nor a host for its rows. It is the only list here that also turns the site
// search off and sets its own ending.
constinit const ListStep video_main_menu{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off, .search_site = Switch::off},
    .verb = "打开",
    .menu_before = everything_hidden,
    .source = no_page,
    .parse = main_menu_rows,
    .ending = Ending::mode2_only,
};

constinit const ListStep video_chart_menu{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = side_list_off,
    .verb = "打开",
    .menu_before = item_actions_hidden,
    .source = no_page,
    .parse = chart_menu_rows,
};

constinit const ListStep video_category_menu{
    .columns = category_menu_column,
    .header = Header::hidden,
    .controls = side_list_off,
    .verb = "打开",
    .menu_before = item_actions_hidden,
    .source = no_page,
    .parse = category_menu_rows,
};

// The marker is the tail of the text that video_chart_rows splits on, so a page without it has no
// rows to show. No paging is set for charts.
constinit const ListStep video_chart_list{
    .columns = chart_columns,
    .controls = side_list_off,
    .verb = "打开",
    .menu_before = item_actions_hidden,
    .address = video_fetch,
    .parse = video_chart_rows,
    .marker = "skey\"><a href=\"",
    .message = "获取榜单数据失败。",
};

// A chart row opens a portal search, not a work page. The address already carries its query, so
// "&curpage=1" is added to start at the first page; an href of "/s?q=a" would end as
// "/s?q=a&curpage=1".
Rows video_chart_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<span class=\"skey\"><a href=\"")) {
    const std::string href = cut_span(piece, 1, text_find(piece, "\""));
    Row row{text_after_until(piece, "\">", "</a>"),
            "‘6’【】<>{1}[step6]()" + in.host + href + "&curpage=1"};
    row.columns.push_back(text_after_until(piece, "stat\">", "</span>"));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Title and status come from attributes of the same link: title "A" and status "B" give "A【B】".
// Without a status the brackets stay, as "A【】". The entry leads to "[step4]", the work page.
Rows video_category_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<li class=\"p_link\"><a href=\"")) {
    const std::string href = cut_span(piece, 1, text_find(piece, "\""));
    const std::string title = text_after_until(piece, "title=\"", "\"");
    const std::string status = text_after_until(piece, "status=\"", "\"");
    rows.push_back({title, "‘6’【全网视频】!@@!#$$#<>{1}[step4](-1)" + in.host + href,
                    title + "【" + status + "】"});
  }
  return rows;
}

SideRows video_filter_rows(std::string_view page, const StepInput& in) {
  SideRows side;
  const int start = text_find(page, "catalog\">");
  const int end = text_find_last(page, ">更早</a></li>");
  if (start < 0 || end < 0) return side;
  // The end is the start of the last "更早" mark, so the cut goes 40 further to keep that link's
  // text and its "</a>" inside the region. If either mark is missing, the function has already
  // returned no filters.
  const std::string region = cut_span(page, start, end + 40);
  for (std::string_view piece : pieces_after(region, "<a href=\"")) {
    const int anchor = text_find(piece, "\">");
    // A filter leads back to "[step3]", so choosing one opens the same kind of list at the
    // filtered address. Entries and texts grow in step and share an index.
    side.entries.push_back("{1}[step3]()" + in.host + cut_span(piece, 1, anchor));
    side.texts.push_back(text_after_until(piece, "\">", "</a>"));
  }
  return side;
}

void video_category_list(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = video_page(step, in);
  if (!page) return;
  CutPage cut = cut_page(category_list, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  // The filters are added only after show_page, because category_list asks for the side list to be
  // cleared. A page that was not shown or had no match adds none.
  if (!show_page(step, category_list, cut) || !cut.found) return;
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  SideRows side = video_filter_rows(*page, in);
  step.change_list([&](ListModel&) {
    std::vector<std::string>& entries = host->row_array(RowArray::side_entries);
    // Assigning drops the filters of the previous page, even when this page has none. The first
    // filter, k = 0, then lands in element 1.
    entries.assign(1, std::string());  // side row r is element r + 1
    for (size_t k = 0; k < side.entries.size(); ++k) {
      entries.push_back(std::move(side.entries[k]));
      host->add_item(HostControl::超级列表框2, side.texts[k], 0);
    }
  });
}

// Category addresses carry their page number after underscores, as in "_____1.html".
void video_category_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::underscore);
}

// Search addresses carry theirs after an equals sign, as in the "&curpage=1" that video_chart_rows
// adds.
void video_search_jump(ChannelStep& step, const StepInput& in) {
  page_jump_by_equals(step, in);
}
