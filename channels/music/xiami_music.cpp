// Site {3}: album, collection and chart lists, a singer's songs and albums, the song and
// album searches, songs through the song-address service, lyrics and album introductions.
#include "channels/music/xiami_music.h"

#include <mutex>

#include "channels/frame/article_step.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "core/url.h"
#include "core/url_parts.h"

namespace {

constexpr int site_number = 3;
constexpr std::string_view dq = "\"";
constexpr std::string_view works_failed = "获取“虾米音乐”作品数据失败。";
constexpr std::string_view albums_failed = "获取“虾米音乐”专辑数据失败。";
constexpr std::string_view singer_albums_failed = "获取“虾米音乐”当前歌手专辑数据失败。";
constexpr std::string_view song_prefix = "【虾米音乐】!@@!{3}[step7]()";
constexpr std::string_view album_prefix = "{3}[zhuanjiqumu]()";
constexpr std::string_view next_link = ">下一页</a>";
// The song-address service: its host is a setting, its path fixed.
constexpr std::string_view service_path = "/xiami1.php";

// The presentations of the site's pages: the items each shows, all others of the list
// menu hidden, except the browser item and the two delete items, which keep the state the
// site home gave them.
using enum ListMenuItem;
template <size_t N>
constexpr auto presentation(const std::array<ListMenuItem, N>& shown) {
  return only_shown_keeping(shown, std::array{open_in_browser, delete_row, delete_all});
}
constexpr auto song_items = std::array{open_with,  open_in_program,  open_alternate,   play_all,
                                       details,    copy_title,       copy_url,         batch,
                                       ctrl_enter, ctrl_shift_enter, add_to_favourites};
template <size_t N>
constexpr auto songs_and(std::array<ListMenuItem, N> more) {
  std::array<ListMenuItem, song_items.size() + N> all{};
  for (size_t i = 0; i < song_items.size(); ++i) all[i] = song_items[i];
  for (size_t i = 0; i < N; ++i) all[song_items.size() + i] = more[i];
  return all;
}
constexpr auto song_page = presentation(song_items);
constexpr auto song_page_with_singer = presentation(songs_and(std::array{singer}));
constexpr auto song_page_with_all = presentation(songs_and(std::array{singer, album}));
constexpr auto album_page = presentation(std::array{details, copy_title});
constexpr auto album_page_with_singer = presentation(std::array{details, copy_title, singer});
constexpr auto hot_album_page = presentation(std::array{details, copy_title, copy_url, singer});
constexpr auto collection_page = presentation(std::array{copy_title});
constexpr auto menu_page = presentation(std::array<ListMenuItem, 0>{});
constexpr MenuCaption song_captions[] = {{details, "歌词\tShift+Enter"},
                                         {copy_title, "复制歌曲名称"}};
constexpr MenuCaption collection_captions[] = {{copy_title, "复制专辑名称"}};

// The singer name that the songs of an album and of a singer carry, and the link of the
// list on show whose "歌手" column (the singer names beside its rows) it is taken from.
struct SiteState {
  std::mutex lock;
  std::string singer;
  std::string singer_list_link;
};
SiteState& state() {
  static SiteState s;
  return s;
}
std::string current_singer() {
  std::lock_guard guard(state().lock);
  return state().singer;
}
// Mode 1: the current singer becomes the "歌手" column's text in the selected row of the
// list on show, when that list has one.
void take_singer(ChannelHost* host, ListModel& model) {
  const int row = model.view().selected_row();
  std::lock_guard guard(state().lock);
  if (host && model.last_list_link == state().singer_list_link && row >= 0 &&
      static_cast<size_t>(row) + 1 < host->row_array(RowArray::singer_names).size())
    state().singer = beside_row(*host, RowArray::singer_names, row);
}
void take_singer_from_row(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (in.mode == channel_mode::open)
    step.change_list([host](ListModel& model) { take_singer(host, model); });
}

std::string site_of(const StepInput& in) {
  return in.host.address();
}

// The cuts of the site's pages. from_after: the text from n after the beginning of the
// first marker (searched from start) up to the next end; empty when either is missing.
std::string from_after(std::string_view text, std::string_view marker, int n, std::string_view end,
                       int start = 1) {
  const int at = text_find(text, marker, start);
  if (at < 1) return {};
  const int stop = text_find(text, end, at + n);
  return stop < 1 ? std::string() : cut_span(text, at + n, stop);
}
// After the first lead: the text from n after the next marker up to the next end.
std::string after_from(std::string_view text, std::string_view lead, std::string_view marker, int n,
                       std::string_view end) {
  const int at = text_find(text, lead);
  if (at < 1) return {};
  return from_after(text, marker, n, end, at + static_cast<int>(lead.size()));
}
// The text from the beginning of the first marker to the first end of the text.
std::string up_to_first(std::string_view text, std::string_view marker, int n,
                        std::string_view end) {
  const int at = text_find(text, marker);
  return at < 1 ? std::string() : cut_span(text, at + n, text_find(text, end));
}
// The pieces after each separator; a separator at the very end gives no piece.
std::vector<std::string_view> pieces_of(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces = pieces_after(text, separator);
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}
std::string without(std::string text, std::initializer_list<std::string_view> marks) {
  for (std::string_view mark : marks) text = text_replace(text, mark, "");
  return text;
}
// The page from its last marker on, without line breaks; empty when it lacks the marker.
std::optional<std::string> from_last(std::string_view page, std::string_view marker) {
  const int at = text_find_last(page, marker);
  if (at < 1) return std::nullopt;
  return without(text_mid(page, at), {"\r", "\n"});
}

std::string song_entry(std::string_view singer, std::string_view address) {
  return "‘5’<" + std::string(singer) + ">" + std::string(song_prefix) + std::string(address);
}
std::string singer_of(std::string_view id) {
  return singer_element(site_number, "geshouzuopin", id);
}

// The singer of a piece by its link ("/artist/" and the id up to the next quote): the name
// after the link's tag, and its element.
struct Singer {
  std::string name;
  std::string element;
};
Singer linked_singer(std::string_view piece) {
  const int at = text_find(piece, "/artist/");
  if (at < 1) return {{}, singer_of("")};
  return {from_after(piece, "\">", 2, "</a>", at), singer_of(text_between(piece, "/artist/", dq))};
}

// A page as cut: its rows, page rows included, with their singer and album elements.
struct SitePage {
  Rows rows;
};
// A list that names no singers: the singer names of the one before go with it.
constexpr RowArray no_singer_names[] = {RowArray::singer_names};
using PageCut = std::optional<SitePage> (*)(std::string_view page, const StepInput& in);

// Paging by the address path (".../page/N"): "下一页" when the text shows a next link,
// "上一页" from page 2 on, the jump row after them.
void add_path_pages(Rows& rows, std::string_view text, const StepInput& in) {
  append_paging_rows(rows, page_links(in.entry, page_rule::slash, text_contains(text, next_link)),
                     site_number, "step31");
}
// Paging of the searches (".../page/N?key=..."): the number between the last "/" and the
// first "?", the query kept.
std::string link_for_query_page(std::string_view link, std::string_view number) {
  const int slash = text_find_last(link, "/");
  const int query = text_find(link, "?");
  return text_left(link, slash) + std::string(number) +
         (query < 1 ? std::string() : text_mid(link, query));
}
void add_query_pages(Rows& rows, std::string_view text, const StepInput& in) {
  const int slash = text_find_last(in.entry, "/");
  const double n = slash < 1 ? 0 : number_of(text_mid(in.entry, slash + 1));
  PageLinks links;
  if (text_contains(text, next_link))
    links.next = link_for_query_page(in.entry, number_text(n + 1));
  if (number_at_least(n - 2, 0)) links.previous = link_for_query_page(in.entry, number_text(n - 1));
  append_paging_rows(rows, links, site_number, "step32");
}

// A list step of the site: the page fetched as UTF-8 in mode 1, else the page on show;
// cut; the row lists replaced where the list owns them; shown.
struct SiteList {
  ListStep list;
  PageCut cut = nullptr;
  bool row_lists = false;      // the step empties and fills the singer and album lists
  bool singer_column = false;  // column 2 is "歌手"
  bool search = false;         // a page without hits is a search without result
  void (*before)(ChannelStep&, const StepInput&) = nullptr;
};

void run_site_list(ChannelStep& step, const SiteList& def, const StepInput& in) {
  if (def.before) def.before(step, in);
  std::optional<ListPage> read = read_list_page(step, in, Charset::utf8);
  if (!read) return;
  std::optional<SitePage> cut = def.cut(read->text, in);
  ListStep list = def.list;
  if (def.search) {
    list.message = no_search_result;
    list.found_focus = Focus::main_list;
    list.empty_focus = Focus::search_box;
  }
  CutPage page;
  page.found = cut.has_value();
  if (read->fetched) page.fetched = std::move(read->text);
  if (cut) page.rows = std::move(cut->rows);
  if (def.singer_column) add_singer_names(page.rows);
  list.beside = def.row_lists ? std::span<const RowArray>(singer_album_and_names)
                              : std::span<const RowArray>(no_singer_names);
  if (!show_page(step, list, page)) return;
  std::lock_guard guard(state().lock);
  state().singer_list_link = in.entry;
}

template <const SiteList& def>
void run_list(ChannelStep& step, const StepInput& in) {
  run_site_list(step, def, in);
}

// "[step1]": the home list.
constexpr MenuCaption home_captions[] = {{ctrl_enter, "下载\tCtrl+Enter"},
                                         {copy_url, "复制歌曲地址"}};
void site_home(ChannelStep& step, const StepInput& in) {
  const std::string site = site_of(in);
  const std::string lines[] = {
      "最新专辑，{3}[step12]()" + site + "/music/newalbum/page/1",
      "热门专辑，{3}[step2]()" + site + "/music/hotalbums/page/1",
      "最新精选集，{3}[step4]()" + site + "/collect/orinew/page/1",
      "热门精选集，{3}[step5]()" + site + "/collect/popular/page/1",
      "48小时热听排行榜，{3}[step3]()" + site + "/music/hotplay",
      "华语歌曲排行榜，{3}[step3]()" + site + "/music/hothuayu",
      "歌曲下载排行榜，{3}[step3]()" + site + "/music/hotdown",
  };
  std::vector<std::string_view> views(std::begin(lines), std::end(lines));
  music_site_home(step, in, 150, views, home_captions);
}

// "[step3]": the songs of a chart or a collection.
std::optional<SitePage> chart_songs(std::string_view page, const StepInput& in) {
  if (!text_contains(page, "song_name", true)) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(page, "class=\"song_name")) {
    Singer singer = linked_singer(piece);
    if (!text_contains(piece, "/artist/")) {
      const int search = text_find(piece, "/search/find?artist=");
      if (search > 0) singer.name = from_after(piece, "\">", 2, "</a>", search);
    }
    const std::string path = text_between(piece, "href=\"", dq);
    out.rows.push_back({from_after(piece, "title=", 7, "\">"),
                        song_entry(singer.name, site_of(in) + path),
                        {},
                        {singer.name}});
    add_singer_and_album(out.rows.back(), std::move(singer.element), std::string(album_prefix));
  }
  return out;
}
constexpr Column song_singer[] = {{"歌曲", 350}, {"歌手", 200}};
constexpr SiteList chart_step{.list = {.columns = song_singer,
                                       .verb = "播放",
                                       .captions = song_captions,
                                       .menu_after = song_page_with_singer,
                                       .message = works_failed},
                              .cut = chart_songs,
                              .row_lists = true,
                              .singer_column = true};

