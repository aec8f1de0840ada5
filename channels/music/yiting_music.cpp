// Site {7}: charts and album lists, album songs, the song and album searches, the songs'
// player pages, lyrics and album introductions.
#include <algorithm>
#include <mutex>

#include "channels/frame/article_step.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/http_client.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

// Turns the site's pages into list rows, song addresses and texts by searching for fixed marks.
// The list steps and the album songs run through run_site_list, which reads a page, tests it for a
// marker, has a parse function cut the rows and passes them to show_page. Menu, song and album
// entries name step labels from the table at the end, so opening a row starts the next step. The
// steps share one locked state: a list with singers records its link, and album_songs_step must
// store the chosen row's singer before album_songs builds the song entries from it.
constexpr std::string_view dq = "\"";
constexpr std::string_view works_failed = "获取“一听音乐”作品数据失败。";
constexpr std::string_view albums_failed = "获取“一听音乐”专辑数据失败。";
constexpr std::string_view album_prefix = "{7}[zhuanjiqumu]()";
constexpr std::string_view link_mark = "<a href=\"";
constexpr std::string_view tag_end = "\">";

// The top menu in its order: display name, step and path.
struct MenuLine {
  std::string_view name, step, path;
};
// The two album paths end in "_" and one letter before ".html". album_base cuts the link right
// after that letter, so a path of another shape would break the paging of the album lists.
constexpr MenuLine top_menu[] = {
    {"最新专辑", "step3", "/album_n.html"},
    {"热门专辑", "step3", "/album_t.html"},
    {"最新歌曲", "step2", "/song_n.html"},
    {"热门歌曲", "step2", "/song_t.html"},
    {"经典老歌", "step2", "/rank/pop.html"},
    {"欧美歌曲", "step2", "/rank/europeamerica.html"},
    {"日韩歌曲", "step2", "/rank/jpkr.html"},
    {"情歌对唱", "step2", "/rank/harmony.html"},
    {"电视剧歌曲", "step2", "/rank/tv.html"},
    {"韩国影视歌曲", "step2", "/rank/krtv.html"},
    {"Indie流行歌曲", "step2", "/rank/indie.html"},
    {"dj舞曲", "step2", "/rank/dance.html"},
    {"军营歌曲", "step2", "/rank/military.html"},
    {"古典音乐", "step2", "/rank/classic.html"},
    {"民谣、乡村", "step2", "/rank/folk.html"},
    {"轻音乐", "step2", "/rank/light.html"},
    {"摇滚歌曲榜", "step2", "/rank/rock.html"},
    {"跑步音乐榜", "step2", "/rank/running.html"},
    {"篮球音乐榜", "step2", "/rank/basketball.html"},
    {"台湾百佳唱片", "step2", "/rank/taiwan100.html"},
    {"新媒体流行榜", "step2", "/rank/netpop.html"},
};

std::string web_of(const StepInput& in) {
  return in.host.address();
}

// The singer goes between "<" and ">" and may be empty, as for chart songs, which leaves "<>". The
// "[step7]" in the entry is the label of song_step in the step table.
std::string song_entry(std::string_view singer, std::string_view link) {
  return "‘5’<" + std::string(singer) + ">【一听音乐】!@@!{7}[step7]()" + std::string(link);
}
std::string singer_entry(std::string_view number) {
  return "{7}[geshouzuopin]()" + std::string(number);
}

// The text from a position (0: none, as a missing mark leaves it) up to the next marker.
std::string text_from(std::string_view text, int from, std::string_view end) {
  // Positions count from 1, so a failed after() arrives here as 0 and gives an empty text instead
  // of a cut from the start of the piece.
  if (from < 1) return {};
  const int at = text_find(text, end, from);
  // A missing end marker is no failure: the rest of the text is taken.
  return at < 0 ? text_mid(text, from) : cut_span(text, from, at);
}
// The position after the next marker from start; 0 when there is none.
int after(std::string_view text, std::string_view marker, int start = 1) {
  // A start of 0 means an earlier search in the chain failed. Passing the 0 on lets nested calls
  // run without a test between them; the last text_from then returns an empty text.
  if (start < 1) return 0;
  const int at = text_find(text, marker, start);
  return at < 0 ? 0 : at + static_cast<int>(marker.size());
}

