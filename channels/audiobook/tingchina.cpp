// The audio-book site 听中国 (site 5): its seven built-in sections, which open as
// sub-categories, cross-talk artists or works; paged works of a sub-category with a page
// jump of its own; an artist's works; the search by section and field; a work's episodes,
// introductions, and the stream address that the episode's player frame and the player
// page's script values spell out. Its pages are GBK and give links relative to the folder
// of the page.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/list_entry.h"
#include "core/text.h"

namespace {

// The order matters: tingchina_home numbers these rows from 1 to 7 for the search box, and
// tingchina_search picks its menu by that number. Moving or inserting a row means changing the
// ranges there. Each path ends in "/", because the list parsers append relative links straight to
// it.
constexpr BuiltInRow sections[] = {
    {"有声小说", "{5}[xiaoshuopingshu]()", "/yousheng/"},
    {"评书", "{5}[xiaoshuopingshu]()", "/pingshu/"},
    {"相声", "{5}[xiangshengxiaohua]()", "/xiangsheng/"},
    {"戏曲", "{5}[xiaoshuopingshu]()", "/xiqu/"},
    {"儿歌", "{5}[qita]()", "/erge/"},
    {"人文", "{5}[qita]()", "/jiaoyu/"},
    {"笑话", "{5}[qita]()", "/xiaohua/"},
};
// Numbered from 1 in this order when tingchina_home fills the filter box, so the order decides the
// value each field is searched by.
constexpr std::string_view fields[] = {"标题", "演播", "作者"};

// The markers from here to episode_marker end just inside the opening quote of a link. Each piece
// cut after one therefore begins with the address itself, and the text before its next quote is
// the whole address.
constexpr std::string_view link_marker = "><a href=\"";
constexpr std::string_view anchor_marker = "a href=\"";
constexpr std::string_view entry_marker = "<dd><a href=\"";
constexpr std::string_view episode_marker = "\"b2\"><a href=\"";
constexpr std::string_view last_page_marker = ".htm\">末页</a>";
constexpr std::string_view frame_marker = "0\" src=";
constexpr std::string_view value_marker = "]= \"";
constexpr std::string_view work_prefix = "‘7’【听中国】!@@!#$$#{5}[step3]()";
// Sub-category pages are numbered between their last "_" and ".htm".
constexpr PageRule page_by_underscore{"_", ".htm"};

// A link's text: after the piece's first ">", up to its "</a>".
std::string link_text(std::string_view piece) {
  // For a piece such as 12.htm">甲</a> this gives 甲.
  return text_between(piece, ">", "</a>");
}

// One row per link after the separator, each a work under the folder.
Rows work_rows(std::string_view text, std::string_view separator, std::string_view folder) {
  Rows rows;
  // Text before the first separator belongs to no link and gives no row.
  for (std::string_view piece : pieces_after(text, separator))
    rows.push_back({link_text(piece),
                    std::string(work_prefix) + std::string(folder) + text_before(piece, "\"")});
  return rows;
}

Rows subcategory_rows(std::string_view page, const StepInput& in) {
  // The entry is the section's own folder with its closing "/", so the page's relative links can
  // be joined to it as they are.
  const std::string folder = entry_url(in.entry);
  // The cut ends where the Top 30 list begins, so that the links listed there do not appear as
  // sub-categories.
  const int first = text_find(page, "<ul>");
  const std::string text = cut_span(page, first, text_find(page, ">热门Top30</dt>", first));
  Rows rows;
  // In the piece lei_146_1.htm">都市</a> the ">" is at 14, and 14 - 2 = 12 is the index of the last
  // character of the address, which text_left includes.
  for (std::string_view piece : pieces_after(text, anchor_marker))
    // The link address without its closing quote.
    rows.push_back(
        {link_text(piece), "{5}[step2]()" + folder + text_left(piece, text_find(piece, ">") - 2)});
  return rows;
}

Rows artist_rows(std::string_view page, const StepInput& in) {
  const std::string folder = entry_url(in.entry);
  // Adding 1 starts the text just inside the marker. It would also turn a missing marker's -1 into
  // 0, the whole page, so the list step's own marker check has to come first.
  const std::string text = text_mid(page, text_find(page, ">相声艺术家列表</div>") + 1);
  Rows rows;
  for (std::string_view piece : pieces_after(text, link_marker))
    rows.push_back({link_text(piece), "{5}[]()" + folder + text_before(piece, "\"")});
  return rows;
}

// Unlike the sub-category lists, these pages list works directly, so the rows carry the work
// prefix and open as works. The last "</dl>" closes the span, which takes in several lists if the
// page has them.
Rows small_section_rows(std::string_view page, const StepInput& in) {
  return work_rows(
      cut_span(page, text_find(page, ">资源列表</div>"), text_find_last(page, "</dl>")),
      anchor_marker, entry_url(in.entry));
}

Rows artist_work_rows(std::string_view page, const StepInput& in) {
  // The entry here is an artist's page and not a folder, so entry_url cannot serve as the base for
  // its links. The folder is chosen from the path instead, and anything other than a cross-talk
  // artist falls to /xiqu/.
  const std::string folder =
      in.host + (text_contains(in.entry, "/xiangsheng/lei_") ? "/xiangsheng/" : "/xiqu/");
  return work_rows(text_mid(page, text_find(page, ">听中国首页</a>") + 1), link_marker, folder);
}

Rows subcategory_work_rows(std::string_view page, const StepInput& in) {
  // The entry is a numbered page, so the folder is again chosen from its path: /pingshu/ when the
  // entry names it, /yousheng/ for any other.
  const std::string folder =
      in.host + (text_contains(in.entry, "/pingshu") ? "/pingshu/" : "/yousheng/");
  const std::string text = text_mid(page, text_find(page, "切换到详细内容模式</a></div>") + 1);
  Rows rows;
  // The name shown is the link's text with the rest of the entry, from its line break to "</dd>",
  // joined on without a space.
  for (std::string_view piece : pieces_after(text, entry_marker))
    rows.push_back({link_text(piece) + text_between(piece, "<br />", "</dd>"),
                    std::string(work_prefix) + folder + text_before(piece, "\"")});
  return rows;
}

// The last page is the number of the link before the page's last-page marker; none: 0.
double last_page(std::string_view page) {
  // For lei_146_12.htm before the marker, the search from lei + 6 passes the first "_" and finds
  // the second, so the number read is 12 and not 146. Each step hands on -1 when something is
  // missing, which ends as 0.
  const int marker = text_find_last(page, last_page_marker, -1, true);
  const int lei = marker < 0 ? -1 : text_find_last(page, "lei_");
  const int number = lei < 0 ? -1 : past_marker(text_find(page, "_", lei + 6), "_");
  return number < 0 ? 0 : number_of(cut_span(page, number, marker));
}

PageLinks subcategory_pages(std::string_view page, const StepInput& in) {
  // The numbers are doubles, so they are compared with a small margin instead of for equality.
  // Page 3 of 12 has a next page, page 12 of 12 has none, and a page without a last-page link
  // counts as 0 and has none either.
  const double current = page_number_in(in.entry, page_by_underscore);
  return page_links(in.entry, page_by_underscore, last_page(page) - current > 0.0000001);
}

Rows search_rows(std::string_view page, const StepInput& in) {
  // The results are the last list on the page; links in earlier lists are left out.
  const std::string text = cut_span(page, text_find_last(page, "<ul>", -1, true),
                                    text_find_last(page, "</ul>", -1, true));
  Rows rows;
  // Links in the results are relative to the site's root and not to a section's folder, so they
  // are joined to the host with a "/".
  for (std::string_view piece : pieces_after(text, link_marker))
    rows.push_back({text_between(piece, ">", "<"),
                    std::string(work_prefix) + in.host + "/" + text_before(piece, "\"")});
  return rows;
}

Rows episode_rows(std::string_view page, const StepInput& in) {
  // Episode links are relative to the section's folder, which has to be recovered from the work's
  // own address.
  const std::string folder = tingchina_work_folder(in.entry);
  // Starts at the last download heading, so links before the episode table are not taken for
  // episodes.
  const std::string text = text_mid(page, text_find_last(page, "下载</div>") + 1);
  Rows rows;
  for (std::string_view piece : pieces_after(text, episode_marker))
    rows.push_back(
        {link_text(piece), "‘7’【听中国】{5}[step8]()" + folder + text_before(piece, "\"")});
  return rows;
}

// The introduction of a story-telling work stands right after its box's marker, any other
// after "</strong>介绍:"; its paragraphs become two spaces and its line breaks CR LF.
Article introduction_text(std::string_view page, bool story_telling) {
  Article article;
  // The box is required for both kinds of work, although only the story-telling text is measured
  // from it.
  const int box = past_marker(text_find(page, "book02 padding5 line5"), "book02 padding5 line5");
  if (box < 0) return article;
  const int first =
      story_telling ? box + 3 : past_marker(text_find(page, "</strong>介绍:"), "</strong>介绍:");
  // A missing start is passed on as a missing end, so the single test below covers both and leaves
  // the article empty.
  const int end =
      first < 0 ? -1
                : text_find(page, story_telling ? "<br /><script src=" : "<br /></div>", first);
  if (end < 0) return article;
  article.body =
      text_replace(text_replace(cut_span(page, first, end), "<p>", "  "), "<br>", "\r\n", true);
  return article;
}
Article story_introduction(std::string_view page) {
  return introduction_text(page, true);
}
Article other_introduction(std::string_view page) {
  return introduction_text(page, false);
}

// The file's key of the player frame's address: its query from the first of its naming
// keys, each key made a "/"; nothing when the address lacks them.
std::optional<std::string> file_key(std::string_view frame) {
  // Both ends stay at -1 until found, so an address without any of the keys falls through to the
  // test that returns nothing.
  int first = -1, end = -1;
  // On a geturl address the keys are tried in order of preference and not by position: a bookname
  // is the start even if an flei stands before it. The key ends at &nexturl.
  if (text_contains(frame, "/geturl.asp?")) {
    first = text_find(frame, "&bookname=");
    if (first < 0) first = text_find(frame, "&flei=", 1, true);
    if (first < 0) first = text_find(frame, "&filename=", 1, true);
    if (first > 0) end = text_find(frame, "&nexturl", first, true);
  } else {
    // Other addresses must have an flei, and the key ends at &rand= or, failing that, at
    // &nexturl=.
    first = text_find(frame, "&flei=");
    if (first > 0) end = text_find(frame, "&rand=", first);
    if (first > 0 && end < 0) end = text_find(frame, "&nexturl=", first);
  }
  if (first < 0 || end < 0) return std::nullopt;
  // The span includes the name of its first key, so the result begins with "/". For example,
  // &flei=a&bookname=b&filename=c becomes /a/b/c, the form in which tingchina_stream_address
  // inserts it into the path.
  std::string key = cut_span(frame, first, end);
  for (std::string_view name : {"&flei=", "&bookname=", "&filename="})
    key = text_replace(key, name, "/");
  return key;
}

std::optional<Resolved> resolve_episode(ChannelStep& step, const StepInput& in) {
  // This has to succeed before in.host and the entry's address are used for the two requests
  // below.
  if (!site_host_ready(step, in, 4)) return std::nullopt;
  Fetch episode;
  episode.url = entry_url(in.entry);
  const std::optional<std::string> page = fetch_page(step, episode);
  if (!page) return std::nullopt;
  const std::string frame = tingchina_frame_address(*page);
  // Without the frame there is no player page to ask for.
  if (frame.empty()) return Resolved{{}, *page};
  Fetch player;
  // The frame's address is joined to the host without a separator, so it must begin with "/".
  player.url = in.host + frame;
  const std::optional<std::string> player_page = fetch_page(step, player);
  if (!player_page) return std::nullopt;
  // The address can still be empty when the frame or the script values do not have the expected
  // form. The player page goes along as the page text in either case.
  return Resolved{tingchina_stream_address(frame, *player_page, telecom_line_off()), *player_page};
}

using enum ListMenuItem;
// Lists of sub-categories and artists offer nothing but opening.
constexpr MenuShown folder_hidden[] = {
    {open_with, false},  {play_all, false}, {details, false}, {ctrl_enter, false},
    {copy_title, false}, {copy_url, false}, {batch, false},   {add_to_favourites, false}};
constexpr MenuShown small_section_hidden[] = {
    {open_with, false}, {play_all, false}, {details, false},          {ctrl_enter, false},
    {copy_url, false},  {batch, false},    {add_to_favourites, false}};
constexpr MenuShown artist_works_hidden[] = {{open_with, false}, {play_all, false},
                                             {details, false},   {ctrl_enter, false},
                                             {copy_url, false},  {batch, false}};
constexpr MenuShown works_hidden[] = {
    {open_with, false}, {play_all, false}, {copy_url, false}, {ctrl_enter, false}, {batch, false}};
constexpr MenuShown work_rows_commands[] = {{copy_title, true}, {add_to_favourites, true}};
// A search's details item by the section searched: shown for novels and story-telling,
// hidden for the others.
constexpr MenuShown search_with_details[] = {
    {details, true}, {copy_title, true}, {add_to_favourites, true}};
constexpr MenuShown search_without_details[] = {
    {details, false}, {copy_title, true}, {add_to_favourites, true}};
constexpr MenuCaption artist_caption[] = {{copy_title, "复制演员名称"}};

// A base that tingchina_search copies for each search. Its menu_after stays in force when the
// section chosen is not one of 1 to 7.
constexpr ListStep search_results{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = work_rows_commands,
    .parse = search_rows,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

constexpr ArticleStep story_introduction_step{
    .hand_over = ItemHandOver::none,
    .cut = story_introduction,
    .failure_notice = "获取当前作品简介内容失败。",
    .action = audio_book_introduction_action,
};
constexpr ArticleStep other_introduction_step{
    .hand_over = ItemHandOver::none,
    .cut = other_introduction,
    .failure_notice = "获取当前作品简介内容失败。",
    .action = audio_book_introduction_action,
};

// The lists of a section or an artist, which fail alike when their marker is missing.
constexpr ListStep section_list(Rows (*parse)(std::string_view, const StepInput&),
                                std::string_view marker, std::span<const MenuShown> before,
                                std::span<const MenuShown> after = {},
                                std::span<const MenuCaption> captions = {}) {
  // The marker is the same text that the parser looks for at the start of its list, so the two
  // must be changed together. It is what tells a wrong page from an empty list.
  return {.verb = "打开",
          .captions = captions,
          .menu_before = before,
          .menu_after = after,
          .parse = parse,
          .marker = marker,
          .message = "获取“听中国”分类数据失败。"};
}

}  // namespace

constinit const ListStep tingchina_subcategory_list =
    section_list(subcategory_rows, "<ul>", folder_hidden);
constinit const ListStep tingchina_artist_list =
    section_list(artist_rows, ">相声艺术家列表</div>", folder_hidden, {}, artist_caption);
constinit const ListStep tingchina_small_section_list =
    section_list(small_section_rows, ">资源列表</div>", small_section_hidden, work_rows_commands,
                 audio_book_menu::work_caption);
constinit const ListStep tingchina_artist_works_list =
    section_list(artist_work_rows, ">听中国首页</a>", artist_works_hidden, work_rows_commands,
                 audio_book_menu::work_caption);

// The marker repeats the text that subcategory_work_rows starts from. The paging and the jump in
// tingchina_page_jump share page_by_underscore, so both read and write the page number in the same
// place.
constinit const ListStep tingchina_works_list{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = audio_book_menu::work_commands,
    .parse = subcategory_work_rows,
    .paging = subcategory_pages,
    .jump_label = "step31",
    .marker = "切换到详细内容模式</a></div>",
    .message = "获取“听中国”作品数据失败。",
};

constinit const ListStep tingchina_episode_list{
    .verb = "播放",
    .captions = audio_book_menu::episode_caption,
    .menu_before = audio_book_menu::episode_before,
    .menu_after = audio_book_menu::episode_commands,
    .parse = episode_rows,
    .marker = "下载</div>",
    .message = "获取“听中国”章节数据失败。",
    .ending = Ending::bookmark,
    .bookmark = select_last_heard_episode,
};

void tingchina_home(ChannelStep& step, const StepInput& in) {
  // Without a host the two boxes are left alone and the sections are still listed. Both boxes are
  // cleared before filling, so opening the home list again does not double their items.
  if (ChannelHost* host = step.host()) {
    host->clear_items(HostControl::搜索站点);
    int value = 0;
    for (const BuiltInRow& section : sections)
      host->add_item(HostControl::搜索站点, section.name, ++value);
    host->set_current(HostControl::搜索站点, 0);
    host->clear_items(HostControl::筛选框);
    value = 0;
    for (std::string_view field : fields) host->add_item(HostControl::筛选框, field, ++value);
    host->set_current(HostControl::筛选框, 0);
  }
  audio_book_built_in_home(
      step, in, 80, sections,
      {.side_list = Switch::off, .search_site = Switch::on, .filter = Switch::on});
}

void tingchina_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_by_underscore);
}

