#pragma once
// The frame of every list step: begin the page, set up its controls, columns, captions and
// menu items, obtain the page text, cut it into rows, add the paging rows, report the
// result and finish the page. A channel states each list step as the nine parameters of
// ListStep; run_list_step does the rest. The page reaches the user-interface thread in one
// hand-over (show_page), whatever the number of its rows; until then the list on show
// stays as it is, and a step ended meanwhile leaves no trace.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "channels/frame/channel_host.h"
#include "channels/frame/fetch.h"
#include "channels/frame/paging.h"
#include "channels/frame/rows.h"
#include "core/site_settings.h"

class ChannelStep;
class ListModel;
struct DataFile;

// What a step's functions are given: the copies the step started with and its site.
struct StepInput {
  int mode = 1;
  int category = 0;
  int site = -1;
  std::string entry = {};         // current_entry: the list link of the page the step begins
  std::string display_name = {};  // current_display_name
  std::string page_text = {};     // the text of the list on show, which Back restored
  std::string page_number = {};   // typed for the last page-jump row
  const SiteSetting* host_key = nullptr;  // the site's host setting; null: it needs none
  SiteHost host = {};                     // its value by the host rule, the site's base address
};
StepInput step_input(const ChannelStep& step, int site = -1, const SiteSetting* host_key = nullptr);

struct Column {
  std::string_view title = {};
  int width = 0;
};
enum class Header {
  automatic,  // hidden for one column, shown for more
  shown,
  hidden,
  keep,
};
enum class Switch : unsigned char { keep, on, off };
// The rows a list shows. A piece cut from a site's page without its title or without its
// address (a piece that lacks a mark, the empty piece after a row marker at the very end of
// a page) gives no row. Rows made from constant text (menus, whose rows name steps and
// carry no address) need a title and an entry. The lines of a data file or a saved list
// make rows without a name or an address on purpose and are shown as they stand.
enum class RowCheck : unsigned char {
  title_and_address,  // of a site's page; a title and an entry for a source's rows
  title,              // a title and an entry, for menus cut from a site's page
  none,               // lines shown as they stand
};
// The controls beside the main list that a step enables or disables; each combo goes
// with its caption label.
struct Controls {
  Switch main_list = Switch::keep;    // "超级列表框1"
  Switch side_list = Switch::keep;    // "超级列表框2"
  bool clear_side_list = false;       // its rows and `side_entries` emptied
  Switch search_site = Switch::keep;  // "搜索站点" and "标签5"
  Switch search_box = Switch::keep;   // "用户名", "标签2" and "搜索"
  Switch filter = Switch::keep;       // "筛选框" and "标签6"
  Switch region = Switch::keep;       // "地区框" and "标签7"
};
struct MenuCaption {
  ListMenuItem item = {};
  std::string_view caption = {};
};
struct MenuShown {
  ListMenuItem item = {};
  bool shown = false;
};
// Where the focus goes: the focus event of "标签5" with 1 or -1.
enum class Focus { none, main_list, search_box };
enum class Ending {
  ordinary,    // finish_list_page with the mode
  mode2_only,  // finish_list_page with 2, and only in mode 2 (views, site menus)
  bookmark,    // mode 1: the step's bookmark picks the row; other modes finish with 2
  none,        // the step fills and finishes the page itself after this set-up
};

inline constexpr std::string_view notice_title = "Tessarin提醒您：";
// Shows text in the step's host as a warning titled notice_title; false (nothing shown)
// without a host or once the step has been ended.
bool warn_in_step(ChannelStep& step, const std::string& text);
// What a search of the channels' lists and data files says when nothing matched.
inline constexpr std::string_view no_search_result =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// What a list opened in mode 1 says when its page held nothing and its step has no message
// of its own for that. A page that held its marker but no rows, an empty saved list, data
// file or menu, gives its empty list without a word (the finish cue plays).
inline constexpr std::string_view empty_list = "列表为空。";

