/*
 * Shows saved lines as list pages, either as a plain list or filtered by a word. Both steps read
 * the lines afresh through the views' callback, pick the view by site, cut rows with
 * saved_view_rows and pass the page to show_page. Without a callback there are no lines and so no
 * rows.
 */
#include "channels/frame/saved_view.h"

#include "channels/frame/channel_step.h"
#include "core/list_entry.h"
#include "core/text.h"

Rows saved_view_rows(const SavedView& view, const std::vector<std::string>& lines,
                     const std::string* word) {
  Rows rows;
  size_t count = lines.size();
  // The limit counts lines looked at, not matches: with line_limit 100 and 250 lines, a search
  // reads the first 100 unless search_unlimited lets it read all 250.
  const bool limited = view.line_limit > 0 && !(word && view.search_unlimited);
  if (limited && count > static_cast<size_t>(view.line_limit))
    count = static_cast<size_t>(view.line_limit);
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (word && !text_contains(line, *word)) continue;
    QueueLineParts parts = split_saved_line(line);
    Row row{std::move(parts.display_name), std::move(parts.entry), {}, {}};
    // The entry is read from row, since parts has been moved from.
    if (view.cells) row.columns = view.cells(line, row.entry);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// A saved line without its "，‘" is a row all the same: an empty display name, the whole
// line as its entry.
ListStep kept_whole(ListStep def) {
  def.rows = RowCheck::none;
  return def;
}

const SavedView& view_of(const SavedViews& views, int site) {
  // Any site but 100 gets the recent view.
  return site == 100 ? views.favourites : views.recent;
}

std::vector<std::string> lines_of(const SavedViews& views, int site) {
  return views.lines ? views.lines(site) : std::vector<std::string>{};
}

}  // namespace

void run_saved_list(ChannelStep& step, const StepInput& in, const SavedViews& views) {
  const std::vector<std::string> lines = lines_of(views, in.site);
  const SavedView& view = view_of(views, in.site);
  CutPage page;
  page.rows = saved_view_rows(view, lines);
  // The page text holds every line, also those past the row limit.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  page.fetched = std::move(text);
  show_page(step, kept_whole(view.list), page);
}

void run_saved_search(ChannelStep& step, const StepInput& in, const SavedViews& views) {
  const SavedView& view = view_of(views, in.site);
  const std::string word = entry_url(in.entry);
  CutPage page;
  page.rows = saved_view_rows(view, lines_of(views, in.site), &word);
  page.found = !page.rows.empty();
  page.fetched = word;
  show_page(step, kept_whole(view.search), page);
}
