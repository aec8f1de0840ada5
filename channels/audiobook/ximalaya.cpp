// The podcast platform 喜马拉雅 (site 8): its categories and tags, the preset anchors, the
// album and sound lists of a category with their sort side lists, an album's episodes and
// introduction, the album search, and the play addresses of an episode and of a single
// sound. Its pages are UTF-8. Besides its main host it has three category hosts, for
// albums, anchors and sounds.
#include "channels/audiobook/ximalaya.h"

#include <mutex>
#include <span>

#include "channels/audiobook/audio_book_item_action.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "core/dates.h"
#include "core/escapes.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "output/play_controls.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"

namespace ximalaya {

// Turns the pages of one podcast site into list rows and play addresses, one step function per
// screen. A step takes its page from the network when opened, or from the text already on show
// when the user goes back, cuts it into rows and passes them to show_page. Each row's entry holds
// the label and address that the next step starts from, so the row writers and the readers of
// entries must agree on their form. The category step leaves its page in a shared, locked cache,
// and the tag steps read that cache instead of fetching, so they depend on it having run first.
std::string marked(std::string_view piece, std::string_view m, int k, std::string_view e,
                   bool ignore_case) {
  const int at = text_find(piece, m);
  if (at < 0) return {};
  return cut_span(piece, at + k, text_find(piece, e, at + k, ignore_case));
}

// The search for name_mark starts inside the address, so a mark of "> finds the end of the opening
// tag. For href="/12/album/3">Name</a> it gives the address /12/album/3 and the name Name. A mark
// that isn't found leaves n at -1, and that is handed to cut_span as the position.
Link link_in(std::string_view piece, std::string_view name_mark) {
  const int href = text_find(piece, "href=\"");
  if (href < 0) return {};
  const int s = href + 6;
  const int mark = text_find(piece, name_mark, s);
  const int n = mark < 0 ? -1 : mark + static_cast<int>(name_mark.size());
  return {cut_span(piece, s, text_find(piece, dq, s)),
          cut_span(piece, n, n < 0 ? -1 : text_find(piece, "</a>", n, true))};
}

std::string without_spaces(std::string_view text) {
  return text_replace(text_replace(text, " ", ""), "　", "");
}

// Both paging helpers look for this exact anchor text, single quotes included. If the site words
// it otherwise, lists end at the page on show and no error appears.
constexpr std::string_view next_marker = "rel='next'>下一页</a>";

// The entry must already end in a page number behind "=", which is why the rows that open such
// lists are written with "page=1" at their end.
PageLinks equals_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, text_contains(page, next_marker, true));
}

PageLinks p_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, by_p, text_contains(page, next_marker, true));
}

Fetch plain_get(const StepInput& in) {
  return utf8_entry_fetch(in);
}

// Differs from plain_get only in the transport; charset and address stay those of
// utf8_entry_fetch.
Fetch request_get(const StepInput& in) {
  Fetch fetch = utf8_entry_fetch(in);
  fetch.via = Fetch::Via::request;
  return fetch;
}

// Going back never reaches the network here. Callers therefore set cut.fetched only in open mode,
// when the page is new. A step without an address function falls back to entry_fetch.
std::optional<std::string> step_page(ChannelStep& step, const ListStep& def, const StepInput& in) {
  if (in.mode != channel_mode::open) return in.page_text;
  return fetch_page(step, def.address ? def.address(in) : entry_fetch(in));
}

}  // namespace ximalaya

using namespace ximalaya;

