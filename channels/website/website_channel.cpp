/*
 * Builds lists of websites from two text data files, searches them, and opens a chosen or typed
 * address in the browser; it also looks up an IP address on a web page. The step tables at the end
 * tie each label to its function, and run_channel receives them through the channel definition.
 * Rows made here carry an entry whose label names the step to run next and whose address part
 * holds the site's address. A search entry holds the search word in that same part. The directory
 * goes through two levels, groups first and then the sites of one group.
 */
#include "channels/website/website_channel.h"

#include <optional>
#include <string>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/channel_views.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "channels/frame/fetch.h"
#include "channels/frame/text_item_action.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Both data files are split at this pair; lines parted by a lone "\n" would stay together as one.
constexpr std::string_view crlf = "\r\n";
// Heads the rows of the blind sites and the added favourites too, so they all lead to visit_site
// under {1}; that is why blind_site_steps has no [step4].
constexpr std::string_view site_head = "‘2’!@@!{1}[step4]()";
constexpr std::string_view group_entry = "‘2’!@@!{1}[step2]()";

std::string sitemap(ChannelStep& step) {
  return read_data_file(step, data_file::sitemap);
}
std::string blind_sites(ChannelStep& step) {
  return read_data_file(step, data_file::blind_sites);
}

using enum ListMenuItem;
// The site items, and the two delete items that no list of the data files offers.
constexpr MenuShown group_hidden[] = {
    {play_all, false},          {details, false},    {ctrl_enter, false},
    {ctrl_shift_enter, false},  {copy_title, false}, {copy_url, false},
    {add_to_favourites, false}, {delete_row, false}, {delete_all, false},
};
constexpr MenuShown site_items_shown[] = {
    {play_all, true},   {details, true},  {ctrl_enter, true},        {ctrl_shift_enter, true},
    {copy_title, true}, {copy_url, true}, {add_to_favourites, true},
};
constexpr MenuShown deletes_hidden[] = {{delete_row, false}, {delete_all, false}};

// Turns the site items on again after the group list, whose rows are no sites, has hidden them
// through group_hidden.
constexpr ListStep group_sites{
    .verb = "访问",
    .menu_after = site_items_shown,
    .rows = RowCheck::none,
};
constexpr ListStep directory_search{
    .verb = "访问",
    .menu_after = site_items_shown,
    .rows = RowCheck::none,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};
constexpr Column blind_column[] = {{"名称", 360}};
constexpr ListStep blind_site_list{
    .columns = blind_column,
    .header = Header::hidden,
    .verb = "访问",
    .menu_before = deletes_hidden,
    .menu_after = site_items_shown,
    .rows = RowCheck::none,
    .ending = Ending::mode2_only,
};
constexpr ListStep blind_site_search{
    .rows = RowCheck::none,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
    .ending = Ending::mode2_only,
};

