// 喜马拉雅 (site 8), its anchors: the orderings of an anchor category, the anchor lists, an
// anchor's home with its albums and sounds, the sound and user searches and their page jump.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/audiobook/ximalaya.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/text.h"

using namespace ximalaya;

namespace {

// Builds the lists around the site's anchors, from the orderings of an anchor category down to one
// anchor's albums and sounds, and the sound and user searches. It holds mostly tables: each
// exported step joins a row cutter with a fetch, a paging rule and menus, and the shared list code
// runs them. Two steps fetch nothing and compute their rows from the entry, while the others cut a
// fetched page. Category and home lists count pages by the number after "=", the searches by the
// number after "p", and each address written here has to suit the rule of the list it opens.
constexpr std::string_view anchor_step = "[yonghu]()";

// Hides the two delete items on top of what browse_menu hides, since the rows of an anchor's home
// are two fixed links.
constexpr MenuShown anchor_home_menu[] = {
    {open_with, false},  {play_all, false},   {details, false},  {ctrl_enter, false},
    {batch, false},      {copy_title, false}, {copy_url, false}, {add_to_favourites, false},
    {delete_row, false}, {delete_all, false}};
constexpr MenuCaption work_caption[] = {{copy_title, "复制作品标题"}};

constexpr Column anchor_list_columns[] = {{"用户", 290}, {"简介", 300}, {"人气", 80}};
constexpr Column sound_search_columns[] = {
    {"名称", 290}, {"用户", 170}, {"专辑", 170}, {"人气", 90}};
constexpr Column user_search_columns[] = {{"用户", 150}, {"介绍", 1000}, {"人气", 100}};
constexpr Column anchor_home_column[] = {{"", 70}};
constexpr Column anchor_album_columns[] = {{"专辑", 290}, {"更新时间", 80}};
constexpr Column anchor_sound_columns[] = {{"名称", 290}, {"更新时间", 110}, {"人气", 70}};

// The rows of these steps come from their entry alone.
std::string from_entry(const StepInput& in) {
  return in.entry;
}

// The entry's address part is the bare category id. An id of 7 gives
// "/explore/user_detail?category=7&condition=hot&page=1" on the host. The page number has to stay
// last, because the anchor list pages by the number after the final "=".
Rows ordering_rows(std::string_view, const StepInput& in) {
  const std::string head =
      "{8}[yonghufenlei]()" + in.host + "/explore/user_detail?category=" + entry_url(in.entry);
  return {{"精彩推荐", head + "&condition=hot&page=1"},
          {"最多粉丝", head + "&condition=fans&page=1"},
          {"新晋播主", head + "&condition=new&page=1"}};
}

// The address goes into the entry as the page gives it, without the host that the searches put in
// front. The name lies between the end of the opening tag and the "<i class=" behind it; any
// spaces are removed.
Rows anchor_rows(std::string_view page, const StepInput&) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a class=\"title\" href=\"")) {
    rows.push_back({without_spaces(marked(piece, "\">", 3, "<i class=", true)),
                    std::string(saved_head) + std::string(anchor_step) + text_before(piece, dq),
                    {},
                    {marked(piece, "class=\"signature", 18, "&nbsp;</div>"),
                     marked(piece, "class=\"radioFansIcon", 22, "</span>")}});
  }
  return rows;
}

// The pieces point into the local copy named page, which therefore has to live as long as the
// loop.
Rows sound_search_rows(std::string_view whole, const StepInput& in) {
  const std::string page = without_highlight(whole);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "soundReport_soundname\" href=\"")) {
    // User and album carry no marker of their own, so they are found by position: "card=" leads to
    // the user's tag, and the next "href=" after the user leads to the album. Each search starts
    // behind the last one, and a missing part sets all later positions to -1, so a value can't be
    // taken from before the part it belongs to.
    const int card = text_find(piece, "card=");
    const int card_gt = card < 0 ? -1 : text_find(piece, ">", card + 6);
    // Passes the ">" and two further bytes, room for a line break. The name ends at the next CR
    // LF, so starting before the first one would give an empty name.
    const int user = card_gt < 0 ? -1 : card_gt + 3;
    const int href = user < 0 ? -1 : text_find(piece, "href=", user);
    const int album_gt = href < 0 ? -1 : text_find(piece, ">", href + 6);
    const int album = album_gt < 0 ? -1 : album_gt + 1;
    rows.push_back(
        {marked(piece, ">", 1, "</a>", true),
         std::string(sound_head) + in.host + text_before(piece, dq),
         {},
         {without_spaces(cut_span(piece, user, user < 0 ? -1 : text_find(piece, "\r\n", user))),
          cut_span(piece, album, album < 0 ? -1 : text_find(piece, "</a>", album)),
          marked(piece, "次播放\">", 8, "</span>")}});
  }
  return rows;
}