namespace {

// Mode 4 hands a sound to the browser: only 5 and 6 are queue modes here.
constexpr int last_direct_mode = channel_mode::continuous_reading;

// The category page cut last, which the tag lists are cut from.
struct CategoryCache {
  std::mutex lock;
  std::string page;
};
// A function-local static is built on first use, and the language makes that construction
// thread-safe. The page inside still needs the lock for every read and write.
CategoryCache& category_cache() {
  static CategoryCache cache;
  return cache;
}

// The three kinds of category. The entry step's rows name their kind in their argument, and
// each kind's category rows carry a label of its own, so that the kinds stay apart whatever
// the hosts are.
struct CategoryKind {
  std::string_view argument, label;
  const SiteSetting& host_key;
};
// The order matters: menu_rows and kind_of address these by index. Each label is also what tells
// the program which tag or ordering step a category row opens.
constexpr CategoryKind kinds[] = {
    {"zhuanji", "[zhuanjileibie]", site_setting::audiobook_ximalaya_albums},
    {"zhubo", "[zhuboleibie]", site_setting::audiobook_ximalaya_anchors},
    {"shengyin", "[shengyinleibie]", site_setting::audiobook_ximalaya_sounds},
};
// An argument that matches no kind counts as the first one, albums, so callers always get a valid
// reference into the static table.
const CategoryKind& kind_of(std::string_view entry) {
  const std::string argument = entry_argument(entry);
  for (const CategoryKind& kind : kinds)
    if (argument == kind.argument) return kind;
  return kinds[0];
}
// The scheme, the category host and "/"; empty while the host is unset.
std::string category_home(const CategoryKind& kind) {
  return site_address(kind.host_key, "/");
}

constexpr MenuShown episode_menu[] = {
    {open_with, true},          {play_all, true},    {ctrl_enter, true},       {batch, true},
    {copy_title, true},         {copy_url, true},    {open_in_browser, false}, {details, false},
    {add_to_favourites, false}, {delete_row, false}, {delete_all, false}};

constexpr Column menu_column[] = {{"", 100}};
constexpr Column anchor_name_column[] = {{"用户", 150}};
constexpr Column album_list_columns[] = {{"专辑", 290}, {"人气", 80}};
constexpr Column album_search_columns[] = {{"专辑", 290}, {"发布者", 170}};
constexpr Column episode_columns[] = {{"作品", 270}, {"发表时间", 120}, {"人气", 100}};
constexpr Column sound_list_columns[] = {{"专辑", 290}, {"用户", 160}, {"人气", 80}};

std::string no_page(const StepInput&) {
  return {};
}

// ---------------------------------------------------------------- the entry step

Rows menu_rows(std::string_view, const StepInput&) {
  Rows rows;
  for (const auto& [name, kind] :
       {std::pair{"热门专辑", &kinds[0]}, std::pair{"个人电台", &kinds[1]},
        std::pair{"热门声音", &kinds[2]}})
    rows.push_back(
        {name, "{8}[fenlei](" + std::string(kind->argument) + ")" + category_home(*kind)});
  // The preset anchors need no kind argument, but they take the anchors' host, because their home
  // addresses are built on it.
  rows.push_back({"视障电台", "{8}[shizhang]()" + category_home(kinds[1])});
  return rows;
}

// The source is no_page, since the rows are fixed and nothing has to be fetched.
constexpr ListStep menu_step{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off, .search_site = Switch::on, .filter = Switch::off},
    .verb = "打开",
    .menu_before = audio_book_menu::all_hidden,
    .source = no_page,
    .parse = menu_rows,
    .ending = Ending::mode2_only,
};

// ---------------------------------------------------------------- categories and tags

Rows category_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern("cid=\"(.+?)\".+?href=.+?>(.+?)</a");
  const std::string head = "{8}" + std::string(kind_of(in.entry).label) + "()";
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page)) rows.push_back({m[2], head + m[1]});
  return rows;
}

// The category page is on the host of its kind, which the menu row was written from.
Fetch category_get(const StepInput& in) {
  Fetch fetch = plain_get(in);
  // The fetch is tied to the setting of the row's own kind, because albums, anchors and sounds
  // each have a separate host setting.
  fetch.setting = &kind_of(in.entry).host_key;
  return fetch;
}

constexpr ListStep categories_step{
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .menu_before = browse_menu,
    .address = category_get,
    .parse = category_rows,
    .message = "获取“喜马拉雅”分类数据失败。",
};

// The part of the category page that lists the tags of one category.
std::string tags_of(std::string_view id) {
  CategoryCache& cache = category_cache();
  const std::lock_guard hold(cache.lock);
  const int at = text_find(cache.page, "data-cache=\"" + std::string(id) + "\"");
  if (at < 0) return {};
  return cut_span(cache.page, at, text_find(cache.page, "</div>", at));
}

// The first row, for the whole category, is built from the entry alone, so a category without tags
// still offers something to open. The entry's address part is the bare category id: "12" gives
// "category=12".
Rows album_tag_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern("tagBtn.+?href=\"(.+?)\".+?<span>(.+?)</span>");
  const std::string head = "‘7’{8}[zhuanjifenlei]()" + in.host;
  Rows rows{{"不限", head + "/explore/album_detail?category=" + entry_url(in.entry) +
                         "&condition=recent&page=1"}};
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2], head + m[1] + "recent/1?_toSub_=true"});
  return rows;
}

