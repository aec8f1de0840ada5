// The first site's search side: the site home with its search controls, a search list in
// either of the site's two page forms with its related searches and paging rows, the page
// jump, buying an item in the browser and talking to its seller.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/shopping/shopping_steps.h"
#include "core/escapes.h"
#include "core/html_text.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/static_menu.h"
#include "core/text.h"
#include "userlists/recent_lists.h"

namespace {

using enum ListMenuItem;

// Stands in front of each item address in both page forms. ‘10’ is the shopping category's number,
// {1} the site and [step3] the step label; the address is appended straight after the empty
// parentheses.
constexpr std::string_view item_head = "‘10’【淘宝】!@@!$111${1}[step3]()";
// Tells the two page forms apart: taobao_search_rows picks the parser by its presence, and
// html_rows cuts the page into one piece an item at it.
constexpr std::string_view html_item = "<h3 class=\"summary\">";
constexpr std::string_view offset_key = "&s=";
constexpr PageRule offset_rule{offset_key, ""};
// The first page is at s=0, so page 2 is at s=44 and page 3 at s=88. The paging rows and the page
// jump share this number.
constexpr int page_size = 44;  // items a page; the offset counts items

// A search entry picks its scope part by combo position, so this order has to stay that of
// scope_parts in the search table: position 1, 天猫, gives &tab=mall.
constexpr std::string_view scopes[] = {"所有", "天猫", "二手"};
constexpr std::string_view sorts[] = {"综合",         "人气从高到低", "信用从高到低",
                                      "销量从高到低", "最新发布",     "价格从低到高",
                                      "价格从高到低", "总价从低到高", "总价从高到低"};

// The row's name fills the first column and its columns vector the other four, so both parsers
// must give price, sales, seller and region in this order.
constexpr Column search_columns[] = {
    {"商品", 360}, {"价格", 150}, {"销售状况", 200}, {"卖家", 200}, {"地区", 120}};
constexpr MenuCaption search_captions[] = {
    {ctrl_enter, "用户评价\tCtrl+Enter"},
    {ctrl_shift_enter, "通过阿里旺旺与卖家交谈\tCtrl+Shift+Enter"},
    {album, "打开当前商品所在店铺(&S)"}};
constexpr MenuShown search_menu_before[] = {
    {open_with, false}, {delete_row, false}, {delete_all, false}};
constexpr MenuShown search_menu_after[] = {
    {details, true}, {copy_title, true}, {copy_url, true},        {add_to_favourites, true},
    {album, true},   {ctrl_enter, true}, {ctrl_shift_enter, true}};

constexpr RowArray shop_and_chat[] = {RowArray::links, RowArray::aux_texts};

// This step asks for the side list to be cleared, which is why taobao_search_list fills in the
// related searches only after show_page has returned.
const ListStep search_list{
    .columns = search_columns,
    .header = Header::shown,
    .controls = {.main_list = Switch::on, .clear_side_list = true},
    .verb = "购买",
    .captions = search_captions,
    .menu_before = search_menu_before,
    .menu_after = search_menu_after,
    .beside = shop_and_chat,
    .message = " 抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。",
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

std::string without_blanks(std::string_view text) {
  return text_replace(text, " ", "");
}

// The seller column: Tmall items (their entry holds the Tmall host) are marked as such.
std::string seller_text(std::string_view entry, std::string_view seller, std::string_view tmall) {
  // An empty host setting marks no item; it is tested first so that an empty string is never
  // searched for.
  if (!tmall.empty() && text_contains(entry, tmall)) return "天猫 - " + std::string(seller);
  return std::string(seller);
}
std::string tmall_host() {
  return shopping_setting(site_setting::shopping1_tmall).name();
}

// The tail of the list link between its scope key and its offset, for related searches.
std::string query_tail(std::string_view link) {
  // For "/search?q=x&tab=all&sort=default&bcoffset=1&s=44" the result is
  // "&tab=all&sort=default&bcoffset=1". The last "&s=" is used because the offset ends the link. A
  // link with no "&tab=" gives an empty tail.
  const int tab = text_find(link, "&tab=");
  const int offset = text_find_last(link, offset_key);
  return tab < 0 ? std::string() : cut_span(link, tab, offset);
}

// Works on a GBK copy of the page with the escaped "=" and "&" restored. The items are taken with
// one regular expression and not a JSON parser, so the result depends on the fields standing in
// the page in the order the expression names them.
void json_rows(std::string_view fetched, const StepInput& in, SearchPage& out) {
  std::string page = utf8_to_gbk(fetched);
  page = text_replace(page, "\\u003d", "=");
  page = text_replace(page, "\\u0026", "&");
  // The expression needs at least one character in each value. With an empty count it would run
  // past the closing quote and capture the text up to the next one, so an empty count becomes 0
  // first.
  page = text_replace(page, "comment_count\":\"\"", "comment_count\":\"0\"");
  // Groups 1 to 9 are title, item address, price, region, sales, comment count, user number,
  // seller name and shop link. Group 7 is matched but not used.
  static const Pattern items(
      "raw_title\":\"(.+?)\",.+?detail_url\":\"(.+?)\".+?view_price\":\"(.+?)\".+?item_loc\":\"("
      ".+?)\".+?view_sales\":\"(.+?)\".+?comment_count\":\"(.+?)\".+?user_id\":\"(.+?)\".+?"
      "nick\":\"(.+?)\".+?shopLink\":\"(.+?)\"",
      true);
  // The settings are read once for the page, not once a row.
  const std::string chat_head =
      shopping_setting(site_setting::shopping1_chat) +
      "/getcid.aw?spm=a230r.1.14.7.6QSNZ1&v=3&site=cntaobao&groupid=0&s=1&fromid=cntaobao&uid=";
  const std::string tmall = tmall_host();
  for (const Pattern::Groups& g : items.all(page)) {
    Row row{g[1], std::string(item_head) + "http:" + text_replace(g[2], "https:", "")};
    row.columns = {g[3] + " 元", g[5] + "," + g[6] + "条评价", seller_text(row.entry, g[8], tmall),
                   g[4]};
    row.beside = {{RowArray::links, "http:" + g[9]}, {RowArray::aux_texts, chat_head + g[8]}};
    out.rows.push_back(std::move(row));
  }
  out.found = !out.rows.empty();
  // Without items the related searches are not read, and taobao_search_rows adds no paging rows.
  if (!out.found) return;
  static const Pattern related("query\":\"(.+?)\",\"text\":\"(.+?)\"");
  const std::string head = "{1}[step2]()" + in.host + "/search?q=";
  // A related search keeps the scope, sort and region of the present one but starts again at
  // offset 0.
  const std::string tail = query_tail(in.entry) + "&s=0";
  for (const Pattern::Groups& g : related.all(page)) {
    out.side_entries.push_back(head + g[1] + tail);
    out.side_texts.push_back(g[2]);
  }
}

// What the rows of a page of the site's own lists read from the settings, once a page.
struct HtmlHosts {
  std::string tmall = tmall_host();
  // With the opening quote and the closing slash in the marker, html_row finds only a link that
  // begins with the shop address.
  std::string shop_marker = "href=\"" + shopping_setting(site_setting::shopping1_shop) + "/";
  SiteHost web = shopping_setting(site_setting::shopping1_web);
};

// Reads one item from the text behind its html_item mark. A field whose left mark is missing
// becomes empty text and the row is kept, so the later columns stay in their places.
Row html_row(std::string_view piece, const HtmlHosts& hosts) {
  const int href = text_find(piece, "href=\"");
  const std::string link = href < 0 ? std::string() : after_until(piece, "href=\"", "\"");
  // The title is looked for from the link onwards, so a title attribute in front of the link is
  // not taken for the item's name.
  std::string name = href < 0 ? std::string() : after_until(piece, "title=\"", "\"", href);
  const int service = text_find(piece, "<span class=\"icon-pit icon-service-duliang");
  if (service > 0) {
    // The cut starts at the span tag itself, so html_to_text has a whole tag to remove. The last
    // two bytes of what remains are dropped before the mark is put in parentheses after the name.
    std::string mark = cut_span(piece, service, text_find(piece, "</span>", service));
    html_to_text(mark, 0);
    mark = text_left(mark, static_cast<int>(mark.size()) - 2);
    name += "(" + mark + ")";
  }
  Row row{name, std::string(item_head) + link};

  // The price stands either in a strong element or behind the currency sign, where two blanks end
  // it.
  std::string price = text_contains(piece, "<strong>") ? after_until(piece, "<strong>", "</strong>")
                                                       : after_until(piece, "<i>￥</i>", "  ");
  std::string sales;
  const int dealing = text_find(piece, "col dealing");
  const int div = dealing < 0 ? -1 : text_find(piece, "<div>", dealing);
  if (div > 0) {
    // 5 is the length of "<div>", so from is the first character of the sales text.
    const int from = div + 5;
    const std::string deal = without_blanks(cut_span(piece, from, text_find(piece, "</div", from)));
    // A sales text of "30人付款" with a comment link "12条评价" gives "30人付款,12条评价"; without a count it
    // gives "30人付款,0条评价".
    sales = text_contains(piece, "count\">")
                ? deal + "," + after_until(piece, "_blank\">", "</a>", from)
                : deal + ",0条评价";
  } else {
    sales = ",0条评价";
  }

  const int shop_at = text_find(piece, hosts.shop_marker);
  std::string shop, seller;
  if (shop_at > 0) {
    // The marker begins at href=, so searching again from shop_at reads the whole link, host
    // included.
    shop = after_until(piece, "href=\"", "\"", shop_at);
    seller = without_blanks(after_until(piece, "\">", "</a>", shop_at));
  }
  // Pushed even when no shop was found, so that each row built here carries both arrays named in
  // shop_and_chat.
  row.beside.push_back({RowArray::links, shop});

  const int loc = text_find(piece, "seller-loc");
  const std::string region = loc < 0 ? std::string() : after_until(piece, "\">", "</span>", loc);
  row.columns = {price + " 元", sales, seller_text(row.entry, seller, hosts.tmall), region};

  row.beside.push_back({RowArray::aux_texts, hosts.web +
                                                 "/webww/?spm=a230r.1.14.139.e0ligs&ver=1&touid="
                                                 "cntaobao" +
                                                 after_until(piece, "data-nick=\"", "\"") +
                                                 "&siteid=cntaobao&status=2&portalId=&gid=" +
                                                 after_until(piece, "data-item=\"", "\"") +
                                                 "&itemsId="});
  return row;
}

void html_rows(std::string_view page, const StepInput& in, SearchPage& out) {
  const HtmlHosts hosts;
  for (std::string_view piece : pieces_after(page, html_item))
    out.rows.push_back(html_row(piece, hosts));
  // This function is called only for a page that holds an item mark, so the page counts as found
  // without a look at the rows.
  out.found = true;
  const std::string head = "{1}[step2]()" + in.host;
  for (std::string_view piece : pieces_after(page, "<a trace=\"relatedSearch\" href=\"")) {
    const int close = text_find(piece, "\">");
    if (close < 0) continue;
    out.side_entries.push_back(
        head + std::string(piece.substr(0, static_cast<size_t>(close) - 1)) +
        "&style=list&p=detail&cd=false&nouniq=true&promote=0&bcoffset=1&s=0");
    out.side_texts.push_back(after_until(piece, "\">", "</a>"));
  }
}

PageLinks offset_paging(std::string_view, const StepInput& in) {
  return page_links(in.entry, offset_rule, true, page_size, 0);
}

}  // namespace

// The right mark is searched for only behind the left one, so an earlier copy of it does no harm:
// in `"a" t="b"` the marks `t="` and `"` give b. A left mark that is not found gives an empty
// string.
std::string after_until(std::string_view text, std::string_view left, std::string_view right,
                        int start, bool ignore_case) {
  const int at = text_find(text, left, start, ignore_case);
  if (at < 0) return {};
  const int from = at + static_cast<int>(left.size());
  return cut_span(text, from, text_find(text, right, from));
}

// {"a", "b"} becomes {"", "a", "b"}, so row 1 reads element 2, which is "b". An empty list still
// gets its one leading element.
std::vector<std::string> beside_rows(std::vector<std::string> items) {
  items.insert(items.begin(), std::string());  // row r is element r + 1
  return items;
}

// The selected row is tried first, so when the same entry stands in several rows the selected one
// wins over the first. The result is -1 when no row holds the entry.
int row_of_entry(ListModel& model, std::string_view entry) {
  const std::vector<std::string>& entries = model.row_entries();
  const int selected = model.view().selected_row();
  if (selected >= 0 && selected < static_cast<int>(entries.size()) &&
      entries[static_cast<size_t>(selected)] == entry)
    return selected;
  for (size_t r = 0; r < entries.size(); ++r)
    if (entries[r] == entry) return static_cast<int>(r);
  return -1;
}

// Applies only to a newly opened search; a paging row or another mode leaves the level as it is,
// and an empty history has no top to change.
void search_level(ListModel& model, const StepInput& in) {
  // A search pushes its level with the first row and no name, unlike the frame's pages.
  if (in.mode == channel_mode::open && in.display_name != page_row_name && !model.history.empty()) {
    model.history.top().selection = 0;
    model.history.top().display_name.clear();
  }
}

// The side list and its entries array are emptied together, since entries left behind would be
// read for the rows of the next list.
void clear_site_lists(ListModel& model, ChannelHost& host) {
  model.remove_all_list_rows();
  host.clear_items(HostControl::超级列表框2);
  host.row_array(RowArray::side_entries).clear();
  host.set_enabled(HostControl::超级列表框1, false);
  host.set_enabled(HostControl::超级列表框2, false);
}

// Sets the access time that taobao_buy reads back right after this call, so the two must stay in
// this order.
void record_item(ChannelHost& host, std::string_view name, std::string_view entry) {
  ItemState& items = host.item_state();
  items.opened_item_line = queue_line(name, entry);
  items.access_time_text = access_time_now();
  record_recent_item(items, item_kind::opened, entry);
  touch_favourite_item(items, item_kind::opened, entry);
}

SearchPage taobao_search_rows(std::string_view page, const StepInput& in) {
  SearchPage out;
  if (text_contains(page, html_item))
    html_rows(page, in, out);
  else
    json_rows(page, in, out);
  if (out.found) {
    PageLinks links = offset_paging(page, in);
    append_paging_rows(out.rows, links, 1, "step11");
  }
  return out;
}

// The menu file is read before change_list, so the callback only updates controls. Each combo is
// cleared before it is filled, or a second visit would double its items, and its first item is
// selected after that.
void taobao_home(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string regions =
      static_menu_section(read_data_file(step, data_file::menus), "‘10’{1}[diqu]()");
  step.change_list([&](ListModel& model) {
    clear_site_lists(model, *host);
    host->clear_items(HostControl::搜索站点);
    for (size_t k = 0; k < std::size(scopes); ++k)
      host->add_item(HostControl::搜索站点, scopes[k], static_cast<int>(k) + 1);
    host->set_current(HostControl::搜索站点, 0);
    host->clear_items(HostControl::地区框);
    // Region items all get the value 0, because a search entry is built from the region's position
    // or text and not from its value.
    for (const std::string& line : text_split(regions, "\r\n"))
      host->add_item(HostControl::地区框, line, 0);
    host->clear_items(HostControl::筛选框);
    for (size_t k = 0; k < std::size(sorts); ++k)
      host->add_item(HostControl::筛选框, sorts[k], static_cast<int>(k) + 1);
    host->set_current(HostControl::筛选框, 0);
    host->set_current(HostControl::地区框, 0);
    host->set_text(HostControl::搜索, "搜 索");
    host->set_text(HostControl::标签5, "站点");
    host->set_text(HostControl::标签6, "排序");
    host->set_text(HostControl::标签7, "地区");
    for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索,
                          HostControl::搜索站点, HostControl::标签5, HostControl::筛选框,
                          HostControl::标签6, HostControl::地区框, HostControl::标签7})
      host->set_enabled(c, true);
  });
}