// "[step2]": the hot albums; "[step6]": a singer's albums. Both cut the page from its last
// year mark on.
std::optional<SitePage> hot_albums(std::string_view page, const StepInput& in) {
  const std::optional<std::string> text = from_last(page, "class=\"year\">");
  if (!text) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(*text, "name\">")) {
    const std::string path = up_to_first(piece, "href=", 6, "\" title=");
    const int artist = text_find(piece, "/artist/");
    const std::string singer =
        artist < 1 ? std::string() : from_after(piece, "title=", 7, "\">", artist);
    out.rows.push_back({up_to_first(piece, "title=", 7, "\">"),
                        std::string(album_prefix) + site_of(in) + path,
                        {},
                        {singer, after_from(piece, ">唱片公司：<a", "title=", 9, "</a>"),
                         after_from(piece, "发行时间：<a", "title=", 9, "</a>")}});
    add_singer_and_album(out.rows.back(), singer_of(text_between(piece, "/artist/", "\" title")),
                         std::string(album_prefix));
  }
  add_path_pages(out.rows, *text, in);
  return out;
}
constexpr Column hot_album_columns[] = {
    {"专辑", 300}, {"歌手", 200}, {"发行公司", 200}, {"发行时间", 200}};
constexpr SiteList hot_albums_step{.list = {.columns = hot_album_columns,
                                            .verb = "打开",
                                            .captions = music_menu::album_captions,
                                            .menu_after = hot_album_page,
                                            .message = albums_failed},
                                   .cut = hot_albums,
                                   .row_lists = true,
                                   .singer_column = true};

