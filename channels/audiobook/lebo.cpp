// The music-radio site 百度乐播 (site 7): charts, categories and sub-categories of albums,
// album and sound searches, an album's paged episodes and its introduction, and the media
// address of an episode or a sound from the site's link service. Its pages are UTF-8; its
// lists page by the item offset after the last "=", with page jumps of their own.
#include "channels/audiobook/audio_book_item_action.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "output/play_controls.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"

namespace {

constexpr std::string_view albums_failed = "获取“百度乐播”专辑数据失败。";
// An album's entry opens step3 with empty brackets, while sound_head names step8 with danqu in the
// brackets, the place where lebo_episode_rows puts a row's number.
constexpr std::string_view album_head = "‘7’【百度乐播】!@@!#$$#{7}[step3]()";
constexpr std::string_view sound_head = "‘7’【百度乐播】!@@!#$$#{7}[step8](danqu)";

// The offsets of the paged lists: rows per page, and the first page's offset.
struct Offsets {
  int size;
  int first;
};
// These must agree with the starts written into the links. Album lists carry start=1, so their
// third page of 20 rows begins at 41; an album's episodes carry start=0, so their third page
// begins at 40; search pages of 10 begin at 1, 11 and 21.
constexpr Offsets album_offsets{20, 1}, search_offsets{10, 1}, episode_offsets{20, 0};

std::string nbsp_as_space(std::string_view text) {
  return text_replace(text, "&nbsp;", " ");
}

// The offset in the entry says where this page starts but not where the list ends, so whether a
// next page exists is read from the page's own 下一页 link.
PageLinks offset_links(std::string_view page, const StepInput& in, Offsets offsets) {
  return page_links(in.entry, page_rule::equals, text_contains(page, ">下一页</a>"), offsets.size,
                    offsets.first);
}
PageLinks album_pages(std::string_view page, const StepInput& in) {
  return offset_links(page, in, album_offsets);
}
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return offset_links(page, in, search_offsets);
}
PageLinks episode_pages(std::string_view page, const StepInput& in) {
  return offset_links(page, in, episode_offsets);
}

// A page of the site, as UTF-8; the category pages keep only their part before or after
// the first "col-line", the searches lose their highlighting.
Fetch site_fetch(std::string url) {
  Fetch fetch;
  fetch.url = std::move(url);
  fetch.charset = Charset::utf8;
  return fetch;
}
// Takes its address from the host and not from the entry, because the /tag address that home_rows
// writes has no fr=frame.
Fetch categories_fetch(const StepInput& in) {
  return site_fetch(in.host + "/tag?fr=frame");
}
Fetch page_fetch(const StepInput& in) {
  return site_fetch(entry_url(in.entry));
}
std::optional<std::string> before_col_line(ChannelStep& step, const StepInput&,
                                           const Fetch& fetch) {
  std::optional<std::string> page = fetch_page(step, fetch);
  // Adding the marker at the end gives text_before something to find, so a page without col-line
  // is kept whole.
  if (page) page = text_before(*page + "col-line", "col-line");
  return page;
}
std::optional<std::string> from_col_line(ChannelStep& step, const StepInput&, const Fetch& fetch) {
  std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return page;
  // A page without the marker gives -1 here and is kept whole, just as one that starts with it is.
  const int at = text_find(*page, "col-line");
  if (at > 0) *page = text_mid(*page, at);
  return page;
}
// The highlighting goes before any pattern runs, so the names captured from a result page hold no
// markup from it.
std::optional<std::string> search_page(ChannelStep& step, const StepInput&, const Fetch& fetch) {
  std::optional<std::string> page = fetch_page(step, fetch);
  if (page) page = without_highlight(*page);
  return page;
}

std::string home_source(const StepInput& in) {
  return in.host.address();
}
// The page argument is ignored, as the rows need nothing but the host. The address in the chart
// row is not read by chart_rows either, which builds its own three.
Rows home_rows(std::string_view, const StepInput& in) {
  return {{"榜单", "{7}[bangdan]()" + in.host +
                       "/top/%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE?limit=20&start=1"},
          {"分类", "{7}[fenlei]()" + in.host + "/tag"}};
}