struct ListStep {
  // 1. Columns: none keeps the columns (and the header) of the list on show.
  std::span<const Column> columns = {};
  Header header = Header::automatic;
  bool columns_only_with_rows = false;  // inserted only once the page proved to hold rows
  // 2. Controls.
  Controls controls = {};
  // 3. Captions: main_action_caption := verb + TAB + "Enter" (empty: unchanged), and the
  // items whose captions the step sets.
  std::string_view verb = {};
  std::span<const MenuCaption> captions = {};
  // 4. Menu items shown and hidden before the rows, and at the end of the step.
  std::span<const MenuShown> menu_before = {};
  std::span<const MenuShown> menu_after = {};
  // 5. Page: in mode 1 the fetch (null: entry_url of the entry, a GET read as GBK); a step
  // whose rows come from constant text gives a source instead, one whose rows come from a
  // shipped data file that file (read with its warning); either is read in every mode.
  // Other modes cut the page text on show, without network access.
  Fetch (*address)(const StepInput&) = nullptr;
  std::string (*source)(const StepInput&) = nullptr;
  const DataFile* data_file = nullptr;
  // The transfer itself, for a site that retries or sends a request first; null: fetch_page.
  std::optional<std::string> (*fetch_with)(ChannelStep&, const StepInput&, const Fetch&) = nullptr;
  // 6. Cutting: page text in, rows out; no network and no window. Which rows may be shown.
  Rows (*parse)(std::string_view page, const StepInput&) = nullptr;
  RowCheck rows = RowCheck::title_and_address;
  // The arrays beside the rows that the page writes: the hand-over fills each from the rows
  // it keeps, so that element r + 1 is row r's (r + 2 for the forum floors), up to the last
  // row that has an element in it; emptied when none has.
  std::span<const RowArray> beside = {};
  // 7. Paging: the next and previous pages, and the label of the page-jump step.
  PageLinks (*paging)(std::string_view page, const StepInput&) = nullptr;
  std::string_view jump_label = {};
  int jump_site = 0;  // the site whose page-jump step serves the row; 0: the step's own
  // 8. Result: the marker whose absence means the page holds nothing, searched with or
  // without regard to letter case; the message then shown (empty: none) with its title and
  // owner; where the focus goes in either case. A page that holds its marker holds
  // something, rows or none. A step without a marker tests its page by its cut: with a
  // message of its own, a cut that gives no rows is that failure ("no match"); without one,
  // no rows is an empty list as it stands.
  std::string_view marker = {};
  bool marker_ignores_case = false;
  std::string_view message = {};
  std::string_view message_title = notice_title;
  bool message_owned = true;
  Focus found_focus = Focus::none;
  Focus empty_focus = Focus::none;
  // A page that held nothing, of a step without a message, leaves the list empty without
  // saying empty_list either.
  bool quiet_when_empty = false;
  // 9. Ending, and for Ending::bookmark what selects the row last read or heard.
  Ending ending = Ending::ordinary;
  void (*bookmark)(ListModel& model) = nullptr;
};

// The page as cut, ready to be shown.
struct CutPage {
  std::optional<std::string> fetched;  // mode 1: becomes page_text and the history's copy
  Rows rows;                           // content rows, then paging rows
  bool found = true;                   // false: the page held nothing (message, no cue, no rows)
};

// The fetch of most steps: entry_url of the entry, a GET read as GBK.
Fetch entry_fetch(const StepInput& in);
// The same for lists whose entries carry the site's paths: the host setting goes before an
// address that begins with "/".
Fetch host_path_fetch(const StepInput& in);
// The same, read as UTF-8.
Fetch utf8_entry_fetch(const StepInput& in);
// The page a step cuts: in mode 1 the page of the address fetched once the site's host is
// ready (fetched: to be stored), in other modes the page on show; nothing when the step
// gave up or was ended.
struct ListPage {
  std::string text;
  bool fetched = false;
};
std::optional<ListPage> read_step_page(ChannelStep& step, const StepInput& in,
                                       Fetch (*address)(const StepInput&));