// The lines of a text after its first.
std::vector<std::string> lines_after_first(std::string_view text) {
  std::vector<std::string> lines = text_split(text, crlf);
  // The first line is a heading, not a site. A text of one line gives no rows, and the test keeps
  // erase off an empty vector.
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// The rows of the lines that hold the word (and, with no_groups, are no group header).
Rows found_site_rows(const std::vector<std::string>& lines, std::string_view word, NameEnd end,
                     bool no_groups) {
  Rows rows;
  // The whole line is searched, so a word that occurs only in the address matches as well. "(#"
  // marks a group header, which has no site to open.
  for (const std::string& line : lines)
    if (text_contains(line, word) && !(no_groups && text_contains(line, "(#")))
      rows.push_back(name_address_row(line, site_head, end));
  return rows;
}

// A search's rows, shown with the search word as the page text.
void show_found_sites(ChannelStep& step, const ListStep& def, const StepInput& in, Rows rows) {
  CutPage page;
  page.rows = std::move(rows);
  // Read from page.rows, since the rows parameter has just been moved from.
  page.found = !page.rows.empty();
  // The part of the entry after its head is the search word here, not an address.
  if (in.mode == channel_mode::open) page.fetched = entry_url(in.entry);
  show_page(step, def, page);
}

void directory_groups(ChannelStep& step, const StepInput&) {
  // The group list has to be shown before directory_group_sites can work: that step takes the
  // chosen group's text from the side entries and does not read the file again.
  show_group_list(step, 200, sitemap(step), group_entry, {}, group_hidden);
}

void directory_group_sites(ChannelStep& step, const StepInput& in) {
  // Row r of the group list is side entry r + 2, counted from 1.
  const std::optional<std::string> piece = chosen_side_entry(step, in.mode, 2);
  if (!piece) return;
  CutPage page;
  for (const std::string& line : lines_after_first(*piece))
    page.rows.push_back(name_address_row(line, site_head));
  show_page(step, group_sites, page);
}

// The directory is read again in every mode, so that Back to a search result shows it
// again instead of an empty list under a "no result" message.
void search_directory(ChannelStep& step, const StepInput& in) {
  show_found_sites(step, directory_search, in,
                   found_site_rows(text_split(sitemap(step), crlf), entry_url(in.entry),
                                   NameEnd::first_comma, true));
}

void visit_site(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The directory's addresses are its own, not a setting's: one without a host is invalid.
  const std::optional<std::string> address = browser_address_or_warn(*host, entry_url(in.entry));
  // A refused address was never opened, so it is no recent visit either.
  if (!address) return;
  // browser_address_or_warn has given its own warning when it returns nothing; an address that
  // passed it but lacks a host is warned about here.
  if (!address_has_host(*address)) {
    warn_invalid_address(*host);
    return;
  }
  host->open_address_in_browser(*address);
  record_opened_item(step, in);
}

void look_up_ip(ChannelStep& step, const StepInput& in) {
  // The list is told of the change before the fetch. Each later stage stops the step when the list
  // can't be changed or no page came.
  if (!step.change_list([](ListModel& model) { model.main_list_item_changed(); })) return;
  Fetch fetch;
  fetch.url =
      in.host + "/ips138.asp?ip=" + url_encode_keep_marks(entry_url(in.entry)) + "&action=2";
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return;
  if (!step.change_list([&](ListModel& model) { model.page_text = *page; })) return;
  const int heading = text_find(*page, "<h1>");
  // Without a heading nothing is cut or shown, though the page text has already been replaced.
  if (heading < 0) return;
  const int first = heading + 4;
  std::string result = cut_span(*page, first, text_find(*page, "如果您发现"));
  // "A >> B</li><li>C" becomes the three lines "A", "IP地址：B" and "C". The second mark consists of
  // tags, so it is replaced before html_to_text works on the markup.
  result = text_replace(result, " >> ", "\r\nIP地址：");
  result = text_replace(result, "</li><li>", "\r\n");
  html_to_text(result, 1);
  text_item_action(step, in.mode, result);
}

void blind_site_rows(ChannelStep& step, const StepInput& in) {
  const std::string text = blind_sites(step);
  CutPage page;
  for (const std::string& line : lines_after_first(text))
    page.rows.push_back(name_address_row(line, site_head, NameEnd::last_comma));
  // The whole file becomes the page text, in every mode.
  page.fetched = text;
  show_page(step, blind_site_list, page);
  (void)in;
}

void search_blind_sites(ChannelStep& step, const StepInput& in) {
  // NameEnd::last_comma is also what blind_site_rows passes, so a site has the same name in the
  // full list and in a search. Group headers are not filtered out here; only the first line is
  // left out.
  show_found_sites(step, blind_site_search, in,
                   found_site_rows(lines_after_first(blind_sites(step)), entry_url(in.entry),
                                   NameEnd::last_comma, false));
}

// The typed address as the browser gets it, or the warning and nothing.
std::optional<std::string> typed_address(ChannelHost& host, std::string_view typed) {
  // The size is in bytes: "ab" is refused at once, while three bytes or more go on to the address
  // check.
  if (typed.size() >= 3) return browser_address_or_warn(host, typed);
  warn_invalid_address(host);
  return std::nullopt;
}

void visit_typed_address(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // A refused address brings the question back, with the clipboard read anew as the suggestion;
  // only cancelling or an accepted address ends the loop.
  for (;;) {
    const std::optional<std::string> typed =
        host->input_text("网站地址：", "访问网站", host->clipboard_text());
    if (!typed) return;
    if (const std::optional<std::string> address = typed_address(*host, *typed)) {
      host->open_address_in_browser(*address);
      return;
    }
  }
}

void add_website(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  for (;;) {
    std::optional<std::string> name =
        host->input_text("网站名称(不填写将以网站地址做为民称)：", "添加网站", "");
    if (!name) return;
    const std::optional<std::string> typed = host->input_text("网站地址：", "添加网站", "");
    if (!typed) return;
    const std::optional<std::string> address = typed_address(*host, *typed);
    // Starts over from the name, which has to be typed again.
    if (!address) continue;
    // The fallback name is the address as checked, not as typed.
    if (name->empty()) name = address;
    step.change_list([&](ListModel& model) {
      // add_to_favourites_selected takes no arguments, so the entry and name of the new site are
      // put into the model first.
      model.current_entry = std::string(site_head) + *address;
      model.current_display_name = *name;
      host->add_to_favourites_selected();
    });
    return;
  }
}

constexpr StepDef directory_steps[] = {
    {.label = "[step1]", .run = directory_groups},
    {.label = "[step2]", .run = directory_group_sites},
    {.label = "[step4]", .run = visit_site},
    {.label = "[IPchaxun]", .run = look_up_ip},
    {.label = "[sousuo]", .run = search_directory},
};

constexpr StepDef blind_site_steps[] = {
    {.label = "[step1](", .run = blind_site_rows},
    {.label = "[step201]", .run = visit_typed_address},
    {.label = "[step202]", .run = add_website},
    {.label = "[sousuo]", .run = search_blind_sites},
};

// Only the directory names a host setting, the one look_up_ip needs; the favourites and recent
// views share one step table.
constexpr SiteDef sites[] = {
    {"网址大全", 1, "{1}", &site_setting::website_ip_lookup, directory_steps},
    {"盲人网站", 2, "{2}", nullptr, blind_site_steps},
    {"我的收藏", 100, "{100}", nullptr, website_view_steps},
    {"最近访问", 101, "{101}[", nullptr, website_view_steps},
};

}  // namespace

constinit const ChannelDef website_channel_def{category::website, sites, {}};

void website_channel(ChannelStep& step) {
  run_channel(website_channel_def, step);
}