// The three charts, as fixed lines of a name, "，" and an entry.
Rows chart_rows(std::string_view, const StepInput& in) {
  // The names between head and tail are already UTF-8 escapes, so they do not go through
  // tag_address. The tail's limit and start match album_offsets, on which the paging of the opened
  // list depends.
  const std::string head = "{7}[step2]()" + in.host + "/top/";
  const std::string tail = "?fr=frame&limit=20&start=1";
  // The loop below splits each line at the full-width comma, so a chart's name must not contain
  // one.
  const std::string lines[] = {
      "热播节目榜，" + head + "%E7%83%AD%E6%92%AD%E8%8A%82%E7%9B%AE" + tail,
      "新晋飙升榜，" + head + "%E6%96%B0%E6%99%8B%E9%A3%99%E5%8D%87" + tail,
      "女声人气榜，" + head + "%E5%A5%B3%E5%A3%B0%E4%BA%BA%E6%B0%94" + tail};
  Rows rows;
  for (const std::string& line : lines)
    rows.push_back({text_before(line, "，"), text_after(line, "，")});
  return rows;
}

// A category's address: its name, given in GBK, as UTF-8 escapes.
std::string tag_address(const StepInput& in, std::string_view name) {
  // The result ends in a query, so a caller can append more parameters with "&", as
  // subcategory_rows does.
  return in.host + "/tag/" + url_encode_utf8(name) + "?fr=frame";
}
Rows category_rows(std::string_view page, const StepInput& in) {
  // Group 1 is the name in the link up to its "?", group 2 the text shown. The address is rebuilt
  // from group 1, which drops whatever query the page's own link had.
  static const Pattern pattern("tag-item.+?/tag/(.+?)\\?.+?\">(.+?)</a>");
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2], "{7}[zifenlei]()" + tag_address(in, m[1])});
  // The row for all programmes is added only when categories were found. Added without that test,
  // it would make a page that matched nothing look like a filled list, and the step's failure
  // message would have no empty list to report.
  if (!rows.empty())
    rows.push_back(
        {"全部节目", "{7}[step5]()" + in.host + "/tag/all?fr=frame&sort=time&limit=20&start=1"});
  return rows;
}
Rows subcategory_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern("tag-item.+?/tag/(.+?)\\?.+?>(.+?)</a>");
  constexpr std::string_view order = "&sort=time&limit=20&start=1";
  // The first row stands for the whole category and reuses the entry's address. The order
  // parameters start with "&", which works because category_rows wrote that address with ?fr=frame
  // at its end.
  Rows rows{{"不限", "{7}[step5]()" + entry_url(in.entry) + std::string(order)}};
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2], "{7}[step5]()" + tag_address(in, m[1]) + std::string(order)});
  return rows;
}

// Each album pattern must keep this group order: link, name, statistic, announcer and, where
// description is true, the introduction. The cells swap groups 3 and 4 to follow the column
// headings. The link gets its parameters with "&", so it must already carry a query, and start=0
// matches episode_offsets.
Row album_row(const Pattern::Groups& m, const StepInput& in, bool description) {
  Row row{m[2], std::string(album_head) + in.host + m[1] + "&limit=20&start=0"};
  row.columns = {m[4], nbsp_as_space(m[3])};
  if (description) row.columns.push_back(m[5]);
  return row;
}
Rows albums_by(const Pattern& pattern, std::string_view page, const StepInput& in,
               bool description) {
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page)) rows.push_back(album_row(m, in, description));
  return rows;
}

using enum ListMenuItem;
// The lists of charts and categories.
constexpr MenuShown menu_page[] = {
    {open_with, false},  {play_all, false}, {details, false}, {ctrl_enter, false},
    {copy_title, false}, {copy_url, false}, {batch, false},   {add_to_favourites, false}};
constexpr MenuShown albums_hidden[] = {
    {open_with, false}, {play_all, false}, {ctrl_enter, false}, {copy_url, false}, {batch, false}};
constexpr MenuCaption album_caption[] = {{copy_title, "复制专辑名称"}};
constexpr MenuShown sounds_hidden[] = {{details, false}, {add_to_favourites, false}};
constexpr MenuShown episodes_hidden[] = {
    {details, false}, {add_to_favourites, false}, {delete_row, false}, {delete_all, false}};

constexpr Column one_column[] = {{"", 120}};
// The columns follow the cells of album_row: name, announcer, statistic. Charts have no fourth
// column, which is why lebo_chart_album_rows passes false for the description.
constexpr Column chart_columns[] = {{"专辑", 300}, {"播音", 120}, {"状态", 160}};
constexpr Column album_columns[] = {{"专辑", 300}, {"播音", 120}, {"状态", 110}, {"简介", 1000}};
constexpr Column sound_columns[] = {
    {"名称", 300}, {"播音", 120}, {"专辑", 200}, {"状态", 130}, {"时长", 100}};
