/*
 * Looks up a parcel's tracking events and keeps a short history of the parcels asked for. The
 * set-up fills the carrier choice from the menu file; a query rereads that table, asks the service
 * with one credential pair after another until events appear, and shows them as text. It then
 * stores the parcel and reloads the history, in that order, so that the new entry is in the
 * reloaded list. Carriers are known by their index in the table, so the set-up, the query and
 * parcel_carrier_code must all build it through carriers.
 */
#include "channels/reference/parcel.h"

#include <cctype>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "channels/frame/text_item_action.h"
#include "channels/reference/query_frame.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/static_menu.h"
#include "core/text.h"

namespace {

// The tracking service's two credential pairs, with the service's defaults.
struct Credentials {
  const SiteText& id_key;
  std::string_view id_default;
  const SiteText& secret_key;
  std::string_view secret_default;
};
// Tried in this order; the second pair is used when the answer to the first holds no event.
constexpr Credentials credentials[] = {
    {site_setting::expressid1, "100001", site_setting::expresssecret1,
     "a7e19b2dc05f84e63b1a9d07f2c58e16"},
    {site_setting::expressid2, "100002", site_setting::expresssecret2,
     "9f02d6e4b8a1c357e90d2b6a4f1c83e5"},
};
// The spelling agrees with the section and key that remember_parcel writes, so keep it as it
// stands.
constexpr std::string_view store_kind = "(#infomation#)express";
// Both the test for a usable answer and the mark at which events_text splits the page.
constexpr std::string_view event_marker = "time\":\"";

struct Carrier {
  std::string display, name, code;
};

// The carrier table of the shipped menu file's text, read anew by each step that needs it
// (a missing file named), so that no list step can overwrite it.
std::vector<Carrier> carriers(std::string_view menu_file) {
  std::vector<Carrier> table;
  const std::string section = static_menu_section(menu_file, "‘9’{5}[kuaidigongsi]()");
  for (const std::string& line : text_split(section, "\r\n")) {
    // "甲：  乙，abc" gives the display "甲：  乙", the name "甲" and the code "abc"; comma + 2 steps over
    // the two bytes of "，". A line without "，" still gets its row, with an empty display and the
    // whole line as code, so that indexes stay equal to line numbers.
    const int comma = text_find_last(line, "，");
    const std::string display = comma > 0 ? text_left(line, comma - 1) : std::string();
    const int colon = text_find(display, "：  ");
    table.push_back({display, colon > 0 ? text_left(display, colon - 1) : display,
                     comma > 0 ? text_mid(line, comma + 2) : line});
  }
  return table;
}

std::string setting_or(const SiteText& key, std::string_view fallback) {
  // An empty setting counts as not set, so it cannot be used to send an empty value.
  const std::string value = read_site_text(key);
  return value.empty() ? std::string(fallback) : value;
}

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  host->set_text(HostControl::标签2, "输入快递单号");
  host->set_text(HostControl::标签5, "快递公司");
  host->set_text(HostControl::搜索, "查询(&Q)");
  host->set_enabled(HostControl::超级列表框1, false);
  set_enabled(*host, search_controls, true);
  host->clear_items(HostControl::搜索站点);
  const std::vector<Carrier> table = carriers(read_data_file(step, data_file::menus));
  for (size_t k = 0; k < table.size(); ++k)
    host->add_item(HostControl::搜索站点, table[k].display, static_cast<int>(k));
  host->set_current(HostControl::搜索站点, 0);
  // Other set-ups use this array as well, the net-disk one for its range lines, so it is emptied
  // before the history is loaded.
  step.change_list([&](ListModel&) { host->row_array(RowArray::side_entries).clear(); });
  // The remembered parcels into "用户名"; choosing one selects its carrier.
  host->load_search_history(store_kind);
}

// The remembered text of a query: the number, " - ", the carrier's name, "，" and its index.
std::string remembered(std::string_view typed, std::string_view carrier, int index) {
  // With carrier "甲" and index 2, "123" becomes "123 - 甲，2". If a remembered "123 - 乙" was typed,
  // its old carrier is replaced; if the chosen carrier is already there, only the index is added.
  const std::string tail = "，" + std::to_string(index);
  const std::string named = " - " + std::string(carrier);
  if (text_contains(typed, named)) return std::string(typed) + tail;
  if (text_contains(typed, " - ")) return text_before(typed, " - ") + named + tail;
  return std::string(typed) + named + tail;
}

