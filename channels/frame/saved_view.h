#pragma once
// The favourites view (site 100) and the recent view (site 101) of a channel: the
// category's saved list shown as rows that open exactly like the rows that were saved,
// and a search that lists only the saved lines holding a text. One view serves every
// channel; a SavedView gives a channel's columns, captions, controls and menu items.
// The views read their file afresh in every mode, store no page text and run on the
// user-interface thread.
#include <span>
#include <string_view>

#include "channels/frame/list_step.h"
#include "channels/frame/site.h"

class ChannelStep;

// The fields of a saved line that a view's columns show.
enum class SavedField {
  author,        // "<" ... ">" after the source (forum)
  source,        // "【" ... "】" of the entry
  posting_time,  // the last "#%" ... "%#"
  bookmark,      // the last "#$" ... "$#": the last episode seen
  access_time,   // the last "!@" ... "@!", as relative_time_text; empty stays empty
  singer,        // "<" ... ">" from the display name's last character on (music)
  last_source,   // the last "【" of the line ... "】" (music)
};

// Where a saved line splits into its display name and its entry: at its last "，‘", so that
// a title holding one stays whole, or (the music views) at its first.
enum class SavedSplit { last, first };

// Which of the four steps a caption or menu item belongs to.
namespace saved_step {
inline constexpr unsigned favourites_list = 1, recent_list = 2, favourites_search = 4,
                          recent_search = 8;
inline constexpr unsigned lists = favourites_list | recent_list;
inline constexpr unsigned searches = favourites_search | recent_search;
inline constexpr unsigned favourites = favourites_list | favourites_search;
inline constexpr unsigned recent = recent_list | recent_search;
inline constexpr unsigned all = lists | searches;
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

struct SavedView {
  int category = 0;  // whose favourites and recent files are shown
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
  SavedSplit split = SavedSplit::last;
};

// A saved line split at its last (or first) "，‘": the display name before that "，", the
// entry from that "‘" on. A line without one has an empty name and is all entry.
Row saved_line_row(std::string_view line, std::span<const SavedField> fields,
                   SavedSplit split = SavedSplit::last);

// The list step ("[step1](") and the search step of the view of the site in the input
// (100 the favourites, 101 the recent list).
void show_saved_view(ChannelStep& step, const StepInput& in, const SavedView& view);
void search_saved_view(ChannelStep& step, const StepInput& in, const SavedView& view);

// The views of the five channels whose site combo ends with "我的收藏" and the recent list,
// by category; null for another category.
const SavedView* saved_view_of(int category);
// Their steps, by the category of the input.
void saved_view_list_step(ChannelStep& step, const StepInput& in);
void saved_view_search_step(ChannelStep& step, const StepInput& in);
// The dispatch of sites 100 and 101: the list step, then the search ("[step2]"; the web-site
// channel searches with "[sousuo]").
inline constexpr StepDef saved_view_steps[] = {
    {.label = "[step1](", .run = saved_view_list_step},
    {.label = "[step2]", .run = saved_view_search_step},
};
inline constexpr StepDef website_saved_view_steps[] = {
    {.label = "[step1](", .run = saved_view_list_step},
    {.label = "[sousuo]", .run = saved_view_search_step},
};

// What a leaf step does once it has opened an item: the item line (display name, "，",
// entry) recorded first in the recent list, its favourites line stamped with the time, and
// in a view (site combo at 100 or more) the row's last column "刚刚(" + time + ")".
void record_opened_item(ChannelStep& step, const StepInput& in);
