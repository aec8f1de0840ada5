// The second site's search side: the site home with its sort and delivery choices, a search
// list with the prices fetched beside it and the filter links of the result page, paging,
// buying an item in the browser and putting it into the cart.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/shopping/shopping_steps.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

using enum ListMenuItem;

// Head of a result row's entry; jd_search_list appends the link's href to it. As it ends in
// "http:", the href has to begin with "//" to make a full address, and "[step3]" sends an opened
// row to jd_buy.
constexpr std::string_view item_head = "‘10’【京东商城】!@@!$111${2}[step3]()http:";
constexpr int full_page = 29;  // a page of results holds 29 items when more follow

struct Choice {
  std::string_view text;
  int value;
};
// Listed in display order, while the number goes to the control along with its text: 价格 stands
// third but carries 1. jd_home selects the first entry.
constexpr Choice sorts[] = {
    {"相关度", 0}, {"销量", 3}, {"价格", 1}, {"评价数", 4}, {"上架时间", 5}};
constexpr Choice deliveries[] = {{"全部", 0}, {"京东配送", 1}, {"第三方配送", 2}};

// The row's name fills the first column and its columns array the other three, so columns[0] is
// the JD price and columns[2] the review count.
constexpr Column search_columns[] = {
    {"商品", 360}, {"京东价", 120}, {"市场价", 120}, {"评论数", 100}};
constexpr MenuCaption search_captions[] = {
    {ctrl_enter, "用户评价\tCtrl+Enter"},
    {ctrl_shift_enter, "将当前商品加入购物车\tCtrl+Shift+Enter"}};
constexpr MenuShown search_menu_before[] = {
    {open_with, false}, {delete_row, false}, {delete_all, false}};
constexpr MenuShown search_menu_after[] = {{details, true},    {copy_title, true},
                                           {copy_url, true},   {add_to_favourites, true},
                                           {ctrl_enter, true}, {ctrl_shift_enter, true}};
const ListStep search_list{
    .columns = search_columns,
    .header = Header::shown,
    .controls = {.main_list = Switch::on, .side_list = Switch::on, .clear_side_list = true},
    .verb = "购买",
    .captions = search_captions,
    .menu_before = search_menu_before,
    .menu_after = search_menu_after,
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The product id of an item address: between its last "/" and the next end marker.
std::string product_id(std::string_view address, std::string_view end) {
  // Positions count from 1 and a miss is negative. An address ending in "/12345.html" gives
  // "12345" with the end marker ".html", and also with ".htm", because the search for the marker
  // starts after the slash.
  const int slash = text_find_last(address, "/");
  if (slash < 0) return {};
  return cut_span(address, slash + 1, text_find(address, end, slash + 1));
}

// The prices of the rows, in the order of the request: JD price and market price.
void fill_prices(Rows& rows, std::string_view body) {
  // Each piece starts just behind the opening quote of a price, so the price runs from position 1
  // to the next quote. A piece starting 59.00","m":"99.00" fills the columns with "59.00 元" and
  // "99.00 元".
  const std::vector<std::string_view> pieces = pieces_after(body, "\"p\":\"");
  // Rows and prices are matched by index alone, so this has to run before paging rows are
  // appended. Rows beyond the last price keep their empty columns.
  for (size_t k = 0; k < rows.size() && k < pieces.size(); ++k) {
    const std::string_view piece = pieces[k];
    rows[k].columns[0] = cut_span(piece, 1, text_find(piece, "\"")) + " 元";
    rows[k].columns[1] = after_until(piece, "m\":\"", "\"") + " 元";
  }
}

struct SideRows {
  std::vector<std::string> entries, texts;
};

SideRows filter_rows(std::string_view page, const StepInput& in) {
  SideRows side;
  // Must outlive the loop, since the pieces are views into it. When either marker is missing it is
  // empty and no filter rows result.
  const std::string section = after_until(page, "<strong>商品筛选</strong>", "<div>更多选项");
  for (std::string_view piece : pieces_after(section, "<a href=\"search?")) {
    const int name = text_find(piece, "(this,'");
    // Links without the "(this,'" call have no name to show and are skipped before either vector
    // grows, which keeps entries and texts the same length.
    if (name < 0) continue;
    side.entries.push_back("{2}[step2]()" + in.host + "/Search?" +
                           cut_span(piece, 1, text_find(piece, "\"")));
    // The 7 is the length of "(this,'", so the name starts right behind the quote.
    side.texts.push_back(cut_span(piece, name + 7, text_find(piece, "'", name + 7)));
  }
  return side;
}

}  // namespace

void jd_home(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    clear_site_lists(model, *host);
    // Both boxes are emptied before they are filled, otherwise opening the home again would add
    // the choices a second time. The selection follows the filling because it refers to an item by
    // index.
    host->clear_items(HostControl::搜索站点);
    for (const Choice& c : sorts) host->add_item(HostControl::搜索站点, c.text, c.value);
    host->clear_items(HostControl::筛选框);
    for (const Choice& c : deliveries) host->add_item(HostControl::筛选框, c.text, c.value);
    host->set_current(HostControl::搜索站点, 0);
    host->set_current(HostControl::筛选框, 0);
    host->set_text(HostControl::搜索, "搜 索");
    host->set_text(HostControl::标签5, "排序");
    host->set_text(HostControl::标签6, "配送");
    for (HostControl c :
         {HostControl::用户名, HostControl::标签2, HostControl::搜索, HostControl::搜索站点,
          HostControl::标签5, HostControl::筛选框, HostControl::标签6})
      host->set_enabled(c, true);
    host->set_enabled(HostControl::地区框, false);
    host->set_enabled(HostControl::标签7, false);
    host->show_menu_item(album, false);
  });
}

