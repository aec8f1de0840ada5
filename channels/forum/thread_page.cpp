// The forum's thread page: one page of a thread cut into its floors, with the all-floors
// row, the paging rows and the reply row; the thread's place kept in the recent list and
// the favourites; and the three text steps over the page last built (one floor, all
// floors, a floor author's profile).
#include "channels/forum/forum_item_action.h"
#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/text_item_action.h"
#include "core/html_text.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

constexpr std::string_view floor_marker = "<h2>\r\n";
constexpr std::string_view music_marker = "<param name=\"Filename\" value=\"";
constexpr std::string_view author_view_mark = "(zhuanshulouceng)";
constexpr std::string_view floor_failure = "获取“晴砚论坛”楼层数据失败。";
constexpr int recent_view = 101;

// The text without its last n bytes (the closing line break that html_to_text leaves).
std::string without_last(std::string text, size_t n) {
  text.resize(text.size() >= n ? text.size() - n : 0);
  return text;
}

std::string plain(std::string html) {
  html_to_text(html, 0);
  return without_last(std::move(html), 2);
}

// The page split at every marker, the marker not kept, with a leading empty element so
// that piece i is element i.
std::vector<std::string> split_pieces(std::string_view page, std::string_view marker) {
  std::vector<std::string> pieces{std::string()};
  const int first = text_find(page, marker);
  pieces.push_back(first < 0 ? std::string(page) : text_left(page, first - 1));
  for (std::string_view piece : pieces_after(page, marker)) pieces.emplace_back(piece);
  return pieces;
}

// The fields of one floor's piece, each searched from the start of the piece.
struct Floor {
  std::string heading, post_number, content, user_id, author_filter, post_time, registered, profile,
      line_date;
};

Floor floor_fields(std::string_view piece) {
  Floor f;
  const int heading_end = text_find(piece, "</h2>");
  if (heading_end > 0) f.heading = text_left(piece, heading_end - 1);
  const int number = text_find(piece, "postmessage_");
  const int quote = number < 0 ? -1 : text_find(piece, "\">", number);
  if (quote > 0) {
    f.post_number = cut_span(piece, number + 12, quote);
    f.content = cut_span(piece, quote + 4, text_find(piece, "<!--标签del-->", quote + 4));
  }
  f.user_id = text_between(piece, "home.php?mod=space&amp;uid=", "\"");
  const int filter = text_find(piece, "&amp;authorid=");
  if (filter > 0) f.author_filter = cut_span(piece, filter + 5, text_find(piece, "\"", filter + 5));
  const int posted = text_find(piece, "发表于<span title=");
  f.post_time = posted > 0 ? text_between(piece, "\"", "\"", posted)
                           : text_between(piece, ">发表于", "&nbsp;");
  f.registered = text_between(piece, "； 注册时间：", "\"");
  const int title = text_find(piece, "<a title=");
  if (title > 0) f.profile = text_between(piece, "\"", "\"", title);
  f.line_date = text_between(piece, ">发表于", "</p>");
  return f;
}

// The floor as one text: its heading, content and date.
std::string floor_text(const Floor& f) {
  return f.heading + f.content + "\r\n发表于：" + f.line_date;
}

constexpr Column thread_columns[] = {
    {"作者", 300}, {"内容", 2000}, {"发表时间", 90}, {"注册时间", 90}, {"发表时间", 120}};

using enum ListMenuItem;
constexpr MenuCaption thread_captions[] = {
    {open_with, "查看方式(&H)"},
    {open_alternate, "语音库\tCtrl+2"},
    {open_in_browser, "Internet Explorer\tCtrl+3"},
    {play_all, "从当前列表位置朗读所有项目(&A)"},
    {ctrl_shift_enter, "回复TA\tCtrl+Shift+Enter"},
    {album, "只看该作者（&R）"},
};
constexpr MenuShown thread_items[] = {
    {open_with, true},   {open_in_browser, true},  {details, true}, {copy_url, true},
    {ctrl_enter, true},  {ctrl_shift_enter, true}, {singer, true},  {album, true},
    {play_all, false},   {copy_title, false},      {batch, false},  {add_to_favourites, false},
    {delete_row, false}, {delete_all, false},
};

// The page's set-up; the step fills and finishes the page itself.
constexpr ListStep thread_setup{
    .columns = thread_columns,
    .header = Header::shown,
    .verb = "查看",
    .captions = thread_captions,
    .menu_before = thread_items,
    .ending = Ending::none,
};

// The rows of a thread page: a floor without its heading still has its piece (its entry's
// number), so every floor keeps its row.
constexpr RowArray floor_arrays[] = {forum_author_entries, forum_author_views};
constexpr ListStep thread_rows{.rows = RowCheck::none, .beside = floor_arrays};