void tingchina_search(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // With no host the section is -1, which matches neither range below and leaves the default menu.
  const int section = host ? host->value(HostControl::搜索站点) : -1;
  ListStep def = search_results;
  // The numbers are the positions in sections: 2 is 评书 and gets a details item, 3 is 相声 and has it
  // hidden.
  if (section == 1 || section == 2)
    def.menu_after = search_with_details;
  else if (section >= 3 && section <= 7)
    def.menu_after = search_without_details;
  run_list_step(step, def, in);
}

void tingchina_introduction(ChannelStep& step, const StepInput& in) {
  // The kind is read from the entry's path, because the two page layouts mark the start and end of
  // the introduction differently.
  run_article_step(
      step, text_contains(in.entry, "pingshu") ? story_introduction_step : other_introduction_step,
      in);
}

void tingchina_play(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_episode);
}

std::string tingchina_work_folder(std::string_view entry) {
  // Whatever the host's name: the scheme and host end at the first "/" after "://".
  const std::string url = entry_url(entry);
  const int scheme = text_find(url, "://");
  const int path = text_find(url, "/", scheme < 0 ? 1 : scheme + 3);
  if (path < 0) return url + "/";
  const int segment_end = text_find(url, "/", path + 1);
  return text_left(url, segment_end < 0 ? path : segment_end);
}

