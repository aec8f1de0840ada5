/*
 * Leads from fixed categories through subcategories and guide lists, or from a search, to a guide
 * shown as a list of its sections, and then to the text of one section or of the whole guide. Row
 * entries carry the next step's label and the address. The section texts travel differently:
 * opening a guide stores its pieces in the host's side entries, and the two reading steps take
 * them from there without fetching again. A guide must therefore have been listed before either
 * can give text, and row n of that list must stay matched to piece n + 1.
 */
#include "channels/reference/howto.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/text_item_action.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// Begins a block of guide text. blocks splits on it, and guide_pieces puts it before the preface
// so that the preface passes through the same cut.
constexpr std::string_view text_block = "<div class=\"content-list-text\">";

// The number goes into the list address: 10 gives "/list/10?type=1&pn=0".
constexpr std::pair<std::string_view, int> categories[] = {
    {"美食/营养", 1},   {"游戏/数码", 10}, {"手工/爱好", 37}, {"生活/家居", 50},
    {"健康/养生", 73},  {"运动/户外", 86}, {"职场/理财", 93}, {"情感/交际", 101},
    {"母婴/教育", 108}, {"时尚/美容", 123}};
constexpr std::pair<std::string_view, int> scopes[] = {
    {"全部经验", 0}, {"优秀经验", 1}, {"原创经验", 7}, {"视频经验", 4}};

constexpr Column category_column[] = {{"", 150}};
constexpr MenuCaption setup_captions[] = {{ListMenuItem::open_with, "阅读方式(&H)"},
                                          {ListMenuItem::copy_title, "复制项目标题"}};
constexpr ListStep category_page{
    .columns = category_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on, .search_site = Switch::on},
    .verb = "打开",
    .captions = setup_captions,
    .menu_before = setup_menu_hidden,
    .ending = Ending::mode2_only,
};

void setup(ChannelStep& step, const StepInput& in) {
  if (ChannelHost* host = step.host()) {
    // Emptied first, so that running the set-up again does not double the scopes.
    host->clear_items(HostControl::搜索站点);
    for (const auto& [text, value] : scopes) host->add_item(HostControl::搜索站点, text, value);
    host->set_current(HostControl::搜索站点, 0);
    host->set_text(HostControl::标签2, "输入搜索内容");
    host->set_text(HostControl::标签5, "搜索范围");
    host->set_text(HostControl::搜索, "搜索");
    set_enabled(*host, search_controls, true);
    host->load_search_history("jingyan");
  }
  // The category rows are built from the table, with no fetch, and whether or not there is a host.
  CutPage page;
  for (const auto& [name, n] : categories)
    page.rows.push_back(
        {std::string(name),
         "{4}[fenlei]()" + site_address(in, "/list/" + std::to_string(n) + "?type=1&pn=0")});
  show_page(step, category_page, page);
}

Rows parse_subcategories(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "m-rnd\">\n<a href=\"")) {
    // A piece starts with the path itself. In "/list/2\">早餐</a>" the mark is found at 8, so the
    // path is the 7 characters before it and the name starts at 10.
    const int g = text_find(piece, "\">");
    const std::string path = g > 0 ? text_left(piece, g - 1) : std::string();
    std::string name = g > 0 ? cut_span(piece, g + 2, text_find(piece, "</a>", g + 2)) : "";
    // A name with markup inside is turned into plain text and then loses its last two bytes; one
    // shorter than that becomes empty, as the subtraction would otherwise wrap around.
    if (text_contains(name, "<")) {
      html_to_text(name, 0);
      name.resize(name.size() >= 2 ? name.size() - 2 : 0);
    }
    rows.push_back({name, "{4}[step2]()" + site_address(in, path + "?type=1&pn=0")});
  }
  return rows;
}

constexpr Column subcategory_column[] = {{"", 110}};
constexpr MenuShown subcategory_after[] = {{ListMenuItem::open_with, false},
                                           {ListMenuItem::copy_title, false},
                                           {ListMenuItem::copy_url, false},
                                           {ListMenuItem::ctrl_enter, false}};
