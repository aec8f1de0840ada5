/*
 * The stock site's menu page is built here, along with the steps that change its settings: two
 * code lists, the quote interval, the live-quote timer and two speech switches. Choosing a menu
 * row comes back through stock_steps by the label in the row's entry. Lists, interval and switches
 * are kept in the "settings" section of the configuration and read again on each use, while the
 * host's timer period alone tells whether live quotes are running. Live and speech rows are
 * rewritten in place, so their row constants must match the order in which menu adds its rows.
 */
#include "channels/reference/stock.h"

#include <algorithm>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/reference/query_frame.h"
#include "channels/reference/stock_lookups.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// The row of the live-quote switch, and of the two spoken-item switches.
constexpr int live_row = 6, name_row = 7, percent_row = 8;
// A row's name and entry change together and describe what pressing it will do: while quotes run
// it says switch off and leads to "[guanbi]", otherwise it says switch on and leads to "[kaiqi]".
constexpr std::string_view live_on_name = "关闭实时报价", live_on_entry = "$111${25}[guanbi]()";
constexpr std::string_view live_off_name = "开启实时报价", live_off_entry = "$111${25}[kaiqi]()";

std::string setting(std::string_view key) {
  return read_config_value("settings", key);
}

// The timer period of an interval typed in seconds; 0 for none below a second.
int interval_ms(std::string_view seconds) {
  // The cast drops fractions before the multiplication: "2.7" gives 2000 and "0.5" gives 0. The
  // cap of one day keeps the product at 86,400,000 or less, which fits an int.
  return static_cast<int>(std::clamp(number_of(seconds), 0.0, 24.0 * 3600)) * 1000;
}

// One speech switch: its configuration key, its caption without the mark for "on", and its row on
// the menu page.
struct SpokenSwitch {
  std::string_view key, text;
  int row;
};
constexpr SpokenSwitch name_switch{"stockname", "报价时播报名称", name_row};
constexpr SpokenSwitch percent_switch{"stockpercent", "报价时播报百分比", percent_row};

std::string switch_text(const SpokenSwitch& s, bool on) {
  return std::string(s.text) + (on ? "(已选择)" : "");
}

constexpr Column menu_column[] = {{"", 100}};
constexpr MenuCaption menu_captions[] = {{ListMenuItem::copy_title, "复制项目标题"},
                                         {ListMenuItem::copy_url, "复制页面地址标题"}};
constexpr ListStep menu_page{
    .columns = menu_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on, .search_site = Switch::on},
    .verb = "打开",
    .captions = menu_captions,
    .menu_before = setup_menu_hidden,
    .ending = Ending::mode2_only,
};

void menu(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  // The state comes from the timer itself, not from a stored setting, so reopening the menu shows
  // what is really running. Without a host it counts as off.
  const bool live = host && host->quote_timer_period() != 0;
  CutPage page;
  const std::pair<std::string_view, std::string_view> indices[] = {{"上证指数", "/q=sh000001"},
                                                                   {"深证成指", "/q=sz399001"},
                                                                   {"创业板指", "/q=sz399006"},
                                                                   {"中小板指", "/q=sz399005"}};
  for (const auto& [name, path] : indices)
    page.rows.push_back(
        {std::string(name), "{25}[step8](zhishu)" + stock_address(site_setting::stockquote, path)});
  page.rows.push_back({"一键报价\tCtrl+Shift+Z", "{25}[yijianbaojia]()"});
  page.rows.push_back({"一键报价(1)\tCtrl+Shift+A", "{25}[baojiadapan]()"});
  // The four indices take rows 0 to 3 and the two one-key rows take 4 and 5, which makes this row
  // 6, live_row, and the switches below rows 7 and 8. A row added or removed above this point
  // means changing those constants too.
  page.rows.push_back({std::string(live ? live_on_name : live_off_name),
                       std::string(live ? live_on_entry : live_off_entry)});
  // Only a stored "0" means off. Any other value, an empty one included, shows the switch as
  // chosen, and toggle uses the same test.
  for (const SpokenSwitch* s : {&name_switch, &percent_switch})
    page.rows.push_back(
        {switch_text(*s, setting(s->key) != "0"),
         s == &name_switch ? "$111${25}[bobaomingcheng]()" : "$111${25}[bobaobaifenbi]()"});
  page.rows.push_back({"报价设置", "$111${25}[baojiashezhi]()"});
  page.rows.push_back({"报价设置(1)", "$111${25}[baojiashezhiyi]()"});
  page.rows.push_back({"音库设置", "$111${25}[yinkushezhi]()"});
  if (host) {
    host->set_text(HostControl::标签2, "股票代码/名称首字母");
    host->set_text(HostControl::搜索, "查询");
    set_enabled(*host, {HostControl::用户名, HostControl::标签2, HostControl::搜索}, true);
    // The choices get the values 1, 2 and 3. The code search tests for 2 and 3 to pick history or
    // announcements, so their order here must not change alone.
    set_choices(*host, {"当前行情", "历史行情", "公司公告"}, 1, "查询类别");
    host->load_search_history("stock");
  }
  show_page(step, menu_page, page);
}

