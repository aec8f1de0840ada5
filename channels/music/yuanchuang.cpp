// Site {4}: its accompaniment lists, the search of its JSON service, songs resolved through
// its song service, the one-file quality list, and the keyword lyric search that every song
// row without lyrics of its own reaches.
#include <algorithm>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/escape_decode.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/frame/text_item_action.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/html_text.h"
#include "core/http_client.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

// Reads two kinds of list, one cut from web pages and one matched in JSON, and turns song page
// addresses into audio addresses through a service. List and search take a page from
// read_list_page, cut rows into a CutPage and finish in show_page. Playing and the quality list
// both go through service_address but derive the song's kind differently. The lyric search takes
// its own path: it fetches a result page, cuts the first hit's paragraph and passes it on as plain
// text.
constexpr std::string_view dq = "\"";
constexpr std::string_view tag_end = "\">";
constexpr std::string_view address_failed = "解析“中国原创音乐基地伴奏”地址失败。";
// The page number stands between "_" and ".shtml", as in "more_1.shtml". The paging rows and the
// page jump share this rule, so both read and write the same addresses.
constexpr PageRule shtml_rule{"_", ".shtml"};

using enum ListMenuItem;
// 1. Site home: the captions it sets besides the main caption.
constexpr MenuCaption home_captions[] = {
    {copy_title, "复制歌曲名称"},
    {copy_url, "复制歌曲地址"},
    {ctrl_enter, "下载\tCtrl+Enter"},
};

// 2. Accompaniment lists: the rows after the second list-cell mark, five cells each.
Rows accompaniment_rows(std::string_view page) {
  // The pieces below are views into this copy, so it has to live until the rows are built.
  const std::string copy = text_replace(page, "&gt;", ">");
  const std::vector<std::string_view> pieces = pieces_after(copy, "<div class=\"aleft\">");
  Rows rows;
  // Starts at the second piece; with one piece or none the loop does not run and the result is
  // empty.
  for (size_t p = 1; p < pieces.size(); ++p) {
    const std::vector<std::string> cells = text_split(pieces[p], "<td>");
    // Counts cells from 1. A row with too few cells gets empty texts instead of a read past the
    // end.
    const auto cell = [&](size_t n) -> std::string_view {
      return n <= cells.size() ? std::string_view(cells[n - 1]) : std::string_view();
    };
    const std::string singer = text_span(cell(2), tag_end, 2, "</a>");
    // The skips count the mark and its opening quote: "title=" is 6 characters, so 7, and "href="
    // is 5, so 6. Thus title="Rain"> gives "Rain".
    rows.push_back({text_span(cell(1), "title=", 7, tag_end),
                    "‘5’<" + singer + ">【中国原创音乐基地】!@@!{4}[step7]()" +
                        text_span(cell(1), "href=", 6, "\" target"),
                    {},
                    {singer, text_before(cell(4), "</td>"), text_span(cell(3), tag_end, 2, "</a>"),
                     text_before(cell(5), "</td>")}});
  }
  return rows;
}
// The order differs from the page's cells: the format comes from cell 4 and the uploader from cell
// 3, so the row's column texts are swapped to fit.
constexpr Column list_columns[] = {
    {"歌曲", 350}, {"歌手", 200}, {"格式", 100}, {"上传者", 180}, {"上传时间", 200}};
constexpr ListStep list_page{.columns = list_columns,
                             .verb = "播放",
                             .menu_after = music_menu::song_page,
                             .message = "获取“中国原创音乐基地伴奏网”作品数据失败。",
                             .message_owned = false};

// 3. Search: the matches of the service's JSON answer, their escaped names decoded.
const Pattern& search_pattern() {
  // Compiled once, on first use. The groups are 1 date, 2 format, 3 uploader, 4 singer, 5 size, 6
  // name and 7 address, and the fields must follow in this order. The date stops at the "T", so
  // "2012-03-04T10:00" gives "2012-03-04". Uploader and singer may be empty; the other groups need
  // at least one character.
  static const Pattern pattern(
      "collectCnt.+?createTime\":\"(.+?)T.+?ext\":\"(.+?)\".+?nickName\":\"(.*?)\".+?"
      "originSinger\":\"(.*?)\".+?songSize\":(.+?),.+?originalName\":\"(.+?)\".+?songurl\":\"(.+?)"
      "\"",
      true);
  return pattern;
}
constexpr Column search_columns[] = {
    {"歌曲", 350}, {"大小", 150}, {"格式", 100}, {"上传者", 200}, {"上传时间", 200}};
constexpr ListStep search_page{.columns = search_columns,
                               .verb = "播放",
                               .menu_after = music_menu::song_page,
                               .message = no_search_result,
                               .message_owned = false,
                               .found_focus = Focus::main_list,
                               .empty_focus = Focus::search_box};