// The tag text serves as both the row's name and a query value, so it is URL-encoded as UTF-8 only
// in the address. The page number closes the tail, where the "=" paging rule looks for it.
Rows sound_tag_rows(std::string_view page, const StepInput& in) {
  const std::string head = "‘7’{8}[shengyinfenlei]()" + in.host +
                           "/explore/sound_detail2?category=" + entry_url(in.entry);
  constexpr std::string_view tail = "&per_page=100&condition=recent&page=1";
  Rows rows{{"不限", head + std::string(tail)}};
  for (std::string_view piece : pieces_after(page, "tid=\"")) {
    const std::string tag = text_before(piece, dq);
    rows.push_back({tag, head + "&tag=" + url_encode_utf8(tag) + std::string(tail)});
  }
  return rows;
}

constexpr ListStep album_tags_step{
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .menu_before = browse_menu,
    .parse = album_tag_rows,
};
constexpr ListStep sound_tags_step{
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .menu_before = browse_menu,
    .parse = sound_tag_rows,
};

// Mode 1 cuts the tags from the category page cut last; Back from the history's copy.
void run_tags(ChannelStep& step, const ListStep& def, const StepInput& in) {
  const bool open = in.mode == channel_mode::open;
  const std::string page = open ? tags_of(entry_url(in.entry)) : in.page_text;
  CutPage cut = cut_page(def, page, in);
  if (open) cut.fetched = page;
  show_page(step, def, cut);
}

// ---------------------------------------------------------------- preset anchors

// Anchors who make programmes for visually impaired listeners, by their ids.
constexpr struct {
  std::string_view name, id;
} preset_anchors[] = {
    {"有声视界", "1000126"},   {"心灵之声", "1000318"}, {"听见光明", "1000572"},
    {"阳光电台", "1000864"},   {"盲人读书", "1001093"}, {"悦听时光", "1001357"},
    {"无障碍电台", "1001628"},
};

// The closing slash of the address is needed. The anchor's home step removes "/zhubo" and appends
// "album?page=1" directly, so ".../zhubo/1000126/" becomes ".../1000126/album?page=1".
Rows preset_anchor_rows(std::string_view, const StepInput& in) {
  Rows rows;
  for (const auto& anchor : preset_anchors)
    rows.push_back({std::string(anchor.name), std::string(saved_head) + "[yonghu]()" + in.host +
                                                  "/zhubo/" + std::string(anchor.id) + "/"});
  return rows;
}

// ---------------------------------------------------------------- sort side lists

struct Ordering {
  std::string_view text, suffix;
};
// The position of each ordering is the row number that album_ordering returns. Moving one here
// without changing that function would mark the wrong row as chosen.
constexpr Ordering album_orderings[] = {{"最火", "&condition=hot&page=1"},
                                        {"最近更新", "&condition=recent&page=1"},
                                        {"经典", "&condition=classic&page=1"}};
// Tied in the same way to the numbers returned by sound_ordering.
constexpr Ordering sound_orderings[] = {{"24小时最热", "&condition=daily&page=1"},
                                        {"精彩推荐", "&condition=hot&page=1"},
                                        {"最多赞过的", "&condition=favorite&page=1"},
                                        {"最新上传", "&condition=recent&page=1"}};

// Row 2 is the fallback, so a link that names neither "=recent" nor "=hot" is shown as the third
// ordering.
int album_ordering(std::string_view link) {
  if (text_contains(link, "=recent")) return 1;
  return text_contains(link, "=hot") ? 0 : 2;
}
// Row 2 stands for everything that isn't daily, hot or recent, which takes in "=favorite".
int sound_ordering(std::string_view link) {
  if (text_contains(link, "=daily")) return 0;
  if (text_contains(link, "=hot")) return 1;
  return text_contains(link, "=recent") ? 3 : 2;
}

// The side list of a list's orderings, the one in force marked "(已选择)". Its entries are
// made anew when the list is opened and kept while it is paged or reordered.
void show_orderings(ChannelHost& host, std::span<const Ordering> orderings, const StepInput& in,
                    int marked_row) {
  // Paging and reordering arrive under page_row_name. The entries made at the opening still hold
  // then, so they are left alone.
  if (in.display_name != page_row_name) {
    const int cut = text_find(in.entry, "&condition=");
    const std::string base = cut < 0 ? std::string() : text_left(in.entry, cut - 1);
    std::vector<std::string>& entries = host.row_array(RowArray::side_entries);
    // The empty first element shifts the rest by one. With three orderings the array has four
    // elements, and side row 0 uses element 1.
    entries.assign(1, std::string());  // side row r is element r + 1
    for (const Ordering& o : orderings) entries.push_back(base + std::string(o.suffix));
  }
  host.clear_items(HostControl::超级列表框2);
  for (size_t k = 0; k < orderings.size(); ++k)
    host.add_item(
        HostControl::超级列表框2,
        std::string(orderings[k].text) + (static_cast<int>(k) == marked_row ? "(已选择)" : ""), 0);
}