// The name the album songs carry in their singer field, and the link of the last list shown
// with "歌手" as its second column, whose rows' singers are the singer names beside them.
struct SiteState {
  // Guards both strings below. It is not recursive, so a holder must let go before calling
  // run_site_list or album_songs, which lock it again.
  std::mutex lock;
  std::string singer;
  std::string column_link;
};
SiteState& state() {
  // Built on first use and kept for the whole run, so the singer stored by one step is there for a
  // later one.
  static SiteState s;
  return s;
}

// A page of rows with their singer (and album) elements.
struct ListsPage {
  Rows rows;
};
constexpr RowArray singer_lists[] = {RowArray::singer_entries, RowArray::singer_names};
// A song or album row of a list with "歌手" as its second column: its singer's page and
// name beside it.
void add_singer(Row& row, std::string_view number) {
  // The entry and the name describe the same row, so both go in together; album_songs_step later
  // reads the name by the row's number.
  row.beside.push_back({RowArray::singer_entries, singer_entry(number)});
  add_singer_name(row);
}
enum class RowLists {
  none,                // both lists stay as they are
  singers,             // the singer list rebuilt
  singers_and_albums,  // both rebuilt
};
struct SiteList {
  ListStep list;
  // Cuts the rows, and is called only when the marker was found in the page.
  ListsPage (*parse)(std::string_view page, const StepInput& in) = nullptr;
  std::string_view marker = {};
  bool marker_ignores_case = false;
  // What of the fetched page is kept as the page text; null: all of it.
  std::string (*keep)(std::string page) = nullptr;
  // Any value but none also makes run_site_list record the list's link as the singer column link.
  RowLists lists = RowLists::none;
};

void run_site_list(ChannelStep& step, const SiteList& def, const StepInput& in) {
  // No page means there is nothing to show, and the step leaves the list and the shared state
  // untouched.
  std::optional<ListPage> read = read_step_page(step, in, utf8_entry_fetch);
  if (!read) return;
  CutPage cut;
  // The keep function runs only on a page just fetched. A page that was not fetched is parsed as
  // it stands and leaves cut.fetched unset.
  if (read->fetched)
    cut.fetched = def.keep ? def.keep(std::move(read->text)) : std::move(read->text);
  // Copied rather than moved out of cut.fetched, because show_page still needs the fetched text
  // after the rows have been cut from it.
  const std::string page = cut.fetched ? *cut.fetched : std::move(read->text);
  // A page without the marker skips the parse but still reaches show_page, with found false and no
  // rows.
  cut.found = text_contains(page, def.marker, def.marker_ignores_case);
  ListsPage lists;
  if (cut.found) {
    lists = def.parse(page, in);
    cut.rows = std::move(lists.rows);
  }
  // A copy, since the list definitions are constants and the lists to rebuild beside the rows are
  // filled in per run. The spans point at arrays of static lifetime, so they stay valid in the
  // copy.
  ListStep list = def.list;
  if (def.lists != RowLists::none) {
    // The lock covers the recording of the link and ends with this block, before show_page runs.
    // The link is recorded even when the marker was not found.
    std::lock_guard guard(state().lock);
    state().column_link = in.entry;
    list.beside = def.lists == RowLists::singers
                      ? std::span<const RowArray>(singer_lists)
                      : std::span<const RowArray>(singer_album_and_names);
  }
  show_page(step, list, cut);
}

// 1. Top menu.
void top_menu_step(ChannelStep& step, const StepInput& in) {
  const std::string web = web_of(in);
  std::vector<std::string> lines;
  for (const MenuLine& line : top_menu)
    lines.push_back(std::string(line.name) + "，{7}[" + std::string(line.step) + "]()" + web +
                    std::string(line.path));
  // The views point into the strings of lines, so they are made after the last push_back; a
  // growing vector would move the strings and leave earlier views dangling.
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  // The step can be without a host; the captions are then skipped and the menu rows are still
  // shown.
  if (ChannelHost* host = step.host()) {
    host->set_menu_caption(ListMenuItem::ctrl_enter, "下载\tCtrl+Enter");
    host->set_menu_caption(ListMenuItem::copy_url, "复制歌曲地址");
  }
  music_site_home(step, in, 150, views);
}

