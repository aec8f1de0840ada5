// Site {6}: the fixed menus of charts, categories and album kinds, the category, chart,
// album and singer lists, both searches, and the songs of its song-address service. The
// site is reached on four hosts of [hosts]: "music6" (its pages), "music6_portal" (charts
// and categories), "music6_search" and "music6_player" (the song-address service).
#include "channels/frame/article_step.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/http_client.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Rows also spell this number out as "{6}" in their literals, so changing it here alone would send
// the singer and album elements to another site than the songs and menus.
constexpr int site_number = 6;
constexpr std::string_view dq = "\"";
constexpr std::string_view works_failed = "获取“酷我音乐”作品数据失败。";

// The markers of the site's pages.
constexpr std::string_view count_mark = "m_number\">";
constexpr std::string_view album_list_split = "<h2 class=\"album\"><a href=\"";
constexpr std::string_view album_list_test = "<h2 class=\"album";
constexpr std::string_view title_mark = "title=\"";
constexpr std::string_view notes_mark = "class=\"tips";
constexpr std::string_view song_test = "m_name\">";
constexpr std::string_view song_split = "<p class=\"m_name\">";
constexpr std::string_view tag_end = "\">";
constexpr std::string_view link_mark = "href=\"";
constexpr std::string_view id_test = "musicrid\":";
constexpr std::string_view id_split = "{\"musicrid\":\"";
constexpr std::string_view album_search_split = "<p class=\"musicName\"><a href=\"";

// A host of the site: scheme and host name, without a final "/"; empty when not set.
std::string main_host() {
  return site_address(site_setting::music6);
}
std::string portal_host() {
  return site_address(site_setting::music6_portal);
}

// The text after the marker (from start on) up to the next quote.
std::string quoted_after(std::string_view text, std::string_view marker, int start = 1) {
  // Positions count from 1 and a negative one means not found. A start taken from an earlier find
  // skips equal markers that stand before that place.
  return text_between(text, marker, dq, start);
}
// The text before the first quote, or all of it.
std::string before_quote(std::string_view text) {
  // With positions from 1, a quote at 5 leaves the 4 characters before it, hence at - 1. A piece
  // cut right after an opening quote yields its attribute value this way.
  const int at = text_find(text, dq);
  return at < 0 ? std::string(text) : text_left(text, at - 1);
}

// The mark "!@@!" stands after 【酷我音乐】, but before it when chart is true. In both forms the address
// follows "{6}[step7]()", which is how opening the row reaches song_step.
std::string song_entry(std::string_view singer, std::string_view address, bool chart = false) {
  return "‘5’<" + std::string(singer) + (chart ? ">!@@!【酷我音乐】" : ">【酷我音乐】!@@!") +
         "{6}[step7]()" + std::string(address);
}

// The presentations of the site's pages. Only the site home touches the open-in-browser,
// delete and delete-all items; every other page leaves them as they are.
using enum ListMenuItem;
constexpr std::array<MenuShown, item_commands.size() - 3> leaving_site_items(
    const std::array<MenuShown, item_commands.size()>& items) {
  // The size counts on the input holding each of the three dropped items exactly once. With fewer
  // of them the loop would write past the end of kept, which stops compilation because the callers
  // are constant expressions; with more, default entries would be left at the end.
  std::array<MenuShown, item_commands.size() - 3> kept{};
  size_t n = 0;
  for (const MenuShown& m : items)
    if (m.item != open_in_browser && m.item != delete_row && m.item != delete_all) kept[n++] = m;
  return kept;
}
constexpr auto menu_page = leaving_site_items(music_menu::menu_page);
constexpr auto album_page = leaving_site_items(music_menu::album_page);
constexpr auto song_page_with_singer_and_album =
    leaving_site_items(music_menu::song_page_with_singer_and_album);
constexpr auto song_page_with_singer = leaving_site_items(only_shown(
    std::array{open_with, open_in_program, open_alternate, play_all, details, copy_title, copy_url,
               batch, ctrl_enter, ctrl_shift_enter, add_to_favourites, singer}));
constexpr MenuCaption song_captions[] = {{details, "歌词\tShift+Enter"},
                                         {copy_title, "复制歌曲名称"}};
constexpr MenuCaption home_captions[] = {{ctrl_enter, "下载\tCtrl+Enter"},
                                         {copy_url, "复制歌曲地址"}};

