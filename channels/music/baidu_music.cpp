// Site {1}: charts, categories, albums, singers, the searches, lyrics and the song links
// of its song-link service.
#include <mutex>

#include "channels/frame/article_step.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/frame/text_item_action.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/script/script.h"

namespace {

constexpr std::string_view dq = "\"";
constexpr std::string_view works_failed = "获取“百度音乐”作品数据失败。";
constexpr std::string_view albums_failed = "获取“百度音乐”专辑数据失败。";
// Entries with this prefix are opened by song_step. The address after it must hold "/song/" and
// the id, because song_id cuts the id out of it again.
constexpr std::string_view song_prefix = "{1}[step7]()";
// Followed by an album address it opens album_songs_step. Rows for which no album link is known
// pass the bare prefix to add_singer_and_album.
constexpr std::string_view album_prefix = "{1}[zhuanjiqumu]()";

using enum ListMenuItem;
// The two menus differ in their last item: the chart names a singer beside each song, while the
// singer's own list names the album there.
constexpr auto song_page_with_singer = only_shown(std::array{
    open_with, open_in_program, open_alternate, open_in_browser, play_all, details, copy_title,
    copy_url, batch, ctrl_enter, ctrl_shift_enter, add_to_favourites, singer});
constexpr auto song_page_with_album = only_shown(std::array{
    open_with, open_in_program, open_alternate, open_in_browser, play_all, details, copy_title,
    copy_url, batch, ctrl_enter, ctrl_shift_enter, add_to_favourites, album});

// The name the site's song rows carry in their singer field, taken when a singer or an
// album is opened (from the singer names beside the rows, where column 1 names them).
struct SiteState {
  // Guards singer. take_singer_from_row writes under it and current_singer reads under it.
  std::mutex lock;
  // Empty until a first singer or album is opened; afterwards it keeps the last name taken until
  // another one replaces it.
  std::string singer;
};
SiteState& state() {
  // Built on the first call and kept for the life of the process, so all steps share one name.
  static SiteState s;
  return s;
}
std::string current_singer() {
  // The return value is copied while the lock is held, so a later change of the name can't touch
  // the caller's string.
  std::lock_guard guard(state().lock);
  return state().singer;
}

// The site address: scheme and host, from the host name of [hosts].
std::string site_of(const StepInput& in) {
  return in.host.address();
}
std::string host_name_of(const StepInput& in) {
  return in.host.name();
}
std::string file_site_of() {
  // A separate setting from the site's own host. song_offers calls step_site_address for the same
  // setting before it uses this.
  return site_address(site_setting::music1_files);
}

// The text after the marker up to the next DQ.
std::string quoted_after(std::string_view text, std::string_view marker) {
  return text_between(text, marker, dq);
}

// The singers of a singer part: its "title=" values, links to searches (and, where asked,
// ticket offers) left out, joined with ",".
std::string singers_of(std::string_view part, bool skip_tickets) {
  std::string joined;
  // For example, title="A", title="搜索B" and title="C" in one part give "A,C".
  for (std::string_view piece : pieces_after(part, "title=\"")) {
    // The added quote makes sure there is a delimiter, so a piece that is cut off before its
    // closing quote still gives its text.
    const std::string name = text_before(std::string(piece) + "\"", dq);
    if (name.starts_with("搜索")) continue;
    // The chart passes true here; the song search passes false and keeps such titles.
    if (skip_tickets && text_contains(name, "演唱会门票，")) continue;
    if (!joined.empty()) joined += ",";
    joined += name;
  }
  return joined;
}
std::string with_singer(std::string_view singers, std::string_view entry) {
  // Singers "A,B" and the entry "{1}[step7]()x" give "‘5’<A,B>【百度音乐】!@@!{1}[step7]()x". Empty
  // singers leave "<>" in place.
  return "‘5’<" + std::string(singers) + ">【百度音乐】!@@!" + std::string(entry);
}

// A page of rows with their singer and album elements.
struct ListsPage {
  Rows rows;
  // When set, run_lists_step calls add_singer_names on the rows. The singer's own song and album
  // lists leave it false, because their column 1 holds the album or the release date.
  bool singer_column = false;  // column 1 of the rows names their singers
};
using ListsParse = ListsPage (*)(std::string_view page, const StepInput& in);

// The page as the site's steps read it: fetched as UTF-8 in mode 1, else the page on show;
// prepared before it is stored and again before it is cut.
struct ListsStep {
  ListStep list;
  ListsParse parse = nullptr;
  // Applied to a freshly fetched page only; its result is what gets handed on as the fetched page.
  std::string (*store)(std::string page) = nullptr;
  // Applied at every cut, to a fetched page and to the page on show alike, so it has to work on
  // text that store has already been through.
  std::string (*read)(std::string page) = nullptr;
  // Compared with the entry, not with the page. One definition can so serve a search and a plain
  // list: song_search_step runs for [step5] and [step6], and an entry with "[step6](" gets the
  // no-result treatment.
  std::string_view search_failure = {};  // the list link that makes a failure a no-result
};

// Reads the page, prepares it, lets def.parse cut it into rows and shows them. A missing page ends
// the step before anything is shown; a page without the marker skips the parser and reaches
// show_page with found false and no rows.
void run_lists_step(ChannelStep& step, const ListsStep& def, const StepInput& in) {
  std::optional<ListPage> read = read_step_page(step, in, utf8_entry_fetch);
  if (!read) return;
  std::optional<std::string> stored;
  // read->text is moved once at most: into stored when the page was fetched, otherwise into page
  // on the next line.
  if (read->fetched) stored = def.store ? def.store(std::move(read->text)) : std::move(read->text);
  // A copy of stored, because read may change the page while the stored form must stay as it is
  // for cut.fetched.
  std::string page = stored ? *stored : std::move(read->text);
  if (def.read) page = def.read(std::move(page));
  // A copy, since def is shared by all runs and the message and focus below depend on the entry of
  // this run.
  ListStep list = def.list;
  list.beside = singer_album_and_names;
  const bool search = !def.search_failure.empty() && text_contains(in.entry, def.search_failure);
  if (search) {
    list.message = no_search_result;
    list.found_focus = Focus::main_list;
    list.empty_focus = Focus::search_box;
  }
  ListsPage lists;
  CutPage cut;
  // The marker is looked for in the page after def.read, so markers are written as they appear in
  // the decoded or cleaned text.
  cut.found = page_has_marker(list, page);
  if (cut.found) {
    lists = def.parse(page, in);
    cut.rows = std::move(lists.rows);
    // Checked a second time now that the rows are known.
    cut.found = page_holds(list, page, cut.rows);
  }
  // Stays empty when the page on show was read again, which tells show_page that there is no new
  // page.
  cut.fetched = std::move(stored);
  // Has to come after the parser's rows were moved into cut.rows, and before they are shown.
  if (lists.singer_column) add_singer_names(cut.rows);
  show_page(step, list, cut);
}

// "<em>" out before the page is stored, "</em>" before it is cut.
std::string without_em(std::string page) {
  // The parsers cut names at fixed tags, so emphasis tags inside a name would end up in the row.
  return text_replace(page, "<em>", "");
}
std::string without_em_end(std::string page) {
  // The stored page still holds "</em>", so this has to run again whenever the page on show is
  // read.
  return text_replace(page, "</em>", "");
}

// The page decoded as unescape('<page>') decodes it. Where a quote, a line break or a
// final backslash would end that literal early, the page is unescaped as it stands, so
// that no text of the page changes what is decoded.
std::string unescaped(std::string page) {
  // The script decoding works on UTF-16, so the GBK bytes are widened first and narrowed again at
  // the end.
  const std::u16string text = platform::to_utf16(page, platform::cp_gbk);
  // As a script literal, "\/album\/" becomes "/album/", and unescape then turns "%3Ca%3E" into
  // "<a>". An empty result means that the page can't stand inside the quotes.
  const std::optional<std::u16string> decoded = platform::eval_unescape_literal(text);
  return platform::from_utf16(decoded ? *decoded : platform::jscript_unescape(text),
                              platform::cp_gbk);
}

// The next and previous links of the site's page navigator.
PageLinks navigator_links(std::string_view page, std::string_view head, std::string_view next_text,
                          std::string_view previous_text) {
  // This run goes before the single tabs do; with the tabs removed first, its four spaces would
  // stay behind and split the text searched for below.
  std::string t = text_replace(page, "\t    \t", "");
  // Joins a link text to the tag before it. ">", a line feed, four spaces, two tabs and "下一页"
  // become ">下一页" once the tabs are gone too.
  t = text_replace(t, "\n    ", "");
  const int hook = text_find(t, "page-navigator-hook");
  // A page without a navigator gives two empty links.
  if (hook < 1) return {};
  t = text_right(t, hook);
  t = text_replace(t, "\t", "");
  const auto link_before = [&](std::string_view text) -> std::string {
    const int at = text_find(t, text);
    if (at < 1) return {};
    // Searches backwards from the link text, so the href found is the nearest one before it and
    // not that of an earlier page number.
    const int href = text_find_last(t, "href=\"", at);
    if (href < 1) return {};
    // The 6 is the length of href=" so the link starts right behind the quote.
    const std::string link = text_before(text_mid(t, href + 6) + "\"", dq);
    // The href is HTML text while the entry needs a plain address: "/s?key=a&amp;start=20" becomes
    // "/s?key=a&start=20" behind head.
    return std::string(head) + text_replace(link, "&amp;", "&");
  };
  return {link_before(next_text), link_before(previous_text)};
}
// label names the step that opens the next and previous pages, jump the one that asks for a page
// number. Callers add these rows last and only when the page gave rows, so an empty result stays
// empty.
void add_navigator_rows(Rows& rows, std::string_view page, const StepInput& in,
                        std::string_view label, std::string_view jump,
                        std::string_view previous_text = "&lt;上一页</a>") {
  append_paging_rows(rows,
                     navigator_links(page, "{1}[" + std::string(label) + "]()" + site_of(in),
                                     ">下一页&gt;</a>", previous_text),
                     1, jump);
}

// Offset paging of the singer's lists: the offset after the last "=" of the link.
void add_offset_rows(Rows& rows, const StepInput& in, int full, int step_size,
                     std::string_view jump) {
  // Takes the position from the address, not from the page. With "…&start=40", full 25 and
  // step_size 20, a page of 25 songs gets a next row with "start=60" and a previous row with
  // "start=20".
  const std::string link = entry_url(in.entry);
  // Both singer lists come here; the entry tells which label their paging rows must carry.
  const std::string label = text_contains(in.entry, "[step12]") ? "[step12]" : "[step15]";
  const int at = text_find_last(link, "=");
  const double offset = at < 0 ? 0 : number_of(text_mid(link, at + 1));
  // text_left keeps the link up to and including the "=", so a new number can be put straight
  // behind it.
  const std::string head = "$111${1}" + label + "()" + text_left(link, at);
  const std::string name(page_row_name);
  // Counted before any paging row goes in, and so the caller must have added all its songs or
  // albums but nothing else.
  const int count = static_cast<int>(rows.size());
  if (count == full) rows.push_back({name, head + number_text(offset + step_size), "下一页", {}});
  // On the first page the offset is 0, so there is no previous row.
  if (number_at_least(offset, 2))
    rows.push_back({name, head + number_text(offset - step_size), "上一页", {}});
  rows.push_back({name, "$111${1}[" + std::string(jump) + "]()fanyezhuanyong", "输入页数跳转", {}});
}

// 1. Site home.
void site_home(ChannelStep& step, const StepInput& in) {
  const std::string site = site_of(in);
  const std::string lines[] = {"榜单，$111${1}[step2]()" + site + "/top",
                               "分类，{1}[step3]()" + site + "/tag", "专辑，$111${1}[step9]()"};
  // The views point into lines, which therefore has to outlive the call below.
  const std::string_view views[] = {lines[0], lines[1], lines[2]};
  music_site_home(step, in, 100, views);
}

// 2. Charts menu.
void charts_menu(ChannelStep& step, const StepInput& in) {
  // The menu's lines get the label of the chart songs step, so choosing a chart runs chart_step.
  music_static_menu(step, in, "‘5’{1}[bangdanxiangmu]()");
}

// 3. Categories.
Rows category_rows(std::string_view page, const StepInput& in) {
  // Positions from text_find start at 1, hence first - 1 for substr. The cut relies on the page
  // holding "<h2", which is also the marker of the list.
  const int first = text_find(page, "<h2");
  const int last = text_find_last(page, ">主打榜单</dt>");
  const std::string part =
      last > first ? cut_span(page, first, last) : std::string(page.substr(first - 1));
  const std::string radio = site_host(site_setting::music1_radio).name();
  Rows rows;
  for (std::string_view piece : pieces_after(part, "a href=\"")) {
    // Links to the radio host are no categories. The test for an empty name keeps an unset host
    // from being looked for in the pieces.
    if (!radio.empty() && text_contains(piece, radio)) continue;
    const std::string name = text_between(piece, ">", "</a>");
    // A piece starts right behind href=" so its text up to the next quote is the path.
    const std::string path = text_before(std::string(piece) + "\"", dq);
    rows.push_back({name, "{1}[step5]()" + site_of(in) + path, {}, {}});
  }
  return rows;
}
constexpr Column one_150[] = {{"", 150}};
constexpr ListStep categories{.columns = one_150,
                              .header = Header::hidden,
                              .verb = "打开",
                              .menu_before = music_menu::menu_page,
                              .address = utf8_entry_fetch,
                              .parse = category_rows,
                              .marker = "<h2",
                              .message = "获取“百度音乐”分类数据失败。"};

// 4. Album regions.
std::string regions_source(const StepInput&) {
  // region_rows builds its rows from a fixed table and ignores the page, so any fixed text will do
  // here.
  return "regions";
}
Rows region_rows(std::string_view, const StepInput& in) {
  const std::string site = site_of(in);
  constexpr std::pair<std::string_view, std::string_view> regions[] = {{"新碟首发", "shoufa"},
                                                                       {"华语", "cn"},
                                                                       {"欧美", "western"},
                                                                       {"日韩", "jpkr"},
                                                                       {"其他", "other"}};
  Rows rows;
  // "华语" becomes "{1}[step10]()", the site address and "/album/cn?order=time&style=all", which
  // album_lists_step then reads.
  for (const auto& [name, path] : regions)
    rows.push_back(
        {std::string(name),
         "{1}[step10]()" + site + "/album/" + std::string(path) + "?order=time&style=all",
         {},
         {}});
  return rows;
}
constexpr ListStep album_regions{.columns = one_150,
                                 .header = Header::hidden,
                                 .verb = "打开",
                                 .menu_before = music_menu::menu_page,
                                 .source = regions_source,
                                 .parse = region_rows};

// 5. Chart songs.
ListsPage chart_songs(std::string_view page, const StepInput& in) {
  // Group 1 is the song id, group 2 the title, and group 3 runs from "singer" to the first
  // "checkbox" after it, which keeps the next song's singers out. Being static, the pattern is
  // compiled once.
  static const Pattern pattern(
      "&quot;id&quot;:&quot;(\\d+?)&quot;.+?song-title.+?\">(.+?)</a>.+?(singer.+?)checkbox", true);
  ListsPage out;
  out.singer_column = true;
  for (const Pattern::Groups& m : pattern.all(page)) {
    const std::string& part = m[3];
    const std::string singers = singers_of(part, true);
    const std::string artist = text_between(part, "href=\"", dq);
    // The singers stand in the entry as well as in column 1, so the song still carries them when
    // it is used outside this list.
    out.rows.push_back(
        {m[2],
         with_singer(singers, std::string(song_prefix) + site_of(in) + "/song/" + m[1]),
         {},
         {singers}});
    add_singer_and_album(
        out.rows.back(),
        singer_element(1, "step14", text_contains(artist, "/artist/") ? site_of(in) + artist : ""),
        std::string(album_prefix));
  }
  return out;
}
constexpr Column song_singer[] = {{"歌曲", 360}, {"歌手", 200}};
const ListsStep chart_step{.list = {.columns = song_singer,
                                    .captions = music_menu::song_captions,
                                    .menu_after = song_page_with_singer,
                                    .marker = "{&quot;id&quot;:&quot;",
                                    .marker_ignores_case = true,
                                    .message = works_failed},
                           .parse = chart_songs};

// 6. Singer home.
void take_singer_from_row(ChannelStep& step, const StepInput& in) {
  // In other modes no singer or album is being opened, so the remembered name must stay.
  if (in.mode != channel_mode::open) return;
  ChannelHost* host = step.host();
  step.change_list([&](ListModel& model) {
    const int row = model.view().selected_row();
    // The state lock is taken inside change_list. Keep that order: current_singer holds the lock
    // for its copy alone and never changes the list under it.
    std::lock_guard guard(state().lock);
    const size_t names = host ? host->row_array(RowArray::singer_names).size() : 0;
    // The names beside the rows are used if the array is longer than row + 1, so row 0 needs at
    // least two elements. A null host counts as size 0, which also keeps *host from being reached.
    if (row >= 0 && static_cast<size_t>(row) + 1 < names)
      state().singer = beside_row(*host, RowArray::singer_names, row);
    else if (row >= 0 && row < model.row_count())
      state().singer = entry_auxiliary(model.row_entries()[static_cast<size_t>(row)]);
  });
}
Rows singer_home_rows(std::string_view page, const StepInput& in) {
  // The id is read from the page, not from the entry, because both lists are asked for by this
  // number.
  const std::string uid = quoted_after(page, "ting_uid=\"");
  const std::string base = host_name_of(in) + "/data/user/";
  // "start=0" has to remain the last parameter: add_offset_rows reads the number behind the last
  // "=" of the address and writes the next offset there.
  return {
      {"TA的歌曲", "$111${1}[step12]()" + base + "getsongs?ting_uid=" + uid + "&start=0", {}, {}},
      {"TA的专辑", "$111${1}[step15]()" + base + "getalbums?ting_uid=" + uid + "&start=0", {}, {}}};
}
constexpr Column one_130[] = {{"", 130}};
constexpr ListStep singer_home_list{.columns = one_130,
                                    .header = Header::hidden,
                                    .verb = "打开",
                                    .menu_before = music_menu::menu_page,
                                    .address = utf8_entry_fetch,
                                    .parse = singer_home_rows,
                                    .marker = "ting_uid=\"",
                                    .message = "获取当前歌手作品数据失败。"};
void singer_home(ChannelStep& step, const StepInput& in) {
  // Comes first because run_list_step replaces the list whose selected row names the singer.
  take_singer_from_row(step, in);
  run_list_step(step, singer_home_list, in);
}

// 7. Singer songs.
ListsPage singer_songs(std::string_view page, const StepInput& in) {
  ListsPage out;
  // The rows get the name taken on the singer's home, not one cut from this page.
  const std::string singer = current_singer();
  for (std::string_view piece : pieces_after(page, "&quot;id&quot;:&quot;")) {
    const int link = text_find(piece, ";'><a href=\"");
    const std::string name = link < 0 ? std::string() : text_between(piece, "\">", "</a>", link);
    // The separator ends where the id begins, so the id is the text up to the next "&quot;"; the
    // added one covers a piece that has none.
    const std::string id = text_before(std::string(piece) + "&quot;", "&quot;");
    out.rows.push_back({name,
                        with_singer(singer, std::string(song_prefix) + site_of(in) + "/song/" + id),
                        {},
                        {""}});
    const int album = text_find(piece, "\"/album/");
    if (album > 0) {
      // The 8 is the length of "/album/ with its leading quote. From "/album/12" title="X" the
      // rest starts at 12, which gives the link "/album/12" and the column "X".
      const std::string rest = text_mid(piece, album + 8);
      add_singer_and_album(
          out.rows.back(), singer_element(1, "step14", ""),
          album_element(1, site_of(in) + "/album/" + text_before(rest + "\"", dq)));
      // Replaces the empty column set above; a song without an album link keeps it empty.
      out.rows.back().columns[0] = quoted_after(rest, "title=\"");
    } else {
      add_singer_and_album(out.rows.back(), singer_element(1, "step14", ""),
                           std::string(album_prefix));
    }
  }
  // Added after the last song, since the row count is compared with 25 to decide on a next page.
  add_offset_rows(out.rows, in, 25, 20, "step31");
  return out;
}
constexpr Column song_album[] = {{"歌曲", 360}, {"专辑", 250}};
// There is no store here, so the page is kept in its escaped form and decoded afresh by read each
// time it is cut.
const ListsStep singer_songs_step{.list = {.columns = song_album,
                                           .captions = music_menu::song_captions,
                                           .menu_after = song_page_with_album,
                                           .marker = ";'><a href=\"",
                                           .marker_ignores_case = true,
                                           .message = works_failed},
                                  .parse = singer_songs,
                                  .read = unescaped};

// 8. Singer albums.
ListsPage singer_albums(std::string_view page, const StepInput& in) {
  ListsPage out;
  // The separator ends inside the title attribute, so a piece begins with the album's name, and
  // its link is the first href after that.
  for (std::string_view piece : pieces_after(page, "<h4><a title=\"")) {
    const std::string text(piece);
    out.rows.push_back(
        {text_before(text + "\"", dq),
         std::string(album_prefix) + site_of(in) + quoted_after(text, "href=\""),
         {},
         {text_between(text, "time\">", "</"), text_between(text, "company\">", "</")}});
    add_singer_and_album(out.rows.back(), singer_element(1, "step14", ""),
                         std::string(album_prefix));
  }
  // Ten albums fill a page: with "start=10" and ten rows the next page starts at 20 and the
  // previous one at 0.
  add_offset_rows(out.rows, in, 10, 10, "step32");
  return out;
}
constexpr Column album_time_company[] = {{"专辑", 360}, {"发行时间", 120}, {"发行公司", 120}};
const ListsStep singer_albums_step{.list = {.columns = album_time_company,
                                            .captions = music_menu::album_captions,
                                            .menu_after = music_menu::album_page,
                                            .marker = "<h4><a title=\"",
                                            .marker_ignores_case = true,
                                            .message = albums_failed},
                                   .parse = singer_albums,
                                   .read = unescaped};

// 9. Album songs.
Rows album_songs(std::string_view page, const StepInput& in) {
  // Read after album_songs_step has decided whether to take a new name, so the songs carry the
  // singer of the album just opened.
  const std::string singer = current_singer();
  Rows rows;
  for (std::string_view piece : pieces_after(page, "data-musicicon='{&quot;id&quot;:&quot;")) {
    // The name is the link text behind the first "/song" of the piece; without such a link the row
    // keeps an empty name.
    const int song = text_find(piece, "/song");
    const std::string name = song < 0 ? std::string() : text_between(piece, "\">", "</a>", song);
    const std::string id = text_before(std::string(piece) + "&quot;", "&quot;");
    rows.push_back({name,
                    with_singer(singer, std::string(song_prefix) + site_of(in) + "/song/" + id),
                    {},
                    {}});
  }
  return rows;
}
constexpr Column one_360[] = {{"", 360}};
constexpr ListStep album_songs_list{.columns = one_360,
                                    .header = Header::hidden,
                                    .captions = music_menu::song_captions,
                                    .menu_after = music_menu::song_page,
                                    .address = utf8_entry_fetch,
                                    .parse = album_songs,
                                    .marker = "index-num index-hook",
                                    .marker_ignores_case = true,
                                    .message = works_failed};
void album_songs_step(ChannelStep& step, const StepInput& in) {
  // Column 1 names the singers on the lists of songs and albums found by chart, category
  // and search; the singer's own lists keep the name taken on the singer's home.
  std::string last_link;
  // Copied out of the model, so the decision below is made after change_list has returned.
  step.change_list([&](ListModel& model) { last_link = model.last_list_link; });
  const bool singer_column = !text_contains(last_link, "[step12]") &&
                             !text_contains(last_link, "[step15]") &&
                             !text_contains(last_link, "[step14]");
  // Must run before the album's songs replace the list. After "[step15]", a singer's own albums,
  // it is skipped and the songs keep that singer's name.
  if (singer_column) take_singer_from_row(step, in);
  run_list_step(step, album_songs_list, in);
}

// 10. Album lists; 3. album search.
ListsPage album_rows(std::string_view page, const StepInput& in, std::string_view separator,
                     std::string_view label, std::string_view previous_text) {
  ListsPage out;
  out.singer_column = true;
  for (std::string_view piece : pieces_after(page, separator)) {
    const std::string text(piece);
    const bool search = label == "step11";
    // The search separator already ends in href=" so the piece starts with the link; the other
    // separator stops before it, and the href has to be found first.
    const std::string href = search ? text_before(text + "\"", dq) : quoted_after(text, "href=\"");
    const int from = search ? 1 : text_find(text, "href=\"");
    const std::string name = from < 1 ? std::string() : text_between(text, "\">", "</a>", from);
    const int author = text_find(text, "author_list\" title=\"");
    const std::string singer = quoted_after(text, "author_list\" title=\"");
    // The 20 is the length of author_list" title=" and moves the search to the singer's name, so
    // the href found is the one after it and not the album's.
    const std::string singer_page =
        author < 1 ? std::string() : text_between(text, "href=\"", dq, author + 20);
    Row row{name, std::string(album_prefix) + site_of(in) + href, {}, {singer}};
    row.columns.push_back(text_between(text, "class=\"time\">", "</span"));
    if (search)
      row.columns.push_back(
          text_between(text, "\">", "</span", std::max(1, text_find(text, "class=\"company"))));
    if (search && !text_contains(text, "class=\"company")) row.columns.back().clear();
    // An empty singer_page must stay empty; putting the site address before it would make a link
    // to the site's front page.
    add_singer_and_album(
        row, singer_element(1, "step14", singer_page.empty() ? "" : site_of(in) + singer_page),
        std::string(album_prefix));
    out.rows.push_back(std::move(row));
  }
  if (!out.rows.empty()) add_navigator_rows(out.rows, page, in, label, "step32", previous_text);
  return out;
}
ListsPage album_lists(std::string_view page, const StepInput& in) {
  return album_rows(page, in, "<h4><a", "step10", "&lt;上一页</a>");
}
constexpr Column album_singer_time[] = {{"专辑", 360}, {"歌手", 200}, {"发行时间", 200}};
const ListsStep album_lists_step{.list = {.columns = album_singer_time,
                                          .verb = "打开",
                                          .captions = music_menu::album_captions,
                                          .menu_after = music_menu::album_page_with_singer,
                                          .message = albums_failed},
                                 .parse = album_lists};
ListsPage album_search(std::string_view page, const StepInput& in) {
  // The search page writes its previous link with one more ">" before the text than the album
  // lists do.
  return album_rows(page, in, "<h4><a href=\"", "step11", ">&lt;上一页</a>");
}
constexpr Column album_search_columns[] = {
    {"专辑", 360}, {"歌手", 200}, {"发行时间", 100}, {"发行公司", 200}};
// No message is set, because entries with "[step11](" match search_failure and get
// no_search_result.
const ListsStep album_search_step{.list = {.columns = album_search_columns,
                                           .captions = music_menu::album_captions,
                                           .menu_after = music_menu::album_page_with_singer,
                                           .marker = "<h4><a href=",
                                           .marker_ignores_case = true},
                                  .parse = album_search,
                                  .store = without_em,
                                  .read = without_em_end,
                                  .search_failure = "[step11]("};

// 1. Category songs and song search.
ListsPage song_search(std::string_view page, const StepInput& in) {
  ListsPage out;
  out.singer_column = true;
  const std::string site = site_of(in);
  for (std::string_view piece : pieces_after(page, "&quot;sid&quot;:")) {
    const std::string text(piece);
    const int song = text_find(text, "/song/");
    // A piece without a song link gives no row, so row numbers needn't match piece numbers here.
    if (song < 1) continue;
    const int open = text_find(text, "'>", song);
    const std::string name =
        open < 1 ? std::string() : text_before(text_mid(text, open + 2) + "</a>", "</a>");
    // The id may come with or without quotes: both "&quot;12&quot;," and "12," give "12".
    const std::string id = text_replace(text_before(text + ",", ","), "&quot;", "");
    const int singer_at = text_find(text, "class=\"singer");
    std::string part;
    if (singer_at > 0) {
      int end = text_find(text, "album-title", singer_at);
      // The singer part ends at the album title, at "hot-info" where there is no album, or at the
      // end of the piece. Without this limit the album's title attribute would be joined to the
      // singers.
      if (end < 1) end = text_find(text, "hot-info", singer_at);
      part = end > 0 ? cut_span(text, singer_at, end) : text_mid(text, singer_at);
    }
    const std::string singers = singers_of(part, false);
    // With no singer part, part is empty and so are the singers and the singer page.
    const std::string artist = text_between(part, "href=\"", dq);
    const std::string singer_page =
        singer_element(1, "step14", text_contains(artist, "/data/artist/") ? site + artist : "");
    Row row{name,
            with_singer(singers, std::string(song_prefix) + site + "/song/" + id),
            {},
            {singers, ""}};
    const int album = text_find(text, "\"/album/");
    if (album > 0) {
      const std::string rest = text_mid(text, album + 8);
      add_singer_and_album(row, singer_page,
                           album_element(1, site + "/album/" + text_before(rest + "\"", dq)));
      const std::string title = quoted_after(rest, "title=\"");
      const int close = text_find(rest, "</a>"), at = text_find(rest, "title=\"");
      // The title is used only if it stands before the link's closing tag; a later one belongs to
      // another element, and the column then stays empty.
      if (at > 0 && (close < 1 || at < close)) row.columns[1] = title;
    } else {
      add_singer_and_album(row, singer_page, std::string(album_prefix));
    }
    out.rows.push_back(std::move(row));
  }
  // Further pages open as [step6] even when this one was opened as [step5]; both labels run
  // song_search_step.
  if (!out.rows.empty()) add_navigator_rows(out.rows, page, in, "step6", "step31");
  return out;
}
constexpr Column song_singer_album[] = {{"歌曲", 300}, {"歌手", 200}, {"专辑", 250}};
const ListsStep song_search_step{.list = {.columns = song_singer_album,
                                          .captions = music_menu::song_captions,
                                          .menu_after = music_menu::song_page_with_singer_and_album,
                                          .marker = "index-num index-hook",
                                          .marker_ignores_case = true,
                                          .message = works_failed},
                                 .parse = song_search,
                                 .store = without_em,
                                 .read = without_em_end,
                                 .search_failure = "[step6]("};

// 4. Lyric search.
ListsPage lyric_search(std::string_view page, const StepInput& in) {
  ListsPage out;
  out.singer_column = true;
  const std::string site = site_of(in);
  // Text behind the body can hold "song-title" too and would add rows that are no songs.
  const std::string body =
      text_contains(page, "</body>") ? text_before(page, "</body>") : std::string(page);
  // Every piece must give exactly one row, in page order: lyric_text finds its lyrics by using the
  // row number as the piece number. Don't skip a piece here.
  for (std::string_view piece : pieces_after(body, "song-title")) {
    const std::string text(piece);
    Row row{text_between(text, "title=\"", "\">"),
            "‘5’{1}[step8]()" + site + text_between(text, "'href':'", "' }"),
            {},
            {"", ""}};
    const int artist = text_find(text, "artist-title");
    std::string singer_page;
    if (artist > 0) {
      const int title = text_find(text, "title=\"", artist);
      // The search starts at the artist block, since the first title of the piece is the song's
      // own.
      row.columns[0] = text_between(text, "title=\"", "\">", artist);
      if (title > 0) singer_page = text_between(text, "href=\"", dq, title);
    }
    const std::string singer =
        singer_element(1, "step14", singer_page.empty() ? std::string() : site + singer_page);
    // The closing "》" before a tag shows that the piece names an album.
    if (text_contains(text, "》</")) {
      const int from = text_find(text, "class=\"album-title");
      const int to = from > 0 ? text_find(text, "fun-icon", from) : -1;
      const std::string part =
          from > 0 ? (to > 0 ? cut_span(text, from, to) : text_mid(text, from)) : std::string();
      // An unreleased album has no title attribute to read, so the plain text up to "</span>" is
      // taken.
      row.columns[1] = text_contains(part, "unreleased") ? text_before(part, "</span>")
                                                         : text_between(part, "title=\"", "\">");
      add_singer_and_album(row, singer, album_element(1, site + quoted_after(part, "<a href=\"")));
    } else {
      add_singer_and_album(row, singer, std::string(album_prefix));
    }
    out.rows.push_back(std::move(row));
  }
  if (!out.rows.empty()) add_navigator_rows(out.rows, page, in, "step0", "step32");
  return out;
}
constexpr MenuCaption lyric_captions[] = {
    {ListMenuItem::copy_title, "复制歌曲名称"},
    {ListMenuItem::copy_url, "复制当前歌曲LRC下载地址"},
    {ListMenuItem::ctrl_enter, "保存当前歌词为文本文件\tCtrl+Enter"},
};
constexpr auto lyric_page =
    only_shown(std::array{ListMenuItem::copy_title, ListMenuItem::copy_url,
                          ListMenuItem::ctrl_enter, ListMenuItem::singer, ListMenuItem::album});
// With neither store nor read, the page on show stays as it was fetched, so lyric_text splits the
// same text as lyric_search.
const ListsStep lyric_search_step{.list = {.columns = song_singer_album,
                                           .verb = "查看",
                                           .captions = lyric_captions,
                                           .menu_after = lyric_page,
                                           .marker = "song-title"},
                                  .parse = lyric_search,
                                  .search_failure = "[step0]("};

// 5. Lyric text: the piece of the selected row on the lyric page on show.
void lyric_text(ChannelStep& step, const StepInput& in) {
  // Stays -1 if the list change does not run or no row is selected; both cases end the step below.
  int row = -1;
  step.change_list([&](ListModel& model) {
    row = model.view().selected_row();
    if (ChannelHost* host = step.host())
      host->host_text(HostText::reader_title) = "歌词_" + text_replace(in.display_name, "：", ":");
  });
  if (step.ended() || row < 0) return;
  // The split is the same as in lyric_search, though on the whole page. The cut at "</body>" drops
  // pieces at the end only, so the numbers of the rows still fit.
  const std::vector<std::string_view> pieces = pieces_after(in.page_text, "song-title");
  if (row >= static_cast<int>(pieces.size())) return;
  const std::string piece(pieces[static_cast<size_t>(row)]);
  const int open = text_find(piece, "<p id=");
  std::string body;
  if (open > 0) {
    body = text_before(text_mid(piece, open), "</p>");
    // Done before html_to_text, while the break tags are still there to be replaced.
    body = text_replace(body, "<br />", "\r");
  }
  html_to_text(body, 1);
  // Without a "<p id=" block the body is empty and is handed on all the same.
  text_item_action(step, in.mode, body);
}

// The song link of the song-link service for a song id and a quality suffix.
struct SongLink {
  std::string address;
  // Kept as the digits of the answer; song_offers turns it into a number.
  std::string size;
};
std::optional<SongLink> song_link(ChannelStep& step, const StepInput& in, std::string_view id,
                                  std::string_view suffix) {
  Fetch fetch;
  // The suffix follows the id directly, so it has to begin with "&".
  fetch.url = site_of(in) + "/data/music/fmlink?songIds=" + std::string(id) + std::string(suffix);
  const std::optional<std::string> answer = fetch_page(step, fetch);
  if (!answer) return std::nullopt;
  // The marker includes "http:", so an answer with an empty link counts as no link.
  const std::string marker = "songLink\":\"http:";
  const int at = text_find(*answer, marker);
  if (at < 1) return std::nullopt;
  // Steps over the marker but for its last 5 characters, so the address begins with "http:". The
  // marker has 16, so a match at 1 gives 12.
  const int from = at + static_cast<int>(marker.size()) - 5;
  const int src = text_find(*answer, "\\u0026src=", from);
  const int end = src > 0 ? src : text_find(*answer, dq, from);
  SongLink link;
  link.address =
      text_replace(end > 0 ? cut_span(*answer, from, end) : text_mid(*answer, from), "\\", "");
  link.size = text_before(text_after(*answer, "size\":") + ",", ",");
  return link;
}

// The song id: after "/song/" (the last or the first) up to "/", else up to the last "#".
std::string song_id(std::string_view address, bool last) {
  const int at = last ? text_find_last(address, "/song/") : text_find(address, "/song/");
  if (at < 1) return {};
  std::string id = text_mid(address, at + 6);
  // "…/song/12/lrc" gives "12" here, and "…/song/12#a" gives "12" through the hash below.
  if (text_contains(id, "/")) return text_before(id, "/");
  const int hash = text_find_last(id, "#");
  return hash > 0 ? text_left(id, hash - 1) : id;
}

// 7. Song leaf.
std::optional<std::string> resolve_song(ChannelStep& step, const StepInput& in) {
  // The last "/song/" is used, and the link asked for is the 320 MP3. If there is none, the leaf
  // gets nullopt.
  std::optional<SongLink> link = song_link(step, in, song_id(entry_url(in.entry), true),
                                           "&type=mp3&rate=320&callback=jsonplink");
  if (!link) return std::nullopt;
  return link->address;
}
constexpr SongLeaf song_leaf{.resolve = resolve_song};
void song_step(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

// 6. A song found on another site's page.
std::optional<std::string> resolve_other_site(ChannelStep& step, const StepInput& in) {
  Fetch fetch;
  fetch.url = entry_url(in.entry);
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return std::nullopt;
  const std::string marker = "<a class=\"fwb\" href=\"";
  // A page without this link gives no song rather than a piece of unrelated text.
  if (!text_contains(*page, marker)) return std::nullopt;
  // The address ends at the first "&" of the href; the added one covers a link without parameters.
  return text_before(text_after(*page, marker) + "&", "&");
}
constexpr SongLeaf other_site_leaf{.resolve = resolve_other_site};
void other_site_song(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, other_site_leaf, in);
}

// 8. Lyrics: the lyric file named by the song page, its tags made line breaks.
std::string lyric_lines(std::string_view file) {
  // Once the tags are gone, a "[" left has no "]" after it.
  std::string text = text_replace(replace_spans(file, "[", "]", "\r\n"), "[", "\r\n");
  // Line feeds go first so that a carriage return alone marks a break, and the next line then
  // makes each a full pair without doubling any. "[00:01]a\n[00:05]b" ends as "\r\na\r\nb".
  text = text_replace(text, "\n", "");
  return text_replace(text, "\r", "\r\n");
}
void lyrics_step(ChannelStep& step, const StepInput& in) {
  step.change_list([&](ListModel& model) {
    if (ChannelHost* host = step.host()) host->host_text(HostText::item_entry) = in.entry;
    model.main_list_item_changed();
  });
  // The list change may have ended the step, and then nothing more is to be fetched.
  if (step.ended()) return;
  std::optional<std::string> page = fetch_page(step, utf8_entry_fetch(in));
  if (!page) return;
  const int at = text_find(*page, "data-lrclink=");
  if (at < 1) {
    if (ChannelHost* host = step.host())
      host->message_box({.text = "获取当前歌曲歌词内容失败。", .title = notice_title});
    return;
  }
  // Starting at the attribute, the text between the next two quotes is the path of the lyric file.
  const std::string path = text_between(*page, dq, dq, at);
  Fetch fetch;
  fetch.url = site_of(in) + path;
  fetch.charset = Charset::utf8;
  std::optional<std::string> file = fetch_page(step, fetch);
  if (!file) return;
  // The time tags are replaced before the HTML is turned to text.
  std::string body = lyric_lines(*file);
  html_to_text(body, 0);
  text_item_action(step, in.mode, body);
}

// 9. Album introduction.
Article album_intro(std::string_view page) {
  Article article;
  const int at = text_find(page, "description-all");
  // Without the block the article stays empty.
  if (at < 1) return article;
  // The 17 covers "description-all" with its 15 characters and the "> after it.
  const std::string rest = text_mid(page, at + 17);
  article.body = text_replace(text_before(rest + "</span>", "</span>"), "<br />", "\r\n");
  return article;
}
Fetch intro_fetch(const StepInput& in) {
  return utf8_entry_fetch(in);
}
// hand_over is none because intro_step puts the entry into the host text itself before it runs
// this.
constexpr ArticleStep intro_leaf{.hand_over = ItemHandOver::none,
                                 .address = intro_fetch,
                                 .cut = album_intro,
                                 .failure_notice = "获取当前专辑简介内容失败。",
                                 .action = music_text_action};
void intro_step(ChannelStep& step, const StepInput& in) {
  step.change_list([&](ListModel&) {
    if (ChannelHost* host = step.host()) host->host_text(HostText::item_entry) = in.entry;
  });
  run_article_step(step, intro_leaf, in);
}

// 10. Quality list: lossless, then high quality.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  // Takes the first "/song/" of the address, where resolve_song takes the last.
  const std::string id = song_id(entry_url(in.entry), false);
  struct Kind {
    std::string_view suffix, extension, quality, format;
  };
  // The order here is the order of the offers: FLAC first, then MP3.
  constexpr Kind kinds[] = {{"&type=flac&callback=jsonplink", ".flac", "无损品质 ", "FLAC"},
                            {"&type=mp3&rate=320&callback=jsonplink", ".mp3", "高品质 ", "MP3"}};
  std::vector<FileOffer> offers;
  for (const Kind& kind : kinds) {
    const std::optional<SongLink> link = song_link(step, in, id, kind.suffix);
    // An ended step gives no offers at all, even if the first kind was already found.
    if (step.ended()) return {};
    // A quality the service has no link for is left out, so the list may hold one offer or none.
    if (!link) continue;
    // Must succeed before file_site_of is used for the offer's address.
    if (!step_site_address(step, site_setting::music1_files)) return {};
    const std::string key = text_between(link->address, "/music/", "/");
    offers.push_back(
        {file_site_of() + "/data2/music/" + key + "/" + key + std::string(kind.extension),
         static_cast<int64_t>(number_of(link->size)), kind.quality, kind.format});
  }
  return offers;
}
void quality_step(ChannelStep& step, const StepInput& in) {
  run_quality_list(step, music_quality_list(1, song_offers), in);
}