PageLinks search_pages(std::string_view page, const StepInput& in) {
  // The added brace ends the number even if the answer breaks off after it; totalPages":12} gives
  // "12".
  const std::string pages = text_before(text_after(page, "totalPages\":") + "}", "}");
  const double current = page_number_in(in.entry, page_rule::equals);
  // A next page exists while the current number is below the total: 3 of 12 has one, 12 of 12 has
  // none. Both are compared as whole numbers.
  return page_links(in.entry, page_rule::equals,
                    static_cast<long long>(current) < static_cast<long long>(number_of(pages)));
}

// The song's kind and id for the song service, from a song page address: the kind after
// the first "com/" (or, by the host's first label) up to the last "/", the id after that "/"
// up to ".htm".
struct SongKey {
  std::string kind, id;
};
std::string song_id(std::string_view address) {
  const std::string id = text_mid(address, text_find_last(address, "/") + 1);
  // Cutting at ".htm" also handles ".html": "123.html" gives "123". A last part without it is
  // taken whole.
  return text_contains(id, ".htm") ? text_before(id, ".htm") : id;
}
SongKey key_by_path(std::string_view address) {
  const int com = text_find(address, "com/");
  const int last = text_find_last(address, "/");
  // 4 is the length of "com/", so "com/bz/12.html" gives kind "bz" and id "12". Without "com/" the
  // kind is empty.
  return {com < 1 ? std::string() : cut_span(address, com + 4, last), song_id(address)};
}
SongKey key_by_host(std::string_view address) {
  return {text_between(address, "http://", "."), song_id(address)};
}

// The song's audio address from the song service; nothing when its answer has no sign.
std::optional<std::string> service_address(ChannelStep& step, const SongKey& key) {
  // "%24" is an encoded "$", so kind "bz" and id "12" are sent as "bz$12$".
  const Fetch fetch = site_fetch(site_setting::music4_service,
                                 "/song/find?songinfo=" + key.kind + "%24" + key.id + "%24");
  const std::optional<std::string> answer = fetch_page(step, fetch);
  const std::string_view sign = "sign\":\"";
  if (!answer || !text_contains(*answer, sign)) return std::nullopt;
  // The added quote closes a value that is cut short, and the JSON form "\/" becomes a plain
  // slash.
  return text_replace(text_before(text_after(*answer, sign) + std::string(dq), dq), "\\/", "/");
}

std::optional<std::string> resolve_song(ChannelStep& step, const StepInput& in) {
  // Playing takes the kind from the path, while the quality list below takes it from the host's
  // first label. A change to one does not reach the other.
  return service_address(step, key_by_path(entry_url(in.entry)));
}
constexpr SongLeaf song_leaf{.resolve = resolve_song,
                             .browser_question = false,
                             .failure_message = address_failed,
                             .message_owned = false};

std::vector<FileOffer> song_offers(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> address =
      service_address(step, key_by_host(entry_url(in.entry)));
  // Without an address, or once the step has ended, the list stays empty and no size is requested.
  if (!address || step.ended()) return {};
  return {standard_mp3_offer(*address)};
}
constexpr auto quality_menu = hidden_except(std::array{copy_url, open_in_browser});

}  // namespace

std::string text_span(std::string_view text, std::string_view from, int skip, std::string_view to) {
  // Both marks are searched from the start of the text, so the first "to" must lie behind the
  // wanted part. In href="/a" target the mark is at 1 and the end at 9; skipping 6 leaves "/a". A
  // missing mark gives an empty text.
  const int at = text_find(text, from);
  const int end = text_find(text, to);
  if (at < 1 || end < 1) return {};
  return cut_span(text, at + skip, end);
}

FileOffer standard_mp3_offer(std::string address) {
  HttpClient http;
  // The size is asked for before the address is moved into the offer. A negative answer becomes 0,
  // so the file is still offered.
  const int64_t length = http.remote_file_size(address, 1);
  return {std::move(address), std::max<int64_t>(length, 0), "标准品质 ", "MP3"};
}

std::optional<ListPage> read_list_page(ChannelStep& step, const StepInput& in, Charset charset) {
  // Outside open mode the page text already held is used again without a request, and fetched is
  // false so that callers do not store it anew.
  if (in.mode != channel_mode::open) return ListPage{in.page_text, false};
  Fetch fetch = entry_fetch(in);
  fetch.charset = charset;
  std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return std::nullopt;
  return ListPage{std::move(*page), true};
}

