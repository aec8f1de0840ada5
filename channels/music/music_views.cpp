/*
 * Builds the rows of the favourites and recent views from their saved list files. view_lines reads
 * the file that belongs to the site, music_view_row cuts each line into a row, and show_page
 * receives the finished page. Listing and searching each read the file anew, so a search also
 * finds lines saved after the view was opened. Nothing is kept here between calls.
 */
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_steps.h"
#include "core/dates.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "userlists/saved_list_file.h"

namespace {

// The recent view lists the 100 newest plays, however long its file is.
constexpr size_t recent_rows = 100;

// The row's name fills the first column and Row::columns the other three in order. The play time
// has to stay last, because mark_row_played writes into the last column.
constexpr Column view_columns[] = {{"歌曲", 360}, {"歌手", 260}, {"来源", 126}, {"播放时间", 150}};

using enum ListMenuItem;
constexpr auto recent_items = only_shown(std::array{
    open_with, open_in_program, open_alternate, open_in_browser, play_all, details, ctrl_enter,
    ctrl_shift_enter, copy_title, copy_url, batch, delete_row, delete_all, add_to_favourites});
// Differs from the recent view's items only by leaving out add_to_favourites.
constexpr auto favourite_items = only_shown(
    std::array{open_with, open_in_program, open_alternate, open_in_browser, play_all, details,
               ctrl_enter, ctrl_shift_enter, copy_title, copy_url, batch, delete_row, delete_all});
constexpr MenuShown before_search[] = {{delete_row, false}, {delete_all, false}};

// The text between the first `open` from position `from` on and the next `close` after it.
std::string between_from(std::string_view line, int from, std::string_view open,
                         std::string_view close) {
  // A start below 1 means that the caller's own search found no marker, and gives an empty text.
  const int left = from < 1 ? -1 : text_find(line, open, from);
  if (left < 0) return {};
  const int first = left + static_cast<int>(open.size());
  const int right = text_find(line, close, first);
  return right < 0 ? std::string() : text_mid(line, first, right - first);
}

// The view's lines: its file read whole (a missing one is created empty), the recent
// view's first 100 only.
std::vector<std::string> view_lines(int site) {
  // Any site other than the favourites reads the recent file.
  std::optional<ListFile> file =
      site == music_site::favourites ? favourites_file(5) : recent_file(5);
  if (!file) return {};
  file->share_mode = 3;
  std::vector<std::string> lines = read_list_lines(*file);
  // Shortens only the returned lines, not the file; a search of the recent view therefore covers
  // these 100 lines too.
  if (site == music_site::recent && lines.size() > recent_rows) lines.resize(recent_rows);
  return lines;
}

}  // namespace

Row music_view_row(std::string_view line) {
  QueueLineParts parts = split_saved_line_first(line);
  Row row;
  row.name = std::move(parts.display_name);
  row.entry = std::move(parts.entry);
  // The singer search starts at the name's end, so an earlier "<" inside the name is not taken. An
  // empty name still needs 1, as between_from rejects 0.
  const int name_end = std::max(1, static_cast<int>(row.name.size()));
  const std::string singer = between_from(line, name_end, "<", ">");
  // Source and time are cut from their last opening marks. A line with "<Ann>!@@!【QQ音乐】" gives
  // "Ann", "QQ音乐" and an empty time, which is left blank and not passed to relative_time_text.
  const std::string source = between_from(line, text_find_last(line, "【"), "【", "】");
  const std::string time = between_from(line, text_find_last(line, "!@"), "!@", "@!");
  row.columns = {singer, source, time.empty() ? std::string() : relative_time_text(time)};
  return row;
}

void music_view_list(ChannelStep& step, const StepInput& in) {
  set_search_box(step, true);
  ListStep def;
  def.columns = view_columns;
  def.header = Header::shown;
  def.controls.search_site = Switch::off;
  def.verb = "播放";
  def.captions = music_menu::song_captions;
  def.menu_after = in.site == music_site::recent ? std::span<const MenuShown>(recent_items)
                                                 : std::span<const MenuShown>(favourite_items);
  def.rows = RowCheck::none;  // a saved line is a row as it stands
  def.ending = Ending::mode2_only;
  CutPage page;
  for (const std::string& line : view_lines(in.site)) page.rows.push_back(music_view_row(line));
  show_page(step, def, page);
}

void music_view_search(ChannelStep& step, const StepInput& in) {
  const std::string word = entry_url(in.entry);
  ListStep def;
  def.menu_before = before_search;
  def.message = no_search_result;
  def.found_focus = Focus::main_list;
  def.empty_focus = Focus::search_box;
  def.rows = RowCheck::none;
  def.ending = Ending::mode2_only;
  CutPage page;
  // The word is looked for in the whole saved line, so it can match the singer, source or address
  // as well as the name.
  for (const std::string& line : view_lines(in.site))
    if (text_contains(line, word)) page.rows.push_back(music_view_row(line));
  // Set by hand, since these rows do not come from a parse function.
  page.found = !page.rows.empty();
  show_page(step, def, page);
}