constexpr ListStep subcategories{
    .columns = subcategory_column,
    .header = Header::hidden,
    .menu_after = subcategory_after,
    .address = utf8_entry_fetch,
    .parse = parse_subcategories,
    .marker = "m-rnd\">",
    .message = "获取“百度经验”分类数据失败。",
};

Rows parse_guides(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<a class=\"exp-link\"")) {
    // The cut steps over "href=" and the opening quote after it, then reads up to the closing
    // quote.
    const std::string path =
        cut_past_marker_and_character(piece, text_find(piece, "href="), "href=", "\"");
    rows.push_back(
        {text_between(piece, "exp-title\">", "</p>"), "‘9’{4}[step6]()" + site_address(in, path)});
  }
  // The next-page link on the page tells whether more follows. The offset moves by 18 a page, and
  // the 4 keeps the jump within this site, where "step11" leads to guide_page_jump.
  append_paging_rows(
      rows, page_links(in.entry, page_rule::equals, text_contains(page, ">下一页></a>"), 18, 0), 4,
      "step11");
  return rows;
}

constexpr Column guide_list_column[] = {{"标题", 360}};
constexpr MenuShown list_after[] = {{ListMenuItem::open_with, false},
                                    {ListMenuItem::ctrl_enter, false},
                                    {ListMenuItem::copy_title, true},
                                    {ListMenuItem::copy_url, true}};
constexpr ListStep guide_list{
    .columns = guide_list_column,
    .header = Header::hidden,
    .menu_after = list_after,
    .address = utf8_entry_fetch,
    .parse = parse_guides,
    .marker = "<a class=\"exp-link",
    .message = "获取“百度经验”分类数据失败。",
};

// The 18 must equal the page size given to page_links in parse_guides, or a jump would land on the
// wrong offset.
void guide_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::equals, 18);
}

Rows parse_results(std::string_view raw, const StepInput& in) {
  std::string page(raw);
  // What stands before the last "i-tag" is dropped, so a "<dt>" up there makes no row.
  if (const int tag = text_find_last(page, "i-tag\""); tag > 0) page = text_mid(page, tag + 1);
  // The search highlighting goes before the cuts, as it would otherwise end up inside titles and
  // summaries.
  page = replace_each(std::move(page), {{"<font color=\"#CC0000\">", ""}, {"</font>", ""}});
  Rows rows;
  for (std::string_view piece : pieces_after(page, "<dt>")) {
    // The marker is 9 characters long, so a link found at position 1 gives 10, while a missing one
    // gives 9 or less. That is why q > 9 means found.
    const int q = text_find(piece, "<a href=\"") + 9;
    const std::string path = q > 9 ? cut_span(piece, q, text_find(piece, "\"", q)) : "";
    const int title = q > 9 ? text_find(piece, "\">", q) : -1;
    Row row{title > 0 ? cut_span(piece, title + 2, text_find(piece, "</a>", title + 2)) : "",
            // A piece without its link gives no address, not the site's own.
            "‘9’{4}[step6]()" + (path.empty() ? std::string() : site_address(in, path))};
    const int votes = text_find(piece, "succ-times\"");
    const int author = text_find(piece, "data-jasme=");
    // The search starts 18 past the marker, where the author's name is cut from too, so the hyphen
    // inside "data-jasme" itself is not taken for the one before the date.
    const int dash = author > 0 ? text_find(piece, "-", author + 18) : -1;
    // In the order of result_columns after the title: votes, author, date, summary. A part that is
    // not found leaves its cell empty, which keeps the others in their columns.
    row.columns = {
        cut_past_marker_and_character(piece, votes, "succ-times\"", "得票</span>"),
        author > 0 ? cut_span(piece, author + 18, text_find(piece, "</a>", author + 18)) : "",
        dash > 0 ? cut_span(piece, dash + 1, text_find(piece, "- 分类", dash + 1)) : "",
        text_between(piece, "abstract\">", "</span>")};
    rows.push_back(std::move(row));
  }
  // The encyclopaedia's page jump, whose ten results a page fit this list.
  append_paging_rows(
      rows, page_links(in.entry, page_rule::equals, text_contains(page, ">下一页></a>"), 10, 0), 1,
      "step11");
  return rows;
}