// The introduction as plain text, without the line end that the conversion leaves.
std::string introduction_of(std::string_view piece) {
  std::string text = marked(piece, "detail_content\">", 16, "</div>");
  // Converts the text in place, so the length used in the next line must be read afterwards. The
  // two bytes cut there are the CR LF at the end.
  html_to_text(text, 0);
  return text_left(text, static_cast<int>(text.size()) - 2);
}

Rows user_search_rows(std::string_view whole, const StepInput& in) {
  const std::string page = without_highlight(whole);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "username\" href=\"")) {
    rows.push_back(
        {without_spaces(marked(piece, ">", 3, "\r\n")),
         std::string(saved_head) + std::string(anchor_step) + in.host + text_before(piece, dq),
         {},
         {introduction_of(piece), marked(piece, "follower_counter\">", 18, "</span>")}});
  }
  return rows;
}

// Derives both lists from the home address: ".../zhubo/1000126/" loses "/zhubo" and becomes
// ".../1000126/album?page=1" and ".../1000126/sound?page=1". The address must end in a slash,
// since none is added here.
Rows anchor_home_rows(std::string_view, const StepInput& in) {
  const std::string base = text_replace(entry_url(in.entry), "/zhubo", "");
  return {{"TA的专辑", "{8}[yonghuzhuanji]()" + base + "album?page=1"},
          {"TA的声音", "{8}[yonghushengyin]()" + base + "sound?page=1"}};
}

// The link on the page has no page number, so "?page=1" is added for the episode list, which pages
// by the number after "=". The row carries saved_head, the form in which an album can be kept as a
// favourite.
Rows anchor_album_rows(std::string_view whole, const StepInput& in) {
  const std::string page = without_highlight(whole);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "class=\"title\"><a href=\"")) {
    rows.push_back(
        {marked(piece, "hashlink>", 9, "</a>", true),
         std::string(saved_head) + "[step3]()" + in.host + text_before(piece, dq) + "?page=1",
         {},
         {marked(piece, "class=\"time", 14, "</div>")}});
  }
  return rows;
}

// The row's address is the link's path with the host in front. The entry starts with sound_head,
// so it has the same form as the rows of the sound search and the category's sound list.
Rows anchor_sound_rows(std::string_view whole, const StepInput& in) {
  const std::string page = without_highlight(whole);
  Rows rows;
  for (std::string_view piece : pieces_after(page, "sound_unexpandBox\">")) {
    const Link sound = link_in(piece, "\">");
    rows.push_back({sound.name,
                    std::string(sound_head) + in.host + sound.address,
                    {},
                    {marked(piece, "createtime\">", 12, "</span>"),
                     marked(piece, "次播放\">", 8, "</span>")}});
  }
  return rows;
}

}  // namespace

constinit const ListStep ximalaya_anchor_orderings{
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .menu_before = browse_menu,
    .source = from_entry,
    .parse = ordering_rows,
};

constinit const ListStep ximalaya_anchor_list{
    .columns = anchor_list_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = anchor_caption,
    .menu_after = anchor_menu,
    .address = plain_get,
    .parse = anchor_rows,
    .paging = equals_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "<a class=",
    .message = "获取“喜马拉雅”用户数据失败。",
};

constinit const ListStep ximalaya_sound_search{
    .columns = sound_search_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "播放",
    .captions = sound_caption,
    .menu_after = sound_menu,
    .address = request_get,
    .parse = sound_search_rows,
    .paging = p_pages,
    .jump_label = "step32",
    .marker = "soundReport_soundname\" href=",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

constinit const ListStep ximalaya_user_search{
    .columns = user_search_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = anchor_caption,
    .menu_before = anchor_menu,
    .address = request_get,
    .parse = user_search_rows,
    .paging = p_pages,
    .jump_label = "step32",
    .marker = "detail_top",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// No paging, marker or failure message is set: both rows are computed from the entry, so no page
// has to be fetched.
constinit const ListStep ximalaya_anchor_home{
    .columns = anchor_home_column,
    .header = Header::hidden,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .menu_before = anchor_home_menu,
    .source = from_entry,
    .parse = anchor_home_rows,
};

constinit const ListStep ximalaya_anchor_albums{
    .columns = anchor_album_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "打开",
    .captions = album_caption,
    .menu_before = album_menu,
    .address = request_get,
    .parse = anchor_album_rows,
    .paging = equals_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "title\"><a href=",
    .message = "获取“喜马拉雅”主播专辑数据失败。",
};

constinit const ListStep ximalaya_anchor_sounds{
    .columns = anchor_sound_columns,
    .header = Header::shown,
    .controls = {.side_list = Switch::off},
    .verb = "播放",
    .captions = work_caption,
    .menu_after = sound_menu,
    .address = request_get,
    .parse = anchor_sound_rows,
    .paging = equals_pages,
    .jump_label = "step6",
    .jump_site = 1,
    .marker = "sound_unexpandBox",
    .message = "获取“喜马拉雅”主播作品数据失败。",
};

// Uses by_p, the rule that p_pages applies to the searches, so a jump changes the same number in
// the address that turning the page does. Lists paged by "=" need a different rule.
void ximalaya_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, by_p);
}
