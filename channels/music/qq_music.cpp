// Site {2}: charts and category charts, the song search with its page jump (which other
// sites' lists share), songs tried at their file addresses, the quality list and lyrics.
#include <mutex>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/frame/text_item_action.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_item_action.h"
#include "channels/music/music_steps.h"
#include "core/html_text.h"
#include "core/http_client.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;

constexpr std::string_view works_failed = "获取“QQ音乐”作品数据失败。";
constexpr int search_page_size = 30;

// The site's hosts besides its web host: the home page, the audio files and the song
// details that hold the lyrics.
constexpr const SiteSetting& home_key = site_setting::music2_home;
constexpr const SiteSetting& files_key = site_setting::music2_files;
constexpr const SiteSetting& detail_key = site_setting::music2_detail;

std::string home_address() {
  return site_address(home_key) + "/";
}

// The singer that a category chart's rows fall back on: the singer name beside the row it
// was opened from.
struct SiteState {
  std::mutex lock;
  std::string fallback_singer;
};
SiteState& state() {
  static SiteState s;
  return s;
}
// The song pages and the category menu name the singers of their rows (column 1).
constexpr RowArray singer_names[] = {RowArray::singer_names};

Row song_row(const StepInput& in, std::string name, const std::string& singer, std::string_view id,
             std::vector<std::string> columns) {
  Row row{std::move(name),
          "‘5’<" + singer + ">!@@!【QQ音乐】{2}[step7]()" + in.host.address() +
              "/#type=song&play=1&id=" + std::string(id),
          {},
          std::move(columns)};
  add_singer_name(row);
  return row;
}

// The song id of an entry: its address, or only what follows its last "=" when that is a
// web address.
std::string song_id_of(std::string_view entry) {
  std::string id = entry_url(entry);
  if (text_contains(id, "http")) id = text_mid(id, text_find_last(id, "=") + 1);
  return id;
}
// The id with every occurrence of its second character made "3".
std::string threes_for_second(std::string_view id) {
  return id.size() < 2 ? std::string(id) : text_replace(id, id.substr(1, 1), "3");
}
// The 128 kbps file: "3" + id, or for ids of 9 characters or more the id with its second
// character made "3".
std::string standard_file(std::string_view id) {
  return id.size() < 9 ? "3" + std::string(id) + ".mp3" : threes_for_second(id) + ".mp3";
}
// The 64 kbps file: the number of "3" and the id's first character, less 18, then the rest.
std::string low_file(std::string_view id) {
  const std::string head = "3" + std::string(id.substr(0, 1));
  return number_text(number_of(head) - 18) + std::string(id.substr(id.empty() ? 0 : 1)) + ".wma";
}

// Items hidden on the menu pages; open in browser, delete, delete all and singer works keep
// their states.
constexpr MenuShown menu_page_hidden[] = {
    {open_with, false}, {open_in_program, false},   {open_alternate, false},
    {play_all, false},  {details, false},           {copy_title, false},
    {copy_url, false},  {ctrl_enter, false},        {ctrl_shift_enter, false},
    {batch, false},     {add_to_favourites, false}, {album, false}};
constexpr MenuCaption chart_captions[] = {{copy_title, "复制歌曲名称"}, {copy_url, "复制歌曲地址"}};
constexpr MenuCaption list_captions[] = {{copy_title, "复制歌曲名称"}};

// 1. Site home.
void site_home(ChannelStep& step, const StepInput& in) {
  const std::string lines[] = {"榜单，$111${2}[step2]()" + home_address(),
                               "分类，$111${2}[step4]()" + home_address()};
  const std::string_view views[] = {lines[0], lines[1]};
  music_site_home(step, in, 150, views);
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel&) {
    host->set_menu_caption(details, "歌词\tShift+Enter");
    host->set_menu_caption(copy_url, "复制歌曲地址");
    host->set_menu_caption(ctrl_enter, "下载\tCtrl+Enter");
  });
}

// 2. Charts menu.
void charts_menu(ChannelStep& step, const StepInput& in) {
  show_menu_items(step, menu_page_hidden);
  show_static_menu_page(step, in, "‘5’{2}[bangdanxiangmu]()");
}

// The song rows of a chart or search page: groups album, singer, song id and song name.
Rows pattern_songs(std::string_view page, const StepInput& in, const Pattern& pattern) {
  Rows rows;
  for (const Pattern::Groups& m : pattern.all(page))
    rows.push_back(song_row(in, m[4], m[2], m[3], {m[2], m[1]}));
  return rows;
}

// 3. Songs of a chart.
Rows chart_songs(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "albumname\":\"(.+?)\".+?name\":\"(.+?)\".+?songid\":(.+?),.+?songname\":\"(.+?)\"");
  return pattern_songs(text_replace(page, "&quot;", "\""), in, pattern);
}
constexpr Column chart_columns[] = {{"歌曲", 350}, {"歌手", 200}, {"专辑", 200}};
constexpr ListStep chart_step{.columns = chart_columns,
                              .verb = "播放",
                              .captions = chart_captions,
                              .menu_after = music_menu::song_page,
                              .address = utf8_entry_fetch,
                              .parse = chart_songs,
                              .beside = singer_names,
                              .message = works_failed};
