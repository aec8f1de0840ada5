// What the television and radio branches share: the station files, the group pieces kept
// in side_entries, the page of a step and the record of what was watched or heard.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/live/live_steps.h"
#include "core/encrypted_file.h"
#include "core/item_state.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "userlists/recent_lists.h"

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view name_end = "，";

// A station line: the name before the first "，", the address after it; a line without
// one has an empty name and is all address.
Row station_row(std::string_view line, std::string_view entry_head) {
  const int at = text_find(line, name_end);
  if (at < 0) return {"", std::string(entry_head) + std::string(line)};
  const size_t cut = static_cast<size_t>(at - 1);
  return {std::string(line.substr(0, cut)),
          std::string(entry_head) + std::string(line.substr(cut + name_end.size()))};
}

}  // namespace

std::string read_station_file(std::string_view windows_path, std::string_view kind_word) {
  return read_encrypted_text(program_path(windows_path), data_password(kind_word)).text;
}

std::vector<std::string> pieces_with_head(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  const int first = text_find(text, separator);
  pieces.emplace_back(first < 0 ? text : text.substr(0, static_cast<size_t>(first - 1)));
  for (std::string_view piece : pieces_after(text, separator)) pieces.emplace_back(piece);
  return pieces;
}

void show_group_list(ChannelStep& step, int width, std::string_view file_text,
                     std::string_view entry, Rows rows) {
  const Column column[] = {{"", width}};
  const ListStep def{
      .columns = column,
      .header = Header::hidden,
      .verb = "打开",
      .menu_before = live_menu::group_hidden,
      .no_rows_is_empty = false,
      .ending = Ending::mode2_only,  // mode 1 selects no row
  };
  std::vector<std::string> pieces = pieces_with_head(file_text, "(#");
  for (size_t k = 1; k < pieces.size(); ++k) {
    const int end = text_find(pieces[k], "#)");
    rows.push_back({cut_span(pieces[k], 1, end), std::string(entry)});
  }
  if (!replace_side_entries(step, std::move(pieces))) return;
  CutPage page;
  page.rows = std::move(rows);
  show_page(step, def, page);
}

Rows station_rows(std::string_view piece, std::string_view entry_head) {
  const std::vector<std::string> lines = text_split(piece, crlf);
  Rows rows;
  for (size_t k = 1; k < lines.size(); ++k) rows.push_back(station_row(lines[k], entry_head));
  return rows;
}

Rows station_search_rows(std::string_view file_text, std::string_view word,
                         std::string_view entry_head) {
  const std::vector<std::string> lines = text_split(file_text, crlf);
  Rows rows;
  for (size_t k = 1; k < lines.size(); ++k)
    if (text_contains(lines[k], word) && !text_contains(lines[k], "(#"))
      rows.push_back(station_row(lines[k], entry_head));
  return rows;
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
    const int index = row + offset - 1;
    if (row >= 0 && index >= 0 && index < static_cast<int>(sides.size()))
      piece = sides[static_cast<size_t>(index)];
  });
  if (!ran) return std::nullopt;
  return piece;
}

bool replace_side_entries(ChannelStep& step, std::vector<std::string> pieces) {
  ChannelHost* host = step.host();
  return step.change_list([&](ListModel&) {
    if (host) host->row_array(RowArray::side_entries) = std::move(pieces);
  });
}

std::optional<LivePage> live_page(ChannelStep& step, const StepInput& in, const Fetch& fetch,
                                  std::string (*keep)(std::string page)) {
  if (in.mode != channel_mode::open) return LivePage{in.page_text, false};
  LivePage page{{}, true};
  // A service without its host setting fails as its fetch would.
  if (in.host_key.empty() || !in.host.empty()) {
    std::optional<std::string> text = fetch_page(step, fetch);
    if (!text) return std::nullopt;
    page.text = std::move(*text);
  }
  if (keep) page.text = keep(std::move(page.text));
  return page;
}

void show_live_page(ChannelStep& step, const ListStep& def, const StepInput& in,
                    const LivePage& page) {
  CutPage cut = cut_page(def, page.text, in);
  if (page.fetched) cut.fetched = page.text;
  show_page(step, def, cut);
}

StepInput with_host(StepInput in, std::string_view host_key) {
  in.host_key = host_key;
  in.host = read_config_value("hosts", host_key);
  return in;
}

std::optional<std::string> fetch_service(ChannelStep& step, std::string_view base,
                                         std::string_view path) {
  if (step.ended()) return std::nullopt;
  if (base.empty()) return std::string();
  Fetch fetch;
  fetch.url = std::string(base) + std::string(path);
  fetch.charset = Charset::utf8;
  return fetch_page(step, fetch);
}

void record_watched_item(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    ItemState& items = host->item_state();
    const int row = model.view().selected_row();
    items.item_row_text = std::to_string(row);
    items.opened_item_line = queue_line(in.display_name, in.entry);
    record_recent_item(items, item_kind::opened, in.entry);
    touch_favourite_item(items, item_kind::opened, in.entry);
    const int columns = model.view().column_count();
    if (host->value(HostControl::检索框) >= 100 && row >= 0 && columns > 0)
      model.view().set_cell(row, columns - 1, "刚刚(" + items.access_time_text + ")");
  });
}

std::string host_name_of(std::string_view address) {
  std::string_view rest = address;
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
    rest.remove_prefix(scheme + 3);
  return std::string(rest.substr(0, rest.find('/')));
}