// The pages of songs and of albums; a page whose marker holds but whose pieces give no
// rows stays empty without a message.
constexpr ListStep song_list_page(std::span<const Column> columns,
                                  std::span<const MenuShown> presentation) {
  return {.columns = columns,
          .verb = "播放",
          .captions = song_captions,
          .menu_after = presentation,
          .message = works_failed};
}
// before: the presentation is set when the page is begun, else after its finish.
constexpr ListStep album_list_page(std::span<const Column> columns, bool before,
                                   std::string_view message) {
  // Exactly one of the two presentations is filled, and the other stays an empty span.
  return {
      .columns = columns,
      .verb = "打开",
      .captions = music_menu::album_captions,
      .menu_before = before ? std::span<const MenuShown>(album_page) : std::span<const MenuShown>(),
      .menu_after = before ? std::span<const MenuShown>() : std::span<const MenuShown>(album_page),
      .message = message};
}
// A search: its own message, and the focus on the list or back on the search box.
constexpr ListStep search_page(ListStep list) {
  // Works on its own copy, so the page passed in is unchanged. The message of that page is
  // overwritten, which is why album_search can hand in an empty one.
  list.message = no_search_result;
  list.found_focus = Focus::main_list;
  list.empty_focus = Focus::search_box;
  return list;
}

// 1. Site home.
void site_home(ChannelStep& step, const StepInput& in) {
  constexpr std::string_view lines[] = {"榜单，{6}[bangdan]()", "分类，{6}[fenlei]()",
                                        "专辑，{6}[zhuanji]()"};
  music_site_home(step, in, 120, lines, home_captions);
}

// The fixed menus: rows of tables, nothing fetched.
void show_menu(ChannelStep& step, int width, Rows rows) {
  // The charts, categories, album kinds and singer menus all end here and differ in width and rows
  // only. The single column has no caption, so the header is hidden.
  const Column column[] = {{"", width}};
  ListStep def;
  def.columns = column;
  def.header = Header::hidden;
  def.verb = "打开";
  def.menu_before = menu_page;
  CutPage page;
  page.rows = std::move(rows);
  show_page(step, def, page);
}

// 2. Charts: the portal's chart pages, by their keys in UTF-8 percent-encoding.
struct Chart {
  // The row is what the user sees and the key is what goes into the address. They are kept apart
  // because they can differ: 雪碧音乐榜 is fetched by the key 雪碧明星榜.
  std::string_view row, key;  // no key: the first chart's own page
};
constexpr Chart charts[] = {
    {"酷我新歌榜", ""},
    {"酷我热歌榜", "酷我热歌榜"},
    {"酷我日韩榜", "酷我日韩榜"},
    {"酷我欧美榜", "酷我欧美榜"},
    {"酷我MV榜", "酷我MV榜"},
    {"酷我经典榜", "酷我经典榜"},
    {"中国好声音榜", "中国好声音榜"},
    {"百度热歌榜", "百度热歌榜"},
    {"百度新歌榜", "百度新歌榜"},
    {"百度中文金曲榜", "百度中文金曲榜"},
    {"中国歌曲排行榜", "中国歌曲排行榜"},
    {"韩国M-net", "韩国M-net"},
    {"日本ORICON STYLE", "日本ORICON STYLE"},
    {"英国UK Official", "英国UK Official"},
    {"美国The Billboard Hot 100", "美国The Billboard Hot 100"},
    {"Channel V", "Channel V"},
    {"香港中文龙虎榜", "香港中文龙虎榜"},
    {"雪碧音乐榜", "雪碧明星榜"},
    {"台湾Hito排行榜", "台湾Hito排行榜"},
    {"钱柜KTV榜", "钱柜KTV榜"},
};
void charts_menu(ChannelStep& step, const StepInput&) {
  const std::string portal = portal_host();
  Rows rows;
  for (const Chart& c : charts) {
    // Encoding turns a blank into "%20", and the replacement then makes it "+", so "Channel V" is
    // asked for as "/billboard_Channel+V.htm". The entry without a key gets the fixed index page
    // instead.
    const std::string path =
        c.key.empty() ? std::string("/yy/billboard_index.htm")
                      : "/billboard_" +
                            text_replace(url_encode_bytes(c.key, true, true), "%20", "+") + ".htm";
    rows.push_back({std::string(c.row), "{6}[step10]()" + portal + path, {}, {}});
  }
  show_menu(step, 120, std::move(rows));
}