// A list step with a sort side list: the page as the step cuts it, then the side list.
void run_sorted_list(ChannelStep& step, const ListStep& def, const StepInput& in,
                     std::span<const Ordering> orderings, int (*ordering)(std::string_view),
                     bool unescape = false) {
  std::optional<std::string> page = step_page(step, def, in);
  if (!page) return;
  // Unescaping must come before cut_page, because the rows and the last page number are cut from
  // the decoded text. It runs only on a fetched page: cut.fetched keeps the decoded form, and
  // decoding that again could alter text that merely looks like an escape.
  if (unescape && in.mode == channel_mode::open) page = unescape_via_script_control(*page, "%u");
  CutPage cut = cut_page(def, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  // Without rows, or once the step has ended, the side list is left as it was.
  if (!show_page(step, def, cut) || !cut.found) return;
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { show_orderings(*host, orderings, in, ordering(in.entry)); });
}

// ---------------------------------------------------------------- albums

Rows album_list_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "sound_playcount\">")) {
    const Link album = link_in(piece, "\">");
    rows.push_back({album.name,
                    std::string(saved_head) + "[step3]()" + album.address + "?page=1",
                    {},
                    {text_before(piece, "</span>")}});
  }
  return rows;
}

constexpr ListStep album_list_step{
    .columns = album_list_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::on},
    .verb = "打开",
    .captions = album_caption,
    .menu_after = album_menu,
    .address = plain_get,
    .parse = album_list_rows,
    .paging = equals_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "sound_playcount",
    .message = "获取“喜马拉雅”专辑数据失败。",
    .found_focus = Focus::main_list,
};

// The pieces are views into the local copy named page, so that copy must outlive the loop. Passing
// the temporary straight to pieces_after would leave them dangling.
Rows album_search_rows(std::string_view whole, const StepInput& in) {
  const std::string page = without_highlight(whole);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "info title\">")) {
    const Link album = link_in(piece, ">");
    // The publisher is reached by a chain of searches, each starting behind the last, with -1
    // passed along once a part is missing. The final step of 3 passes the ">" and two more bytes,
    // room for the line break before the name; the name then ends at the next CR LF.
    const int card = text_find(piece, "<a card=");
    const int card_gt = card < 0 ? -1 : text_find(piece, ">", card + 9);
    const int p = card_gt < 0 ? -1 : card_gt + 3;
    const std::string publisher = cut_span(piece, p, p < 0 ? -1 : text_find(piece, "\r\n", p));
    rows.push_back({album.name,
                    std::string(saved_head) + "[step3]()" + in.host + album.address + "?page=1",
                    {},
                    {without_spaces(publisher)}});
  }
  return rows;
}

// ---------------------------------------------------------------- episodes

Rows episode_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a class=\"title\" href=\"")) {
    const int at = text_find(piece, "\">");
    const std::string name =
        at < 0 ? std::string() : cut_span(piece, at + 2, text_find(piece, "</a>", at + 2));
    rows.push_back(
        {name,
         "‘7’{8}[step8]()" + in.host + text_before(piece, dq),
         {},
         {marked(piece, "<span>", 6, "</span>"), marked(piece, "sound_playcount", 17, "</span>")}});
  }
  return rows;
}

// No automatic ending is set because ximalaya_episode_list finishes the list itself, in a
// different way for going back, paging and opening.
constexpr ListStep episode_step{
    .columns = episode_columns,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off},
    .verb = "播放",
    .captions = sound_caption,
    .menu_after = episode_menu,
    .address = request_get,
    .parse = episode_rows,
    .paging = equals_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "<a class=\"title\" href=\"",
    .message = "获取“喜马拉雅”作品数据失败。",
    .ending = Ending::none,
};

// The album's list link, at the page last listened to when it is opened from a row.
std::string resumed_link(const StepInput& in) {
  std::string link = in.entry;
  if (in.mode != channel_mode::open || in.display_name == page_row_name) return link;
  NoRows rows;
  ListPlace place{in.entry, link, rows};
  audio_bookmark(ItemState{}, place, 1);
  return link;
}

