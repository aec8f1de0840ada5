// The audio-book category's own lists: the favourites ("我的收藏", site 100) and the recent
// list ("最近收听", site 101), each listed with album name, source, the episode heard last
// and a relative listening time, and searched for a word. A row opens its album's episode
// list on its own site.
#include "channels/audiobook/audio_book_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/channel_views.h"
#include "channels/frame/saved_view.h"

namespace {

constexpr Column columns[] = {{"名称", 360}, {"来源", 126}, {"上次听到", 300}, {"收听时间", 250}};

constexpr SavedField fields[] = {SavedField::source, SavedField::bookmark, SavedField::access_time};
std::vector<std::string> cells(std::string_view line, std::string_view entry) {
  return saved_fields(line, entry, fields);
}

using enum ListMenuItem;
constexpr MenuShown favourites_hidden[] = {{open_with, false},  {play_all, false},
                                           {ctrl_enter, false}, {copy_url, false},
                                           {batch, false},      {add_to_favourites, false}};
constexpr MenuShown recent_hidden[] = {
    {open_with, false}, {play_all, false}, {ctrl_enter, false}, {copy_url, false}, {batch, false}};
constexpr MenuShown favourites_commands[] = {
    {details, true}, {copy_title, true}, {delete_row, true}, {delete_all, true}};
constexpr MenuShown recent_commands[] = {{details, true},
                                         {copy_title, true},
                                         {delete_row, true},
                                         {delete_all, true},
                                         {add_to_favourites, true}};
// A search result's rows are not the file's lines: it cannot delete.
constexpr MenuShown favourites_search_hidden[] = {
    {open_with, false}, {play_all, false},   {ctrl_enter, false}, {copy_url, false},
    {batch, false},     {delete_row, false}, {delete_all, false}, {add_to_favourites, false}};
constexpr MenuShown recent_search_hidden[] = {
    {open_with, false}, {play_all, false},   {ctrl_enter, false}, {copy_url, false},
    {batch, false},     {delete_row, false}, {delete_all, false}};
constexpr MenuShown favourites_search_commands[] = {{details, true}, {copy_title, true}};
constexpr MenuShown recent_search_commands[] = {
    {details, true}, {copy_title, true}, {add_to_favourites, true}};

// The listing disables the search kinds, the side list and the filter; a search leaves
// the controls as they are.
constexpr ListStep view_step(std::span<const MenuShown> hidden, std::span<const MenuShown> shown,
                             bool search) {
  ListStep step{.columns = columns,
                .header = Header::shown,
                .verb = "打开",
                .captions = audio_book_menu::work_caption,
                .menu_before = hidden,
                .menu_after = shown,
                .ending = Ending::mode2_only};
  if (search) {
    step.message = no_search_result;
    step.found_focus = Focus::main_list;
    step.empty_focus = Focus::search_box;
  } else {
    step.controls = {.side_list = Switch::off, .search_site = Switch::off, .filter = Switch::off};
  }
  return step;
}

constexpr SavedView favourites{
    view_step(favourites_hidden, favourites_commands, false),
    view_step(favourites_search_hidden, favourites_search_commands, true), 0, cells};
constexpr SavedView recent{view_step(recent_hidden, recent_commands, false),
                           view_step(recent_search_hidden, recent_search_commands, true), 100,
                           cells};

std::vector<std::string> lines_of(int site) {
  return saved_view_lines(category::audio_book, site);
}

constexpr SavedViews views{favourites, recent, lines_of};

}  // namespace

void audio_book_saved_list(ChannelStep& step, const StepInput& in) {
  run_saved_list(step, in, views);
}

void audio_book_saved_search(ChannelStep& step, const StepInput& in) {
  run_saved_search(step, in, views);
}