void floor_failure_box(ChannelStep& step) {
  if (ChannelHost* host = step.host())
    host->message_box({.text = floor_failure, .title = notice_title});
}

// The page's pieces as the text steps read them, with the item title set; nothing when the
// step has been ended.
std::optional<std::vector<std::string>> pieces_on_show(ChannelStep& step,
                                                       std::string_view item_title) {
  ChannelHost* host = step.host();
  if (host == nullptr) return std::nullopt;
  std::vector<std::string> pieces;
  if (!step.change_list([&](ListModel&) {
        host->host_text(HostText::item_title) = item_title;
        pieces = host->row_array(forum_pieces);
      }))
    return std::nullopt;
  return pieces;
}

// The text made plain with its links, for the reader, and handed to the item action.
void hand_over_text(ChannelStep& step, int mode, std::string text, size_t drop) {
  ChannelHost* host = step.host();
  std::vector<std::string> links;
  html_to_text(text, 1, &links);
  text = without_last(std::move(text), drop);
  if (!step.change_list([&](ListModel&) {
        host->reader_links() = std::move(links);
        host->host_text(HostText::item_text) = text;
      }))
    return;
  forum_item_action(step, mode, text);
}

}  // namespace

ThreadPage thread_page_rows(std::string_view page, std::string_view link,
                            std::string_view thread_title, int history_depth) {
  ThreadPage t;
  t.pieces = split_pieces(page, floor_marker);
  const std::string address = entry_url(link);
  const int last_page = text_find_last(address, "&page=");
  const std::string author_view = "{1}[tiezi](zhuanshulouceng)" +
                                  (last_page < 0 ? address + "&" : text_left(address, last_page));
  for (size_t i = 2; i < t.pieces.size(); ++i) {
    const Floor f = floor_fields(t.pieces[i]);
    const std::string k = std::to_string(i - 2);
    Row row;
    row.name = plain(text_replace(f.heading, " 说：", ""));
    row.entry = "‘11’【晴砚论坛】<>$111$!@@!{1}[step8](" + k + ")" + address + "#pid" +
                entry_field(f.post_number);
    row.columns = {plain(f.content), f.post_time, f.registered};
    row.beside = {{forum_author_entries, author_entry(f.user_id)},
                  {forum_author_views, author_view + entry_field(f.author_filter) + "&page=1"}};
    t.rows.push_back(std::move(row));
  }
  if (t.rows.size() >= 2)
    t.rows.push_back({"全部楼层_" + std::string(thread_title),
                      "‘11’【晴砚论坛】<>$111$￥111￥!@@!{1}[step8](" +
                          std::to_string(history_depth - 1) + ")" + address,
                      "<显示本页所有楼层>",
                      {}});
  const int jump = text_find(page, "z\" title=\"第");
  const std::string current =
      jump < 0 ? "" : cut_span(page, jump + 10, text_find(page, "，输入页码", jump + 10));
  append_forum_paging(t.rows, page, link, "输入页数跳转(当前" + current + ")");

  Row reply{std::string(page_row_name), "$111${1}[dengluzhanghao]()", "登录后回复本帖", {}};
  if (const std::string hash = login_form_hash(page); !hash.empty()) {
    const int tid = text_find(link, "&tid=");
    const std::string thread_id =
        tid < 0 ? "" : cut_span(link, tid + 1, text_find(link, "&", tid + 1));
    reply.shown = "回复本帖";
    reply.entry =
        "$111${1}[huifuzhuti]()mod=post&action=reply&replysubmit=yes&infloat=yes&handlekey="
        "fastpost&" +
        thread_id + "&" + entry_field(hash) + "&usesig=1&subject=";
  }
  t.rows.push_back(std::move(reply));
  return t;
}