std::optional<SitePage> singer_albums(std::string_view page, const StepInput& in) {
  const std::optional<std::string> text = from_last(page, "class=\"year\">");
  if (!text) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(*text, "name\">")) {
    const std::string path = up_to_first(piece, "href=", 6, "\" title=");
    out.rows.push_back({up_to_first(piece, "title=", 7, "\">"),
                        std::string(album_prefix) + site_of(in) + path,
                        {},
                        {after_from(piece, ">唱片公司：<a", "\">", 2, "</a>"),
                         after_from(piece, "发行时间：", "title=", 9, "</a>")}});
  }
  add_path_pages(out.rows, *text, in);
  return out;
}
constexpr Column singer_album_columns[] = {{"专辑", 300}, {"发行公司", 200}, {"发行时间", 200}};
constexpr SiteList singer_albums_step{.list = {.columns = singer_album_columns,
                                               .verb = "打开",
                                               .captions = music_menu::album_captions,
                                               .menu_after = album_page,
                                               .message = singer_albums_failed},
                                      .cut = singer_albums};

// "[step12]": the newest albums; each piece begins with the album's id.
std::optional<SitePage> new_albums(std::string_view page, const StepInput& in) {
  constexpr std::string_view separator = "<strong><a href=\"/album/";
  if (!text_contains(page, separator)) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(page, separator)) {
    const int title = text_find(piece, "title=\"");
    const std::string id = title < 1 ? std::string() : text_left(piece, title - 3);
    const Singer singer = linked_singer(piece);
    const int saved = text_find(piece, "<p>收藏");
    const std::string time =
        saved < 1 ? std::string() : from_after(piece, "<p>", 3, "</p>", saved + 3);
    out.rows.push_back({text_between(piece, "title=\"", dq),
                        std::string(album_prefix) + site_of(in) + "/album/" + id,
                        {},
                        {singer.name, time}});
    add_singer_and_album(out.rows.back(), singer.element, std::string(album_prefix));
  }
  add_path_pages(out.rows, page, in);
  return out;
}
constexpr Column new_album_columns[] = {{"专辑", 300}, {"歌手", 200}, {"发行时间", 200}};
constexpr SiteList new_albums_step{.list = {.columns = new_album_columns,
                                            .verb = "打开",
                                            .captions = music_menu::album_captions,
                                            .menu_after = album_page_with_singer,
                                            .message = albums_failed},
                                   .cut = new_albums,
                                   .row_lists = true,
                                   .singer_column = true};