// The quote-code list of the typed codes: "s_sh" or "s_sz", six digits and "," for each
// piece that is six digits; the composite index 600001 asked as sh000001.
std::string quote_code_list(std::string_view typed) {
  std::string list;
  // "600000,abc,000002" becomes "s_sh600000,s_sz000002,": pieces that are not exactly six digits
  // are skipped without a message, and an empty result means that nothing usable was typed.
  for (const std::string& piece : text_split(typed, ","))
    if (all_digits(piece, 6)) list += "s_" + std::string(stock_market(piece)) + piece + ",";
  return text_replace(list, "sh600001", "sh000001");
}

// Codes are saved before the interval is asked for, so cancelling the second box keeps the new
// codes. An interval below 1 starts the loop again at the codes, now with the saved ones as
// default. List 2 has no interval and ends after its codes.
void list_setup(ChannelStep& step, int list) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string_view code_key = list == 1 ? "stockcode" : "stockcode1";
  for (;;) {
    const std::optional<std::string> typed =
        host->input_text("股票代码(多个之间请用逗号隔开)：", list == 1 ? "报价设置" : "报价设置(1)",
                         setting(code_key));
    if (!typed) return;
    // Commas typed in full width are turned into plain ones, because quote_code_list splits at ","
    // only.
    const std::string codes = text_replace(*typed, "，", ",");
    const std::string quote_list = quote_code_list(codes);
    if (quote_list.empty()) {
      warn(step, "输入内容不正确！请按格式书写。");
      continue;
    }
    // Two forms are stored: the codes as typed, which become the default text of this box next
    // time, and the prefixed list. live_on looks at the prefixed list of list 1 to see whether
    // there is anything to quote.
    write_config_value("settings", code_key, codes);
    write_config_value("settings", list == 1 ? "stockcontent" : "stockcontent1", quote_list);
    if (list != 1) return;
    const std::optional<std::string> interval =
        host->input_text("间隔时间(以秒为单位)：", "间隔时间设置", setting("stocktime"));
    if (!interval) return;
    // The limit of 1 matches interval_ms, which turns anything smaller into 0, and a period of 0
    // stands for a stopped timer.
    if (number_of(*interval) < 1) {
      host->message_box({.text = "请输入一个比0大的整数。", .title = notice_title, .owned = false});
      continue;
    }
    write_config_value("settings", "stocktime", *interval);
    // A running live quote takes the new interval at once.
    if (host->quote_timer_period() != 0)
      host->set_quote_timer_period(interval_ms(setting("stocktime")));
    return;
  }
}

void list1_setup(ChannelStep& step, const StepInput&) {
  list_setup(step, 1);
}
void list2_setup(ChannelStep& step, const StepInput&) {
  list_setup(step, 2);
}

// Row 6 of the menu page and its elements of both arrays, the selection kept.
void relabel_live_row(ChannelStep& step, std::string_view name, std::string_view entry) {
  step.change_list([&](ListModel& model) {
    // The list may be showing something shorter than the menu page, and then there is no such row
    // to replace.
    if (model.row_count() <= live_row) return;
    // The selection is read before the row is removed and put back after the insertion. A negative
    // value means nothing was selected, and it stays that way.
    const int selected = model.view().selected_row();
    model.remove_list_row(live_row);
    model.insert_list_row(live_row, name, entry, name);
    if (selected >= 0) model.view().select_row(selected);
  });
}