constexpr Column result_columns[] = {
    {"标题", 270}, {"得票数", 70}, {"作者", 150}, {"时间", 120}, {"摘要", 2000}};
constexpr ListStep search_results{
    .columns = result_columns,
    .header = Header::shown,
    .verb = "打开",
    .menu_after = list_after,
    .address = utf8_entry_fetch,
    .parse = parse_results,
    .marker = "<dt>",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// The text pieces of a guide page: element 1 unused, the preface or the whole guide, then
// the sections.
std::vector<std::string> guide_pieces(std::string_view raw) {
  // The page's own line feeds go; line ends in the text come from the tags that plain replaces.
  const std::string page = text_replace(raw, "\n", "");
  // Relies on the caller having checked that the marker is there. The 24 covers its 22 characters
  // and two more.
  const int s = text_find(page, "content-listblock-text") + 24;
  const int close = text_find(page, "</div>", s);
  // The closing "</div>" is kept in the cut, as blocks looks for it to end the text.
  const std::string preface = cut_span(page, s, close > 0 ? close + 8 : -1);
  // Without section headings the text is a single piece. Its made-up "</a>…</h2>" has the shape
  // that heading reads, and "sss" merely fills element 0, which the readers skip.
  if (!text_contains(page, "exp-content-head"))
    return {"sss", "</a>经验全文</h2>" + std::string(text_block) + preface};
  std::vector<std::string> pieces = text_split(page, "class=\"exp-content-head\">");
  // Element 0 is the part before the first heading, so the preface goes in at 1, ahead of the
  // sections.
  pieces.insert(pieces.begin() + 1, "</a>前言</h2>" + std::string(text_block) + preface);
  return pieces;
}

std::string heading(std::string_view piece) {
  return text_between(piece, "</a>", "</h2>");
}

constexpr Column guide_column[] = {{"", 360}};
constexpr MenuShown guide_after[] = {{ListMenuItem::open_with, true},
                                     {ListMenuItem::copy_url, true},
                                     {ListMenuItem::ctrl_enter, true},
                                     {ListMenuItem::copy_title, false}};
constexpr ListStep guide_page{
    .columns = guide_column,
    .header = Header::hidden,
    .verb = "阅读",
    .menu_after = guide_after,
    .message = "获取“百度经验”数据失败。",
};

// Cuts the guide into pieces, stores them for the reading steps and shows one row per piece. In
// open mode the page is fetched; otherwise the text already in the input is used. A page without
// the text marker stores nothing and is passed to show_page as not found.
void guide(ChannelStep& step, const StepInput& in) {
  std::optional<std::string> fetched;
  if (in.mode == channel_mode::open) {
    fetched = fetch_page(step, utf8_entry_fetch(in));
    if (!fetched) return;
  }
  const std::string page = fetched ? *fetched : in.page_text;
  CutPage cut;
  cut.fetched = fetched;
  cut.found = text_contains(page, "content-listblock-text");
  ChannelHost* host = step.host();
  if (cut.found) {
    const std::vector<std::string> pieces = guide_pieces(page);
    const std::string title = text_between(page, "<title>", "_百度经验");
    const std::string address = entry_url(in.entry);
    for (size_t k = 1; k < pieces.size(); ++k) {
      const std::string section = heading(pieces[k]);
      // The section rows share one address and differ in their names alone, so one_section has to
      // go by the selected row: piece 1 is row 0, piece 2 is row 1.
      cut.rows.push_back({section + "_" + title, "‘9’$111${4}[step8](fenlei)" + address, section});
    }
    std::string guide_name = in.display_name;
    step.change_list([&](ListModel& model) {
      // Outside open mode the name for the whole-guide row comes from the top of the history, if
      // there is one, instead of the input.
      if (in.mode != channel_mode::open && !model.history.empty())
        guide_name = model.history.top().display_name;
      if (host) {
        host->row_array(RowArray::side_entries) = pieces;
        host->host_text(HostText::reader_title) = title;
      }
    });
    // A guide of one piece is already shown whole, so the extra row needs two or more. It comes
    // last, which leaves the numbering of the section rows intact.
    if (cut.rows.size() >= 2)
      cut.rows.push_back(
          {guide_name + "_全文", "‘9’$111${4}[step8](quanwen)" + address, "经验全文"});
  }
  show_page(step, guide_page, cut);
}

// The text blocks of a piece, each followed by CR LF.
std::string blocks(std::string_view piece) {
  std::string text;
  const std::vector<std::string> parts = text_split(piece, text_block);
  // Part 0 is what precedes the first block, such as the heading, and is left out. A block without
  // a closing tag is kept to its end.
  for (size_t k = 1; k < parts.size(); ++k) {
    const int end = text_find(parts[k], "</div>", 1, true);
    text += (end > 0 ? text_left(parts[k], end - 1) : parts[k]) + "\r\n";
  }
  return text;
}

std::string plain(std::string text) {
  // The breaks are made before html_to_text, which would remove these tags without leaving a line
  // end.
  text = replace_each(std::move(text), {{"<br />", "\r\n"}, {"<br>", "\r\n"}, {"<p>", "\r\n"}});
  html_to_text(text, 1);
  return text;
}

std::vector<std::string> side_pieces(ChannelStep& step, int* selected = nullptr) {
  std::vector<std::string> pieces;
  ChannelHost* host = step.host();
  if (host == nullptr) return pieces;
  // Pieces and selected row are read within one change_list call, so that they belong to the same
  // list. Without a host the result is empty and the caller's row keeps its starting value.
  step.change_list([&](ListModel& model) {
    pieces = host->row_array(RowArray::side_entries);
    if (selected) *selected = model.view().selected_row();
  });
  return pieces;
}

void whole_guide(ChannelStep& step, const StepInput&) {
  std::string text;
  const std::vector<std::string> pieces = side_pieces(step);
  for (size_t k = 1; k < pieces.size(); ++k)
    text += heading(pieces[k]) + "\r\n" + blocks(pieces[k]) + "#huanhang#";
  text = plain(std::move(text));
  // Tested before the four bytes are cut, so the warning is for a guide that gave no text at all.
  if (text.empty()) {
    warn(step, "获取正文内容失败。");
    return;
  }
  text.resize(text.size() >= 4 ? text.size() - 4 : 0);
  text_item_action(step, step.mode(), text);
}

void one_section(ChannelStep& step, const StepInput&) {
  int row = -1;
  const std::vector<std::string> pieces = side_pieces(step, &row);
  // Row 2 reads piece 3, since element 0 is unused. No selection (-1) or an index past the end
  // gives empty text, and so the warning.
  const size_t index = static_cast<size_t>(row + 1);
  const std::string text = row >= 0 && index < pieces.size() ? plain(blocks(pieces[index])) : "";
  if (text.empty()) {
    warn(step, "获取当前项目正文失败。");
    return;
  }
  text_item_action(step, step.mode(), text);
}

// The prefix handed over names guide's step, so an address typed in opens as a guide.
void address_input(ChannelStep& step, const StepInput& in) {
  address_input_step(step, in,
                     {"百度经验", "输入内容不正确！请输入一个正确的页面地址。", "{4}[step6]()"});
}

}  // namespace

// The bracket shapes matter: a category row holds "[fenlei](" and goes to the subcategories, while
// a section row holds "[step8](fenlei)" and goes to one_section. Section and whole-guide rows are
// told apart by the part after "[step8]", which has no label of its own.
constinit const StepDef howto_steps[10] = {
    {.label = "[step1]", .run = setup},
    {.label = "[fenlei](", .list = &subcategories},
    {.label = "[step2]", .list = &guide_list},
    {.label = "[step11]", .run = guide_page_jump},
    {.label = "[sousuo](", .list = &search_results},
    {.label = "[step6]", .run = guide},
    {.label = "(quanwen)", .run = whole_guide},
    {.label = "(fenlei)", .run = one_section},
    {.label = "[step201", .run = address_input},
    {.label = "[step206", .run = home_page_step},
};