// 3. Categories: the portal's category pages; two of them list sub-categories.
struct Category {
  std::string_view row;
  int number;
  // Selects the step that opens the row: 网络 gives "{6}[step2]()" with "/yy/cate_27.htm", while 评书,
  // which is marked true, gives "{6}[step3]()" with "/yy/cate_79.htm". A category marked wrongly
  // would have its links labelled for the wrong kind of page.
  bool sub_categories = false;
};
constexpr Category categories[] = {
    {"网络", 27},     {"DJ", 28},          {"经典", 44},       {"情歌", 77857},
    {"铃声", 75},     {"小清新", 58},      {"儿歌", 70},       {"影视", 56},
    {"慢摇", 48},     {"中国风", 57},      {"轻音乐", 60},     {"70后", 45},
    {"80后", 46},     {"90后", 47},        {"动漫", 63},       {"校园", 61},
    {"相声小品", 65}, {"有声电台", 78519}, {"评书", 79, true}, {"有声读物", 17250, true},
    {"胎教", 71},     {"戏剧", 72},        {"器乐", 67},       {"民歌", 68},
    {"民乐", 69},     {"对唱", 54},        {"语言", 10},       {"心情", 13},
    {"场景", 14},     {"节日", 12},        {"人群", 11},       {"环境", 194},
    {"时间", 176},    {"曲风流派", 15},
};
void categories_menu(ChannelStep& step, const StepInput&) {
  const std::string portal = portal_host();
  Rows rows;
  for (const Category& c : categories)
    rows.push_back({std::string(c.row),
                    std::string(c.sub_categories ? "{6}[step3]()" : "{6}[step2]()") + portal +
                        "/yy/cate_" + std::to_string(c.number) + ".htm",
                    {},
                    {}});
  show_menu(step, 150, std::move(rows));
}

// 4. Album kinds.
struct AlbumKind {
  std::string_view row;
  int number;
};
constexpr AlbumKind album_kinds[] = {
    {"最新", 2948}, {"最热", 2949}, {"华语", 2941}, {"欧美", 2942}, {"日本", 2950},
    {"韩国", 2951}, {"流行", 2927}, {"经典", 2929}, {"摇滚", 2930}, {"轻音乐", 2934},
    {"影视", 2936}, {"动漫", 2952}, {"网络", 2953}, {"独立", 2954}, {"RMB", 2955},
    {"嘻哈", 2956}, {"爵士", 2957}, {"乡村", 2958}, {"电子", 2959}, {"民谣", 2960},
};
void album_kinds_menu(ChannelStep& step, const StepInput&) {
  const std::string site = main_host();
  Rows rows;
  // The list opened from here is paged by by_equals, so its address starts out with the page
  // number already in the query, as "pn=1".
  for (const AlbumKind& k : album_kinds)
    rows.push_back({std::string(k.row),
                    "{6}[step4]()" + site + "/album/" + std::to_string(k.number) + ".htm?pn=1",
                    {},
                    {}});
  show_menu(step, 120, std::move(rows));
}

// 5. Singer menu: the singer's songs and albums, nothing fetched.
void singer_menu(ChannelStep& step, const StepInput& in) {
  // The entry carries a singer's name or key, not an address, so it is encoded and built into one.
  // For a singer abc the two rows lead to "/mingxing/abc/music_1.htm" and
  // "/mingxing/abc/album_1.htm"; the "_1" is the page number that by_underscore works on.
  const std::string singer = main_host() + "/mingxing/" + url_encode_utf8(entry_url(in.entry));
  show_menu(step, 130,
            {{"TA的歌曲", "{6}[zhuanjiqumu]()" + singer + "/music_1.htm", {}, {}},
             {"TA的专辑", "{6}[step9]()" + singer + "/album_1.htm", {}, {}}});
}

// The lists fetched from the site: rows with their singer and album elements.
struct SitePage {
  Rows rows;
};
// Where a list's link carries its page number, and the step that jumps to a page.
struct Paging {
  PageRule rule;
  int jump_site;
  std::string_view jump_label;
};
// The page jump of these lists is written for site 2 and its "step32", so the table at the end of
// this file has no entry for it.
constexpr Paging by_equals{page_rule::equals, 2, "step32"};
// The page number stands between "_" and ".htm", as the 1 in "album_1.htm". The jump comes back to
// this site, where "[step31]" runs page_jump with the same rule.
constexpr Paging by_underscore{{"_", ".htm"}, site_number, "step31"};

// One constant of this type describes one fetched list, and run_site_list does the work for all of
// them. It calls parse without a null check, so each definition has to set it; a null paging means
// that no paging rows are added.
struct SiteList {
  ListStep list;                   // columns, captions, presentation, messages and focus
  std::string_view presence = {};  // empty: a page without rows holds nothing
  bool presence_any_case = false;
  SitePage (*parse)(std::string_view page, const StepInput& in) = nullptr;
  const Paging* paging = nullptr;
  bool row_lists = true;  // the step empties (and fills) the singer and album lists
};