void jd_search_list(ChannelStep& step, const StepInput& in) {
  std::optional<ListPage> page = read_step_page(step, in, utf8_entry_fetch);
  if (!page) return;
  // Built once and kept for later calls. Group 1 is the item's address, group 2 its name as HTML
  // and group 3 the review count.
  static const Pattern items(
      "<div class=\"p-name.+?href=\"(.+?)\".+?'\\)\">(.+?)</a.+?已有<a id=.+?\">(.+?)</a>");
  CutPage cut;
  std::string ids;
  for (const Pattern::Groups& g : items.all(page->text)) {
    std::string name = g[2];
    html_to_text(name, 0);
    // The plain text ends its line; a row's name does not.
    while (name.ends_with("\r\n")) name.resize(name.size() - 2);
    Row row{name, std::string(item_head) + g[1], {}, {"", "", g[3]}};
    // Collected in row order, which fill_prices depends on; two items give "J_11,J_22,".
    ids += "J_" + product_id(row.entry, ".html") + ",";
    cut.rows.push_back(std::move(row));
  }
  // Decided before paging rows are added, so that it reflects real items.
  cut.found = !cut.rows.empty();
  SideRows side;
  if (cut.found) {
    // The prices come from their own service, also when Back rebuilds the list.
    const std::optional<std::string> prices =
        fetch_page(step, site_fetch(site_setting::shopping2_price, "/prices/mgets?skuids=" + ids));
    // Without prices the step ends before show_page, so no list without prices is shown.
    if (!prices) return;
    fill_prices(cut.rows, *prices);
    side = filter_rows(page->text, in);
    // The page number is what follows the last "=" of the entry, so it must stay the last
    // parameter. An entry ending in "=3" on a full page gets links to pages 4 and 2; page 1 gets
    // no previous link.
    const double current = number_of(text_mid(in.entry, text_find_last(in.entry, "=") + 1));
    PageLinks links;
    // Counts the items alone, so it must come before append_paging_rows. The test is for equality:
    // a shorter page is taken as the last one.
    if (cut.rows.size() == full_page)
      links.next = link_for_page(in.entry, page_rule::equals, current + 1);
    if (number_at_least(current, 2))
      links.previous = link_for_page(in.entry, page_rule::equals, current - 1);
    append_paging_rows(cut.rows, links, 2, "step11");
  }
  // Moves the text away, so it has to stay behind filter_rows, the last reader of the page.
  if (page->fetched) cut.fetched = std::move(page->text);
  if (!show_page(step, search_list, cut)) return;
  ChannelHost* host = step.host();
  step.change_list([&](ListModel& model) {
    search_level(model, in);
    if (host == nullptr) return;
    // Replaced even when nothing was found, so filter links of an earlier search do not stay
    // behind. Texts and entries were collected in the same order, which ties a side row to its
    // link.
    host->row_array(RowArray::side_entries) = beside_rows(std::move(side.entries));
    for (const std::string& text : side.texts) host->add_item(HostControl::超级列表框2, text, 0);
  });
}

void jd_buy(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  // The address is checked before the list is touched; if it is not ready, nothing opens and
  // nothing is recorded.
  if (host == nullptr || check_address(step, entry_url(in.entry)) != AddressCheck::ready) return;
  step.change_list([&](ListModel&) {
    host->open_address_in_browser(entry_url(in.entry));
    record_item(*host, in.display_name, in.entry);
  });
}

void jd_cart(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string cart = shopping_setting(site_setting::shopping2_cart) +
                           "/InitCart.aspx?pid=" + product_id(entry_url(in.entry), ".htm") +
                           "&pcount=1&ptype=1";
  // The host comes from the cart setting and not from the item's entry, so that setting is named
  // for the check.
  if (check_address(step, cart, &site_setting::shopping2_cart) != AddressCheck::ready) return;
  step.change_list([&](ListModel& model) {
    model.main_list_item_changed();
    host->open_address_in_browser(cart);
    // The row's own entry, as the details and reviews record it.
    record_item(*host, in.display_name, model.current_entry);
  });
}

std::string page_above_zero(std::string_view typed) {
  // "3" is returned as typed, while "0" and "-2" become "1".
  return number_of(typed) > 0.0000001 ? std::string(typed) : std::string("1");
}

void jd_search_jump(ChannelStep& step, const StepInput& in) {
  // The step is const, so a copy carries the corrected page number. The rule is the one the paging
  // links of jd_search_list use, which keeps typed and linked pages in the same form.
  StepInput jump = in;
  jump.page_number = page_above_zero(in.page_number);
  jump_to_page(step, jump, page_rule::equals);
}
