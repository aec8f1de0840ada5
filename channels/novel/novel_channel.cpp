/*
 * Sends each novel entry to the code of its site and holds the helpers those sites share. The
 * entry's text carries a site mark such as "{5}" and a step label such as "[step3]("; the mark
 * selects a row of the site table, and the label a row of that site's steps, which names either a
 * function or a list description. novel_channel first takes a turn at the gate, so a caller that
 * gets none does no work. The helpers complete addresses, cut table cells, fill the category menu,
 * repeat a fetch after a warm-up and rebuild links for page jumps.
 */
#include "channels/novel/novel_channel.h"

#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/run_gate.h"
#include "channels/frame/text_item_action.h"
#include "channels/novel/novel_steps.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "platform/ui/ui.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"

namespace {

HostBox closed_question(std::string_view text) {
  return {.text = text,
          .title = "询问：",
          .icon = HostBox::Icon::question,
          .buttons = HostBox::Buttons::yes_no,
          .owned = false};
}

void woniu_closed(ChannelStep& step, const StepInput& in) {
  closed_site_question(step, in,
                       closed_question("“蜗牛电子书”站点已经关闭，是否需要删除当前项目。"));
}

void kenwen_closed(ChannelStep& step, const StepInput& in) {
  closed_site_question(step, in, closed_question("“啃文书库”站点已经关闭，是否需要删除当前项目。"));
}

// Site 8 asks nothing; a queue item of it fails as the closed sites' do.
void site_75_unavailable(ChannelStep& step, const StepInput& in) {
  // The comparison relies on the order of the channel_mode values: a mode added above
  // context_variant takes this branch too and gets the failure event in place of the message box.
  if (in.mode > channel_mode::context_variant) {
    step.send_feedback_event(feedback_label::queue_failed, in.mode);
    return;
  }
  if (ChannelHost* host = step.host())
    host->message_box({.text = "75小说网暂不可用。", .title = notice_title});
}

// 随梦小说网, its labels in the order they are tested.
constexpr StepDef suimeng_steps[] = {
    {.label = "[step1]", .run = suimeng_category_menu},
    {.label = "[step2](", .list = &suimeng_works_list},
    {.label = "[step5](", .run = page_jump_by_dash},
    {.label = "[step3](", .list = &suimeng_chapter_list},
    {.label = "zuopinjianjie", .run = suimeng_introduction},
    {.label = "[step8](", .run = suimeng_chapter},
    {.label = "[step4](", .list = &suimeng_search_results},
    {.label = "[step6]", .run = page_jump_by_equals},
    {.label = "[step206]", .run = novel_home_page},
};
// In each row of these tables either .list is set, for a step described by a ListStep, or .run,
// for one with a function of its own. A label written without "(" also matches entries that have
// one.
constexpr StepDef zhixuan_steps[] = {
    {.label = "[step1]", .run = zhixuan_category_menu},
    {.label = "[step2](", .list = &zhixuan_works_list},
    {.label = "[step6]", .run = zhixuan_page_jump},
    {.label = "zuopinjianjie", .run = zhixuan_introduction},
    {.label = "[step3]", .list = &zhixuan_download_list},
    {.label = "[step5]", .run = novel_download_link},
    {.label = "[sousuo]", .list = &zhixuan_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// The search entry is found by its address, not by a step label.
constexpr StepDef qishu_steps[] = {
    {.label = "[step1]", .run = qishu_category_menu},
    {.label = "[step2](", .list = &qishu_works_list},
    {.label = "[step5]", .run = qishu_works_jump},
    {.label = "zuopinjianjie", .run = qishu_introduction},
    {.label = "[step3]", .run = qishu_download},
    {.label = "/search", .list = &qishu_search_results, .ignore_case = true},
    {.label = "[step6]", .run = qishu_search_jump},
    {.label = "[step206]", .run = novel_home_page},
};
// The search results page through "[step6]" of site 1, named by .jump_site in
// dajia_search_results, so this table has no such row. Changing that label in site 1's table would
// break paging here.
constexpr StepDef dajia_steps[] = {
    {.label = "[step1]", .run = dajia_category_menu},
    {.label = "[step2](", .list = &dajia_works_list},
    {.label = "[step5]", .run = dajia_works_jump},
    {.label = "zuopinjianjie", .run = dajia_introduction},
    {.label = "[step3](", .list = &dajia_chapter_list},
    {.label = "[step8](", .run = dajia_chapter},
    {.label = "[step4](", .list = &dajia_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// Step numbers mean something only within their site: "[step5](" is a page jump at site 1 but a
// download list here, and "[step6](" opens a download link.
constexpr StepDef xunshu_steps[] = {
    {.label = "[step1]", .run = xunshu_category_menu},
    {.label = "[step2](", .list = &xunshu_works_list},
    {.label = "zuopinjianjie", .run = xunshu_introduction},
    {.label = "[step3](", .list = &xunshu_chapter_list},
    {.label = "[step8](", .run = xunshu_chapter},
    {.label = "[step4](", .list = &xunshu_search_results, .ignore_case = true},
    {.label = "[step5](", .list = &xunshu_download_list},
    {.label = "[step6](", .run = novel_download_link},
    {.label = "[step206]", .run = novel_home_page},
};
// The search is "[step7](" here, not "[step4](" as at several other sites. Labels are part of the
// entries, so a changed label must also change wherever such entries are written.
constexpr StepDef sixteen_k_steps[] = {
    {.label = "[step1]", .run = sixteen_k_category_menu},
    {.label = "[step2](", .list = &sixteen_k_works_list},
    {.label = "zuopinjianjie", .run = sixteen_k_introduction},
    {.label = "[step3](", .list = &sixteen_k_chapter_list},
    {.label = "[step5](", .list = &sixteen_k_download_list},
    {.label = "[step6](", .run = novel_download_link},
    {.label = "[step8](", .run = sixteen_k_chapter},
    {.label = "[step7](", .list = &sixteen_k_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// Its TXT rows are site 6's.
constexpr StepDef shuhaha_steps[] = {
    {.label = "[step1]", .run = shuhaha_category_menu},
    {.label = "[step2](", .list = &shuhaha_works_list},
    {.label = "zuopinjianjie", .run = shuhaha_introduction},
    {.label = "[step3](", .list = &shuhaha_chapter_list},
    {.label = "[step8]", .run = shuhaha_chapter},
    {.label = "[step4]", .list = &shuhaha_download_list},
    {.label = "[sousuo](", .list = &shuhaha_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// As at site 5, the search results use the "[step6]" jump of site 1; only the works list has a
// jump of its own, "[step5](".
constexpr StepDef kuaiyan_steps[] = {
    {.label = "[step1]", .run = kuaiyan_category_menu},
    {.label = "[step2](", .list = &kuaiyan_works_list},
    {.label = "[step5](", .run = kuaiyan_works_jump},
    {.label = "zuopinjianjie", .run = kuaiyan_introduction},
    {.label = "[step3](", .list = &kuaiyan_chapter_list},
    {.label = "[step8](", .run = kuaiyan_chapter},
    {.label = "[step4](", .list = &kuaiyan_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// The closing bracket in the labels matters: without it "[step3" would also be found in
// "[step31]", and a page jump could be taken for a chapter list.
constexpr StepDef xundu_steps[] = {
    {.label = "[step1]", .run = xundu_category_menu},
    {.label = "[step2](", .list = &xundu_works_list},
    {.label = "[step31]", .run = xundu_works_jump},
    {.label = "[step3](", .list = &xundu_chapter_list},
    {.label = "[step8]", .run = xundu_chapter},
    {.label = "[step4](", .list = &xundu_search_results, .ignore_case = true},
    {.label = "[step206]", .run = novel_home_page},
};
// The views: the list, then the search.
constexpr StepDef view_steps[] = {
    {.label = "[step1](", .run = novel_saved_list},
    {.label = "[step2]", .run = novel_saved_search},
};
// Any step of a closed site: its head holds the site mark.
constexpr StepDef woniu_steps[] = {{.label = "{4}", .run = woniu_closed}};
constexpr StepDef kenwen_steps[] = {{.label = "{7}", .run = kenwen_closed}};
constexpr StepDef site_75_steps[] = {{.label = "{8}", .run = site_75_unavailable}};

// The braces keep the marks apart, so "{1}" is not found in "{10}" or "{13}". A site's number must
// equal the one in its mark, because novel_category_menu builds the mark from the number. The
// closed sites and the two views have no host setting. A new site needs a row here and its number
// in dispatch.
constexpr SiteDef sites[] = {
    {"16K小说网", 6, "{6}", &site_setting::novel_16k, sixteen_k_steps},
    {"书哈哈小说网", 11, "{11}", &site_setting::novel_shuhaha, shuhaha_steps},
    {"快眼看书", 10, "{10}", &site_setting::novel_kuaiyan, kuaiyan_steps},
    {"迅读网", 13, "{13}", &site_setting::novel_xundu, xundu_steps},
    {"寻书网", 9, "{9}", &site_setting::novel_xunshu, xunshu_steps},
    {"随梦小说网", 1, "{1}", &site_setting::novel_suimeng, suimeng_steps},
    {"奇书网", 3, "{3}", &site_setting::novel_qishu, qishu_steps},
    {"知轩藏书", 12, "{12}", &site_setting::novel_zhixuan, zhixuan_steps},
    {"大家读书", 5, "{5}", &site_setting::novel_dajia, dajia_steps},
    {"我的书架", 100, "{100}[", nullptr, view_steps},
    {"最近阅读", 101, "{101}[", nullptr, view_steps},
    {"", 4, "{4}", nullptr, woniu_steps},
    {"", 7, "{7}", nullptr, kenwen_steps},
    {"", 8, "{8}", nullptr, site_75_steps},
};

// The order in which the site marks are tested.
constexpr int dispatch[] = {1, 12, 3, 4, 5, 6, 7, 11, 8, 9, 13, 10, 100, 101};

}  // namespace

constinit const ChannelDef novel_channel_def{category::novel, sites, dispatch};

void novel_channel(ChannelStep& step) {
  // The list worker, the user-interface thread and the save queue's threads all run the
  // channel over the one list state.
  static RunGate runs;
  // The turn is a local that lives until the function returns, so run_channel runs wholly within
  // it. Dropping the variable would end the turn before the channel starts.
  const std::optional<RunGate::Turn> turn = runs.enter(step, platform::ui::run_without_input);
  if (!turn) return;
  run_channel(novel_channel_def, step);
}

void select_last_read_chapter(ListModel& model) {
  ModelRows rows(model);
  ListPlace place{model.current_entry, model.last_list_link, rows};
  // The bookmark gets a fresh ItemState, so nothing from the host's item state enters this call;
  // the place it works on comes from the model alone.
  novel_bookmark(ItemState{}, place, 1);
}

// Only an address that starts with "/" gets the host, so "/book/1.html" is completed and a full
// address stays as it is. The host must not end in "/", or the result would have two.
std::string site_url(const StepInput& in, std::string_view address) {
  return address.starts_with("/") ? in.host + std::string(address) : std::string(address);
}

// The address is completed after entry_fetch has filled the rest, so whatever else that call sets
// is kept.
Fetch site_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.url = site_url(in, fetch.url);
  return fetch;
}

Fetch site_fetch_utf8(const StepInput& in) {
  Fetch fetch = site_fetch(in);
  fetch.charset = Charset::utf8;
  return fetch;
}

// Walks the cells in page order: link and name, author, size, then update time and status. Each
// search starts where the last cell began, and a missing marker ends the walk with the cells found
// so far, so a short row still gives its name and link.
WorkCells work_cells(std::string_view piece, std::string_view link_end,
                     std::string_view author_marker, std::string_view size_marker) {
  WorkCells w;
  w.link = text_before(piece, link_end);
  w.name = cut_span(piece, past_marker(text_find(piece, "\">"), "\">"), text_find(piece, "</a>"));
  const int author = text_find(piece, author_marker);
  if (author < 0) return w;
  // The cell starts 5 characters after the start of the author marker, whatever the marker's
  // length; that is the length of odd">. The size cell below uses 6 in the same way, for even">.
  int at = author + 5;
  w.author = cut_span(piece, at, text_find(piece, "</td>", at));
  const int size = text_find(piece, size_marker, at);
  if (size < 0) return w;
  at = size + 6;
  w.size = cut_span(piece, at, text_find(piece, "</td>", at));
  // Both cells have the same marker, so only their order tells them apart: the first after the
  // size is the update time, the second the status.
  for (std::string* cell : {&w.updated, &w.status}) {
    const int centre = text_find(piece, "center\">", at);
    if (centre < 0) return w;
    at = centre + 8;
    *cell = cut_span(piece, at, text_find(piece, "</td>", at));
  }
  return w;
}

// The middle folder is the id without its last three digits, or "0" for ids of up to three:
// "12345" goes to "12/12345/" and "987" to "0/987/".
std::string id_folder(const SiteHost& site, std::string_view path, std::string_view id) {
  const int size = static_cast<int>(id.size());
  return site + path + (size <= 3 ? "0" : text_left(id, size - 3)) + "/" + std::string(id) + "/";
}

// A site without search kinds gets both search controls disabled, and the choices of the site
// before stay in the box unseen to use. The captions and the menu page are set in either case.
void novel_category_menu(ChannelStep& step, const StepInput& in, std::span<const SearchKind> kinds,
                         std::span<const MenuCaption> captions) {
  if (ChannelHost* host = step.host()) {
    if (!kinds.empty()) {
      // The box is emptied first, or the kinds of the site shown before would stay in front of
      // these and the first one selected would be theirs.
      host->clear_items(HostControl::搜索站点);
      for (const SearchKind& kind : kinds)
        host->add_item(HostControl::搜索站点, kind.name, kind.value);
      host->set_current(HostControl::搜索站点, 0);
    }
    for (HostControl c : {HostControl::搜索站点, HostControl::标签5})
      host->set_enabled(c, !kinds.empty());
    for (const MenuCaption& c : captions) host->set_menu_caption(c.item, c.caption);
  }
  show_menu_items(step, novel_menu::all_hidden);
  // The mark and label built here lead back into this file's tables: site 5 gives "{5}[step2]()",
  // which matches "[step2](" in dajia_steps.
  show_static_menu_page(step, in, "‘8’{" + std::to_string(in.site) + "}[step2]()");
}

void novel_home_page(ChannelStep& step, const StepInput& in) {
  open_site_page(step, in.host + "/", in.host_key);
}

void novel_introduction_action(ChannelStep& step, int mode, std::string& text) {
  text_item_action(step, mode, text);
}

// Makes one request if the marker is there at once and three if it is not. An empty result means
// that a request failed.
std::optional<std::string> fetch_after_warm_up(ChannelStep& step, const Fetch& fetch,
                                               const std::string& warm_up_url,
                                               std::string_view marker, bool ignore_case) {
  std::optional<std::string> page = fetch_page(step, fetch);
  // A failed first fetch returns here as well, so the warm-up is tried only for a page that came
  // without its content.
  if (!page || text_contains(*page, marker, ignore_case)) return page;
  Fetch warm_up;
  warm_up.url = warm_up_url;
  if (!fetch_page(step, warm_up)) return std::nullopt;
  // The second page is returned without another look for the marker, so the caller can still get a
  // page that lacks it.
  return fetch_page(step, fetch);
}

// The link may be a path on the site, so site_url completes it before the page is opened.
void novel_download_link(ChannelStep& step, const StepInput& in) {
  open_site_page(step, site_url(in, entry_url(in.entry)), in.host_key);
}

// The new link is built from last_list_link, not from the chosen entry, so the jump stays in the
// list last shown. The rebuild function supplies the site's own page rule.
void novel_page_jump(ChannelStep& step, const StepInput& in,
                     std::string (*rebuild)(std::string_view link, std::string_view number)) {
  // The follow-up starts only after change_list has succeeded, because it opens the entry that was
  // just stored; started earlier, it could open the old one.
  if (step.change_list([&](ListModel& model) {
        model.current_entry = rebuild(model.last_list_link, in.page_number);
      }))
    step.start_follow_up(in.category, channel_mode::open);
}
