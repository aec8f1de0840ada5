/*
 * Expands a constant table of channel descriptions into the list and search steps of the saved
 * views, and runs them. On first use built_views turns each ChannelView into four steps, picking
 * captions and menu items by step bit, and keeps the result for the rest of the program. The two
 * view entry points look up the category there and pass its views to run_saved_list or
 * run_saved_search. record_opened_item works the other way: it notes an opened item in the shared
 * item state and stamps its row.
 */
#include "channels/frame/channel_views.h"

#include <array>
#include <optional>

#include "channels/frame/channel_step.h"
#include "channels/frame/saved_view.h"
#include "core/dates.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace {

constexpr int favourites_site = 100;
constexpr int recent_limit = 100;

// Which of the four steps a caption or menu item belongs to.
namespace saved_step {
// One bit for each step, in the order of view_step's index: bit 1 is index 0 and bit 8 is index 3.
// Table rows combine them, so lists is 3, searches 12, favourites 5, recent 10 and all 15.
constexpr unsigned favourites_list = 1, recent_list = 2, favourites_search = 4, recent_search = 8;
constexpr unsigned lists = favourites_list | recent_list;
constexpr unsigned searches = favourites_search | recent_search;
constexpr unsigned favourites = favourites_list | favourites_search;
constexpr unsigned recent = recent_list | recent_search;
constexpr unsigned all = lists | searches;
}  // namespace saved_step

struct SavedCaption {
  unsigned steps = saved_step::all;
  ListMenuItem item = {};
  std::string_view caption = {};
};
struct SavedMenuItem {
  unsigned steps = saved_step::all;
  ListMenuItem item = {};
  bool shown = false;
  bool after_rows = false;  // set once the rows are in; otherwise before them
};

// One channel's views: the forum's copy and the differences of the others.
struct ChannelView {
  int category = 0;
  std::span<const Column> columns = {};
  std::span<const SavedField> fields = {};  // of columns 1, 2 ...
  std::string_view verb = {};               // main_action_caption := verb + TAB + "Enter"
  std::span<const SavedCaption> captions = {};
  Controls list_controls = {};
  Controls search_controls = {};
  std::span<const SavedMenuItem> menu = {};
  // The search keeps the columns, captions and menu items of the list on show (hiding only
  // what menu says); otherwise it sets its own as the list step does.
  bool search_keeps_list = false;
  // Recent lists show their first 100 lines; a search without the limit finds them all.
  bool recent_search_unlimited = false;
};

// The text between open (found from start, or the last one with last) and the next close.
std::string field(std::string_view line, std::string_view open, std::string_view close, int start,
                  bool last) {
  // start is ignored when last is set. Positions count from 1 and a negative one means not found,
  // which leaves the text empty.
  const int at = last ? text_find_last(line, open) : text_find(line, open, start);
  if (at < 0) return {};
  return text_between(line, open, close, at);
}

