/*
 * Runs a list step from its definition to the rows on show. run_list_step takes the text from a
 * data file, a source, a fetch or the restored page; cut_page parses it and decides whether it
 * holds anything; show_page then writes controls, columns, side arrays, rows, notices and the
 * ending within one change_list call. Rows from cut_page are checked there and again in the
 * hand-over, where their places are also numbered. The arrays beside the list share its row order,
 * so whatever drops a row has to do so before they are written.
 */
#include "channels/frame/list_step.h"

#include <algorithm>

#include "channels/frame/channel_step.h"
#include "channels/frame/data_file.h"
#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/static_menu.h"
#include "core/text.h"

bool warn_in_step(ChannelStep& step, const std::string& text) {
  ChannelHost* host = step.host();
  if (host == nullptr || step.ended()) return false;
  host->message_box({.text = text, .title = notice_title, .icon = HostBox::Icon::warning});
  return true;
}

namespace {

void apply(ChannelHost& host, Switch to, std::initializer_list<HostControl> controls) {
  if (to == Switch::keep) return;
  for (HostControl c : controls) host.set_enabled(c, to == Switch::on);
}

void apply_controls(ChannelHost& host, const Controls& c) {
  apply(host, c.main_list, {HostControl::超级列表框1});
  // The side list and side_entries are emptied together, so no text is left for a row that is
  // gone.
  if (c.clear_side_list) {
    host.clear_items(HostControl::超级列表框2);
    host.row_array(RowArray::side_entries).clear();
  }
  apply(host, c.side_list, {HostControl::超级列表框2});
  apply(host, c.search_site, {HostControl::搜索站点, HostControl::标签5});
  apply(host, c.search_box, {HostControl::用户名, HostControl::标签2, HostControl::搜索});
  apply(host, c.filter, {HostControl::筛选框, HostControl::标签6});
  apply(host, c.region, {HostControl::地区框, HostControl::标签7});
}

void apply_menu(ChannelHost* host, std::span<const MenuShown> items) {
  if (host == nullptr) return;
  for (const MenuShown& m : items) host->show_menu_item(m.item, m.shown);
}

void keep_passing_rows(Rows& rows, RowCheck check) {
  if (check == RowCheck::none) return;
  std::erase_if(rows, [check](const Row& row) { return !row_passes(row, check); });
}

// Whether the hand-over changes the rows: it leaves one out or writes a place in its entry.
bool changes_rows(const ListStep& def, const Rows& rows) {
  // The address check belongs to cut_page; here even title_and_address asks for just a title and a
  // non-empty entry, as in shown_rows, and the two must agree.
  const RowCheck check = def.rows == RowCheck::none ? RowCheck::none : RowCheck::title;
  return !std::all_of(rows.begin(), rows.end(), [check](const Row& row) {
    return row_passes(row, check) && row.place_at == std::string::npos;
  });
}

// Whether the row has an element in the array.
bool has_beside(const Row& row, RowArray array) {
  return std::any_of(row.beside.begin(), row.beside.end(),
                     [array](const Beside& b) { return b.array == array; });
}

// Each array from the rows: its lead elements, then one for each row up to the last that
// has an element in it (the page rows after the items have none); emptied when no row has.
void write_beside_arrays(ChannelHost& host, std::span<const RowArray> arrays, const Rows& rows) {
  for (RowArray array : arrays) {
    std::vector<std::string>& texts = host.row_array(array);
    texts.clear();
    // Searching from the back gives the last row with an element: with five rows and the last such
    // one at index 2, count is 3 and the two rows behind it get nothing.
    const auto last = std::find_if(rows.rbegin(), rows.rend(),
                                   [array](const Row& row) { return has_beside(row, array); });
    if (last == rows.rend()) continue;
    const size_t count = static_cast<size_t>(rows.rend() - last);
    // beside_row skips the same number of lead elements, two for forum_floors and one otherwise,
    // so both places have to change together.
    texts.resize(array == RowArray::forum_floors ? 2 : 1);
    texts.reserve(texts.size() + count);
    // A row in between without an element adds an empty text, which keeps later rows at their
    // index.
    for (size_t r = 0; r < count; ++r) texts.push_back(beside_text(rows[r], array));
  }
}

void send_focus(ChannelStep& step, Focus focus) {
  if (focus == Focus::none) return;
  step.send_feedback_event(feedback_label::focus, focus == Focus::main_list ? 1 : -1);
}

}  // namespace