// 2. Chart songs.
ListsPage chart_songs(std::string_view page, const StepInput& in) {
  ListsPage out;
  const std::string web = web_of(in);
  for (std::string_view piece : pieces_after(page, "/><a href=\"")) {
    // A title such as "A - B" becomes "A B": the separator with its two spaces shrinks to one
    // space.
    const std::string name = text_replace(text_between(piece, "title=\"", dq), " - ", " ");
    // The piece starts inside the href value, so the link is what stands before the first quote.
    // The quote added at the end makes a piece without one yield its whole text.
    const std::string link = text_before(std::string(piece) + "\"", dq);
    out.rows.push_back({name, song_entry("", web + link), {}, {}});
  }
  return out;
}
constexpr Column one_350[] = {{"", 350}};
constexpr ListStep song_list{.columns = one_350,
                             .header = Header::hidden,
                             .verb = "播放",
                             .captions = music_menu::song_captions,
                             .menu_after = music_menu::song_page,
                             .message = works_failed};
// The marker is looser than the mark the rows are split at: it lacks the closing quote and ignores
// case. A page can therefore count as found and still give no rows.
const SiteList charts{
    .list = song_list, .parse = chart_songs, .marker = "/><a href=", .marker_ignores_case = true};

// The singer of an album, search or song piece: its number after "/singer_" and its name
// after the tag end that follows; the position of that name.
struct Singer {
  std::string number, name;
  int number_at = 0, name_at = 0;
};
Singer singer_of(std::string_view piece) {
  Singer singer;
  // With /singer_12.html" target="_blank">Ann</a> the number is "12" and the name "Ann". Without
  // "/singer_" both positions are 0 and both texts empty, which callers use as a sign to stop or
  // to search from the start.
  singer.number_at = after(piece, "/singer_");
  singer.number = text_from(piece, singer.number_at, ".html");
  singer.name_at = after(piece, tag_end, singer.number_at);
  singer.name = text_from(piece, singer.name_at, "</a>");
  return singer;
}

// Paging of the album lists: page 1 is base + ".html", page k base + k + ".html", base
// ending in the letter after the link's last "_".
std::string album_base(std::string_view link) {
  // The last "_" counts, so one earlier in the address does no harm. For "/album_n3.html" it
  // stands at 7, and the first 8 characters give "/album_n".
  const int at = text_find_last(link, "_");
  return at < 0 ? std::string(link) : text_left(link, at + 1);
}
double album_page(std::string_view link) {
  const std::string base = album_base(link);
  const int end = text_find_last(link, ".html");
  // Reads what stands between the base and ".html": "/album_n3.html" gives 3. The first page,
  // "/album_n.html", has nothing there, which album_paging treats as lying below page 2.
  return end < 0 ? 0 : number_of(cut_span(link, static_cast<int>(base.size()) + 1, end));
}
std::string album_page_link(std::string_view link, std::string_view page) {
  // Page 1 has no number in its address, so "1" gives "/album_n.html" while "2" gives
  // "/album_n2.html".
  return album_base(link) + (page == "1" ? std::string() : std::string(page)) + ".html";
}
PageLinks album_paging(std::string_view page, std::string_view link) {
  const double n = album_page(link);
  PageLinks links;
  // The next page exists when the page shows its link text. A first page, known by "_t.htm" or
  // "_n.htm", leads to 2; from "/album_n3.html" the number read is raised to 4.
  if (text_contains(page, ">下一页</a>", true))
    links.next = album_page_link(
        link,
        text_contains(link, "_t.htm") || text_contains(link, "_n.htm") ? "2" : number_text(n + 1));
  // From page 2 on there is a way back; page 2 itself leads to "1", which album_page_link writes
  // without a number.
  if (number_at_least(n, 2)) links.previous = album_page_link(link, number_text(n - 1));
  return links;
}

// 3. Album lists.
ListsPage album_list(std::string_view page, const StepInput& in) {
  ListsPage out;
  const std::string web = web_of(in);
  for (std::string_view piece : pieces_after(page, ".</small>")) {
    // The position of the link is kept because the album name is searched from there on, past
    // whatever stands before the link.
    const int a = after(piece, link_mark);
    const std::string link = text_from(piece, a, dq);
    const std::string name = text_from(piece, after(piece, "albumName\">", a), "</span>");
    const Singer singer = singer_of(piece);
    // The search starts at the singer's name, since earlier links of the piece may also end in
    // _blank">. Without a singer the start is 0 and the date stays empty.
    const std::string date = text_from(piece, after(piece, "_blank\">", singer.name_at), "</a>");
    out.rows.push_back({name, std::string(album_prefix) + web + link, {}, {singer.name, date}});
    // Works on the row just added, so it has to follow the push_back directly. An empty singer
    // number still adds an element, which keeps the row complete for the rebuilt singer lists.
    add_singer(out.rows.back(), singer.number);
  }
  // 7 and "step31" name this site and the label of album_page_jump, which takes the page the user
  // types.
  append_paging_rows(out.rows, album_paging(page, in.entry), 7, "step31");
  return out;
}
constexpr Column album_singer_date[] = {{"专辑", 360}, {"歌手", 200}, {"发行时间", 200}};
constexpr ListStep album_page_list{.columns = album_singer_date,
                                   .header = Header::shown,
                                   .verb = "打开",
                                   .captions = music_menu::album_captions,
                                   .menu_after = music_menu::album_page_with_singer,
                                   .message = albums_failed};