constexpr Column episode_columns[] = {{"声音", 300}, {"更新", 110}, {"人气", 100}};

// Gives the common look of the charts, categories and sub-categories. Each caller still has to add
// its own source or address.
constexpr ListStep menu_list(Rows (*parse)(std::string_view, const StepInput&)) {
  return {.columns = one_column,
          .header = Header::hidden,
          .verb = "打开",
          .menu_before = menu_page,
          .parse = parse};
}

// The paging and the jump label set here belong together: both must count in album_offsets. A list
// with other offsets has to replace the two as a pair, as lebo_album_search does, or a jump would
// land on the wrong rows.
constexpr ListStep album_list(std::span<const Column> columns,
                              Rows (*parse)(std::string_view, const StepInput&)) {
  return {.columns = columns,
          .header = Header::shown,
          .verb = "打开",
          .captions = album_caption,
          .menu_before = albums_hidden,
          .menu_after = audio_book_menu::work_commands,
          .address = page_fetch,
          .parse = parse,
          .paging = album_pages,
          .jump_label = "step31",
          .message = albums_failed};
}

// The home step also sets up the search kinds of the search button.
void set_search_kinds(ChannelStep& step) {
  // Without a host there are no controls to fill, and lebo_site_home still goes on to show its
  // list.
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The old items are cleared first, so coming back to the home list does not add the two kinds
  // twice. The current item is set last, when there is an item 0 to choose.
  step.change_list([&](ListModel&) {
    host->clear_items(HostControl::搜索站点);
    host->add_item(HostControl::搜索站点, "搜专辑", 1);
    host->add_item(HostControl::搜索站点, "搜声音", 2);
    host->set_current(HostControl::搜索站点, 0);
  });
}

// The episode list opens an album at the page stored with it in the recent list or the
// favourites; its paging rows open the page they name.
std::string episode_link(const StepInput& in) {
  // The link starts as the entry itself, so an album without a stored page opens at the address it
  // was given.
  std::string link = in.entry;
  // A paging row is left out because its entry already names the page wanted; looking up the
  // stored page would take the user back to that one. Other modes keep the entry too.
  if (in.mode == channel_mode::open && in.display_name != page_row_name) {
    NoRows rows;
    ListPlace place{in.entry, link, rows};
    audio_bookmark(ItemState{}, place, 1);
  }
  return link;
}
// The end of the episode list in mode 1: the page opened is the list's link and the
// history's entry, then the episode heard last is marked (row 0 on a paging row).
void end_episode_list(ListModel& model) {
  // The same test as in episode_link: on a paging row the link is already the page just opened and
  // must not be replaced by the stored one.
  if (model.current_display_name != page_row_name) {
    NoRows rows;
    ListPlace place{model.current_entry, model.last_list_link, rows};
    audio_bookmark(ItemState{}, place, 1);
  }
  // This comes after the bookmark lookup, which can set last_list_link, so that the history
  // returns to the page really shown. The history may be empty, and then there is no top to
  // change.
  if (!model.history.empty()) model.history.top().entry = model.last_list_link;
  // On a paging row no episode is looked for, and the page is finished as an ordinary opened list.
  if (model.current_display_name != page_row_name)
    select_last_heard_episode(model);
  else
    model.finish_list_page(channel_mode::open);
}

// The sound of an episode row or a sound row, from the link service.
std::optional<Resolved> resolve_sound(ChannelStep& step, const StepInput& in) {
  // The sound's identifier: the entry's text after its last "/".
  const Fetch fetch =
      site_fetch(site_setting::audiobook_lebo_link,
                 "/lebo/selectlink?type=getSongFileLinkWithAdv&linktype=2&songids=" +
                     text_mid(in.entry, text_find_last(in.entry, "/") + 1));
  const std::optional<std::string> page = fetch_page(step, fetch);
  // No value means the request itself failed. An answer without a link is a different case and
  // goes on with an empty address, so that the caller can react to it.
  if (!page) return std::nullopt;
  const std::string address = lebo_file_link(*page);
  // When no link was found, the service's raw answer is kept as the page text in place of the
  // address.
  return Resolved{address, address.empty() ? *page : address};
}

