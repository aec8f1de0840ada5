// The audio-book download site 有声下吧 (site 6): its built-in categories, works, search
// results, episodes under a row of the work's bundle downloads, the bundle's links (opened
// in the browser), introductions, and the stream address that the address page's servers
// and key spell out. Its pages are GBK and give paths on its own host. Its lists page
// through site 1's shared page jumps.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "platform/shell/shell.h"

namespace {

// The "_1" in each path is the page number that works_pages reads, so a new category needs the
// same ending to be paged through.
constexpr BuiltInRow categories[] = {
    {"评书下载", "{6}[step2]()", "/fenlei/49_1.html"},
    {"百家讲坛", "{6}[step2]()", "/fenlei/50_1.html"},
    {"网络玄幻", "{6}[step2]()", "/fenlei/51_1.html"},
    {"恐怖悬疑", "{6}[step2]()", "/fenlei/52_1.html"},
    {"都市言情", "{6}[step2]()", "/fenlei/53_1.html"},
    {"传统武侠", "{6}[step2]()", "/fenlei/54_1.html"},
    {"相声小品", "{6}[step2]()", "/fenlei/55_1.html"},
    {"刑侦反腐", "{6}[step2]()", "/fenlei/56_1.html"},
    {"历史军事", "{6}[step2]()", "/fenlei/59_1.html"},
    {"职场商战", "{6}[step2]()", "/fenlei/60_1.html"},
    {"有声文学", "{6}[step2]()", "/fenlei/61_1.html"},
};

constexpr std::string_view url0_marker = "url[0]= \"";
constexpr std::string_view url1_marker = "url[1]= \"";
// Ends before the opening quote of the link, so a reader has to step over that quote itself.
constexpr std::string_view bundle_marker = "下载地址 <a href=";
// Ends with the "?", so the text cut after it lacks one and xiaba_stream_address puts it back.
constexpr std::string_view auto_marker = "[auto_i]+'?";
// Also stops short of the opening quote, hence the may + 1 where it is used.
constexpr std::string_view mayurl_marker = "var mayurl=";

// The line has the same shape as site 1's, but its {6} sends the work to this site's step3. The
// path must start with "/".
std::string work_entry(const StepInput& in, std::string_view path) {
  return "‘7’【有声下吧】!@@!#$$#{6}[step3]()" + in.host + std::string(path);
}

// Category pages are numbered between their last "_" and ".html", searches after "=".
PageLinks works_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::underscore, text_contains(page, ">尾页</a>", true));
}
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, text_contains(page, ">最后一页</a>"));
}

// Reads the links between the last "list_5txs" and the last "ppage". A name may be split by bold
// type, so both halves are joined: "''>甲<b>乙</b>" gives "甲乙".
Rows works_rows(std::string_view page, const StepInput& in) {
  const std::string text =
      cut_span(page, text_find_last(page, "list_5txs"), text_find_last(page, "ppage"));
  Rows rows;
  for (std::string_view piece : pieces_after(text, "a href='"))
    rows.push_back({text_between(piece, "''>", "<b>") + text_between(piece, "<b>", "</b>"),
                    work_entry(in, text_before(piece, "'"))});
  return rows;
}

Rows search_rows(std::string_view page, const StepInput& in) {
  const int found = text_find(page, ">正在搜索:");
  Rows rows;
  if (found < 0) return rows;
  // Links above the search heading are left out by starting the text there; found + 1 only drops
  // the ">" of the marker.
  const std::string text = text_mid(page, found + 1);
  for (std::string_view piece : pieces_after(text, "<li><a href='"))
    rows.push_back({text_between(piece, ">", "</"), work_entry(in, text_before(piece, "'"))});
  return rows;
}

// The work's episodes, headed by the row of its bundle downloads where the page has one.
Rows episode_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  if (const int bundle = past_marker(text_find(page, bundle_marker), bundle_marker); bundle > 0) {
    // Past the opening quote and the path's leading "/".
    const int first = bundle + 2;
    // For a link "/d/3.html" the cut starts at "d", and the "/" is added again after the host.
    // This row must be pushed first to stand above the episodes.
    rows.push_back({"#翻页专用#特殊",
                    "{6}[]()" + in.host + "/" + cut_span(page, first, text_find(page, "\"", first)),
                    "进入打包下载列表"});
  }
  const std::string text =
      cut_span(page, text_find(page, "listRow"), text_find_last(page, "</ul></div>"));
  // The marker swallows "/bf_", so it is written back into the address below. resolve_episode
  // depends on it, since it finds the player page by replacing exactly that text.
  for (std::string_view piece : pieces_after(text, "<a href='/bf_"))
    rows.push_back({text_between(piece, "'播放", "'"),
                    "‘7’{6}[step8]()" + in.host + "/bf_" + text_before(piece, "'")});
  return rows;
}

