// The news category's own lists: the favourites ("我的收藏", site 100) and the recent list
// ("最近阅览", site 101), each listed with title, publication time, source and a relative
// access time, and searched for a word.
#include "channels/frame/channel_step.h"
#include "channels/frame/saved_view.h"
#include "channels/news/news_steps.h"
#include "core/dates.h"
#include "core/list_entry.h"
#include "userlists/saved_list_file.h"

namespace {

// Describes the two saved views as compile-time tables and hands them to the shared saved-list
// runner, so there is no list logic here beyond choosing the file and filling the cells. Both
// views use the same columns, the same cells function and the same search step; they differ in
// their menu tables and one number. The list and search entry points pass the same views table, so
// a change to a view reaches both.
constexpr Column columns[] = {{"标题", 360}, {"时间", 260}, {"来源", 126}, {"阅览时间", 260}};

// Returns three values for four columns: they line up with 时间, 来源 and 阅览时间 in that order, and the
// title is not among them. A line without an access time gets an empty cell instead of going
// through relative_time_text.
std::vector<std::string> cells(std::string_view line, std::string_view) {
  const std::string access_time = entry_access_time(line);
  return {entry_auxiliary(line), entry_source(line),
          access_time.empty() ? std::string() : relative_time_text(access_time)};
}

using enum ListMenuItem;
constexpr MenuShown favourites_hidden[] = {{details, false}, {add_to_favourites, false}};
constexpr MenuShown recent_hidden[] = {{details, false}};
constexpr MenuShown favourites_commands[] = {
    {open_with, true}, {open_in_program, true}, {open_alternate, true}, {open_in_browser, true},
    {play_all, true},  {ctrl_enter, true},      {batch, true},          {copy_title, true},
    {copy_url, true},  {delete_row, true},      {delete_all, true}};
// The same eleven commands as the favourites, plus add_to_favourites, which the favourites view
// hides.
constexpr MenuShown recent_commands[] = {
    {open_with, true}, {open_in_program, true}, {open_alternate, true}, {open_in_browser, true},
    {play_all, true},  {ctrl_enter, true},      {batch, true},          {copy_title, true},
    {copy_url, true},  {delete_row, true},      {delete_all, true},     {add_to_favourites, true}};
// A search result's rows are not the file's lines: it cannot delete.
constexpr MenuShown search_hidden[] = {{delete_row, false}, {delete_all, false}};

// Both spans must point at static arrays, as the resulting step keeps the spans and not the items.
constexpr ListStep view_list(std::span<const MenuShown> hidden, std::span<const MenuShown> shown) {
  return {.columns = columns,
          .header = Header::shown,
          .controls = {.search_site = Switch::off, .search_box = Switch::on},
          .verb = "阅读",
          .menu_before = hidden,
          .menu_after = shown,
          .ending = Ending::mode2_only};
}
// The columns and commands stay as the view left them.
constexpr ListStep view_search{.header = Header::keep,
                               .menu_before = search_hidden,
                               .message = no_search_result,
                               .found_focus = Focus::main_list,
                               .empty_focus = Focus::search_box,
                               .ending = Ending::mode2_only};

constexpr SavedView favourites{view_list(favourites_hidden, favourites_commands), view_search, 0,
                               cells};
constexpr SavedView recent{view_list(recent_hidden, recent_commands), view_search, 100, cells};

// Any site other than 100 reads the recent file, so 101 is not tested for. When no file is
// available the result is an empty list.
std::vector<std::string> lines_of(int site) {
  const std::optional<ListFile> file =
      site == 100 ? favourites_file(category::news) : recent_file(category::news);
  return file ? read_list_lines(*file) : std::vector<std::string>{};
}

constexpr SavedViews views{favourites, recent, lines_of};

}  // namespace

void news_saved_list(ChannelStep& step, const StepInput& in) {
  run_saved_list(step, in, views);
}

void news_saved_search(ChannelStep& step, const StepInput& in) {
  run_saved_search(step, in, views);
}