constexpr ArticleStep introduction_step{
    .hand_over = ItemHandOver::none,
    .address = page_fetch,
    .cut = lebo_introduction_text,
    .failure_notice = "获取当前专辑简介内容失败。",
    .action = audio_book_introduction_action,
};

void jump(ChannelStep& step, const StepInput& in, Offsets offsets) {
  // Turns the page number typed by the user into an item offset. Page 4 of a search gives (4 - 1)
  // * 10 + 1 = 31, page 4 of an album's episodes (4 - 1) * 20 + 0 = 60.
  const double start = (number_of(in.page_number) - 1) * offsets.size + offsets.first;
  const bool changed = step.change_list([&](ListModel& model) {
    model.current_entry = link_for_page(model.last_list_link, page_rule::equals, start);
  });
  // The new entry must be in the model before the follow-up step opens it, so nothing is started
  // when the change was not made.
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}

}  // namespace

constinit const ListStep lebo_home{
    .columns = one_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off, .search_site = Switch::on, .filter = Switch::off},
    .verb = "打开",
    .menu_before = audio_book_menu::all_hidden,
    .source = home_source,
    .parse = home_rows,
    .ending = Ending::mode2_only,
};

// The step is built from menu_list and then adjusted inside a lambda that runs during compilation.
// constinit demands this, so everything used in it must stay constexpr.
constinit const ListStep lebo_charts = [] {
  ListStep def = menu_list(chart_rows);
  def.source = home_source;
  return def;
}();

// Reads the part of the page before col-line, while lebo_subcategories reads the part from there
// on. Both patterns begin with tag-item, so without the cut each would also pick up matches from
// the other part.
constinit const ListStep lebo_categories = [] {
  ListStep def = menu_list(category_rows);
  def.address = categories_fetch;
  def.fetch_with = before_col_line;
  def.message = albums_failed;
  return def;
}();

// It sets no message of its own; subcategory_rows returns at least the row 不限, even for a page
// without a match.
constinit const ListStep lebo_subcategories = [] {
  ListStep def = menu_list(subcategory_rows);
  def.address = page_fetch;
  def.fetch_with = from_col_line;
  return def;
}();

constinit const ListStep lebo_chart_albums = album_list(chart_columns, lebo_chart_album_rows);
constinit const ListStep lebo_category_albums = album_list(album_columns, lebo_category_album_rows);

// Starts from the album list and replaces what differs for a search: the fetch that strips
// highlighting, the paging in tens with its own jump label, and where the focus goes with and
// without results.
constinit const ListStep lebo_album_search = [] {
  ListStep def = album_list(album_columns, lebo_search_album_rows);
  def.fetch_with = search_page;
  def.paging = search_pages;
  def.jump_label = "step32";
  def.message = no_search_result;
  def.found_focus = Focus::main_list;
  def.empty_focus = Focus::search_box;
  return def;
}();

constinit const ListStep lebo_sound_search{
    .columns = sound_columns,
    .header = Header::shown,
    .verb = "播放",
    .captions = audio_book_menu::work_caption,
    .menu_before = sounds_hidden,
    .menu_after = audio_book_menu::episode_commands,
    .address = page_fetch,
    .fetch_with = search_page,
    .parse = lebo_sound_rows,
    .paging = search_pages,
    .jump_label = "step32",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The bookmark function runs at the end of the list and relies on the link that lebo_episodes has
// already chosen through episode_link.
constinit const ListStep lebo_episode_list{
    .columns = episode_columns,
    .header = Header::shown,
    .verb = "播放",
    .captions = audio_book_menu::work_caption,
    .menu_before = episodes_hidden,
    .menu_after = audio_book_menu::episode_commands,
    .address = page_fetch,
    .parse = lebo_episode_rows,
    .paging = episode_pages,
    .jump_label = "step33",
    .message = "获取“百度乐播”作品数据失败。",
    .ending = Ending::bookmark,
    .bookmark = end_episode_list,
};

Rows lebo_chart_album_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "info-wrapper.+?href=\"(.+?)\">(.+?)</a>.+?statistic\">(.+?)</div>.+?>主播：(.+?)</div>");
  return albums_by(pattern, page, in, false);
}

Rows lebo_category_album_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "album-name.+?href=\"(.+?)\">(.+?)</a>.+?statistic\">(.+?)</div>.+?>主播：(.+?)</"
      "div>.+?des\">(.+?)</div>");
  return albums_by(pattern, page, in, true);
}