// Shows singers in the second column, so opening an album from here lets album_songs_step pick up
// the row's singer.
const SiteList albums{.list = album_page_list,
                      .parse = album_list,
                      .marker = ".</small>",
                      .lists = RowLists::singers};

// 31. Album page jump: the typed page of the list on show.
void album_page_jump(ChannelStep& step, const StepInput& in) {
  // The new address is built from the link of the list on show: with ".../album_t5.html" a typed 3
  // gives ".../album_t3.html". If the change is refused, no follow-up starts and the list stays.
  if (!step.change_list([&](ListModel& model) {
        model.current_entry = album_page_link(model.last_list_link, in.page_number);
      }))
    return;
  step.start_follow_up(in.category, channel_mode::open);
}

// Album songs.
ListsPage album_songs(std::string_view page, const StepInput& in) {
  ListsPage out;
  const std::string web = web_of(in);
  std::string singer;
  {
    // The name is copied out under the lock so that the parsing below runs without holding it.
    std::lock_guard guard(state().lock);
    singer = state().singer;
  }
  // Splitting starts at the first song cell, so a checkbox further up the page makes no row. The
  // position counts from 1, hence the minus one for substr.
  const int cell = text_find(page, "<td class=\"songId\">");
  if (cell < 0) return out;
  for (std::string_view piece :
       pieces_after(page.substr(static_cast<size_t>(cell - 1)), "type=\"checkbox\"")) {
    const int p = after(piece, link_mark);
    const std::string link = text_from(piece, p, dq);
    const std::string name = text_from(piece, after(piece, tag_end, p), "</a>");
    // The page's own cells give no singer here; the one stored by album_songs_step is put into the
    // entry of each song.
    out.rows.push_back({name, song_entry(singer, web + link), {}, {}});
  }
  return out;
}
const SiteList album_song_list{
    .list = song_list, .parse = album_songs, .marker = "<td class=\"songId\">"};
void album_songs_step(ChannelStep& step, const StepInput& in) {
  // An album opened from a list whose second column names singers takes its row's singer.
  ChannelHost* host = step.host();
  // Only a newly opened album may change the singer; in other modes the stored one stays for the
  // rows cut again. When change_list fails the step ends before reading the page.
  if (in.mode == channel_mode::open && !step.change_list([&](ListModel& model) {
        std::lock_guard guard(state().lock);
        // The selected row's name counts only if the list on show is the one whose link was
        // recorded. Otherwise the return leaves just the lambda, the stored singer stays, and the
        // album is still read.
        if (state().column_link.empty() || model.last_list_link != state().column_link) return;
        state().singer =
            host ? beside_row(*host, RowArray::singer_names, model.view().selected_row())
                 : std::string();
      }))
    return;
  run_site_list(step, album_song_list, in);
}

// The searches page by the number after the last "=" of their link; site {2}'s page jump
// serves them.
void add_query_paging(Rows& rows, std::string_view page, const StepInput& in) {
  // A next page is offered when its link text is on the page; the 2 and "step32" send a typed page
  // number to the other site's jump step.
  append_paging_rows(rows, page_links(in.entry, page_rule::equals, text_contains(page, ">下一页")),
                     2, "step32");
}