void yuanchuang_home(ChannelStep& step, const StepInput& in) {
  const std::string web = in.host.address();
  // Both addresses start at page 1 in the form shtml_rule reads, which lets the paging continue
  // from them.
  const std::string lines[] = {"热门伴奏，{4}[step2]()" + web + "/bz/rmsong/more_1.shtml",
                               "所有伴奏，{4}[step2]()" + web + "/bz/bzsong/more_1.shtml"};
  const std::string_view views[] = {lines[0], lines[1]};
  music_site_home(step, in, 100, views, home_captions);
}

void yuanchuang_list(ChannelStep& step, const StepInput& in) {
  std::optional<ListPage> page = read_list_page(step, in, Charset::utf8);
  if (!page) return;
  CutPage cut;
  if (page->fetched) {
    // Done before the text is stored, so a later run on the kept page finds the brackets already
    // plain.
    page->text = text_replace(page->text, "&lt;", "<");
    // A copy, because the marker test, the rows and the paging below still read page->text.
    cut.fetched = page->text;
  }
  cut.found = text_contains(page->text, "<td><div class=\"aleft\"", true);
  if (cut.found) {
    cut.rows = accompaniment_rows(page->text);
    append_paging_rows(cut.rows,
                       page_links(in.entry, shtml_rule, text_contains(page->text, ">下一页</a>")),
                       4, "step31");
  }
  show_page(step, list_page, cut);
}

void yuanchuang_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, shtml_rule);
}

void yuanchuang_search(ChannelStep& step, const StepInput& in) {
  std::optional<ListPage> page = read_list_page(step, in, Charset::utf8);
  if (!page) return;
  CutPage cut;
  if (page->fetched) cut.fetched = page->text;
  const std::vector<Pattern::Groups> matches = search_pattern().all(page->text);
  // There is no separate marker here: the answer counts as found when at least one song matches.
  cut.found = !matches.empty();
  for (const Pattern::Groups& m : matches) {
    std::string name = m[6], uploader = m[3];
    // A failed decode leaves the whole step at once, so no partly filled list is shown.
    if (!decode_escaped(step, name) || !decode_escaped(step, uploader)) return;
    const std::string size = megabytes_text(static_cast<int64_t>(number_of(m[5]))) + " MB";
    // The singer's place in the entry stays empty. The backslashes that JSON puts before slashes
    // are removed from the address.
    cut.rows.push_back({std::move(name),
                        "‘5’<>!@@!【中国原创音乐基地】{4}[step7]()" + text_replace(m[7], "\\", ""),
                        {},
                        {size, m[2], std::move(uploader), m[1]}});
  }
  if (cut.found) append_paging_rows(cut.rows, search_pages(page->text, in), 2, "step32");
  show_page(step, search_page, cut);
}

void yuanchuang_song(ChannelStep& step, const StepInput& in) {
  run_song_leaf(step, song_leaf, in);
}

void yuanchuang_quality_list(ChannelStep& step, const StepInput& in) {
  // A copy of the common quality list, of which only the menu and the failure message are replaced
  // for this site.
  QualityList def = music_quality_list(4, song_offers);
  def.menu = quality_menu;
  def.failure_message = address_failed;
  run_quality_list(step, def, in);
}

void keyword_lyrics(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (!step.change_list([&](ListModel&) {
        // The entry is handed to the host before the request starts, so it is in place even if the
        // search then fails.
        if (host) host->host_text(HostText::item_entry) = in.entry;
      }))
    return;
  const std::optional<std::string> page = fetch_page(step, utf8_entry_fetch(in));
  if (!page) return;
  // The pieces are views into the fetched page, which stays alive to the end of the step.
  const std::vector<std::string_view> pieces = pieces_after(*page, "song-title");
  if (pieces.empty()) {
    if (host)
      host->message_box(
          {.text = "获取当前歌曲歌词内容失败。\r\n建议您更改其他匹配关键字后在做尝试。",
           .title = notice_title});
    return;
  }
  // The first song listed.
  const std::string_view piece = pieces[0];
  const int open = text_find(piece, "<p");
  std::string body;
  if (open > 0) {
    const int close = text_find(piece, "</p>", open);
    // A paragraph without its end tag is taken to the end of the piece; without a paragraph the
    // body stays empty.
    body = close > 0 ? cut_span(piece, open, close) : text_mid(piece, open);
  }
  // The breaks are turned into line ends before html_to_text works on the body, while they can
  // still be told from other tags.
  body = text_replace(body, "<br />", "\r");
  std::vector<std::string> links;
  html_to_text(body, 1, &links);
  // The links collected from the text go to the host before the text itself is passed on. If the
  // change is refused, the text is not passed on either.
  if (!step.change_list([&](ListModel&) {
        if (host) host->reader_links() = std::move(links);
      }))
    return;
  text_item_action(step, in.mode, body);
}

void yuanchuang_home_page(ChannelStep& step, const StepInput& in) {
  open_site_page(step, in.host.address() + "/bz/index.shtml", in.host_key);
}