StepInput step_input(const ChannelStep& step, int site, const SiteSetting* host_key) {
  StepInput in;
  in.mode = step.mode();
  in.site = site;
  in.entry = step.entry();
  in.display_name = step.display_name();
  in.page_text = step.page_text();
  in.page_number = step.page_number();
  in.host_key = host_key;
  if (host_key) in.host = site_host(*host_key);
  return in;
}

Fetch entry_fetch(const StepInput& in) {
  Fetch fetch;
  fetch.url = entry_url(in.entry);
  return fetch;
}

Fetch host_path_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  if (fetch.url.starts_with("/")) fetch.url = in.host + fetch.url;
  return fetch;
}

Fetch utf8_entry_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.charset = Charset::utf8;
  return fetch;
}

std::optional<ListPage> read_step_page(ChannelStep& step, const StepInput& in,
                                       Fetch (*address)(const StepInput&)) {
  // Back and the other modes reuse the text the step started with, and the false marks it as not
  // fetched.
  if (in.mode != channel_mode::open) return ListPage{in.page_text, false};
  if (!site_host_ready(step, in)) return std::nullopt;
  std::optional<std::string> fetched = fetch_page(step, address(in));
  if (!fetched) return std::nullopt;
  return ListPage{std::move(*fetched), true};
}

CutPage cut_page(const ListStep& def, std::string_view page, const StepInput& in) {
  CutPage cut;
  // A missing marker ends the work before parse, so parse can count on the marker when one is set.
  cut.found = page_has_marker(def, page);
  if (!cut.found) return cut;
  if (def.parse) cut.rows = def.parse(page, in);
  // Only the pieces of a site's page lack an address by a fault of the page.
  const bool own_text = def.source || def.data_file;
  // Rows from a source or data file need just a title and a non-empty entry, so one whose
  // entry_url is empty still passes.
  keep_passing_rows(
      cut.rows, own_text && def.rows == RowCheck::title_and_address ? RowCheck::title : def.rows);
  // Without a marker the verdict rests on the rows left, so it has to follow the filtering.
  cut.found = page_holds(def, page, cut.rows);
  if (!cut.found) return cut;
  // Paging rows come last: they are not filtered and cannot make an empty page count as found.
  if (def.paging)
    append_paging_rows(cut.rows, def.paging(page, in), def.jump_site ? def.jump_site : in.site,
                       def.jump_label);
  return cut;
}

bool page_has_marker(const ListStep& def, std::string_view page) {
  return def.marker.empty() || text_contains(page, def.marker, def.marker_ignores_case);
}

bool page_holds(const ListStep& def, std::string_view page, const Rows& rows) {
  if (!def.marker.empty()) return page_has_marker(def, page);
  // No rows and a message to show means not found; with no message either, the empty list counts
  // as found and is shown as it stands.
  return !rows.empty() || def.message.empty();
}

void run_list_step(ChannelStep& step, const ListStep& def, const StepInput& in) {
  CutPage cut;
  if (def.data_file) {
    cut = cut_page(def, read_data_file(step, *def.data_file), in);
  } else if (def.source) {
    cut = cut_page(def, def.source(in), in);
  } else if (in.mode == channel_mode::open) {
    if (!site_host_ready(step, in)) return;
    const Fetch fetch = def.address ? def.address(in) : entry_fetch(in);
    std::optional<std::string> fetched =
        def.fetch_with ? def.fetch_with(step, in, fetch) : fetch_page(step, fetch);
    if (!fetched) return;
    cut = cut_page(def, *fetched, in);
    // The text is moved after cut_page has read it; setting fetched is what makes show_page store
    // the page.
    cut.fetched = std::move(fetched);
  } else {
    cut = cut_page(def, in.page_text, in);
  }
  show_page(step, def, cut);
}

bool row_passes(const Row& row, RowCheck check) {
  switch (check) {
    case RowCheck::title_and_address:
      return !(row.shown.empty() ? row.name : row.shown).empty() && !entry_url(row.entry).empty();
    case RowCheck::title:
      return !(row.shown.empty() ? row.name : row.shown).empty() && !row.entry.empty();
    case RowCheck::none:
      return true;
  }
  return true;
}