// 0. Song search: the page after the first character of its last "<tbody>".
std::string after_last_tbody(std::string page) {
  // Earlier table bodies are cut off so that they make no rows. The shortened text also becomes
  // the kept page text, so a later parse of it gives the same rows. Without the mark the page
  // stays whole.
  const int at = text_find_last(page, "<tbody>");
  return at < 0 ? page : text_mid(page, at + 1);
}
ListsPage song_search(std::string_view page, const StepInput& in) {
  ListsPage out;
  for (std::string_view piece : pieces_after(page, "class=\"song\">")) {
    const Singer singer = singer_of(piece);
    // The mark the page was split at is gone from the piece, so the inner call finds a later class
    // that merely begins with "song". The song's link is the first one after it; a miss passes 0
    // on and leaves the texts empty.
    const int p = after(piece, link_mark, after(piece, "class=\"song"));
    const std::string link = text_from(piece, p, dq);
    const std::string name = text_from(piece, after(piece, tag_end, p), "</a>");
    const int q = after(piece, link_mark, after(piece, "class=\"album"));
    const std::string album_link = text_from(piece, q, dq);
    const std::string album = text_from(piece, after(piece, tag_end, q), "</a>");
    // Song and album links are used as they stand in the page, unlike those of the charts and
    // album lists, which get the site address in front.
    out.rows.push_back({name, song_entry(singer.name, link), {}, {singer.name, album}});
    add_singer(out.rows.back(), singer.number);
    // This list rebuilds the album list too, so its rows bring an album entry besides the singer's
    // entry and name.
    out.rows.back().beside.push_back(
        {RowArray::album_entries, std::string(album_prefix) + album_link});
  }
  add_query_paging(out.rows, page, in);
  return out;
}
constexpr Column song_singer_album[] = {{"歌曲", 350}, {"歌手", 200}, {"专辑", 260}};
constexpr ListStep song_search_list{.columns = song_singer_album,
                                    .header = Header::shown,
                                    .verb = "播放",
                                    .captions = music_menu::song_captions,
                                    .menu_after = music_menu::song_page_with_singer_and_album,
                                    .message = no_search_result,
                                    .found_focus = Focus::main_list,
                                    .empty_focus = Focus::search_box};
const SiteList song_search_step{.list = song_search_list,
                                .parse = song_search,
                                .marker = "class=\"song",
                                .marker_ignores_case = true,
                                .keep = after_last_tbody,
                                .lists = RowLists::singers_and_albums};

// 15. Album search.
ListsPage album_search(std::string_view page, const StepInput& in) {
  ListsPage out;
  const std::string web = web_of(in);
  for (std::string_view piece : pieces_after(page, "<span class=\"albumName\">")) {
    // The added end mark makes a piece without "</span" yield its whole text as the name.
    const std::string name = text_before(std::string(piece) + "</span", "</span");
    // The position of "/album_" itself, not the one after it, since the link keeps that part: the
    // entry ends in "/album/d3/album_12.html" for album 12. A miss gives a negative position and
    // so an empty link.
    const int from = text_find(piece, "/album_");
    const std::string link = text_from(piece, from, dq);
    const Singer singer = singer_of(piece);
    // Without a singer number_at is 0, which is no valid start, so the search begins at 1 and the
    // date can still be found.
    const int date_at = text_find(piece, "albumDate", std::max(1, singer.number_at));
    // 11 steps over "albumDate" with its 9 characters and the closing quote and bracket:
    // albumDate">2010-01</span> gives "2010-01".
    const std::string date = date_at < 0 ? std::string() : text_from(piece, date_at + 11, "</span");
    out.rows.push_back(
        {name, std::string(album_prefix) + web + "/album/d3" + link, {}, {singer.name, date}});
    add_singer(out.rows.back(), singer.number);
  }
  add_query_paging(out.rows, page, in);
  return out;
}
constexpr Column album_search_columns[] = {{"专辑", 350}, {"歌手", 200}, {"发行时间", 120}};
constexpr ListStep album_search_list{.columns = album_search_columns,
                                     .header = Header::shown,
                                     .verb = "打开",
                                     .captions = music_menu::album_captions,
                                     .menu_after = music_menu::album_page_with_singer,
                                     .message = no_search_result,
                                     .found_focus = Focus::main_list,
                                     .empty_focus = Focus::search_box};
// The marker ignores case and so matches the "albumName" the rows are split at, though it is
// written in lower case here.
const SiteList album_search_step{.list = album_search_list,
                                 .parse = album_search,
                                 .marker = "class=\"albumname",
                                 .marker_ignores_case = true,
                                 .lists = RowLists::singers};

// Makes a function with the step signature out of a list definition, so the step table can name it
// directly. The definition is bound by reference and must therefore have static lifetime.
template <const SiteList& def>
void run_list(ChannelStep& step, const StepInput& in) {
  run_site_list(step, def, in);
}