// Takes the last <article> on the page. A line break is put after each Chinese full stop so that
// the text reads in short lines. A page without the tag gives an empty article.
Article introduction_text(std::string_view page) {
  Article article;
  const int at = text_find_last(page, "<article>");
  if (at < 0) return article;
  std::string text = cut_span(page, at + 9, text_find(page, "</article>", at + 9));
  text = text_replace(text, "。", "。\r\n");
  article.body = text_replace(text_replace(text, "&lt;", "<"), "&gt;", ">");
  return article;
}

constexpr ArticleStep introduction_step{
    .hand_over = ItemHandOver::none,
    .address = request_get,
    .cut = introduction_text,
    .failure_notice = "获取当前专辑简介内容失败。",
    .action = audio_book_introduction_action,
};

// ---------------------------------------------------------------- sounds of a category

Rows sound_list_rows(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "<a class=\"title\" href=\"(.+?)\">(.+?)</a>.+?username\">(.+?)</span>.+?playCountIcon.+?>"
      "(.+?)次");
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back({m[2], std::string(sound_head) + in.host + m[1], {}, {m[3], m[4]}});
  return rows;
}

// The sound list knows its last page instead of linking the next one.
PageLinks sound_list_pages(std::string_view page, const StepInput& in) {
  const int at = text_find(page, "maxPageId");
  const double last =
      at < 0 ? 0 : number_of(cut_span(page, at + 11, text_find(page, ",", at + 11)));
  const double shown = page_number_in(in.entry, page_rule::equals);
  return page_links(in.entry, page_rule::equals, !number_at_least(shown, last));
}

constexpr ListStep sound_list_step{
    .columns = sound_list_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::on},
    .verb = "播放",
    .captions = sound_caption,
    .menu_after = sound_menu,
    .address = plain_get,
    .parse = sound_list_rows,
    .paging = sound_list_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .message = "获取“喜马拉雅”声音数据失败。",
    .found_focus = Focus::main_list,
};

// ---------------------------------------------------------------- the two leaves

// The address after the marker up to the next double quote; empty without the marker.
std::string address_after(std::string_view page, std::string_view marker) {
  const int at = text_find(page, marker);
  if (at < 0) return {};
  const int first = at + static_cast<int>(marker.size());
  return cut_span(page, first, text_find(page, dq, first));
}

// The platform's mobile page of a sound: "www." made "m.", its bytes taken as they come.
Fetch mobile_page(const StepInput& in) {
  Fetch fetch;
  fetch.url = text_replace(entry_url(in.entry), "www.", "m.");
  return fetch;
}

// Chooses between two sources by the Windows version code: on 6 the mobile page, otherwise the
// track's JSON data. Each source has its own marker, so the two must be set together. Returns
// nothing when the host isn't ready or the fetch gives no page.
std::optional<Resolved> resolve_episode(ChannelStep& step, const StepInput& in) {
  if (!site_host_ready(step, in, 4)) return std::nullopt;
  Fetch fetch;
  std::string_view marker;
  if (get_windows_version_code() == 6) {
    fetch = mobile_page(in);
    marker = "sound_url=\"";
  } else {
    const std::string url = entry_url(in.entry);
    // The last "/sound/" is followed by the track's id: an address ending in "/sound/345" leads to
    // "/tracks/345.json" on the host.
    const int sound = text_find_last(url, "/sound/");
    fetch.url =
        in.host + "/tracks/" + (sound < 0 ? std::string() : text_mid(url, sound + 7)) + ".json";
    fetch.charset = Charset::utf8;
    marker = "play_path\":\"";
  }
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return std::nullopt;
  std::string address = address_after(*page, marker);
  // The second value is the address, or the whole page when no address was found, so what the site
  // answered stays available to the play step.
  return Resolved{address, address.empty() ? *page : address};
}

}  // namespace

constinit const ListStep ximalaya_preset_anchors{
    .columns = anchor_name_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = anchor_caption,
    .menu_before = anchor_menu,
    .source = no_page,
    .parse = preset_anchor_rows,
};

