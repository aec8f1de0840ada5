#include "channels/frame/saved_view.h"

#include <optional>
#include <vector>

#include "channels/frame/channel_step.h"
#include "core/dates.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace {

constexpr std::string_view line_split = "，‘";
constexpr int favourites_site = 100;
constexpr int recent_limit = 100;

// The text between open (found from start, or the last one with last) and the next close.
std::string field(std::string_view line, std::string_view open, std::string_view close, int start,
                  bool last) {
  const int at = last ? text_find_last(line, open) : text_find(line, open, start);
  if (at < 0) return {};
  return text_between(line, open, close, at);
}

std::string field_text(std::string_view line, int entry_start, SavedField which) {
  switch (which) {
    case SavedField::singer:
      // From the name's last byte, just before its "，": a "<" that ends the name counts,
      // and no trail byte of a two-byte character is ever a "<".
      return field(line, "<", ">", entry_start > 3 ? entry_start - 3 : 1, false);
    case SavedField::last_source:
      return field(line, "【", "】", 1, true);
    case SavedField::source:
      return field(line, "【", "】", entry_start, false);
    case SavedField::author: {
      // The first "<" after the source, so that a "<" of the title is never taken.
      const int source = text_find(line, "【", entry_start);
      const int source_end = source < 0 ? -1 : text_find(line, "】", source);
      const int from = source_end < 0 ? entry_start : source_end;
      return field(line, "<", ">", from, false);
    }
    case SavedField::posting_time:
      return field(line, "#%", "%#", 1, true);
    case SavedField::bookmark:
      return field(line, "#$", "$#", 1, true);
    case SavedField::access_time: {
      const std::string time = field(line, "!@", "@!", 1, true);
      return time.empty() ? time : relative_time_text(time);
    }
  }
  return {};
}

unsigned step_bit(const StepInput& in, bool search) {
  const bool favourites = in.site == favourites_site;
  if (search) return favourites ? saved_step::favourites_search : saved_step::recent_search;
  return favourites ? saved_step::favourites_list : saved_step::recent_list;
}

// The captions and menu items of one of the four steps.
struct StepMenu {
  std::vector<MenuCaption> captions;
  std::vector<MenuShown> before, after;
};
StepMenu step_menu(const SavedView& view, unsigned bit, bool own_captions) {
  StepMenu menu;
  if (own_captions)
    for (const SavedCaption& c : view.captions)
      if (c.steps & bit) menu.captions.push_back({c.item, c.caption});
  for (const SavedMenuItem& m : view.menu)
    if (m.steps & bit) (m.after_rows ? menu.after : menu.before).push_back({m.item, m.shown});
  return menu;
}

std::vector<std::string> saved_lines(const StepInput& in, const SavedView& view) {
  const std::optional<ListFile> file =
      in.site == favourites_site ? favourites_file(view.category) : recent_file(view.category);
  return file ? read_list_lines(*file) : std::vector<std::string>{};
}

}  // namespace

Row saved_line_row(std::string_view line, std::span<const SavedField> fields, SavedSplit split) {
  Row row;
  const int at =
      split == SavedSplit::last ? text_find_last(line, line_split) : text_find(line, line_split);
  int entry_start = 1;
  if (at > 0) {
    row.name = std::string(line.substr(0, static_cast<size_t>(at - 1)));
    entry_start = at + static_cast<int>(std::string_view("，").size());
  }
  row.entry = std::string(line.substr(static_cast<size_t>(entry_start - 1)));
  for (SavedField f : fields) row.columns.push_back(field_text(line, entry_start, f));
  return row;
}

void show_saved_view(ChannelStep& step, const StepInput& in, const SavedView& view) {
  const StepMenu menu = step_menu(view, step_bit(in, false), true);
  const ListStep def{
      .columns = view.columns,
      .header = Header::shown,
      .controls = view.list_controls,
      .verb = view.verb,
      .captions = menu.captions,
      .menu_before = menu.before,
      .menu_after = menu.after,
      .no_rows_is_empty = false,
      .ending = Ending::mode2_only,
  };
  const std::vector<std::string> lines = saved_lines(in, view);
  CutPage page;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (in.site != favourites_site && k >= recent_limit) break;
    page.rows.push_back(saved_line_row(lines[k], view.fields, view.split));
  }
  show_page(step, def, page);
}