std::string beside_text(const Row& row, RowArray array) {
  for (const Beside& b : row.beside)
    if (b.array == array) return b.text;
  return {};
}

std::string beside_row(ChannelHost& host, RowArray array, int row) {
  const std::vector<std::string>& texts = host.row_array(array);
  const size_t at = static_cast<size_t>(row) + (array == RowArray::forum_floors ? 2 : 1);
  // The row test must stay beside the size test: row -1 would otherwise reach index 0, a lead
  // element.
  return row >= 0 && at < texts.size() ? texts[at] : std::string();
}

Row placed_row(std::string name, std::string_view head, std::string_view tail) {
  Row row{std::move(name), std::string(head) + std::string(tail)};
  // Head "a|" and tail "|b" leave the place at 2, so the fourth row, numbered 3, becomes "a|3|b".
  row.place_at = head.size();
  return row;
}

Rows shown_rows(const ListStep& def, Rows rows) {
  // A step that makes its rows itself meets the rule here.
  keep_passing_rows(rows, def.rows == RowCheck::none ? RowCheck::none : RowCheck::title);
  // Numbers are given after the filtering, counted from 0, so they match the rows kept; npos
  // exceeds every entry length and marks a row without a place.
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].place_at <= rows[r].entry.size()) {
      rows[r].entry.insert(rows[r].place_at, std::to_string(r));
      rows[r].place_at = std::string::npos;
    }
  return rows;
}

void append_page_rows(ChannelHost* host, ListModel& model, const ListStep& def, const Rows& rows) {
  if (!changes_rows(def, rows)) {
    if (host) write_beside_arrays(*host, def.beside, rows);
    append_rows(model, rows);
    return;
  }
  const Rows kept = shown_rows(def, rows);
  if (host) write_beside_arrays(*host, def.beside, kept);
  append_rows(model, kept);
}

bool show_page(ChannelStep& step, const ListStep& def, const CutPage& cut) {
  CutPage kept;
  const bool checked = changes_rows(def, cut.rows);
  if (checked) {
    kept.fetched = cut.fetched;
    // found is carried over as it was, so rows dropped here do not turn a page into a failed one.
    kept.found = cut.found;
    kept.rows = shown_rows(def, cut.rows);
  }
  const CutPage& page = checked ? kept : cut;
  ChannelHost* host = step.host();
  const int mode = step.mode();
  // A definition can keep the old columns when nothing was found; without columns of its own it
  // leaves them and the header alone.
  const bool columns = !def.columns.empty() && (page.found || !def.columns_only_with_rows);
  step.begin_list_page();
  return step.change_list([&](ListModel& model) {
    if (host) apply_controls(*host, def.controls);
    if (columns) {
      model.delete_list_columns();
      for (const Column& c : def.columns) model.view().insert_column(c.title, c.width);
    }
    // automatic hides the header of a single column and shows it from two on.
    if (columns && def.header != Header::keep)
      model.view().set_header_visible(def.header == Header::shown ||
                                      (def.header == Header::automatic && def.columns.size() > 1));
    if (!def.verb.empty()) model.open_caption = std::string(def.verb) + "\tEnter";
    if (host)
      for (const MenuCaption& c : def.captions) host->set_menu_caption(c.item, c.caption);
    apply_menu(host, def.menu_before);
    if (page.fetched) model.store_page(*page.fetched);
    if (host) write_beside_arrays(*host, def.beside, page.rows);

    if (page.found) {
      send_focus(step, def.found_focus);
      append_rows(model, page.rows);
      model.play_cue("\\sound\\finish.wav");
    } else {
      if (host && !def.message.empty()) {
        HostBox box;
        box.text = def.message;
        box.title = def.message_title;
        box.owned = def.message_owned;
        host->message_box(box);
      }
      send_focus(step, def.empty_focus);
    }
    // A page that held nothing, of a step without a word of its own, would leave the user in
    // silence; an empty list that the page, file or view gave as it stands is no failure.
    if (host && mode == channel_mode::open && page.rows.empty() && !page.found &&
        def.message.empty() && !def.quiet_when_empty && def.ending != Ending::none &&
        !step.told()) {
      // For a page from cut_page this means a marker was set and missing: without one, an empty
      // message already makes found true.
      HostBox box;
      box.text = empty_list;
      box.title = notice_title;
      box.icon = HostBox::Icon::information;
      host->message_box(box);
    }

    switch (def.ending) {
      case Ending::ordinary:
        model.finish_list_page(mode);
        break;
      case Ending::mode2_only:
        if (mode == channel_mode::back) model.finish_list_page(channel_mode::back);
        break;
      case Ending::bookmark:
        // Mode 1 runs the definition's bookmark in place of finish_list_page; the other modes
        // finish as Back does.
        if (mode != channel_mode::open)
          model.finish_list_page(channel_mode::back);
        else if (def.bookmark)
          def.bookmark(model);
        break;
      case Ending::none:
        break;
    }
    // Runs after the ending, so for an item in both menu lists this state wins.
    apply_menu(host, def.menu_after);
  });
}