constinit const ListStep ximalaya_album_search{
    .columns = album_search_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = album_caption,
    .menu_before = album_menu,
    .address = request_get,
    .parse = album_search_rows,
    .paging = p_pages,
    .jump_label = "step32",
    .marker = "info title",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

void ximalaya_menu(ChannelStep& step, const StepInput& in) {
  if (ChannelHost* host = step.host()) {
    // Cleared first, because the menu can be opened repeatedly and the entries would otherwise
    // pile up.
    host->clear_items(HostControl::搜索站点);
    host->add_item(HostControl::搜索站点, "搜专辑", 1);
    host->add_item(HostControl::搜索站点, "搜声音", 2);
    host->add_item(HostControl::搜索站点, "搜用户", 3);
    // Album search is preselected.
    host->set_current(HostControl::搜索站点, 0);
  }
  run_list_step(step, menu_step, in);
}

void ximalaya_categories(ChannelStep& step, const StepInput& in) {
  // The page comes from the category host of the row's kind, which its entry holds.
  const std::optional<std::string> page = step_page(step, categories_step, in);
  if (!page) return;
  CutPage cut = cut_page(categories_step, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  // The cache is written when going back too. After a visit to another kind's categories, this
  // puts back the page that matches the rows on show, so their ids are found in it again. A page
  // without rows never replaces a usable one, and the lock is released before show_page runs.
  if (cut.found) {
    CategoryCache& cache = category_cache();
    const std::lock_guard hold(cache.lock);
    cache.page = *page;
  }
  show_page(step, categories_step, cut);
}

void ximalaya_album_tags(ChannelStep& step, const StepInput& in) {
  run_tags(step, album_tags_step, in);
}

void ximalaya_sound_tags(ChannelStep& step, const StepInput& in) {
  run_tags(step, sound_tags_step, in);
}

void ximalaya_album_list(ChannelStep& step, const StepInput& in) {
  run_sorted_list(step, album_list_step, in, album_orderings, album_ordering);
}

void ximalaya_sound_list(ChannelStep& step, const StepInput& in) {
  run_sorted_list(step, sound_list_step, in, sound_orderings, sound_ordering, true);
}

// Opens the album at the bookmarked page, which may differ from the page in the row's entry. The
// entry is replaced before anything else, so the fetch, the paging and the remembered link all use
// the same page.
void ximalaya_episode_list(ChannelStep& step, const StepInput& opened) {
  StepInput in = opened;
  in.entry = resumed_link(opened);
  const std::optional<std::string> page = step_page(step, episode_step, in);
  if (!page) return;
  CutPage cut = cut_page(episode_step, *page, in);
  if (in.mode == channel_mode::open) cut.fetched = *page;
  if (!show_page(step, episode_step, cut)) return;
  step.change_list([&](ListModel& model) {
    // Keeps the link of the page really shown, not that of the row that was chosen.
    model.last_list_link = in.entry;
    if (in.mode != channel_mode::open) {
      model.finish_list_page(channel_mode::back);
      return;
    }
    // The history's top gets the resumed address too; otherwise it could name another page than
    // the text on show. The check guards top(), which must not be called on an empty history.
    if (!model.history.empty()) model.history.top().entry = in.entry;
    // Someone turning pages gets the usual end of a page change. Only an album opened from a row
    // has its last heard episode selected.
    if (opened.display_name == page_row_name)
      model.finish_list_page(channel_mode::open);
    else
      select_last_heard_episode(model);
  });
}

void ximalaya_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction_step, in);
}

void ximalaya_play_episode(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_episode, " 解析当前作品地址失败。");
}

// Unlike an episode, a single sound is always looked up on the mobile page, whatever the Windows
// version. Each change_list that returns false ends the function, so a step that was given up
// changes nothing further.
void ximalaya_play_sound(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (!step.change_list([&](ListModel& model) {
        // The title is set before the slow fetch, so it already belongs to the chosen sound while
        // the address is being looked up.
        if (host) host->item_state().item_title = in.display_name;
        model.main_list_item_changed();
      }))
    return;
  if (!site_host_ready(step, in, 4)) return;
  std::optional<std::string> page = fetch_page(step, mobile_page(in));
  if (!page) return;
  const std::string address = address_after(*page, "sound_url=\"");
  // The address is stored even when empty, so page_text can't keep the one of an earlier sound.
  if (!step.change_list([&](ListModel& model) { model.page_text = address; })) return;
  // With no address the user is asked about playing in the browser, and the function must stop
  // here, as act_on_single_sound needs an address.
  if (address.empty()) {
    item_not_found(step, in.mode, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？",
                   last_direct_mode);
    return;
  }
  act_on_single_sound(step, in.mode, address, in.display_name);
}