void forum_thread_page(ChannelStep& step, const StepInput& in) {
  // A page is opened or rebuilt by Back; a queue's mode would pop the history here.
  if (in.mode != channel_mode::open && in.mode != channel_mode::back) return;
  ChannelHost* host = step.host();
  const bool open = in.mode == channel_mode::open;
  const bool from_item = in.display_name != page_row_name;
  const bool author_view = text_contains(in.entry, author_view_mark);
  std::string link = in.entry;
  if (open && from_item && !author_view) {
    // The thread opens on the page last seen.
    NoRows none;
    ListPlace place{in.entry, link, none};
    forum_bookmark(ItemState{}, place, 1);
  }

  CutPage setup;
  setup.found = false;
  std::string page = in.page_text;
  if (open) {
    Fetch fetch;
    fetch.url = entry_url(link);
    std::optional<std::string> fetched = fetch_page(step, fetch);
    if (!fetched) return;
    page = *fetched;
    setup.fetched = std::move(fetched);
  }
  if (!show_page(step, thread_setup, setup)) return;

  std::string title;
  int depth = 0;
  const bool has_floors = text_contains(page, floor_marker);
  if (!step.change_list([&](ListModel& model) {
        if (open) {
          model.last_list_link = link;
          if (!model.history.empty()) model.history.top().entry = link;
        }
        depth = model.history.depth();
        // The thread's title: the level opened, or the level that Back restores.
        if (depth >= 1)
          title = model.history.at(open || depth < 2 ? depth : depth - 1).display_name;
        if (!has_floors) {
          if (host) host->message_box({.text = floor_failure, .title = notice_title});
          if (!open) model.finish_list_page(channel_mode::back);
        } else if (host) {
          host->row_array(forum_pieces) = split_pieces(page, music_marker);
        }
      }))
    return;
  if (!has_floors) return;
  // The question about the page's background music, answered before the floors are built.
  if (!step.send_feedback_event(feedback_label::forum_music, 0)) return;

  ThreadPage t = thread_page_rows(page, link, title, depth);
  const bool records = open && !author_view;
  ItemState items;
  if (!step.change_list([&](ListModel& model) {
        if (host) host->row_array(forum_pieces) = std::move(t.pieces);
        append_page_rows(host, model, thread_rows, t.rows);
        if (!open) return;
        if (from_item && !author_view) {
          ModelRows rows(model);
          ListPlace place{link, model.last_list_link, rows};
          forum_bookmark(ItemState{}, place, 2);
        } else if (model.row_count() > 0) {
          model.view().select_row(0);
        }
        if (!records || host == nullptr) return;
        ItemState& state = host->item_state();
        state.opened_item_line = title + "，" + link;
        const std::vector<std::string>& pieces = host->row_array(forum_pieces);
        state.item_row_text = std::to_string(static_cast<int>(pieces.size()) - 3);
        if (host->value(HostControl::检索框) == recent_view && !model.history.empty())
          model.history.top().selection = 0;
        items = state;
      }))
    return;
  if (records && host) {
    // The writers run here, off the user-interface thread, on a copy of the item lines.
    record_recent_audio_or_forum(items, item_kind::opened);
    NoRows none;
    std::string unused;
    ListPlace place{link, unused, none};
    forum_bookmark(items, place, 3);
  }
  step.change_list([&](ListModel& model) {
    if (records && host) host->item_state().access_time_text = items.access_time_text;
    model.play_cue("\\sound\\finish.wav");
    if (!open) model.finish_list_page(channel_mode::back);
  });
}

void forum_floor_text(ChannelStep& step, const StepInput& in) {
  const int open = text_find(in.entry, "(");
  const int close = open < 0 ? -1 : text_find(in.entry, ")", open + 1);
  const double k = close < 0 ? -1 : number_of(cut_span(in.entry, open + 1, close));
  const std::optional<std::vector<std::string>> pieces = pieces_on_show(step, in.display_name);
  if (!pieces) return;
  // Only a floor of the page on show: never the page's head nor beyond its last floor.
  if (k < 0 || k + 2 >= static_cast<double>(pieces->size())) {
    floor_failure_box(step);
    return;
  }
  hand_over_text(step, in.mode, floor_text(floor_fields((*pieces)[static_cast<size_t>(k) + 2])), 0);
}

void forum_all_floors_text(ChannelStep& step, const StepInput& in) {
  const std::optional<std::vector<std::string>> pieces = pieces_on_show(step, "全部楼层");
  if (!pieces) return;
  if (pieces->size() < 3) {
    floor_failure_box(step);
    return;
  }
  std::string text;
  for (size_t i = 2; i < pieces->size(); ++i)
    text += floor_text(floor_fields((*pieces)[i])) + "#huanhang##huanhang#";
  hand_over_text(step, in.mode, std::move(text), 4);
}

void forum_profile_text(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  std::string piece;
  bool found = false;
  if (!step.change_list([&](ListModel& model) {
        const int row = model.view().selected_row();
        const std::vector<std::string>& pieces = host->row_array(forum_pieces);
        found = row >= 0 && static_cast<size_t>(row) + 2 < pieces.size();
        if (found) piece = pieces[static_cast<size_t>(row) + 2];
      }))
    return;
  if (!found) {
    floor_failure_box(step);
    return;
  }
  std::string text = text_replace(floor_fields(piece).profile, "； ", "\r\n") + "\r\n";
  if (!step.change_list([&](ListModel&) { host->host_text(HostText::item_text) = text; })) return;
  text_item_action(step, in.mode, text);
}