// The album list goes with the page; the singer list is left as it is.
void chart_list(ChannelStep& step, const StepInput& in) {
  run_list_step(step, chart_step, in);
  ChannelHost* host = step.host();
  if (host == nullptr || step.ended()) return;
  step.change_list([&](ListModel&) { host->row_array(RowArray::album_entries).clear(); });
}

// 4. Category charts.
struct CategoryChart {
  std::string_view name;
  int n;
};
constexpr CategoryChart category_charts[] = {
    {"舞曲", 39}, {"经典", 10001}, {"对唱", 38},      {"影视", 10002}, {"心情", 10003},
    {"粤语", 11}, {"动漫", 37},    {"新声代", 36},    {"流行", 1},     {"轻音乐", 2},
    {"摇滚", 9},  {"非主流", 35},  {"世界风", 10004}, {"R&B", 4},      {"广告", 33},
    {"古典", 3},  {"电子", 40},    {"嘻哈", 5}};
std::string categories_source(const StepInput&) {
  return "categories";
}
Rows category_rows(std::string_view, const StepInput& in) {
  Rows rows;
  for (const CategoryChart& c : category_charts) {
    const std::string n = std::to_string(c.n);
    rows.push_back({std::string(c.name),
                    "{2}[step6]()" + in.host.address() + "/y/static/toplist/index/features_" + n +
                        ".html?pgv_ref=qqmusic.y.toplist.features_" + n,
                    {},
                    {}});
  }
  return rows;
}
constexpr Column one_150[] = {{"", 150}};
constexpr ListStep categories{.columns = one_150,
                              .header = Header::hidden,
                              .verb = "打开",
                              .menu_before = menu_page_hidden,
                              .source = categories_source,
                              .parse = category_rows,
                              .beside = singer_names};

// 5. Songs of a category chart.
Rows category_songs(std::string_view page, const StepInput& in) {
  const std::string fallback = [] {
    std::lock_guard guard(state().lock);
    return state().fallback_singer;
  }();
  const std::string_view hidden = "class=\"data\" style=\"display:none;\">";
  const bool timed = text_contains(page, "class=\"play_time\">");
  Rows rows;
  for (std::string_view piece :
       pieces_after(page, text_contains(page, hidden) ? hidden : "class=\"data\">")) {
    const int bar = text_find(piece, "|");
    const std::string id = bar < 0 ? std::string(piece) : text_left(piece, bar - 1);
    const std::string name =
        bar < 0 ? std::string() : cut_span(piece, bar + 1, text_find(piece, "|", bar + 1));
    std::string singer = fallback;
    const int mark = text_find(piece, "/static/singer/");
    if (mark > 0) {
      const int open = text_find(piece, "\">", mark);
      singer =
          open < 0 ? std::string() : cut_span(piece, open + 2, text_find(piece, "</a>", open + 2));
    }
    std::vector<std::string> columns{singer};
    if (timed) {
      const int at = text_find(piece, "class=\"play_time\">");
      columns.push_back(at < 0 ? std::string()
                               : cut_span(piece, at + 18, text_find(piece, "</span", at + 18)));
    }
    rows.push_back(song_row(in, name, singer, id, std::move(columns)));
  }
  return rows;
}
void category_list(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (in.mode == channel_mode::open)
    step.change_list([&](ListModel& model) {
      std::lock_guard guard(state().lock);
      state().fallback_singer =
          host ? beside_row(*host, RowArray::singer_names, model.view().selected_row()) : "";
    });
  if (step.ended() || !clear_row_lists(step)) return;
  // The duration column comes with pages that give durations: fetched first, then shown.
  std::optional<ListPage> page = read_step_page(step, in, utf8_entry_fetch);
  if (!page) return;
  constexpr Column two[] = {{"歌曲", 350}, {"歌手", 200}};
  constexpr Column three[] = {{"歌曲", 350}, {"歌手", 200}, {"时长", 260}};
  ListStep list{.columns = two,
                .verb = "播放",
                .captions = list_captions,
                .menu_after = music_menu::song_page,
                .parse = category_songs,
                .beside = singer_names,
                .marker = "class=\"data",
                .marker_ignores_case = true,
                .message = works_failed};
  if (text_contains(page->text, "class=\"play_time\">")) list.columns = three;
  CutPage cut = cut_page(list, page->text, in);
  if (page->fetched) cut.fetched = std::move(page->text);
  show_page(step, list, cut);
}