// Runs the set-up of list 1 in place of the step, as its entry would.
void run_list1_setup(ChannelStep& step) {
  step.change_list([](ListModel& model) { model.current_entry = "{25}[baojiashezhi]()"; });
  list_setup(step, 1);
}

// The timer starts only with a stored list and an interval of at least a second. If either is
// missing, the set-up runs and this step returns without starting anything. The set-up only
// adjusts a timer that is already running, so the user has to choose the row again afterwards. The
// row is relabelled last, once the timer is set.
void live_on(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  if (setting("stockcontent").empty()) {
    host->message_box({.text = " 请先设置需要报价的股票。", .title = notice_title, .owned = false});
    run_list1_setup(step);
    return;
  }
  const int period = interval_ms(setting("stocktime"));
  if (period == 0) {
    // Without an interval the timer cannot run: the row keeps saying so, and the set-up
    // asks for one.
    run_list1_setup(step);
    return;
  }
  host->set_quote_timer_period(period);
  relabel_live_row(step, live_on_name, live_on_entry);
}

void live_off(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host()) host->set_quote_timer_period(0);
  relabel_live_row(step, live_off_name, live_off_entry);
}

void toggle(ChannelStep& step, const SpokenSwitch& s) {
  // This is the new state, not the old one: a stored "0" turns the switch on, anything else turns
  // it off.
  const bool on = setting(s.key) == "0";
  write_config_value("settings", s.key, on ? "1" : "0");
  step.change_list([&](ListModel& model) {
    if (model.row_count() <= s.row) return;
    model.view().set_cell(s.row, 0, switch_text(s, on));
    // Clearing the selection first makes the second call a fresh selection, even though the row
    // was most likely selected already.
    model.view().select_row(-1);
    model.view().select_row(s.row);
  });
}

void name_toggle(ChannelStep& step, const StepInput&) {
  toggle(step, name_switch);
}
void percent_toggle(ChannelStep& step, const StepInput&) {
  toggle(step, percent_switch);
}

void speak_list1(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host()) host->speak_stock_list(1);
}
void speak_list2(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host()) host->speak_stock_list(2);
}
void voice_settings(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host()) host->voice_library_settings();
}

}  // namespace

// Labels are matched with their brackets, which keeps similar ones apart: "[baojiashezhi]" does
// not occur in "[baojiashezhiyi]", nor "(hangqing)" in "[lishihangqing]". Entries with "[step8]"
// are told apart by the word in parentheses alone: index, stock quote or announcement.
constinit const StepDef stock_steps[18] = {
    {.label = "[step1]", .run = menu},
    {.label = "[baojiashezhiyi]", .run = list2_setup},
    {.label = "[baojiashezhi]", .run = list1_setup},
    {.label = "[guanbi]", .run = live_off},
    {.label = "[kaiqi", .run = live_on},
    {.label = "yijianbaojia", .run = speak_list1},
    {.label = "baojiadapan", .run = speak_list2},
    // The rows carry the addresses of the quote and notice hosts.
    {.label = "(zhishu)", .run = index_quote_text, .host_key = &site_setting::stockquote},
    {.label = "(hangqing)", .run = stock_quote_text, .host_key = &site_setting::stockquote},
    {.label = "[souzimu]", .run = code_search, .host_key = &site_setting::stocksuggest},
    {.label = "[lishihangqing]", .run = history_dates},
    {.label = "lishixiangmu]", .run = history_periods, .host_key = &site_setting::stocknotice},
    {.label = "[lishineirong]", .list = &history_table, .host_key = &site_setting::stocknotice},
    {.label = "[bobaobaifenbi]", .run = percent_toggle},
    {.label = "[bobaomingcheng]", .run = name_toggle},
    {.label = "sougonggao]", .list = &announcement_list, .host_key = &site_setting::stocknotice},
    {.label = "(gonggao)", .run = announcement_text, .host_key = &site_setting::stocknotice},
    {.label = "yinkushezhi", .run = voice_settings},
};
