#include "channels/frame/saved_view.h"

#include "channels/frame/channel_step.h"
#include "core/list_entry.h"
#include "core/text.h"

Rows saved_view_rows(const SavedView& view, const std::vector<std::string>& lines,
                     const std::string* word) {
  Rows rows;
  size_t count = lines.size();
  if (view.line_limit > 0 && count > static_cast<size_t>(view.line_limit))
    count = static_cast<size_t>(view.line_limit);
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (word && !text_contains(line, *word)) continue;
    QueueLineParts parts = split_queue_line(line);
    Row row{std::move(parts.display_name), std::move(parts.entry), {}, {}};
    if (view.cells) row.columns = view.cells(line, row.entry);
    rows.push_back(std::move(row));
  }
  return rows;
}

void show_saved_list(ChannelStep& step, const SavedView& view,
                     const std::vector<std::string>& lines) {
  CutPage page;
  page.rows = saved_view_rows(view, lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  page.fetched = std::move(text);
  show_page(step, view.list, page);
}

void show_saved_search(ChannelStep& step, const StepInput& in, const SavedView& view,
                       const std::vector<std::string>& lines) {
  const std::string word = entry_url(in.entry);
  CutPage page;
  page.rows = saved_view_rows(view, lines, &word);
  page.found = !page.rows.empty();
  page.fetched = word;
  show_page(step, view.search, page);
}