// "[step4]", "[step5]": the newest and the hot collections; their rows open with "[step3]".
std::optional<SitePage> new_collections(std::string_view page, const StepInput& in) {
  if (!text_contains(page, "<h3>")) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(page, "<h3><a title=\"")) {
    out.rows.push_back({text_before(std::string(piece) + std::string(dq), dq),
                        "{3}[step3]()" + up_to_first(piece, "href=", 6, "\">"),
                        {},
                        {from_after(piece, "<span>by:<a title=", 19, "\" href="),
                         text_between(piece, "<span>@", "</span>")}});
  }
  add_path_pages(out.rows, page, in);
  return out;
}
std::optional<SitePage> hot_collections(std::string_view page, const StepInput& in) {
  if (!text_contains(page, ">制作人：<a")) return std::nullopt;
  SitePage out;
  for (std::string_view piece : pieces_of(page, "collect_main\"> <strong><a href=\"")) {
    out.rows.push_back(
        {from_after(piece, "\">", 2, "</a>"),
         "{3}[step3]()" + site_of(in) + text_before(std::string(piece) + "\"", dq),
         {},
         {after_from(piece, ">制作人", "\">", 2, "</a>"), from_after(piece, "> @", 3, "</p>")}});
  }
  add_path_pages(out.rows, page, in);
  return out;
}
constexpr Column collection_columns[] = {{"专辑", 300}, {"制作人", 200}, {"发布时间", 200}};
constexpr ListStep collection_list{.columns = collection_columns,
                                   .verb = "打开",
                                   .captions = collection_captions,
                                   .menu_after = collection_page,
                                   .message = albums_failed};