std::string events_text(std::string_view page) {
  std::string text;
  for (std::string_view piece : pieces_after(page, event_marker)) {
    // The added quote ends the time even if the piece has none. Each event is put before the text
    // so far, which reverses the page's order.
    const std::string time = text_before(std::string(piece) + "\"", "\"");
    text = "    " + text_between(piece, "context\":\"", "\"") + "。  时间：" + time + "\r\n" + text;
  }
  return text;
}

void query(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  const int index = host ? host->value(HostControl::搜索站点) : 0;
  const std::vector<Carrier> table = carriers(read_data_file(step, data_file::menus));
  // An index outside the table, such as -1 for no choice, leaves the carrier's name empty instead
  // of reading past the end.
  const std::string carrier =
      index >= 0 && static_cast<size_t>(index) < table.size() ? table[index].name : std::string();
  const std::string typed = host ? host->search_word() : std::string();
  const std::string r = remembered(typed, carrier, index);
  if (!step.change_list([&](ListModel& model) { model.last_list_link = r; })) return;

  std::string page;
  for (const Credentials& c : credentials) {
    const std::optional<std::string> answer =
        fetch_page(step, site_fetch(site_setting::express,
                                    "/?id=" + setting_or(c.id_key, c.id_default) +
                                        "&secret=" + setting_or(c.secret_key, c.secret_default) +
                                        "&type=json" + entry_url(in.entry)));
    // A failed fetch leaves the whole step here, so the parcel is not remembered; an answer
    // without events still is.
    if (!answer) return;
    page = *answer;
    if (text_contains(page, event_marker)) break;
  }
  if (!text_contains(page, event_marker)) {
    warn(step, "查询当前快递单号失败。");
  } else {
    if (host)
      step.change_list([&](ListModel&) {
        // The title drops the index: "123 - 甲，2" shows as "快递查询_123 - 甲".
        host->host_text(HostText::reader_title) = "快递查询_" + text_before(r + "，", "，");
      });
    text_item_action(step, in.mode, events_text(page));
  }
  // The parcel is remembered either way and comes first in "用户名" again.
  remember_parcel(r);
  if (host == nullptr || step.ended()) return;
  host->set_text(HostControl::用户名, "");
  host->clear_items(HostControl::用户名);
  step.change_list([&](ListModel&) { host->row_array(RowArray::side_entries).clear(); });
  host->load_search_history(store_kind);
}

}  // namespace

constinit const StepDef parcel_steps[2] = {
    {.label = "[step1](", .run = setup},
    {.label = "[step2](", .run = query},
};

// problem is written only when the read reports something, so the caller should pass it in empty.
std::string parcel_carrier_code(int index, std::string& problem) {
  // The search form's check, before any step: the form says what the read found.
  const std::vector<Carrier> table =
      carriers(read_data_file(data_file::menus, [&](const std::string& text) { problem = text; }));
  return index >= 0 && static_cast<size_t>(index) < table.size() ? table[index].code
                                                                 : std::string();
}

void remember_parcel(std::string_view entry) {
  // Comparing without the index means "123 - 甲，5" is replaced by "123 - 甲，2", while "123 - 乙，3"
  // stays as a separate parcel.
  const auto label = [](std::string_view e) {
    const int comma = text_find_last(e, "，");
    return comma > 0 ? text_left(e, comma - 1) : std::string();
  };
  std::string stored = std::string(entry) + "#||#";
  int kept = 0;
  for (const std::string& old :
       text_split(config_cipher_value(1, "infomation", "express"), "#||#")) {
    // Ten older entries plus the new one make at most eleven. The empty piece after the final
    // "#||#" is skipped below and does not count.
    if (kept == 10) break;
    if (old.empty() || label(old) == label(entry)) continue;
    stored += old + "#||#";
    ++kept;
  }
  config_cipher_value(2, "infomation", "express", stored);
}