// The song address: the file address and the path after the player page's last address
// mark, its escaped slashes made plain.
std::optional<std::string> song_address(ChannelStep& step, const StepInput& in) {
  // Both the playing of a song and its quality list come through here, so a change of the page's
  // marks affects both. A failed fetch, a missing file address or a missing mark gives nothing.
  Fetch fetch = utf8_entry_fetch(in);
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return std::nullopt;
  const std::optional<std::string> files = step_site_address(step, site_setting::music7_files);
  if (!files) return std::nullopt;
  const int at = text_find_last(*page, "html\",\"");
  if (at < 0) return std::nullopt;
  // 7 is the length of the mark html","; what follows up to the next quote is the path. Dropping
  // the backslashes turns "\/a\/b.wma" into "/a/b.wma".
  return *files + text_replace(text_from(*page, at + 7, dq), "\\", "");
}

// 7. Song leaf.
constexpr SongLeaf song_leaf{.resolve = song_address};
void song_step(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

// Quality list: the one file the site offers, sized by the server's answer.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> address = song_address(step, in);
  // The step may have ended while the address was being fetched; the size is then not asked for.
  if (!address || step.ended()) return {};
  const int64_t length = HttpClient().remote_file_size(*address, 1);
  // A negative length from the size request is stored as 0, so the file is still offered when its
  // size is unknown.
  return {{*address, length < 0 ? 0 : length, "标准品质 ", "WMA"}};
}
void quality_step(ChannelStep& step, const StepInput& in) {
  run_quality_list(step, music_quality_list(7, song_offers), in);
}

// Lyrics and album introduction: the text after the mark up to "</div>", its own line
// breaks dropped and each "<br />" made one.
std::optional<std::string> text_after_mark(std::string_view page, std::string_view mark) {
  const int at = text_find(page, mark);
  // Nothing, rather than an empty text, tells a page without the mark from one whose text is
  // empty.
  if (at < 0) return std::nullopt;
  std::string body = text_from(page, at + static_cast<int>(mark.size()), "</div>");
  // The page's own breaks must go first; done after the next line, this would also remove the
  // breaks made from "<br />". So "a", a line feed, "<br />b" ends as two lines and not three.
  body = text_replace(text_replace(body, "\n", ""), "\r", "");
  return text_replace(body, "<br />", "\r\n");
}
Article lyrics(std::string_view page) {
  Article article;
  article.body = text_after_mark(page, "id=\"container\">");
  return article;
}
Article introduction(std::string_view page) {
  Article article;
  article.body = text_after_mark(page, "description\">");
  return article;
}
Fetch lyrics_fetch(const StepInput& in) {
  const int at = text_find(in.entry, "/player_");
  const int end = text_find_last(in.entry, ".html");
  Fetch fetch;
  // The 8 steps over "/player_": an entry ending in "/player_x12.html" leads to "/gecix12.html".
  // An entry without that part leads to plain "/geci.html".
  fetch.url = web_of(in) + "/geci" + (at < 0 ? "" : cut_span(in.entry, at + 8, end)) + ".html";
  fetch.charset = Charset::utf8;
  return fetch;
}
constexpr ArticleStep lyrics_leaf{.address = lyrics_fetch,
                                  .cut = lyrics,
                                  .failure_notice = "获取当前歌曲歌词内容失败。",
                                  .action = music_text_action};
constexpr ArticleStep introduction_leaf{.address = utf8_entry_fetch,
                                        .cut = introduction,
                                        .failure_notice = "获取当前专辑简介内容失败。",
                                        .action = music_text_action};
// Does for the article definitions what run_list does for the lists: one plain step function per
// definition.
template <const ArticleStep& def>
void run_text(ChannelStep& step, const StepInput& in) {
  run_article_step(step, def, in);
}

}  // namespace

// The labels must agree with those written into the entries above: the menu lines, album_prefix,
// song_entry and the "step31" given to the paging rows. constinit demands that the table is a
// constant, so it is ready before other code runs.
constinit const StepDef yiting_music_steps[yiting_music_step_count] = {
    {.label = "[step1](", .run = top_menu_step},
    {.label = "[step2](", .run = run_list<charts>},
    {.label = "[step3](", .run = run_list<albums>},
    {.label = "[step31]", .run = album_page_jump},
    {.label = "[gequgeci]", .run = run_text<lyrics_leaf>},
    {.label = "[zhuanjijianjie]", .run = run_text<introduction_leaf>},
    {.label = "[zhuanjiqumu](", .run = album_songs_step},
    {.label = "[step0](", .run = run_list<song_search_step>},
    {.label = "[step15](", .run = run_list<album_search_step>},
    {.label = "[step7]", .run = song_step},
    {.label = "[weisuxiazai]", .run = quality_step},
    {.label = "[step206]", .run = music_home_page},
};