// Here the announcer's name runs to the end of its line, whereas the chart and category pages
// close it with a div. The group order stays the one album_row expects.
Rows lebo_search_album_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "album-name\" href=\"(.+?)\">(.+?)</a>.+?statistic\">(.+?)</div>.+?>主播：(.+?)\\n.+?des\">(."
      "+?)</div>");
  return albums_by(pattern, page, in, true);
}

Rows lebo_sound_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "album-name.+?href=\"(.+?)\".+?>(.+?)</a>.+?statistic\">(.+?)</div>.+?<span>主播：(.+?)</"
      "span>.+?\">(.+?)</a>.+?<span>时长：(.+?)</span>");
  Rows rows;
  // The cells are reordered for sound_columns: announcer, album, statistic, length. The statistic
  // is group 3 on the page but the third cell after the name, with its non-breaking spaces turned
  // into plain ones.
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2],
                    std::string(sound_head) + in.host + m[1],
                    {},
                    {m[4], m[5], nbsp_as_space(m[3]), m[6]}});
  return rows;
}

Rows lebo_episode_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "data-sid=\"(.+?)\".+?title=\"(.+?)\".+?listen-number\">(.+?)次播放</span>.+?-time\">(.+?)</"
      "span>");
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page)) {
    // Taken before the row is added, so it is the row's place on this page counted from 0: the
    // first row's entry holds (0), the twentieth (19). The count starts again on each page.
    const std::string k = std::to_string(rows.size());
    rows.push_back(
        {m[2], "‘7’{7}[step8](" + k + ")" + in.host + "/song/" + m[1], {}, {m[4], m[3]}});
  }
  return rows;
}

Article lebo_introduction_text(std::string_view page) {
  Article article;
  // The last such element on the page is taken. The marker has 10 characters, and the 12 added
  // below also step over the quote and bracket that close the tag. Without the marker the article
  // stays empty.
  const int at = text_find_last(page, "class=\"des");
  if (at < 0) return article;
  const int first = at + 12;
  std::string text = cut_span(page, first, text_find(page, "</span>", first));
  // Line breaks are converted first; in the other order, the CR LF added after each full stop
  // would have its LF replaced again. A full stop that already ended a line is followed by a blank
  // line afterwards.
  text = text_replace(text, "\n", "\r\n");
  article.body = text_replace(text, "。", "。\r\n");
  return article;
}

// The answer is searched as plain text, not parsed as JSON, so the escaped slashes are undone by
// hand: a\/b becomes a/b. Without the marker the result is empty, which resolve_sound passes on as
// a link not found.
std::string lebo_file_link(std::string_view answer) {
  const int at = text_find(answer, "file_link\":\"");
  if (at < 0) return {};
  const int first = at + 12;
  return text_replace(cut_span(answer, first, text_find(answer, "\"", first)), "\\/", "/");
}

void lebo_site_home(ChannelStep& step, const StepInput& in) {
  set_search_kinds(step);
  run_list_step(step, lebo_home, in);
}

void lebo_episodes(ChannelStep& step, const StepInput& in) {
  // The input is copied because only the entry changes; mode and display name must reach the list
  // step as they came.
  StepInput at = in;
  at.entry = episode_link(in);
  run_list_step(step, lebo_episode_list, at);
}

void lebo_album_page_jump(ChannelStep& step, const StepInput& in) {
  jump(step, in, album_offsets);
}
void lebo_search_page_jump(ChannelStep& step, const StepInput& in) {
  jump(step, in, search_offsets);
}
void lebo_episode_page_jump(ChannelStep& step, const StepInput& in) {
  jump(step, in, episode_offsets);
}

void lebo_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction_step, in);
}

void lebo_play(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_sound);
}

void lebo_play_sound(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // The title and the selected row are set before the sound is looked up. If this change is not
  // made, no request is sent.
  if (!step.change_list([&](ListModel& model) {
        if (host) host->item_state().item_title = in.display_name;
        model.main_list_item_changed();
      }))
    return;
  const std::optional<Resolved> found = resolve_sound(step, in);
  if (!found) return;
  if (!step.change_list([&](ListModel& model) { model.page_text = found->page_text; })) return;
  // An empty address means the service answered without a link, so the user is asked about the
  // browser. A failed request has already returned above and does not reach this question.
  if (found->address.empty())
    item_not_found(step, in.mode, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？",
                   channel_mode::continuous_reading);
  else
    act_on_single_sound(step, in.mode, found->address, in.display_name);
}