void append_rows(ListModel& model, const Rows& rows) {
  ListModel::NewRows page;
  size_t cells = 0;
  // Each row takes one cell for its shown text and one per further column: ten rows with two
  // columns reserve 30.
  for (const Row& row : rows) cells += 1 + row.columns.size();
  page.reserve(rows.size(), cells);
  for (const Row& row : rows) {
    page.add(row.name, row.entry, row.shown.empty() ? row.name : row.shown);
    for (const std::string& column : row.columns) page.add_cell(column);
  }
  model.append_list_rows(page);
}

bool jump_to_page(ChannelStep& step, const StepInput& in, PageRule rule, double page_size) {
  // A site that counts by items gets an offset worked out from the page number; a page_size of 0
  // or less passes the number on as it came.
  const std::string number = page_size > 0
                                 ? number_text(page_offset(number_of(in.page_number), page_size))
                                 : in.page_number;
  // The link is rebuilt from last_list_link, and the follow-up starts just when the change went
  // through.
  const bool changed = step.change_list([&](ListModel& model) {
    model.current_entry = link_for_page(model.last_list_link, rule, number);
  });
  return changed && step.start_follow_up(in.category, channel_mode::open);
}

void page_jump_by_dash(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::dash);
}

void page_jump_by_equals(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::equals);
}

void show_menu_items(ChannelStep& step, std::span<const MenuShown> items) {
  apply_menu(step.host(), items);
}

void show_static_menu_page(ChannelStep& step, const StepInput& in, std::string_view key) {
  // Only mode 1 reads the file; Back cuts the page text it restored.
  const std::string file =
      in.mode == channel_mode::open ? read_data_file(step, data_file::menus) : std::string();
  step.change_list([&](ListModel& model) {
    model.current_entry = in.entry;
    model.current_display_name = in.display_name;
    show_static_menu(model, in.mode, key, file);
  });
}

bool site_host_ready(ChannelStep& step, const StepInput& in, int batch_above) {
  // A step without a host setting is always ready.
  return in.host_key == nullptr ||
         host_setting_ready(step, in.mode, *in.host_key, in.host, batch_above);
}

bool host_setting_ready(ChannelStep& step, int mode, const SiteSetting& setting,
                        const SiteHost& value, int batch_above) {
  if (!value.empty()) return true;
  // With batch_above 2, mode 3 reports a queue failure and shows no box, while mode 2 goes on to
  // the spoken notice.
  if (mode > batch_above) {
    step.send_feedback_event(feedback_label::queue_failed, mode);
    return false;
  }
  // The list on show stays as it is: the missing setting is all there is to say.
  if (ChannelHost* host = step.host()) {
    const std::string text = unset_site_message(setting);
    host->speak_notice(text);
    host->message_box({.text = text, .title = notice_title});
  }
  return false;
}

void closed_site_question(ChannelStep& step, const StepInput& in, const HostBox& question,
                          int batch_above) {
  // A queue mode asks nothing: the item is reported as failed and the saved entry stays.
  if (in.mode > batch_above) {
    step.send_feedback_event(feedback_label::queue_failed, in.mode);
    return;
  }
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  if (host->message_box(question) == box_yes)
    step.change_list([&](ListModel&) { host->delete_saved_entry(); });
}