// 6. Song search, paged by the page number after the last "=".
Rows search_songs(std::string_view page, const StepInput& in) {
  static const Pattern pattern(
      "albumname\":\"(.+?)\".+?singer\":\\[\\{.+?name\":\"(.+?)\".+?songid\":(.+?),.+?"
      "songname\":\"(.+?)\"");
  return pattern_songs(page, in, pattern);
}
constexpr Column search_columns[] = {{"歌曲", 350}, {"歌手", 200}, {"专辑", 230}};
ListStep search_step() {
  return {.columns = search_columns,
          .verb = "播放",
          .captions = list_captions,
          .menu_after = music_menu::song_page,
          .parse = search_songs,
          .beside = singer_names,
          .message = no_search_result,
          .found_focus = Focus::main_list,
          .empty_focus = Focus::search_box};
}
void song_search(ChannelStep& step, const StepInput& in) {
  const ListStep list = search_step();
  std::optional<std::string> page = in.page_text;
  if (in.mode == channel_mode::open) {
    page = fetch_page(step, entry_fetch(in));
    if (!page) return;
  }
  CutPage cut = cut_page(list, *page, in);
  if (cut.found) {
    const bool full = cut.rows.size() == search_page_size;
    append_paging_rows(cut.rows, page_links(in.entry, page_rule::equals, full), 2, "step32");
  }
  if (in.mode == channel_mode::open) cut.fetched = std::move(page);
  show_page(step, list, cut);
}

// 7. Song leaf: the plain file when it answers, else the file its id's length names.
std::optional<std::string> resolve_song(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> found = step_site_address(step, files_key);
  if (!found) return std::nullopt;
  const std::string& files = *found;
  const std::string id = song_id_of(in.entry);
  const std::string first = files + "/" + id + ".mp3";
  HttpClient http;
  if (http.remote_file_size(first, 0) >= 100) return first;
  if (id.size() < 7) return files + "/30" + id + ".mp3";
  return files + "/" + standard_file(id);
}
constexpr SongLeaf song_leaf{.resolve = resolve_song, .browser_question = false};
void song_step(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

// 8. Lyrics: the song details' lyric block, its time tags made line breaks.
std::string lyric_lines(std::string_view body) {
  return text_replace(replace_spans(body, "[", "]", "\r\n"), "&#92;n", "<br>");
}
void lyrics_step(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (!step.change_list([&](ListModel& model) {
        if (host) host->host_text(HostText::item_entry) = in.entry;
        model.main_list_item_changed();
      }))
    return;
  const std::optional<std::string> page = fetch_page(
      step, site_fetch(detail_key, "/s.plcloud/fcgi-bin/fcg_yqq_song_detail_info_cp.fcg?songid=" +
                                       text_mid(in.entry, text_find_last(in.entry, "=") + 1)));
  if (!page) return;
  const int at = text_find(*page, "<div class=\"content\" id=\"lrc_content");
  if (at < 0) {
    if (host) host->message_box({.text = "获取当前歌曲歌词内容失败。", .title = notice_title});
    return;
  }
  std::string body = lyric_lines(cut_span(*page, at, text_find(*page, "</div>", at)));
  html_to_text_mshtml(body);
  html_to_text(body, 0);
  text_item_action(step, in.mode, body);
}

// 9. Quality list: 320 kbps, 128 kbps and 64 kbps, each when its file answers with a length
// of 100 or more.
std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> found = step_site_address(step, files_key);
  if (!found) return {};
  const std::string& files = *found;
  std::string id = song_id_of(in.entry);
  if (id.size() < 7) id = "0" + id;
  std::vector<FileOffer> offers =
      answering_offers({{files + "/" + id + ".mp3", 0, "320kbps ", "MP3"},
                        {files + "/" + standard_file(id), 0, "128kbps ", "MP3"},
                        {files + "/" + low_file(id), 0, "64kbps ", "WMA"}});
  std::erase_if(offers, [](const FileOffer& offer) { return offer.length < 100; });
  return offers;
}
// Copy address and open in browser keep their states.
constexpr MenuShown quality_menu[] = {{open_with, false},        {open_in_program, false},
                                      {open_alternate, false},   {details, false},
                                      {play_all, false},         {ctrl_enter, false},
                                      {ctrl_shift_enter, false}, {batch, false},
                                      {singer, false},           {album, false},
                                      {copy_title, false},       {add_to_favourites, false},
                                      {delete_row, false},       {delete_all, false}};
void quality_step(ChannelStep& step, const StepInput& in) {
  QualityList list = music_quality_list(2, song_offers);
  list.menu = quality_menu;
  run_quality_list(step, list, in);
}

// 10. The site's home page in the browser.
void home_page(ChannelStep& step, const StepInput&) {
  open_site_page(step, home_address(), &home_key);
}

}  // namespace

constinit const StepDef qq_music_steps[qq_music_step_count] = {
    {.label = "[step1](", .run = site_home},
    {.label = "[step2](", .run = charts_menu, .ignore_case = true},
    {.label = "[bangdanxiangmu]", .run = chart_list},
    {.label = "[step4]", .list = &categories},
    {.label = "[step6](", .run = category_list, .ignore_case = true},
    {.label = "[step3](", .run = song_search},
    {.label = "[step32]", .run = page_jump_by_equals},
    {.label = "[step7]", .run = song_step},
    {.label = "[gequgeci]", .run = lyrics_step},
    {.label = "[weisuxiazai]", .run = quality_step},
    {.label = "[step206]", .run = home_page},
};