// Gets the page text, tests it for the marker, has def.parse cut the rows, adds the paging rows
// and shows the result. A failed fetch returns before anything is shown. A page without its marker
// is not parsed but still goes to show_page, with found false and no rows.
void run_site_list(ChannelStep& step, const SiteList& def, const StepInput& in) {
  CutPage cut;
  std::string page;
  if (in.mode == channel_mode::open) {
    cut.fetched = fetch_page(step, utf8_entry_fetch(in));
    if (!cut.fetched) return;
    // A copy, because cut goes on to show_page with its fetched text intact. In the other modes
    // the text comes from the caller and cut.fetched stays unset.
    page = *cut.fetched;
  } else {
    page = in.page_text;
  }
  SitePage lists;
  // The definition is a shared constant, so the singer and album lists are added to a copy. The
  // category lists turn them off because their rows hold neither.
  ListStep list = def.list;
  if (def.row_lists) list.beside = singer_and_album;
  cut.found = !def.presence.empty() && text_contains(page, def.presence, def.presence_any_case);
  if (cut.found || def.presence.empty()) {
    lists = def.parse(page, in);
    cut.rows = std::move(lists.rows);
    // Without a presence marker, a page without rows is the failure.
    if (def.presence.empty()) cut.found = !cut.rows.empty();
  }
  // Comes after found is settled, so that paging rows cannot make a page without songs or albums
  // count as a result. The page's own "下一页" link tells page_links whether there is a following
  // page.
  if (cut.found && def.paging)
    append_paging_rows(cut.rows,
                       page_links(in.entry, def.paging->rule, text_contains(page, ">下一页</a>")),
                       def.paging->jump_site, def.paging->jump_label);
  show_page(step, list, cut);
}

// Turns a definition into a plain function that fits StepDef::run, one for each list. A reference
// used as a template argument needs an object with static storage, so the definitions have to stay
// at namespace scope.
template <const SiteList& def>
void run_list(ChannelStep& step, const StepInput& in) {
  run_site_list(step, def, in);
}

// The album element and column of a song piece: from its first "/album/" up to a quote.
void add_album(Row& row, std::string_view piece) {
  const int at = text_find(piece, "/album/");
  // A row without an album still gets an element and an empty column, so the album list keeps one
  // element per row and the row has as many columns as the header.
  if (at < 0) {
    row.beside.push_back({RowArray::album_entries, album_element(site_number, "")});
    row.columns.push_back("");
    return;
  }
  row.beside.push_back(
      {RowArray::album_entries,
       album_element(site_number, main_host() + before_quote(text_mid(piece, at)))});
  // Searching from the album link on passes over the titles of the song and the singer before it.
  // From "/album/7/" followed by the title N, the element gets the host plus "/album/7/" and the
  // column gets N.
  row.columns.push_back(quoted_after(piece, title_mark, at));
}

// 6. Category lists: "[step2]" lists a category's song lists, "[step3]" its sub-categories.
Rows category_rows(std::string_view page, std::string_view label) {
  // Both lists that come here require this same marker as their presence, so it has been found
  // before the rows are cut. Without a closing ul tag after it, the rest of the page is used.
  const int at = text_find(page, "singer_list clearfix");
  const int end = text_find(page, "</ul>", at);
  const std::string part = end > 0 ? cut_span(page, at, end) : text_mid(page, at);
  const std::string portal = portal_host();
  Rows rows;
  for (std::string_view piece : pieces_after(part, "<li>")) {
    // The last link of the list item is the one used, and an item without a link gives no row.
    const int href = text_find_last(piece, "<a href=");
    if (href < 0) continue;
    // Steps over the marker and the quote that follows it, so the text up to the next quote is the
    // link. The name is then searched from the same place, which keeps it from being taken from an
    // earlier link of the item.
    const int from = past_marker_and_character(piece, href, "<a href=");
    const std::string link = before_quote(text_mid(piece, from));
    const std::string name = text_between(piece, ">", "</a>", from);
    // Stays empty when the item shows no number: a name N with the number 12 becomes "N(12)", and
    // without one "N()".
    std::string count;
    if (const int mark = text_find(piece, count_mark); mark > 0) {
      const int first = mark + static_cast<int>(count_mark.size());
      count = cut_span(piece, first, text_find(piece, "</p>", first, true));
    }
    rows.push_back({name + "(" + count + ")", std::string(label) + portal + link, {}, {}});
  }
  return rows;
}
SitePage category_songs_lists(std::string_view page, const StepInput&) {
  return {category_rows(page, "{6}[step11]()")};
}
// A sub-category's rows open as "[step2]", the same step that plain categories use. The way from
// 评书 to a song is therefore "[step3]", "[step2]", "[step11]" and then "[step7]".
SitePage sub_categories(std::string_view page, const StepInput&) {
  return {category_rows(page, "{6}[step2]()")};
}
constexpr Column one_100[] = {{"", 100}};
constexpr ListStep category_page{.columns = one_100,
                                 .verb = "打开",
                                 .menu_before = menu_page,
                                 .message = "获取“酷我音乐”分类数据失败。"};