std::string tingchina_frame_address(std::string_view episode_page) {
  // The marker ends before the address's opening quote, so this position is the quote itself. The
  // search for the closing quote starts further on, or it would find the opening one.
  const int first = past_marker(text_find(episode_page, frame_marker), frame_marker);
  if (first < 0) return {};
  // Past the address's opening quote.
  return cut_span(episode_page, first + 1, text_find(episode_page, "\"", first + 4));
}

std::string tingchina_stream_address(std::string_view frame, std::string_view player_page,
                                     bool telecom_off) {
  const std::optional<std::string> key = file_key(frame);
  const std::vector<std::string> pieces = text_split(player_page, value_marker);
  // Piece 0 is the script before the first value, so four pieces are needed for the three values
  // used below.
  if (!key || pieces.size() < 4) return {};
  // A value runs to the closing quote before its piece's first ";".
  const auto value = [&](size_t i) { return text_left(pieces[i], text_find(pieces[i], ";") - 2); };
  const std::string path = value(3);
  // The path must have two slashes and a ?key= query, as the parts kept are its first folder and
  // that query. Anything else gives an empty address.
  const int first_slash = text_find(path, "/");
  const int second_slash = first_slash < 0 ? -1 : text_find(path, "/", first_slash + 1);
  const int query = text_find(path, "?key=");
  if (second_slash < 0 || query < 0) return {};
  // Values 1 and 2 are two servers, and the flag chooses between them. With the path
  // /a/b/c.mp3?key=9 and the key /x/y.mp3, the result is the server followed by /a/x/y.mp3?key=9:
  // the middle of the player's path is replaced by the frame's file key.
  return value(telecom_off ? 1 : 2) + text_left(path, second_slash - 1) + *key +
         text_mid(path, query);
}