// Parses the page, shows the rows through show_page, then sets the history level and the side
// list. When show_page returns false nothing after it runs, so the side list is filled only for a
// page that is on show.
void taobao_search_list(ChannelStep& step, const StepInput& in) {
  std::optional<ListPage> page = read_step_page(step, in, entry_fetch);
  if (!page) return;
  SearchPage found = taobao_search_rows(page->text, in);
  CutPage cut;
  cut.rows = std::move(found.rows);
  cut.found = found.found;
  // The text is moved away only after taobao_search_rows has read it, and only a page fetched in
  // this run is passed on.
  if (page->fetched) cut.fetched = std::move(page->text);
  if (!show_page(step, search_list, cut)) return;
  ChannelHost* host = step.host();
  step.change_list([&](ListModel& model) {
    search_level(model, in);
    if (host == nullptr) return;
    if (!found.found) return;
    host->row_array(RowArray::side_entries) = beside_rows(std::move(found.side_entries));
    for (const std::string& text : found.side_texts)
      host->add_item(HostControl::超级列表框2, text, 0);
    // side_texts can still be tested here because only side_entries was moved from.
    host->set_enabled(HostControl::超级列表框2, !found.side_texts.empty());
  });
}

void taobao_search_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, offset_rule, page_size);
}

// Nothing is opened or recorded unless check_address reports the address as ready. The selected
// row is noted before the browser is opened and the item recorded, and the cell update uses that
// number.
void taobao_buy(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr || check_address(step, entry_url(in.entry)) != AddressCheck::ready) return;
  step.change_list([&](ListModel& model) {
    const int row = model.view().selected_row();
    host->open_address_in_browser(entry_url(in.entry));
    record_item(*host, in.display_name, in.entry);
    const std::string& time = host->item_state().access_time_text;
    const int columns = model.view().column_count();
    // Only a 检索框 value of 100 or more, a view site, has its last column rewritten with the new
    // access time; a missing selection or a list without columns is skipped.
    if (host->value(HostControl::检索框) > 99 && row >= 0 && columns > 0)
      model.view().set_cell(row, columns - 1, "刚刚(" + time + ")");
  });
}

// Opens the address that the parsers stored beside the row in aux_texts. An empty one opens
// nothing.
void taobao_seller_chat(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    model.main_list_item_changed();
    const std::string chat = beside_row(*host, RowArray::aux_texts, model.view().selected_row());
    if (!chat.empty()) host->open_address_in_browser(chat);
  });
}