constexpr SiteList category_list{.list = category_page,
                                 .presence = "singer_list clearfix",
                                 .parse = category_songs_lists,
                                 .row_lists = false};
constexpr SiteList sub_category_list{.list = category_page,
                                     .presence = "singer_list clearfix",
                                     .parse = sub_categories,
                                     .row_lists = false};

// 7. A category's songs, from the song records of its page.
SitePage category_songs(std::string_view page, const StepInput&) {
  const std::string site = main_host();
  SitePage out;
  for (std::string_view piece : pieces_after(page, id_split)) {
    // The piece starts right after the opening quote of the id, so the id is everything before the
    // first quote. The final slash added to the address below matters: song_files later cuts the
    // id out between "yinyue/" and "/".
    const std::string id = before_quote(piece);
    const std::string name = quoted_after(piece, "name\":\"");
    const std::string singer = quoted_after(piece, "artist\":\"");
    // The marker includes the closing quote and the colon, so it cannot match the albumid field,
    // whichever of the two comes first in the record.
    const std::string album = quoted_after(piece, "album\":\"");
    const std::string album_id = quoted_after(piece, "albumid\":\"");
    out.rows.push_back({name,
                        song_entry(singer, site + "/yinyue/" + id + "/"),
                        {},
                        {singer, album},
                        {{RowArray::singer_entries, singer_element(site_number, "step12", singer)},
                         {RowArray::album_entries,
                          album_element(site_number, site + "/album/" + album_id + "/")}}});
  }
  return out;
}
constexpr Column category_song_columns[] = {{"歌曲", 300}, {"歌手", 200}, {"专辑", 300}};
constexpr SiteList category_song_list{
    .list = song_list_page(category_song_columns, song_page_with_singer_and_album),
    .presence = id_test,
    .presence_any_case = true,
    .parse = category_songs};

// 8. A chart's songs, from the song records of its page; it keeps no album list.
SitePage chart_songs(std::string_view page, const StepInput&) {
  // Built once, on the first call. The groups are the id without its "MUSIC_" prefix, the name,
  // the singer and the album; a record is matched only if its fields come in this order.
  static const Pattern pattern(
      "data-music='.+?MUSIC_(.+?)\",\"name\":\"(.+?)\",\"artist\":\"(.+?)\",\"album\":\"(.+?)\"");
  const std::string site = main_host();
  SitePage out;
  for (const Pattern::Groups& m : pattern.all(page))
    out.rows.push_back({m[2],
                        song_entry(m[3], site + "/yinyue/" + m[1] + "/", true),
                        {},
                        {m[3], m[4]},
                        {{RowArray::singer_entries, singer_element(site_number, "step12", m[3])}}});
  return out;
}
constexpr Column chart_columns[] = {{"歌曲", 360}, {"歌手", 200}, {"专辑", 200}};
// Has no presence marker, so a page from which the pattern takes no song counts as a failure. The
// album is shown as a column only, and the presentation used here is the one without the album
// item.
constexpr SiteList chart_list{.list = song_list_page(chart_columns, song_page_with_singer),
                              .parse = chart_songs};