// The links are kept just as the page gives them, without the site's host in front, which is why
// the step input goes unused. xiaba_open_download checks them when one is opened.
Rows bundle_rows(std::string_view page, const StepInput&) {
  const std::string text =
      cut_span(page, text_find(page, "l1-l"), text_find_last(page, ">打包下载提示</div>"));
  Rows rows;
  for (std::string_view piece : pieces_after(text, "<a href='")) {
    // This position ends the title and starts the link text, so title has to be the last
    // attribute: "L' title='T'>N</a>" gives the name "T:N" and the address L.
    const int close = text_find(piece, "'>");
    const int title = past_marker(text_find(piece, "title='"), "title='");
    // Without "'>" the end is passed as -1; searching from close + 2 would start at 1 and could
    // find an "</a>" that has nothing to do with this text.
    const std::string name =
        cut_span(piece, title, close) + ":" +
        cut_span(piece, close + 2, close < 0 ? -1 : text_find(piece, "</a>", close + 2));
    rows.push_back({name, "{6}[step6]()" + text_before(piece, "'")});
  }
  return rows;
}

// Takes the text between the "【介绍】：" label and the next "</div>", or gives an empty article if the
// label is missing. Here "<br>" is dropped with no line break in its place, unlike in site 1's
// introductions.
Article introduction_text(std::string_view page) {
  Article article;
  const int first = past_marker(text_find(page, "【介绍】："), "【介绍】：");
  if (first < 0) return article;
  const std::string text = cut_span(page, first, text_find(page, "</div>", first));
  article.body = text_replace(text_replace(text, "&nbsp;", " "), "<br>", "");
  return article;
}

using enum ListMenuItem;
constexpr MenuShown works_hidden[] = {
    {open_with, false}, {play_all, false}, {copy_url, false}, {batch, false}, {ctrl_enter, false}};
constexpr MenuCaption episode_captions[] = {{copy_title, "复制章节名称"},
                                            {copy_url, "复制章节地址"}};
// Besides the commands the works list turns off, bundle rows also lose copying the title and
// adding to favourites.
constexpr MenuShown bundle_hidden[] = {
    {open_with, false},  {play_all, false}, {ctrl_enter, false},       {batch, false},
    {copy_title, false}, {copy_url, false}, {add_to_favourites, false}};

constexpr ArticleStep introduction_step{
    .hand_over = ItemHandOver::none,
    .cut = introduction_text,
    .failure_notice = "获取当前作品简介内容失败。",
    .action = audio_book_introduction_action,
};

// The player page is the episode's page with "/bf_" made "/dd_"; it names the address page.
std::optional<Resolved> resolve_episode(ChannelStep& step, const StepInput& in) {
  // An empty optional stands for a host that is not ready or a failed download. A player page
  // without the link gives a result with an empty address and the page itself.
  if (!site_host_ready(step, in, 4)) return std::nullopt;
  Fetch player;
  player.url = text_replace(entry_url(in.entry), "/bf_", "/dd_");
  const std::optional<std::string> page = fetch_page(step, player);
  if (!page) return std::nullopt;
  constexpr std::string_view link = "/bf/flv_down.asp?";
  const int query = past_marker(text_find(*page, link), link);
  // Without the link there is no address page to ask for.
  if (query < 0) return Resolved{{}, *page};
  Fetch address;
  // The query is cut up to the closing quote and put behind this site's host and the same path it
  // was found by.
  address.url = in.host + std::string(link) + cut_span(*page, query, text_find(*page, "\"", query));
  const std::optional<std::string> address_page = fetch_page(step, address);
  if (!address_page) return std::nullopt;
  return Resolved{xiaba_stream_address(*address_page, telecom_line_off()), *address_page};
}

}  // namespace

// jump_site sends page jumps to site 1, so "step5" here names a step of that site and not one of
// site 6.
constinit const ListStep xiaba_works_list{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = audio_book_menu::work_commands,
    .parse = works_rows,
    .paging = works_pages,
    .jump_label = "step5",
    .jump_site = 1,
    .marker = "list_5txs",
    .message = "获取“有声下吧”作品数据失败。",
};