constexpr SiteList new_collections_step{.list = collection_list, .cut = new_collections};
constexpr SiteList hot_collections_step{.list = collection_list, .cut = hot_collections};

// "[zhuanjiqumu]": the songs of an album, with the current singer.
std::optional<SitePage> album_songs(std::string_view page, const StepInput& in) {
  if (!text_contains(page, "song_name", true)) return std::nullopt;
  SitePage out;
  const std::string singer = current_singer();
  for (std::string_view piece : pieces_of(page, "class=\"song_name")) {
    const std::string path = text_between(piece, "href=\"", dq);
    out.rows.push_back(
        {from_after(piece, "title=", 9, "</a>"), song_entry(singer, site_of(in) + path), {}, {}});
  }
  return out;
}
constexpr Column one_350[] = {{"", 350}};
constexpr SiteList album_songs_step{.list = {.columns = one_350,
                                             .header = Header::hidden,
                                             .verb = "播放",
                                             .captions = song_captions,
                                             .menu_after = song_page,
                                             .message = works_failed},
                                    .cut = album_songs,
                                    .before = take_singer_from_row};

// "[geshouzuopin]": the singer menu of the row it was opened on (mode 1), or, on Back, of
// the row that was selected in the list it was opened from.
void singer_menu(ChannelStep& step, const StepInput& in) {
  std::string element;
  if (ChannelHost* host = step.host())
    if (!step.change_list([&](ListModel& model) {
          int r = -1;
          if (in.mode == channel_mode::open) {
            r = model.view().selected_row() + 1;
            take_singer(host, model);
          } else if (model.history.depth() >= 2) {
            r = model.history.at(model.history.depth() - 1).selection + 1;
          }
          const std::vector<std::string>& singers = host->row_array(RowArray::singer_entries);
          if (r >= 1 && r < static_cast<int>(singers.size()))
            element = singers[static_cast<size_t>(r)];
        }))
      return;
  const std::string id = entry_url(element);
  const std::string site = site_of(in);
  constexpr Column one_130[] = {{"", 130}};
  const ListStep def{.columns = one_130,
                     .header = Header::hidden,
                     .verb = "打开",
                     .menu_before = menu_page,
                     .beside = no_singer_names};
  CutPage page;
  page.rows = {{"TA的歌曲", "{3}[step10]()" + site + "/artist/top/id/" + id + "/page/1", {}, {}},
               {"TA的专辑", "{3}[step6]()" + site + "/artist/album/id/" + id + "/page/1", {}, {}}};
  if (!show_page(step, def, page)) return;
  std::lock_guard guard(state().lock);
  state().singer_list_link = in.entry;
}

// "[step10]": a singer's songs, with the singer of the menu.
std::optional<SitePage> singer_songs(std::string_view page, const StepInput& in) {
  if (!text_contains(page, "song_name", true)) return std::nullopt;
  SitePage out;
  const std::string singer = current_singer();
  for (std::string_view piece : pieces_of(page, "class=\"song_name")) {
    const std::string path = text_between(piece, "href=\"", dq);
    out.rows.push_back(
        {from_after(piece, "title=", 7, "\">"), song_entry(singer, site_of(in) + path), {}, {}});
  }
  add_path_pages(out.rows, page, in);
  return out;
}
constexpr Column one_360[] = {{"", 360}};
constexpr SiteList singer_songs_step{.list = {.columns = one_360,
                                              .header = Header::hidden,
                                              .verb = "播放",
                                              .captions = song_captions,
                                              .menu_after = song_page,
                                              .message = works_failed},
                                     .cut = singer_songs};