// 9. Album lists: an album kind's albums, a singer's albums.
struct AlbumFields {
  std::string address, name, date;
};
// The piece begins inside the link's address, just after the opening quote: from X, a quote and
// then the title N, the address is X and the name N. The address is used as the page gives it,
// without a host put in front.
AlbumFields album_fields(std::string_view piece) {
  return {before_quote(piece), quoted_after(piece, title_mark),
          text_between(piece, "发行时间:<span>", "</span>")};
}
SitePage kind_albums(std::string_view page, const StepInput&) {
  SitePage out;
  for (std::string_view piece : pieces_after(page, album_list_split)) {
    AlbumFields f = album_fields(piece);
    std::string notes;
    // The marker has 11 characters, and 13 also steps over the quote and the bracket that close
    // the tag, so the notes begin with their text. An album without the marker keeps an empty
    // notes column.
    if (const int mark = text_find(piece, notes_mark); mark > 0)
      notes = cut_span(piece, mark + 13, text_find(piece, "</p>", mark + 13));
    out.rows.push_back({f.name, album_element(site_number, f.address), {}, {f.date, notes}});
  }
  return out;
}
SitePage singer_albums(std::string_view page, const StepInput&) {
  SitePage out;
  for (std::string_view piece : pieces_after(page, album_list_split)) {
    AlbumFields f = album_fields(piece);
    out.rows.push_back({f.name, album_element(site_number, f.address), {}, {f.date}});
  }
  return out;
}
constexpr Column kind_album_columns[] = {{"专辑", 360}, {"发行时间", 200}, {"专辑简介", 200}};
// The presence marker is the split marker itself, so a page that passes the test also has at least
// one piece to cut.
constexpr SiteList kind_album_list{
    .list = album_list_page(kind_album_columns, true, "获取“酷我音乐”专辑数据失败。"),
    .presence = album_list_split,
    .parse = kind_albums,
    .paging = &by_equals};
constexpr Column singer_album_columns[] = {{"专辑", 200}, {"发行时间", 200}};
// Tests for the album heading alone and in any letter case, which is looser than the marker
// singer_albums splits at. Headings without the expected link therefore count as found although
// they give no rows.
constexpr SiteList singer_album_list{
    .list = album_list_page(singer_album_columns, false, works_failed),
    .presence = album_list_test,
    .presence_any_case = true,
    .parse = singer_albums,
    .paging = &by_underscore};

// 10. An album's or a singer's songs.
SitePage album_songs(std::string_view page, const StepInput&) {
  SitePage out;
  for (std::string_view piece : pieces_after(page, song_split)) {
    // The singer's title is looked up from the singer's link on, because the first title in the
    // piece may belong to the song. A song without such a link gets an empty singer.
    const int star = text_find(piece, "/mingxing/");
    const std::string singer = star < 0 ? std::string() : quoted_after(piece, title_mark, star);
    // The piece starts after the name's paragraph tag, so the first tag end belongs to the song's
    // own link and the text up to its closing tag is the name. The first href in the piece is
    // taken as the song's address.
    Row row{text_between(piece, tag_end, "</a>"),
            song_entry(singer, quoted_after(piece, link_mark)),
            {},
            {singer}};
    row.beside.push_back({RowArray::singer_entries, singer_element(site_number, "step12", singer)});
    add_album(row, piece);
    out.rows.push_back(std::move(row));
  }
  return out;
}
constexpr Column song_columns[] = {{"歌曲", 350}, {"歌手", 200}, {"专辑", 250}};
constexpr SiteList album_song_list{
    .list = song_list_page(song_columns, song_page_with_singer_and_album),
    .presence = song_test,
    .presence_any_case = true,
    .parse = album_songs,
    .paging = &by_underscore};

// 11. Song search: the first two pieces are the head of the result table.
SitePage song_results(std::string_view page, const StepInput&) {
  // The pieces are views into this string, so it has to live, unchanged, until the loop is over.
  // The rows hold strings of their own and may outlast it.
  const std::string text = text_replace(page, "&nbsp;", " ");
  const std::vector<std::string_view> pieces = pieces_after(text, song_test);
  SitePage out;
  // Starts at 1, so pieces[0] gives no row. With one piece or none the loop does not run, and a
  // page that passed the presence test is then shown without songs.
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const int star = text_find(piece, "/mingxing/");
    const std::string singer = star < 0 ? std::string() : quoted_after(piece, title_mark, star);
    // The singer menu is opened by the key from the link, while the column shows the title:
    // "/mingxing/abc/" with the title S shows S and opens abc. The lists of category, chart and
    // album songs pass the shown name instead.
    const std::string key = star < 0 ? std::string() : text_between(piece, "/mingxing/", "/", star);
    Row row{quoted_after(piece, title_mark),
            song_entry(singer, quoted_after(piece, link_mark)),
            {},
            {singer}};
    row.beside.push_back({RowArray::singer_entries, singer_element(site_number, "step12", key)});
    add_album(row, piece);
    out.rows.push_back(std::move(row));
  }
  return out;
}
constexpr SiteList song_search{
    .list = search_page(song_list_page(song_columns, song_page_with_singer_and_album)),
    .presence = song_test,
    .presence_any_case = true,
    .parse = song_results,
    .paging = &by_equals};