void search_saved_view(ChannelStep& step, const StepInput& in, const SavedView& view) {
  const bool own = !view.search_keeps_list;
  const StepMenu menu = step_menu(view, step_bit(in, true), own);
  const ListStep def{
      .columns = own ? view.columns : std::span<const Column>{},
      .header = Header::shown,
      .controls = view.search_controls,
      .verb = own ? view.verb : std::string_view{},
      .captions = menu.captions,
      .menu_before = menu.before,
      .menu_after = menu.after,
      .message = no_search_result,
      .found_focus = Focus::main_list,
      .empty_focus = Focus::search_box,
      .ending = Ending::mode2_only,
  };
  const bool limited = in.site != favourites_site && !view.recent_search_unlimited;
  const std::string word = entry_url(in.entry);
  const std::vector<std::string> lines = saved_lines(in, view);
  CutPage page;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (limited && k >= recent_limit) break;
    if (text_contains(lines[k], word))
      page.rows.push_back(saved_line_row(lines[k], view.fields, view.split));
  }
  page.found = !page.rows.empty();
  show_page(step, def, page);
}

namespace {

using enum ListMenuItem;
using namespace saved_step;

// The forum's copy, which the others differ from.
constexpr Column forum_columns[] = {
    {"标题", 360}, {"作者", 150}, {"来源", 100}, {"发表时间", 100}, {"浏览时间", 120}};
constexpr SavedField forum_fields[] = {SavedField::author, SavedField::source,
                                       SavedField::posting_time, SavedField::access_time};
constexpr SavedCaption forum_captions[] = {
    {lists | recent_search, open_with, "打开方式(&H)"},
    {lists | recent_search, open_alternate, "Internet Explorer\tCtrl+3"},
    {favourites_search, open_with, "查看方式(&H)"},
    {favourites_search, open_alternate, "Internet Explorer\tCtrl+2"},
};
constexpr SavedMenuItem forum_menu[] = {
    {all, open_with, true},
    {lists | recent_search, open_in_browser, true},
    {all, play_all, false},
    {all, details, false},
    {all, ctrl_enter, false},
    {all, batch, false},
    {favourites, add_to_favourites, false},
    {searches, delete_row, false},
    {searches, delete_all, false},
    {all, copy_title, true, true},
    {all, copy_url, true, true},
    {lists, delete_row, true, true},
    {lists, delete_all, true, true},
    {recent, add_to_favourites, true, true},
};

constexpr Column shopping_columns[] = {{"商品", 360}, {"来源", 126}, {"查看时间", 300}};
constexpr SavedField source_time_fields[] = {SavedField::source, SavedField::access_time};
constexpr SavedCaption shopping_captions[] = {{all, ctrl_enter, "用户评价\tCtrl+Enter"}};
constexpr SavedMenuItem shopping_menu[] = {
    {all, open_with, false},
    {all, album, false},
    {lists, ctrl_shift_enter, false},
    {favourites, add_to_favourites, false},
    {searches, delete_row, false},
    {searches, delete_all, false},
    {all, details, true, true},
    {all, ctrl_enter, true, true},
    {all, copy_title, true, true},
    {all, copy_url, true, true},
    {lists, delete_row, true, true},
    {lists, delete_all, true, true},
    {recent, add_to_favourites, true, true},
};

constexpr Column video_columns[] = {{"作品", 360}, {"上次看到", 300}, {"观看时间", 126}};
constexpr SavedField video_fields[] = {SavedField::bookmark, SavedField::access_time};
constexpr SavedCaption video_captions[] = {{all, copy_title, "复制作品名称"}};
constexpr SavedMenuItem video_menu[] = {
    {all, open_with, false},
    {all, play_all, false},
    {all, ctrl_enter, false},
    {all, copy_url, false},
    {all, batch, false},
    {favourites, add_to_favourites, false},
    {searches, delete_row, false},
    {searches, delete_all, false},
    {all, details, true, true},
    {all, copy_title, true, true},
    {lists, delete_row, true, true},
    {lists, delete_all, true, true},
    {recent, add_to_favourites, true, true},
    {recent_list, copy_url, true, true},
};

constexpr Column radio_tv_columns[] = {{"频道", 360}, {"所属", 120}, {"播放时间", 150}};
constexpr SavedCaption radio_tv_captions[] = {
    {lists, ctrl_enter, "定时开启当前项目(&T)"},
    {lists, ctrl_shift_enter, "将当前项目设为一键登录(&K)"},
};
constexpr SavedMenuItem radio_tv_menu[] = {
    {lists, open_with, false},
    {lists, details, false},
    {lists, add_to_favourites, false},
    {searches, delete_row, false},
    {searches, delete_all, false},
    {lists, copy_title, true, true},
    {lists, ctrl_enter, true, true},
    {lists, ctrl_shift_enter, true, true},
    {lists, delete_row, true, true},
    {lists, delete_all, true, true},
    {recent_list, add_to_favourites, true, true},
};

constexpr Column website_columns[] = {{"名称", 360}, {"访问时间", 260}};
constexpr SavedField website_fields[] = {SavedField::access_time};
constexpr SavedMenuItem website_menu[] = {
    {favourites_list, add_to_favourites, false},
    {searches, delete_row, false},
    {searches, delete_all, false},
    {lists, play_all, true, true},
    {lists, details, true, true},
    {lists, ctrl_enter, true, true},
    {lists, ctrl_shift_enter, true, true},
    {lists, copy_title, true, true},
    {lists, copy_url, true, true},
    {lists, delete_row, true, true},
    {lists, delete_all, true, true},
    {recent_list, add_to_favourites, true, true},
};

constexpr SavedView views[] = {
    {
        .category = category::forum,
        .columns = forum_columns,
        .fields = forum_fields,
        .verb = "打开",
        .captions = forum_captions,
        .list_controls = {.search_site = Switch::off},
        .menu = forum_menu,
    },
    {
        .category = category::shopping,
        .columns = shopping_columns,
        .fields = source_time_fields,
        .verb = "打开",
        .captions = shopping_captions,
        .list_controls = {.main_list = Switch::on,
                          .side_list = Switch::off,
                          .clear_side_list = true,
                          .search_site = Switch::off,
                          .filter = Switch::off,
                          .region = Switch::off},
        .search_controls = {.main_list = Switch::on,
                            .side_list = Switch::off,
                            .clear_side_list = true},
        .menu = shopping_menu,
        .recent_search_unlimited = true,
    },
    {
        .category = category::video,
        .columns = video_columns,
        .fields = video_fields,
        .verb = "打开",
        .captions = video_captions,
        .list_controls = {.side_list = Switch::off, .search_site = Switch::off},
        .search_controls = {.side_list = Switch::off},
        .menu = video_menu,
    },
    {
        .category = category::radio_tv,
        .columns = radio_tv_columns,
        .fields = source_time_fields,
        .verb = "播放",
        .captions = radio_tv_captions,
        .menu = radio_tv_menu,
        .search_keeps_list = true,
    },
    {
        .category = category::website,
        .columns = website_columns,
        .fields = website_fields,
        .verb = "访问",
        .menu = website_menu,
        .search_keeps_list = true,
    },
};

}  // namespace

const SavedView* saved_view_of(int category) {
  for (const SavedView& view : views)
    if (view.category == category) return &view;
  return nullptr;
}

void saved_view_list_step(ChannelStep& step, const StepInput& in) {
  if (const SavedView* view = saved_view_of(in.category)) show_saved_view(step, in, *view);
}

void saved_view_search_step(ChannelStep& step, const StepInput& in) {
  if (const SavedView* view = saved_view_of(in.category)) search_saved_view(step, in, *view);
}

void record_opened_item(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    ItemState& items = host->item_state();
    const int row = model.view().selected_row();
    items.item_row_text = std::to_string(row);
    items.opened_item_line = queue_line(in.display_name, in.entry);
    record_recent_item(items, item_kind::opened, in.entry);
    touch_favourite_item(items, item_kind::opened, in.entry);
    const int columns = model.view().column_count();
    if (host->value(HostControl::检索框) >= favourites_site && row >= 0 && columns > 0)
      model.view().set_cell(row, columns - 1, "刚刚(" + items.access_time_text + ")");
  });
}