// "[step0]": the song search.
std::optional<SitePage> song_search(std::string_view page, const StepInput& in) {
  const int body = text_find(page, "<tbody>");
  if (body < 1) return std::nullopt;
  const std::string text = without(text_mid(page, body), {"</b>", "<b class=\"key_red\">"});
  const std::string site = site_of(in);
  SitePage out;
  for (std::string_view piece : pieces_of(text, "class=\"song_name\"")) {
    Singer singer = linked_singer(piece);
    const int link = text_find(piece, "_blank\" href=\"");
    std::string address, title;
    if (link > 0) {
      const int from = link + 14;
      address = cut_span(piece, from, text_find(piece, dq, from));
      title = from_after(piece, "\">", 2, "</a>", from);
    }
    const int album = text_find(piece, "/album/");
    const std::string album_path =
        album < 1 ? std::string() : cut_span(piece, album, text_find(piece, dq, album));
    out.rows.push_back(
        {title,
         song_entry(singer.name, address),
         {},
         {singer.name, album < 1 ? std::string() : from_after(piece, "\">", 2, "</a>", album)}});
    add_singer_and_album(
        out.rows.back(), std::move(singer.element),
        std::string(album_prefix) + (album < 1 ? std::string() : site + album_path));
  }
  add_query_pages(out.rows, text, in);
  return out;
}
constexpr Column song_search_columns[] = {
    {"歌曲", 350}, {"歌手", 200}, {"专辑", 230}, {"专辑", 230}};
constexpr SiteList song_search_step{.list = {.columns = song_search_columns,
                                             .verb = "播放",
                                             .captions = song_captions,
                                             .menu_after = song_page_with_all},
                                    .cut = song_search,
                                    .row_lists = true,
                                    .singer_column = true,
                                    .search = true};

// "[zhuanjisousuo]": the album search; each piece begins with the album's id.
std::optional<SitePage> album_search(std::string_view page, const StepInput& in) {
  const std::string site = site_of(in);
  const std::string marker = "<a href=\"" + site + "/album/";
  if (!text_contains(page, marker)) return std::nullopt;
  const std::string text = without(std::string(page), {"<b class=\"key_red\">", "</b>"});
  SitePage out;
  for (std::string_view piece : pieces_of(text, marker)) {
    const Singer singer = linked_singer(piece);
    const std::string title =
        without(from_after(piece, "\">", 2, "</a>"), {"<span class=\"album_name\">", "</span>"});
    out.rows.push_back({title,
                        std::string(album_prefix) + site + "/album/" +
                            text_before(std::string(piece) + std::string(dq), dq),
                        {},
                        {singer.name, from_after(piece, "year", 6, "</p>"),
                         text_between(piece, ">总体评分</span><em>", "</em>")}});
    add_singer_and_album(out.rows.back(), singer.element, std::string(album_prefix));
  }
  add_query_pages(out.rows, text, in);
  return out;
}
constexpr Column album_search_columns[] = {
    {"歌曲", 350}, {"歌手", 200}, {"发行时间", 120}, {"总体评分", 120}, {"专辑", 230}};
constexpr SiteList album_search_step{.list = {.columns = album_search_columns,
                                              .verb = "打开",
                                              .captions = music_menu::album_captions,
                                              .menu_after = album_page_with_singer},
                                     .cut = album_search,
                                     .row_lists = true,
                                     .singer_column = true,
                                     .search = true};

// "[step31]", "[step32]": the page jumps by path and by query.
void jump_by_path(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::slash);
}
void jump_by_query(ChannelStep& step, const StepInput& in) {
  if (step.change_list([&](ListModel& model) {
        model.current_entry = link_for_query_page(model.last_list_link, in.page_number);
      }))
    step.start_follow_up(in.category, channel_mode::open);
}

// The playable address of an encoded file location, from the song-address service; only an
// answer naming an MP3 file is one.
std::optional<std::string> service_address(ChannelStep& step, std::string_view location) {
  Fetch post = site_fetch(site_setting::music3_service, service_path);
  post.method = "POST";
  post.body = "code=" + url_encode_alnum(location);
  std::optional<std::string> answer = fetch_page(step, post);
  if (!answer || !text_contains(*answer, ".mp3")) return std::nullopt;
  return answer;
}