// 12. Album search.
SitePage album_results(std::string_view page, const StepInput&) {
  SitePage out;
  for (std::string_view piece : pieces_after(page, album_search_split))
    out.rows.push_back(
        {quoted_after(piece, title_mark), album_element(site_number, before_quote(piece)), {}, {}});
  return out;
}
constexpr Column album_search_column[] = {{"专辑", 300}};
// The empty message here is replaced by search_page with the one for a search without results.
constexpr SiteList album_search{.list = search_page(album_list_page(album_search_column, true, {})),
                                .presence = album_search_split,
                                .parse = album_results,
                                .paging = &by_equals};

// 13. Page jump of the lists paged after their last "_".
void page_jump(ChannelStep& step, const StepInput& in) {
  // Has to use the same rule that run_site_list used for the paging rows, or the number would be
  // put in the wrong place of the link.
  jump_to_page(step, in, by_underscore.rule);
}

// The song-address service's answer for the song of an entry (its id after "yinyue/"),
// and the file addresses it gives.
struct SongFiles {
  // An unset address means that the answer has no tag for that format. A failed fetch is told
  // apart from this by song_files returning no SongFiles at all.
  std::optional<std::string> mp3, wma;
};
std::string field_of(std::string_view answer, std::string_view tag) {
  // The value runs up to the next closing tag, whatever its name: for the tag "path" with
  // "a/b.wma" inside, end is 8 and the 7 characters before it are returned. A missing tag gives an
  // empty string, and a value that is never closed gives the rest of the answer.
  const int at = text_find(answer, tag);
  if (at < 0) return {};
  const std::string rest = text_mid(answer, at + static_cast<int>(tag.size()));
  const int end = text_find(rest, "</");
  return end < 0 ? rest : text_left(rest, end - 1);
}
std::string file_address(std::string_view file_host, std::string_view path) {
  std::string address(file_host);
  if (!text_contains(address, "://")) address = "http://" + address;
  return text_replace(address + "/resource/" + std::string(path), "rg01", "rg02");
}
std::optional<SongFiles> song_files(ChannelStep& step, std::string_view entry) {
  // An entry that ends in "/yinyue/123/" asks for "rid=MUSIC%5F123", where "%5F" is an encoded
  // underscore. Song addresses taken unchanged from a page's links need this same shape, since the
  // id is read from nowhere else.
  Fetch fetch =
      site_fetch(site_setting::music6_player, "/webmusic/st/getNewMuiseByRid?rid=MUSIC%5F" +
                                                  text_between(entry, "yinyue/", "/"));
  fetch.charset = Charset::utf8;
  std::optional<std::string> fetched = fetch_page(step, fetch);
  if (!fetched) return std::nullopt;
  const std::string answer = std::move(*fetched);
  SongFiles files;
  // This one host serves both files: the WMA address below is built on it as well.
  const std::string file_host = field_of(answer, "<mp3dl>");
  if (text_contains(answer, "<mp3path>"))
    files.mp3 = file_address(file_host, field_of(answer, "<mp3path>"));
  // The opening bracket is part of the tag, so the "mp3path" tag does not pass for this one.
  if (text_contains(answer, "<path>"))
    files.wma = file_address(file_host, field_of(answer, "<path>"));
  return files;
}

// 14. Song leaf: the MP3 file only.
std::optional<std::string> resolve_song(ChannelStep& step, const StepInput& in) {
  // A failed fetch and an answer without an MP3 both end as no address, and a WMA file is not used
  // in its place.
  std::optional<SongFiles> files = song_files(step, in.entry);
  return files ? files->mp3 : std::nullopt;
}
constexpr SongLeaf song_leaf{.resolve = resolve_song};
void song_step(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

// 15. Quality list: the MP3 file, then the WMA file. A length the host does not report
// counts as 0 bytes.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  const std::optional<SongFiles> files = song_files(step, in.entry);
  if (!files) return {};
  std::vector<FileOffer> offers;
  HttpClient http;
  const auto offer = [&](const std::optional<std::string>& address, std::string_view quality,
                         std::string_view format) {
    // Checked before each length request, so a step that ends during the first one does not start
    // the second. A format missing from the answer is left out of the list, while one with an
    // unknown length is still offered.
    if (!address || step.ended()) return;
    const int64_t length = http.remote_file_size(*address, 0);
    offers.push_back({*address, length < 0 ? 0 : length, quality, format});
  };
  offer(files->mp3, "高品质 ", "MP3");
  offer(files->wma, "标准品质 ", "WMA");
  return offers;
}
void quality_step(ChannelStep& step, const StepInput& in) {
  // The shared quality list is changed in a local variable, so the menu that leaves the site items
  // alone applies to this site only.
  QualityList list = music_quality_list(site_number, song_offers);
  list.menu = quality_menu_keeping_site_items;
  run_quality_list(step, list, in);
}

