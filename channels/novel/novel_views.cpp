// The novel category's own lists: the bookshelf ("我的书架", site 100) and the recent list
// ("最近阅读", site 101), each listed with book name, author, source, the chapter last read
// and a relative reading time, and searched for a word.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/saved_view.h"
#include "channels/novel/novel_steps.h"
#include "core/dates.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "userlists/saved_list_file.h"

namespace {

// Only the width of the reading time differs between the lists and searches.
constexpr std::array<Column, 5> columns(int time_width) {
  // The four columns after 书名 stand in the order in which cells returns its values: author,
  // source, chapter last read, reading time. Moving a column here means moving the value there.
  return {
      {{"书名", 360}, {"作者", 260}, {"来源", 126}, {"上次读到", 300}, {"阅读时间", time_width}}};
}
// Each width gets its own namespace-scope array, because view_list takes the columns as a span,
// which owns nothing and needs storage that lasts as long as the views.
constexpr auto bookshelf_columns = columns(250);
constexpr auto bookshelf_search_columns = columns(260);
constexpr auto recent_columns = columns(260);
constexpr auto recent_search_columns = columns(120);

// The fields after the title are found from the bookmark on, so that a book name holding
// "<" or "【" leaves them alone.
std::vector<std::string> cells(std::string_view line, std::string_view entry) {
  // Positions count from 1 and a negative one means not found. For
  // "‘8’#$$#【奇书网】!@@!<A>{3}[step3]()" the bookmark is empty, so the cells are "A", "奇书网", an empty
  // chapter and the time.
  const int open = text_find(entry, "#$");
  // The search for "$#" starts two bytes on, past the whole "#$"; otherwise the "$" of the opening
  // could pair with a following "#" and count as the end.
  const int close = open < 0 ? -1 : text_find(entry, "$#", open + 2);
  // Without a complete bookmark the author and source are searched for from the entry's first
  // byte.
  const int from = close < 0 ? 1 : close + 2;
  // The time is taken from the whole saved line, not from the entry. A line without one gets an
  // empty cell and never reaches relative_time_text.
  const std::string access_time = entry_access_time(line);
  return {text_between(entry, "<", ">", from), text_between(entry, "【", "】", from),
          close < 0 ? std::string() : cut_span(entry, open + 2, close),
          access_time.empty() ? std::string() : relative_time_text(access_time)};
}

using enum ListMenuItem;
// 100 is the favourites file in lines_of, so a bookshelf row is already a favourite and adding it
// again is hidden. The recent list offers that command instead.
constexpr MenuShown bookshelf_hidden[] = {
    {open_with, false},       {open_in_program, false}, {open_alternate, false},
    {open_in_browser, false}, {play_all, false},        {ctrl_enter, false},
    {copy_url, false},        {batch, false},           {add_to_favourites, false}};
constexpr MenuShown recent_hidden[] = {
    {open_with, false}, {open_in_program, false}, {open_alternate, false}, {open_in_browser, false},
    {play_all, false},  {ctrl_enter, false},      {copy_url, false},       {batch, false}};
constexpr MenuShown bookshelf_commands[] = {
    {details, true}, {copy_title, true}, {delete_row, true}, {delete_all, true}};
constexpr MenuShown recent_commands[] = {{details, true},
                                         {copy_title, true},
                                         {delete_row, true},
                                         {delete_all, true},
                                         {add_to_favourites, true}};
// A search result's rows are not the file's lines: it cannot delete.
constexpr MenuShown bookshelf_search_hidden[] = {
    {open_with, false},        {open_in_program, false},
    {open_alternate, false},   {open_in_browser, false},
    {play_all, false},         {ctrl_enter, false},
    {copy_url, false},         {batch, false},
    {delete_row, false},       {delete_all, false},
    {add_to_favourites, false}};
constexpr MenuShown recent_search_hidden[] = {{open_with, false},      {open_in_program, false},
                                              {open_alternate, false}, {open_in_browser, false},
                                              {play_all, false},       {ctrl_enter, false},
                                              {copy_url, false},       {batch, false},
                                              {delete_row, false},     {delete_all, false}};
constexpr MenuShown bookshelf_search_commands[] = {{details, true}, {copy_title, true}};
constexpr MenuShown recent_search_commands[] = {
    {details, true}, {copy_title, true}, {add_to_favourites, true}};

// Neither an address nor a parse function is set: the rows come from saved lines through lines_of
// and cells, not from a fetched page.
constexpr ListStep view_list(std::span<const Column> shown_columns,
                             std::span<const MenuShown> hidden, std::span<const MenuShown> shown) {
  return {.columns = shown_columns,
          .header = Header::shown,
          .controls = {.search_site = Switch::off},
          .verb = "打开",
          .captions = novel_menu::work_caption,
          .menu_before = hidden,
          .menu_after = shown,
          .ending = Ending::mode2_only};
}
// The search takes the same base step as the list, so a change in view_list reaches all four
// steps.
constexpr ListStep view_search(std::span<const Column> shown_columns,
                               std::span<const MenuShown> hidden,
                               std::span<const MenuShown> shown) {
  ListStep step = novel_search_results(view_list(shown_columns, hidden, shown));
  // This has to follow novel_search_results: it clears the search_site switch set by view_list
  // together with whatever the wrapper leaves in controls.
  step.controls = {};
  return step;
}

// The list step comes first and the search step second. Both are ListStep, so swapping them would
// still compile and would put the delete commands on search results.
constexpr SavedView bookshelf{
    view_list(bookshelf_columns, bookshelf_hidden, bookshelf_commands),
    view_search(bookshelf_search_columns, bookshelf_search_hidden, bookshelf_search_commands), 0,
    cells};
constexpr SavedView recent{
    view_list(recent_columns, recent_hidden, recent_commands),
    view_search(recent_search_columns, recent_search_hidden, recent_search_commands), 100, cells};

// Site 100 reads the bookshelf; every other number reads the recent list. When no file is given
// the result is an empty list, not an error.
std::vector<std::string> lines_of(int site) {
  const std::optional<ListFile> file =
      site == 100 ? favourites_file(category::novel) : recent_file(category::novel);
  return file ? read_list_lines(*file) : std::vector<std::string>{};
}

// Bookshelf and recent have the same type, so only their order here tells them apart.
constexpr SavedViews views{bookshelf, recent, lines_of};

}  // namespace

// The list and the search hand over the same views, so both read their lines through lines_of and
// split them through cells.
void novel_saved_list(ChannelStep& step, const StepInput& in) {
  run_saved_list(step, in, views);
}

void novel_saved_search(ChannelStep& step, const StepInput& in) {
  run_saved_search(step, in, views);
}
