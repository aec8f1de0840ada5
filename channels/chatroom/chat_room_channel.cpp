#include "channels/chatroom/chat_room_channel.h"

#include <string>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view room_head = "‘1’【YY】$111$!@@!{3}[step8]()";
constexpr std::string_view client_link = "yy://join:room_id=";

std::string room_file(ChannelStep& step) {
  return read_data_file(step, data_file::rooms);
}

using enum ListMenuItem;
// The room items: the open-with item with its "客户端" and "网页版" items, details, the two
// timer and login items and the two copy items.
constexpr MenuShown menu_hidden[] = {
    {open_with, false},  {open_in_program, false}, {open_alternate, false},
    {details, false},    {ctrl_enter, false},      {ctrl_shift_enter, false},
    {copy_title, false}, {copy_url, false},        {add_to_favourites, false},
    {delete_row, false}, {delete_all, false},
};
constexpr MenuShown room_list_menu[] = {
    {open_with, true},         {open_in_program, true},  {open_alternate, true}, {details, true},
    {ctrl_enter, true},        {ctrl_shift_enter, true}, {copy_title, true},     {copy_url, true},
    {add_to_favourites, true}, {delete_row, false},      {delete_all, false},
};
constexpr MenuShown search_menu[] = {
    {open_with, true},          {open_in_program, true},  {open_alternate, true}, {details, true},
    {ctrl_enter, true},         {ctrl_shift_enter, true}, {copy_title, true},     {copy_url, true},
    {add_to_favourites, false}, {delete_row, false},      {delete_all, false},
};

constexpr Column menu_column[] = {{"", 100}};
constexpr ListStep channel_menu{
    .columns = menu_column,
    .header = Header::hidden,
    .verb = "打开",
    .menu_before = menu_hidden,
    .ending = Ending::mode2_only,
};
constexpr Column room_columns[] = {{"聊天室", 270}, {"节目预告", 270}};
constexpr ListStep room_list{
    .columns = room_columns,
    .header = Header::hidden,
    .verb = "进入",
    .menu_before = room_list_menu,
    .rows = RowCheck::none,  // a line without its name or number is still a room
};
constexpr ListStep room_search{
    .verb = "进入",
    .menu_after = search_menu,
    .rows = RowCheck::none,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
    .ending = Ending::mode2_only,
};

// A room line: the name before its last "，", the room number from there up to the next
// "【" (a line without "，" is all number up to its first "【"). A line without a name or a
// number is a room all the same, shown and entered like the others.
Row room_row(std::string_view line) {
  const int comma = text_find_last(line, "，");
  const int start = comma < 0 ? 1 : comma + static_cast<int>(std::string_view("，").size());
  const std::string name = comma < 0 ? std::string() : cut_span(line, 1, comma);
  const std::string number = cut_span(line, start, text_find(line, "【", start));
  return {name, std::string(room_head) + number};
}

Rows room_rows(const std::vector<std::string>& lines, size_t first, std::string_view word) {
  Rows rows;
  for (size_t k = first; k < lines.size(); ++k)
    if (word.empty() || text_contains(lines[k], word)) rows.push_back(room_row(lines[k]));
  return rows;
}

void show_channel_menu(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host()) {
    step.change_list([&](ListModel&) {
      host->set_text(HostControl::标签2, "输入搜索内容");
      host->set_text(HostControl::搜索, "搜 索");
      host->set_enabled(HostControl::搜索, true);
      host->set_enabled(HostControl::密码, false);
      host->set_enabled(HostControl::标签3, false);
      host->load_search_history("chat");
    });
  }
  CutPage page;
  page.rows.push_back({"官方推荐", "$111${3}[step2]()"});
  show_page(step, channel_menu, page);
}

// Mode 1 reads the file and keeps it as the page text; Back cuts the page text it restored.
void show_room_list(ChannelStep& step, const StepInput& in) {
  CutPage page;
  std::string text = in.page_text;
  if (in.mode == channel_mode::open) {
    text = room_file(step);
    page.fetched = text;
  }
  page.rows = room_rows(text_split(text, crlf), 1, {});
  show_page(step, room_list, page);
}

// The search reads the first line too. Every mode begins the list anew, so that Back to a
// search result shows its rows once.
void search_rooms(ChannelStep& step, const StepInput& in) {
  const std::string word = entry_url(in.entry);
  CutPage page;
  page.rows = word.empty() ? Rows{} : room_rows(text_split(room_file(step), crlf), 0, word);
  page.found = !page.rows.empty();
  if (in.mode == channel_mode::open) page.fetched = word;
  show_page(step, room_search, page);
}

void enter_room(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (!step.change_list([](ListModel& model) { model.main_list_item_changed(); })) return;
  if (host == nullptr) return;
  const std::string room = entry_url(in.entry);
  if (in.mode == channel_mode::open) {
    host->open_address_in_browser(std::string(client_link) + room);
  } else if (site_host_ready(step, in)) {
    host->open_address_in_browser(in.host + (room.starts_with("/") ? room : "/" + room));
  }
}

constexpr StepDef room_steps[] = {
    {.label = "[step1]", .run = show_channel_menu},
    {.label = "[step2]", .run = show_room_list},
    {.label = "[sousuo]", .run = search_rooms},
    {.label = "[step8]", .run = enter_room},
};

constexpr SiteDef sites[] = {
    {"YY", 3, "{3}", &site_setting::chat_room_web, room_steps},
};

}  // namespace

constinit const ChannelDef chat_room_channel_def{category::chat_room, sites, {}};

void chat_room_channel(ChannelStep& step) {
  run_channel(chat_room_channel_def, step);
}
