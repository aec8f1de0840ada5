#include "mainwindow/opening.h"

#include <string>

#include "channels/frame/paging.h"
#include "core/list_entry.h"
#include "core/text.h"

namespace {

// What one cell of the opening table does once its column's test has matched.
enum class Cell {
  untested,        // the column is not tested in this category
  ui_1,            // UI, 1
  worker_1,        // worker, 1
  page_worker_1,   // page input, then worker, 1
  page_ui_marked,  // page input, then UI, 1 with "$111$", else worker, 1
  worker_voice,    // worker, 2 with voice output, else 1
  ui_voice,        // UI, 2 with voice output, else 1
  news_item,       // voice output: worker, 2; "video." in the entry: news video; else worker, 1
  player_check,    // external player: player check, then worker, 2; else worker, 1
  voice_or_next,   // voice output: UI, 2 with "$111$", else worker, 2; off: next column
};

// Columns, tested from left to right: page-jump row, "[step8]", "[step7]", "$111$",
// otherwise.
struct OpenRow {
  int category;
  Cell page_jump, step8, step7, marked, otherwise;
};

using enum Cell;
constexpr OpenRow open_table[] = {
    {1, untested, untested, untested, ui_1, worker_1},
    {2, ui_1, ui_1, ui_1, ui_1, ui_1},  // every web-site row runs on the UI thread
    {3, page_worker_1, worker_voice, untested, ui_1, worker_1},
    {4, page_worker_1, news_item, untested, ui_1, worker_1},
    {5, page_ui_marked, ui_voice, player_check, ui_1, worker_1},
    {6, page_worker_1, untested, untested, ui_1, worker_1},
    {7, page_worker_1, player_check, untested, ui_1, worker_1},
    {8, page_worker_1, worker_voice, untested, ui_1, worker_1},
    {9, page_worker_1, voice_or_next, untested, ui_1, worker_1},
    {10, page_worker_1, ui_voice, untested, ui_1, worker_1},
    {11, page_worker_1, voice_or_next, untested, ui_1, worker_1},
};

using Run = OpenPlan::Run;

// The plan of a cell, or nothing when the cell hands on to the next column.
bool plan_cell(Cell cell, std::string_view entry, bool voice, bool player, OpenPlan& plan) {
  const bool marked = entry_runs_on_ui_thread(entry);
  switch (cell) {
    case untested:
      return false;
    case ui_1:
      plan = {Run::ui, 1, false};
      return true;
    case worker_1:
      plan = {Run::worker, 1, false};
      return true;
    case page_worker_1:
      plan = {Run::worker, 1, true};
      return true;
    case page_ui_marked:
      plan = {marked ? Run::ui : Run::worker, 1, true};
      return true;
    case worker_voice:
      plan = {Run::worker, voice ? 2 : 1, false};
      return true;
    case ui_voice:
      plan = {Run::ui, voice ? 2 : 1, false};
      return true;
    case news_item:
      if (voice)
        plan = {Run::worker, 2, false};
      else if (text_contains(entry, "video."))
        plan = {Run::news_video, 1, false};
      else
        plan = {Run::worker, 1, false};
      return true;
    case player_check:
      plan = player ? OpenPlan{Run::player_check, 2, false} : OpenPlan{Run::worker, 1, false};
      return true;
    case voice_or_next:
      if (!voice) return false;
      plan = {marked ? Run::ui : Run::worker, 2, false};
      return true;
  }
  return false;
}

}  // namespace

OpenPlan plan_open(int category, std::string_view entry, bool voice, bool player) {
  for (const OpenRow& row : open_table) {
    if (row.category != category) continue;
    const struct {
      bool matches;
      Cell cell;
    } columns[] = {
        {entry_is_page_jump(entry), row.page_jump},
        {entry_has_step(entry, "step8"), row.step8},
        {entry_has_step(entry, "step7"), row.step7},
        {entry_runs_on_ui_thread(entry), row.marked},
        {true, row.otherwise},
    };
    OpenPlan plan;
    for (const auto& column : columns)
      if (column.matches && plan_cell(column.cell, entry, voice, player, plan)) return plan;
    return {};
  }
  return {};
}

std::string page_number_from_input(std::string_view typed) {
  // The value of the leading decimal number (blanks before it skipped); none reads 0.
  if (!(number_of(typed) > 0.0000001)) return "1";
  return std::string(typed);
}