// 16. Lyrics and album notes: the song or album page of the current entry.
Article lyrics(std::string_view page) {
  Article article;
  const std::string_view mark = "lrcContent\">";
  const int at = text_find(page, mark);
  if (at < 0) return article;
  std::string body = text_mid(page, at + static_cast<int>(mark.size()));
  // Without a closing div the text runs on to the end of the page.
  if (const int end = text_find(body, "</div>"); end > 0) body = text_left(body, end - 1);
  // The page's own line breaks go first, so that those in the result come from the br tags alone:
  // "a", a br tag, a line feed and "b" become two lines, not three. In the opposite order this
  // would delete the breaks just put in.
  body = text_replace(text_replace(body, "\n", ""), "\r", "");
  article.body = text_replace(body, "<br>", "\r\n");
  return article;
}
Article album_notes(std::string_view page) {
  Article article;
  const int at = text_find(page, "<div id=\"moreContent\"");
  if (at < 0) return article;
  std::string body = text_mid(page, at);
  if (const int end = text_find(body, "</div>"); end > 0) body = text_left(body, end - 1);
  // Unlike in lyrics, the line breaks of the page itself are kept, and each br tag adds another.
  article.body = text_replace(body, "<br>", "\r\n");
  return article;
}
constexpr ArticleStep lyrics_leaf{.hand_over = ItemHandOver::none,
                                  .reread_row = false,
                                  .address = utf8_entry_fetch,
                                  .cut = lyrics,
                                  .failure_notice = "获取当前歌曲歌词内容失败。",
                                  .action = music_text_action};
constexpr ArticleStep notes_leaf{.hand_over = ItemHandOver::none,
                                 .reread_row = false,
                                 .address = utf8_entry_fetch,
                                 .cut = album_notes,
                                 .failure_notice = "获取当前专辑简介内容失败。",
                                 .action = music_text_action};
void lyrics_step(ChannelStep& step, const StepInput& in) {
  run_article_step(step, lyrics_leaf, in);
}
void notes_step(ChannelStep& step, const StepInput& in) {
  run_article_step(step, notes_leaf, in);
}

// 17. The site's home page in the browser.
}  // namespace

// Each "{6}" label written into a row above needs its entry here, or the row leads to no step of
// this site. The fixed size makes a surplus entry a compile error, but one too few leaves an empty
// definition at the end. The table is initialised at compile time, so start-up code elsewhere can
// read it regardless of initialisation order.
constinit const StepDef kuwo_music_steps[kuwo_music_step_count] = {
    {.label = "[step1](", .run = site_home},
    {.label = "[step7]", .run = song_step},
    {.label = "[bangdan]", .run = charts_menu},
    {.label = "[fenlei]", .run = categories_menu},
    {.label = "[zhuanji]", .run = album_kinds_menu},
    // The charts' and categories' rows are written from the portal's host.
    {.label = "[step2](", .run = run_list<category_list>, .host_key = &site_setting::music6_portal},
    {.label = "[step3]",
     .run = run_list<sub_category_list>,
     .host_key = &site_setting::music6_portal},
    {.label = "[step4]", .run = run_list<kind_album_list>},
    {.label = "[zhuanjiqumu]", .run = run_list<album_song_list>},
    {.label = "[step31]", .run = page_jump},
    {.label = "[step10](", .run = run_list<chart_list>, .host_key = &site_setting::music6_portal},
    {.label = "[step11](", .run = run_list<category_song_list>},
    {.label = "[step12](", .run = singer_menu},
    {.label = "[step9]", .run = run_list<singer_album_list>},
    {.label = "[gequgeci]", .run = lyrics_step},
    {.label = "[zhuanjijianjie]", .run = notes_step},
    {.label = "[step0](", .run = run_list<song_search>},
    {.label = "[step15](", .run = run_list<album_search>},
    {.label = "[weisuxiazai]", .run = quality_step},
    {.label = "[step206]", .run = music_home_page},
};