// "[step7]": the song's location from the site's song service, then its address.
std::optional<std::string> resolve_song(ChannelStep& step, const StepInput& in) {
  Fetch song;
  song.url = site_of(in) + "/song/gethqsong/sid/" + xiami_song_id(entry_url(in.entry));
  song.via = Fetch::Via::request;
  song.timeout_s = 0;
  const std::optional<std::string> answer = fetch_page(step, song);
  if (!answer) return std::nullopt;
  const int at = text_find(*answer, "location");
  if (at < 1) return std::nullopt;
  return service_address(step, cut_span(*answer, at + 11, text_find(*answer, dq, at + 11)));
}
constexpr SongLeaf song_leaf{.resolve = resolve_song};
void song_step(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

// "[weisuxiazai]": the one standard-quality file of the song of the list link.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  Fetch song;
  song.url = site_of(in) + "/widget/xml-single/uid/0/sid/" + xiami_song_id(entry_url(in.entry));
  const std::optional<std::string> answer = fetch_page(step, song);
  if (!answer) return {};
  constexpr std::string_view marker = "<location><![CDATA[";
  const int at = text_find(*answer, marker);
  if (at < 1) return {};
  const std::optional<std::string> address =
      service_address(step, text_between(*answer, marker, "]"));
  if (!address || step.ended()) return {};
  return {standard_mp3_offer(*address)};
}
void quality_step(ChannelStep& step, const StepInput& in) {
  QualityList list = music_quality_list(site_number, song_offers);
  list.menu = quality_menu_keeping_site_items;
  run_quality_list(step, list, in);
}

// "[gequgeci]", "[zhuanjijianjie]": the lyrics of a song page, the introduction of an
// album page.
Article lyrics(std::string_view page) {
  Article article;
  const int at = text_find(page, "lrc_main\">");
  if (at > 0) article.body = cut_span(page, at + 16, text_find(page, "</div>", at + 16));
  return article;
}
Article album_intro(std::string_view page) {
  Article article;
  const int at = text_find(page, "album_intro_brief\"");
  if (at > 0) article.body = cut_span(page, at + 20, text_find(page, "</div>", at + 20));
  return article;
}
constexpr ArticleStep lyrics_leaf = [] {
  ArticleStep leaf = music_text_leaf(lyrics, "获取当前歌曲歌词内容失败。");
  leaf.address = utf8_entry_fetch;
  return leaf;
}();
constexpr ArticleStep intro_leaf = [] {
  ArticleStep leaf = music_text_leaf(album_intro, "获取当前专辑简介内容失败。");
  leaf.address = utf8_entry_fetch;
  return leaf;
}();
template <const ArticleStep& leaf>
void text_step(ChannelStep& step, const StepInput& in) {
  if (!step.change_list([&](ListModel&) {
        if (ChannelHost* host = step.host()) host->host_text(HostText::item_entry) = in.entry;
      }))
    return;
  run_article_step(step, leaf, in);
}

}  // namespace

std::string xiami_site_address() {
  return site_address(site_setting::music3);
}

std::string xiami_song_id(std::string_view song_address) {
  // The row's address may name another host or scheme than the setting does now: the id
  // is what follows "/song/" in its path.
  constexpr std::string_view song = "/song/";
  const std::string_view path = split_url(song_address).path;
  const size_t at = path.find(song);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(at + song.size()));
}

std::string xiami_player_page(std::string_view song_address) {
  return xiami_site_address() + "/play?ids=/song/playlist/id/" + xiami_song_id(song_address) +
         "/object_name/default/object_id/0";
}

constinit const StepDef xiami_music_steps[xiami_music_step_count] = {
    {.label = "[step1](", .run = site_home},
    {.label = "[step3](", .run = run_list<chart_step>, .ignore_case = true},
    {.label = "[step7]", .run = song_step},
    {.label = "[geshouzuopin]", .run = singer_menu},
    {.label = "}[step2](", .run = run_list<hot_albums_step>},
    {.label = "[step31]", .run = jump_by_path},
    {.label = "}[step4](", .run = run_list<new_collections_step>},
    {.label = "}[step5](", .run = run_list<hot_collections_step>},
    {.label = "[gequgeci]", .run = text_step<lyrics_leaf>},
    {.label = "[zhuanjijianjie]", .run = text_step<intro_leaf>},
    {.label = "}[step6](", .run = run_list<singer_albums_step>},
    {.label = "[step10](", .run = run_list<singer_songs_step>, .ignore_case = true},
    {.label = "[step0](", .run = run_list<song_search_step>, .ignore_case = true},
    {.label = "[step32]", .run = jump_by_query},
    {.label = "[zhuanjisousuo]", .run = run_list<album_search_step>},
    {.label = "[zhuanjiqumu](", .run = run_list<album_songs_step>, .ignore_case = true},
    {.label = "}[step12](", .run = run_list<new_albums_step>},
    {.label = "[weisuxiazai]", .run = quality_step},
    {.label = "[step206]", .run = music_home_page},
};