// A step of the lists above.
template <const ListsStep& def>
void run_lists(ChannelStep& step, const StepInput& in) {
  // Having def as a template argument gives each list its own plain function with the signature
  // that .run takes, so the table needs no captured state.
  run_lists_step(step, def, in);
}

}  // namespace

// Pairs the labels built into the entries above with their steps, so a label changed in one place
// must be changed in the other. The array size is fixed by baidu_music_step_count: one entry too
// many does not compile, while one too few leaves an empty entry at the end.
constinit const StepDef baidu_music_steps[baidu_music_step_count] = {
    {.label = "[step1](", .run = site_home},
    {.label = "[step2](", .run = charts_menu, .ignore_case = true},
    {.label = "[step3](", .list = &categories, .ignore_case = true},
    {.label = "[step9]", .list = &album_regions},
    {.label = "[bangdanxiangmu](", .run = run_lists<chart_step>},
    {.label = "[step14]", .run = singer_home},
    {.label = "[step12](", .run = run_lists<singer_songs_step>},
    {.label = "[step15]", .run = run_lists<singer_albums_step>},
    {.label = "[zhuanjiqumu](", .run = album_songs_step},
    {.label = "[step5](", .run = run_lists<song_search_step>},
    {.label = "[step6](", .run = run_lists<song_search_step>},
    {.label = "[step31]", .run = music_page_jump_by_20},
    {.label = "[step10](", .run = run_lists<album_lists_step>},
    {.label = "[step32]", .run = music_page_jump_by_10},
    {.label = "[step11](", .run = run_lists<album_search_step>},
    {.label = "(qitazhandian)", .run = other_site_song},
    {.label = "[step7]", .run = song_step},
    {.label = "[gequgeci]", .run = lyrics_step},
    {.label = "[zhuanjijianjie]", .run = intro_step},
    {.label = "[weisuxiazai]", .run = quality_step},
    {.label = "}[step0](", .run = run_lists<lyric_search_step>},
    {.label = "}[step8](", .run = lyric_text},
    {.label = "[step206]", .run = music_home_page},
};