// Runs the list step: its page from the fetch, the source or the page text on show, cut,
// paged and shown. Returns at once, changing nothing, when the step is ended during its
// fetch.
void run_list_step(ChannelStep& step, const ListStep& def, const StepInput& in);
// Cuts a page text by the step's marker, parse (the rows that pass the step's check; rows
// of a source need no address) and paging.
CutPage cut_page(const ListStep& def, std::string_view page, const StepInput& in);
// Whether the page holds the step's marker, by the step's case rule (true without one).
bool page_has_marker(const ListStep& def, std::string_view page);
// Whether a page cut into these rows (before the paging rows) holds something: it holds
// the step's marker, or, for a step without one, its cut gave rows or the step has no
// failure message for a cut without them.
bool page_holds(const ListStep& def, std::string_view page, const Rows& rows);
// Begins, sets up, fills and finishes the page in one hand-over; false when the step has
// been ended. For steps that obtain their rows in a way of their own. Every page reaches the
// list here: a row without a title or an entry is left out, unless the step shows its rows
// as they stand. The arrays beside the rows (def.beside) and the places in the entries are
// written from the rows kept.
bool show_page(ChannelStep& step, const ListStep& def, const CutPage& page);
// A row whose entry takes its place in the list shown between head and tail (a chapter row
// opens the chapter of its own place, whatever rows before it were left out).
Row placed_row(std::string name, std::string_view head, std::string_view tail);
// The rows show_page shows of a page: those that pass the step's check, each entry with its
// place in the list.
Rows shown_rows(const ListStep& def, Rows rows);
// Row r's element in an array beside the list on show: "" for no row and beyond the array's
// end. On the user-interface thread, inside a hand-over.
std::string beside_row(ChannelHost& host, RowArray array, int row);
// Whether a row passes the check: a title is its shown text or display name; an address
// the text of its entry after the step label.
bool row_passes(const Row& row, RowCheck check);
// Appends the rows with their further columns to the list on show (on the user-interface
// thread, inside a hand-over).
void append_rows(ListModel& model, const Rows& rows);
// The same for the rows of a page that a step appends in a hand-over of its own: the rows
// show_page would show, with the arrays beside them written.
void append_page_rows(ChannelHost* host, ListModel& model, const ListStep& def, const Rows& rows);

// The page-jump step: current_entry := the list link of the list on show with its page
// part, by the rule, replaced by the page number typed for the jump row (page_size 0), or
// by that page's item offset (page x page_size - page_size); then the channel runs again
// with mode 1. The display name is still "#翻页专用#", so the new page replaces the list in
// place. False when the step has been ended.
bool jump_to_page(ChannelStep& step, const StepInput& in, PageRule rule, double page_size = 0);
// The page-jump steps of the lists whose page number follows the last "-" (up to ".html")
// or the last "=" of their address; one step serves every site that pages so.
void page_jump_by_dash(ChannelStep& step, const StepInput& in);
void page_jump_by_equals(ChannelStep& step, const StepInput& in);

// Shows or hides the menu items at once.
void show_menu_items(ChannelStep& step, std::span<const MenuShown> items);
// A menu page of "\appdata\Item.dat": the section of key, each line's tail after the key
// (show_static_menu), entered from the row the step was started with.
void show_static_menu_page(ChannelStep& step, const StepInput& in, std::string_view key);

// Whether a step may reach its site: true when the site needs no host setting or has one.
// Otherwise the step's failure is the missing setting: in the queue modes (above
// batch_above) the queue is told of its failed item ("标签7"); else a box, spoken too,
// names the site and the setting to fill in.
bool site_host_ready(ChannelStep& step, const StepInput& in, int batch_above = 3);
// The same for a setting of the step's own, given with its value.
bool host_setting_ready(ChannelStep& step, int mode, const SiteSetting& setting,
                        const SiteHost& value, int batch_above = 3);

// A step of a site that has closed. In the queue modes (above batch_above: 3, or 4 where
// mode 4 is not a queue's) the queue is told of its failed item ("标签7"), so that no
// question stalls it; otherwise the question is asked and Yes deletes the row, with its
// saved line, from the favourites or recent view on show.
void closed_site_question(ChannelStep& step, const StepInput& in, const HostBox& question,
                          int batch_above = 3);