// Uses the "=" paging, with "step6" of site 1 as its jump. The focus goes to the list when
// something is found and to the search box when nothing is.
constinit const ListStep xiaba_search_results{
    .verb = "打开",
    .captions = audio_book_menu::work_caption,
    .menu_before = works_hidden,
    .menu_after = audio_book_menu::work_commands,
    .parse = search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = ">正在搜索:",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The bundle row comes from the same parser, so it sits in this list among the episodes and
// carries an empty step label instead of "step8".
constinit const ListStep xiaba_episode_list{
    .verb = "播放",
    .captions = episode_captions,
    .menu_before = audio_book_menu::episode_before,
    .menu_after = audio_book_menu::episode_commands,
    .parse = episode_rows,
    .marker = "listRow",
    .message = "获取“有声下吧”章节数据失败。",
    .ending = Ending::bookmark,
    .bookmark = select_last_heard_episode,
};

// The marker matches the text bundle_rows starts cutting from; a change to one needs the other.
constinit const ListStep xiaba_bundle_list{
    .verb = "下载",
    .menu_before = bundle_hidden,
    .parse = bundle_rows,
    .marker = "l1-l",
    .message = "获取“有声下吧”打包下载地址失败。",
};

void xiaba_home(ChannelStep& step, const StepInput& in) {
  audio_book_built_in_home(
      step, in, 300, categories,
      {.side_list = Switch::off, .search_site = Switch::off, .filter = Switch::off});
}

void xiaba_introduction(ChannelStep& step, const StepInput& in) {
  run_article_step(step, introduction_step, in);
}

void xiaba_play(ChannelStep& step, const StepInput& in) {
  run_play_step(step, in, resolve_episode);
}

// A bundle's link is the page's: only a web address goes to the browser.
void xiaba_open_download(ChannelStep& step, const StepInput& in) {
  const std::string url = entry_url(in.entry);
  ChannelHost* host = step.host();
  // The conditions run in order: with no host nothing is checked, and the address must pass
  // check_address before its kind is looked at. A link that is not a web address opens nothing in
  // the browser.
  if (host && check_address(step, url, in.host_key) == AddressCheck::ready &&
      platform::shell::is_web_address(url))
    step.change_list([&](ListModel&) { host->open_address_in_browser(url); });
}

// Builds the address from a server, chosen by the line, and a query that the page's script
// supplies in one of several forms. The server choice is the reverse of woting_stream_address:
// url[0] when telecom_off is set, url[1] otherwise.
std::string xiaba_stream_address(std::string_view page, bool telecom_off) {
  const int first_server = past_marker(text_find(page, url0_marker), url0_marker);
  const int server =
      telecom_off ? first_server : past_marker(text_find(page, url1_marker), url1_marker);
  // url[0] is required in both cases, and there is no falling back from a missing url[1] to the
  // first server.
  if (first_server < 0 || server < 0) return {};
  const std::string base = cut_span(page, server, text_find(page, "\"", server));

  // The key: the last "url[" value before the script's run function.
  const int run = text_find(page, "function run()");
  // Searching backwards from just before the function finds the last slot whatever its index is.
  const int slot = run < 0 ? -1 : text_find_last(page, "url[", run - 1);
  const int value = slot < 0 ? -1 : past_marker(text_find(page, "= \"", slot), "= \"");
  if (value < 0) return {};
  const std::string key = cut_span(page, value, text_find(page, "\"", value));

  const int tail = past_marker(text_find(page, auto_marker), auto_marker);
  // The end is -1 when the marker is missing, so no quote is searched for from a meaningless
  // position.
  const std::string auto_tail = cut_span(page, tail, tail < 0 ? -1 : text_find(page, "'", tail));
  if (key.starts_with("?")) {
    // The length counts the "?" too: a key of 26 bytes is appended whole, while one of 25 or fewer
    // gives way to the text after the auto marker, or to an empty result if that is missing.
    if (key.size() > 25) return base + key;
    return tail < 0 ? std::string() : base + "?" + auto_tail;
  }
  // For a key without "?", the order decides: the auto text wins, then the quoted mayurl value,
  // which is appended with no "?" added.
  if (tail > 0) return base + "?" + auto_tail;
  if (const int may = past_marker(text_find(page, mayurl_marker), mayurl_marker); may > 0)
    return base + cut_span(page, may + 1, text_find(page, "\"", may + 1));
  // The key itself is the last resort: base "S/a.mp3" and key "k=1" give "S/a.mp3?k=1".
  return base + "?" + key;
}