// Source and author belong to the entry and are looked for from entry_start, so brackets in the
// display name before it do not match. The other three are stamps, found by their last opening
// marker anywhere in the line.
std::string field_text(std::string_view line, int entry_start, SavedField which) {
  switch (which) {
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

using enum ListMenuItem;
using namespace saved_step;

// The forum's copy, which the others differ from.
constexpr Column forum_columns[] = {
    {"标题", 360}, {"作者", 150}, {"来源", 100}, {"发表时间", 100}, {"浏览时间", 120}};
// The order must follow forum_columns from its second column on: author fills column 1, access
// time column 4. In all five channels the access time has to stay last, because record_opened_item
// writes its stamp into the last column.
constexpr SavedField forum_fields[] = {SavedField::author, SavedField::source,
                                       SavedField::posting_time, SavedField::access_time};
// The step masks of the two captions of one item do not overlap (11 and 4), so each step gets a
// single wording for it.
constexpr SavedCaption forum_captions[] = {
    {lists | recent_search, open_with, "打开方式(&H)"},
    {lists | recent_search, open_alternate, "Internet Explorer\tCtrl+3"},
    {favourites_search, open_with, "查看方式(&H)"},
    {favourites_search, open_alternate, "Internet Explorer\tCtrl+2"},
};
// Adding to favourites goes by the kind of list: both favourites steps hide it, both recent ones
// show it once the rows are in.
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
// Shared by shopping and by radio and television, so both column tables need the source second and
// the time third.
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
// copy_url has two rows: every step hides it before the rows are in, and the recent list alone
// shows it again afterwards.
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

// Lookups go by category, so the order is free, but a channel added here also needs a row in
// view_functions; without one its lines and cells functions are not assigned.
constexpr ChannelView views[] = {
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

// A channel's views as the frame's saved view takes them: four steps, their captions and
// menu items, the cells and the files.
struct BuiltViews {
  const ChannelView* def = nullptr;
  SavedViews views;
  std::array<std::vector<MenuCaption>, 4> captions;
  std::array<std::vector<MenuShown>, 4> before, after;
};

const ChannelView* channel_view_of(int category) {
  for (const ChannelView& view : views)
    if (view.category == category) return &view;
  return nullptr;
}

// The function pointer takes only a line and its entry, so the category is fixed as a template
// argument. It must have a row in views, since the lookup's result is used directly; the five
// categories in view_functions do.
template <int category>
std::vector<std::string> channel_cells(std::string_view line, std::string_view entry) {
  return saved_fields(line, entry, channel_view_of(category)->fields);
}

template <int category>
std::vector<std::string> channel_lines(int site) {
  return saved_view_lines(category, site);
}

struct ViewFunctions {
  int category;
  std::vector<std::string> (*cells)(std::string_view, std::string_view);
  std::vector<std::string> (*lines)(int);
};
template <int category>
constexpr ViewFunctions functions_of() {
  return {category, channel_cells<category>, channel_lines<category>};
}
constexpr ViewFunctions view_functions[] = {
    functions_of<category::forum>(),   functions_of<category::shopping>(),
    functions_of<category::video>(),   functions_of<category::radio_tv>(),
    functions_of<category::website>(),
};

// Builds the step of index k: 0 and 1 are the lists, 2 and 3 the searches, and search must agree
// with that. It appends to the vectors of b, so it is to be called once per index. For the forum
// with k = 2 the bit is 4, which picks two captions, eight menu items before the rows and two
// after them.
ListStep view_step(const ChannelView& v, BuiltViews& b, int k, bool search) {
  using namespace saved_step;
  const unsigned bits[] = {favourites_list, recent_list, favourites_search, recent_search};
  // False only for a search that keeps the list on show: its columns, verb and captions stay
  // empty, while its menu rows still apply.
  const bool own = !search || !v.search_keeps_list;
  if (own)
    for (const SavedCaption& c : v.captions)
      if (c.steps & bits[k]) b.captions[k].push_back({c.item, c.caption});
  for (const SavedMenuItem& m : v.menu)
    if (m.steps & bits[k]) (m.after_rows ? b.after[k] : b.before[k]).push_back({m.item, m.shown});
  ListStep step{
      .columns = own ? v.columns : std::span<const Column>{},
      .header = Header::shown,
      .controls = search ? v.search_controls : v.list_controls,
      .verb = own ? v.verb : std::string_view{},
      .captions = b.captions[k],
      .menu_before = b.before[k],
      .menu_after = b.after[k],
      .ending = Ending::mode2_only,
  };
  if (search) {
    step.message = no_search_result;
    step.found_focus = Focus::main_list;
    step.empty_focus = Focus::search_box;
  }
  return step;
}

const BuiltViews* built_views(int category) {
  // The local static is built once, by the first caller, and concurrent first calls wait for it.
  // The pointers handed out stay valid because the array is not changed afterwards.
  static const std::array<BuiltViews, std::size(views)> built = [] {
    std::array<BuiltViews, std::size(views)> all;
    for (size_t n = 0; n < all.size(); ++n) {
      const ChannelView& v = views[n];
      BuiltViews& b = all[n];
      b.def = &v;
      // Both views of a channel share the line reader and the cell function: the site passed to
      // lines tells their files apart.
      for (const ViewFunctions& f : view_functions)
        if (f.category == v.category) {
          b.views.lines = f.lines;
          b.views.favourites.cells = b.views.recent.cells = f.cells;
        }
      b.views.favourites.list = view_step(v, b, 0, false);
      b.views.recent.list = view_step(v, b, 1, false);
      b.views.favourites.search = view_step(v, b, 2, true);
      b.views.recent.search = view_step(v, b, 3, true);
      // The limit is set for the recent view alone; favourites keep the default. Of the five
      // channels only shopping lifts it for a search.
      b.views.recent.line_limit = recent_limit;
      b.views.recent.search_unlimited = v.recent_search_unlimited;
    }
    return all;
  }();
  for (const BuiltViews& b : built)
    if (b.def->category == category) return &b;
  return nullptr;
}

}  // namespace

std::vector<std::string> saved_fields(std::string_view line, std::string_view entry,
                                      std::span<const SavedField> fields) {
  // entry must be the tail of line, because its start is worked out from the lengths alone: a
  // 20-byte line with a 12-byte entry puts it at position 9, counted from 1.
  const int entry_start = static_cast<int>(line.size() - entry.size()) + 1;
  std::vector<std::string> texts;
  for (SavedField f : fields) texts.push_back(field_text(line, entry_start, f));
  return texts;
}

void channel_view_list(ChannelStep& step, const StepInput& in) {
  if (const BuiltViews* b = built_views(in.category)) run_saved_list(step, in, b->views);
}

void channel_view_search(ChannelStep& step, const StepInput& in) {
  if (const BuiltViews* b = built_views(in.category)) run_saved_search(step, in, b->views);
}

void record_opened_item(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // The item state is reached through the host, so a step without a window records nothing.
  if (host == nullptr) return;
  // The item state may be used only inside change_list, so the lists and the cell are updated in
  // one hand-over. Capturing by reference works because the call returns after the closure has
  // run; an ended step records nothing.
  step.change_list([&](ListModel& model) {
    ItemState& items = host->item_state();
    // The row is the one selected now, while the name and entry below come from the step's input.
    const int row = model.view().selected_row();
    items.item_row_text = std::to_string(row);
    items.opened_item_line = queue_line(in.display_name, in.entry);
    record_recent_item(items, item_kind::opened, in.entry);
    touch_favourite_item(items, item_kind::opened, in.entry);
    const int columns = model.view().column_count();
    // The cell is written only in a view with a selected row. In the forum's view of five columns
    // the stamp goes to column 4, the viewing time; with no columns the index would be -1.
    if (host->value(HostControl::检索框) >= favourites_site && row >= 0 && columns > 0)
      model.view().set_cell(row, columns - 1, "刚刚(" + items.access_time_text + ")");
  });
}

std::vector<std::string> saved_view_lines(int category, int site) {
  // Every site but 100 reads the recent list, so callers should pass only the two view sites.
  const std::optional<ListFile> file =
      site == favourites_site ? favourites_file(category) : recent_file(category);
  return file ? read_list_lines(*file) : std::vector<std::string>{};
}
