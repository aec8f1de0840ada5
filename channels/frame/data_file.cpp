/*
 * Turns a data file's text into list rows and finds the piece behind a row chosen later.
 * show_group_list cuts the text at "(#" through pieces_with_head, makes a row of each group and
 * hands the rows to show_page, which also fills side_entries. chosen_side_entry reads that array
 * back by row number, so it depends on the list having been shown first. Text searches give
 * 1-based positions, or a negative number when nothing is found, while substr counts from 0.
 */
#include "channels/frame/data_file.h"

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

constexpr std::string_view name_end = "，";

constexpr RowArray group_pieces[] = {RowArray::side_entries};

}  // namespace

std::string read_data_file(ChannelStep& step, const DataFile& data) {
  // The step is marked as told just when the box was shown, because show_page consults told()
  // before adding its empty-list box.
  return read_data_file(data, [&step](const std::string& text) {
    if (warn_in_step(step, text)) step.note_told();
  });
}

std::vector<std::string> pieces_with_head(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  const int first = text_find(text, separator);
  pieces.emplace_back(first < 0 ? text : text.substr(0, static_cast<size_t>(first - 1)));
  for (std::string_view piece : pieces_after(text, separator)) pieces.emplace_back(piece);
  return pieces;
}

Row name_address_row(std::string_view line, std::string_view entry_head, NameEnd end) {
  const int at =
      end == NameEnd::first_comma ? text_find(line, name_end) : text_find_last(line, name_end);
  if (at < 0) return {"", std::string(entry_head) + std::string(line)};
  const size_t cut = static_cast<size_t>(at - 1);
  return {std::string(line.substr(0, cut)),
          std::string(entry_head) + std::string(line.substr(cut + name_end.size()))};
}

void show_group_list(ChannelStep& step, int width, std::string_view file_text,
                     std::string_view entry, Rows rows, std::span<const MenuShown> hidden) {
  const Column column[] = {{"", width}};
  const ListStep def{
      .columns = column,
      .header = Header::hidden,
      .verb = "打开",
      .menu_before = hidden,
      // A group line without its name is still a group; the rows name steps, not addresses.
      .rows = RowCheck::none,
      .beside = group_pieces,
      .ending = Ending::mode2_only,  // mode 1 selects no row
  };
  std::vector<std::string> pieces = pieces_with_head(file_text, "(#");
  // Piece 0 is the text before the first group and gives no row.
  for (size_t k = 1; k < pieces.size(); ++k) {
    const int end = text_find(pieces[k], "#)");
    // The name is cut before the piece is moved, as braced initializers run left to right; without
    // "#)" it is empty.
    rows.push_back({cut_span(pieces[k], 1, end),
                    std::string(entry),
                    {},
                    {},
                    {{RowArray::side_entries, std::move(pieces[k])}}});
  }
  CutPage page;
  page.rows = std::move(rows);
  show_page(step, def, page);
}

std::optional<std::string> chosen_side_entry(ChannelStep& step, int mode, int offset) {
  ChannelHost* host = step.host();
  std::string piece;
  const bool ran = step.change_list([&](ListModel& model) {
    int row = model.view().selected_row();
    if (mode != channel_mode::open) {
      const int depth = model.history.depth();
      row = depth >= 2 ? model.history.at(depth - 1).selection : -1;
    }
    if (host == nullptr) return;
    const std::vector<std::string>& sides = host->row_array(RowArray::side_entries);
    // Row 3 with offset 2 reads index 4, where show_page puts that row's piece behind one lead
    // element.
    const int index = row + offset - 1;
    if (row >= 0 && index >= 0 && index < static_cast<int>(sides.size()))
      piece = sides[static_cast<size_t>(index)];
  });
  // An ended step gives nothing, whereas a row outside the array gives an empty piece.
  if (!ran) return std::nullopt;
  return piece;
}
