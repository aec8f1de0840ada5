#include "channels/reference/weather.h"

#include <algorithm>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/data_file.h"
#include "channels/reference/query_frame.h"
#include "core/encrypted_file.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

// The forecast comes from the weather service (site_setting::weatherapi, with the caller
// name it expects as "app"); the site's own setting holds the weather page site whose
// addresses the entries and the default region carry.

// The region file's whole text; a missing file, named, reads as the empty text, which lists
// no province and finds no place.
std::string region_text(ChannelStep& step) {
  return read_data_file(step, data_file::regions);
}

std::string element(const std::vector<std::string>& parts, size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// The row of a place line: "name，code".
Row place_row(std::string_view line, const StepInput& in) {
  const int comma = text_find(line, "，");
  const std::string name = comma > 0 ? text_left(line, comma - 1) : std::string();
  const std::string code = comma > 0 ? text_mid(line, comma + 2) : std::string(line);
  return {name + "天气", "‘9’$111${19}[step8]()" + site_address(in, "/weather/" + code + ".shtml"),
          name};
}

// The row a region list was opened from: the selection now (mode 1), or the one that the
// history keeps for the page being restored.
int opened_row(ListModel& model, int mode) {
  if (mode == channel_mode::open) return model.view().selected_row();
  const int depth = model.history.depth();
  return depth >= 2 ? model.history.at(depth - 1).selection : -1;
}

// The part that row r of a region list belongs to: element r + 2 of the array (1-based).
std::string part_of_row(const std::vector<std::string>& parts, int row) {
  return row >= 0 ? element(parts, static_cast<size_t>(row) + 1) : std::string();
}

constexpr Column region_column[] = {{"", 150}};
// Every part of the region file gives its row, an unnamed one too, as the group lists of the
// other data files do; the part stands beside its row.
constexpr RowArray province_parts[] = {RowArray::side_entries};
constexpr RowArray group_parts[] = {RowArray::aux_texts};
constexpr ListStep province_list{
    .columns = region_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on, .search_site = Switch::off},
    .verb = "打开",
    .menu_before = setup_menu_hidden,
    .rows = RowCheck::none,
    .beside = province_parts,
    .ending = Ending::mode2_only,
};

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  const std::vector<std::string> provinces = text_split(region_text(step), "(");
  CutPage page;
  for (size_t k = 1; k < provinces.size(); ++k)
    page.rows.push_back({text_before(provinces[k], ")"),
                         "$111${19}[step2]()",
                         {},
                         {},
                         {{RowArray::side_entries, provinces[k]}}});
  if (host) {
    host->set_text(HostControl::搜索, "查询(&Q)");
    host->set_text(HostControl::标签2, "输入地区名称");
    host->set_menu_caption(ListMenuItem::open_with, "查看方式(&H)");
    host->set_menu_caption(ListMenuItem::details, "将当前地区设为默认\tShift+Enter");
    set_enabled(*host, {HostControl::用户名, HostControl::标签2, HostControl::搜索}, true);
    host->load_search_history("weather");
  }
  show_page(step, province_list, page);
}

constexpr MenuShown group_menu[] = {{ListMenuItem::open_with, false},
                                    {ListMenuItem::details, false},
                                    {ListMenuItem::copy_url, false},
                                    {ListMenuItem::ctrl_enter, false}};
constexpr ListStep group_list{
    .verb = "打开", .menu_before = group_menu, .rows = RowCheck::none, .beside = group_parts};

void groups(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  CutPage page;
  // The province is taken before the list is cleared.
  step.change_list([&](ListModel& model) {
    const std::vector<std::string> parts = text_split(
        part_of_row(host->row_array(RowArray::side_entries), opened_row(model, in.mode)), "[");
    for (size_t k = 1; k < parts.size(); ++k)
      page.rows.push_back(
          {text_before(parts[k], "]"), "{19}[step3]()", {}, {}, {{RowArray::aux_texts, parts[k]}}});
  });
  show_page(step, group_list, page);
}

constexpr MenuShown place_menu[] = {{ListMenuItem::open_with, true},
                                    {ListMenuItem::details, true},
                                    {ListMenuItem::copy_url, true},
                                    {ListMenuItem::ctrl_enter, true}};
// A blank line of a group still gives its place row.
constexpr ListStep place_list{.verb = "查看", .menu_after = place_menu, .rows = RowCheck::none};

void places(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  std::string group;
  if (!step.change_list([&](ListModel& model) {
        group = part_of_row(host->row_array(RowArray::aux_texts), opened_row(model, in.mode));
      }))
    return;
  CutPage page;
  const std::vector<std::string> lines = text_split(group, "\r\n");
  for (size_t k = 1; k < lines.size(); ++k) page.rows.push_back(place_row(lines[k], in));
  show_page(step, place_list, page);
}

constexpr MenuShown search_menu[] = {{ListMenuItem::open_with, true},
                                     {ListMenuItem::details, true},
                                     {ListMenuItem::ctrl_enter, true}};
constexpr ListStep search_list{
    .verb = "查看",
    .menu_after = search_menu,
    .message = no_search_result,
    .ending = Ending::mode2_only,
};

void search(ChannelStep& step, const StepInput& in) {
  const std::string words = entry_url(in.entry);
  CutPage page;
  for (const std::string& line : text_split(region_text(step), "\r\n"))
    if (text_contains(line, words) && !text_contains(line, "(") && !text_contains(line, "["))
      page.rows.push_back(place_row(line, in));
  page.found = !page.rows.empty();
  page.fetched = words;
  if (!show_page(step, search_list, page)) return;
  // The step runs on the user-interface thread and moves the focus itself.
  if (ChannelHost* host = step.host())
    host->set_focus(page.found ? HostControl::超级列表框1 : HostControl::用户名);
}

void set_default(ChannelStep& step, const StepInput& in) {
  config_cipher_value(2, "settings", "city", "{19}[step8]()" + entry_url(in.entry));
  // The entry goes back to the forecast's, so that Enter on the row shows the forecast
  // instead of setting the default again.
  step.change_list([&](ListModel& model) {
    model.current_entry = text_replace(in.entry, "[zuopinjianjie]", "[step8]");
  });
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  if (!host->daily_weather_checked()) {
    const int answer = host->message_box(
        {.text = "您当前“每天首次启动程序显示默认地区天气”的功能处于未开启状态，是否需要现在启用？"
                 "您也可以到设置菜单手动开启。",
         .title = "询问：",
         .icon = HostBox::Icon::question,
         .buttons = HostBox::Buttons::yes_no,
         .owned = false});
    if (answer == box_yes) host->settings_menu_daily_weather_selected();
  }
  host->message_box({.text = "设置成功！",
                     .title = "恭喜您：",
                     .icon = HostBox::Icon::information,
                     .owned = false});
}

void forecast(ChannelStep& step, const StepInput& in) {
  const std::string address = entry_url(in.entry);
  const int slash = text_find_last(address, "/");
  const std::string code = text_before(text_mid(address, slash + 1) + ".", ".");
  const SiteHost service = site_host(site_setting::weatherapi);
  std::string page;
  // The daily weather stays silent without its service, as on any failure.
  if (!service.empty() || in.mode != channel_mode::play_queue_item) {
    const std::optional<std::string> fetched =
        fetch_page(step, {.url = weather_request(service, read_site_text(site_setting::weatherapp),
                                                 code, time_to_unix_seconds_cst()),
                          .charset = Charset::utf8,
                          .setting = &site_setting::weatherapi});
    if (!fetched) return;
    page = *fetched;
  }
  const std::optional<Forecast> cut = cut_forecast(page);
  const std::string today = date_text(datetime_parts(now_datetime()));
  if (in.mode == channel_mode::play_queue_item) {
    // The daily weather stays silent on a failure, so that the next start tries again.
    if (!cut || step.ended()) return;
    config_cipher_value(2, "others", "WID", today);
    if (ChannelHost* host = step.host())
      host->message_box({.text = cut->text,
                         .title = cut->area_title,
                         .icon = HostBox::Icon::information,
                         .owned = false});
    return;
  }
  if (!cut) {
    warn(step, "获取当前地区天气数据失败。");
    return;
  }
  hand_text(step, cut->area_title + "(" + today + ")",
            "      " + cut->area_title + "：\r\n" + cut->text);
}

// ---------------------------------------------------------------- the forecast's cut

constexpr std::string_view dq = "\"";

std::string key_of(std::string_view key, std::string_view tail) {
  return std::string(key) + std::string(tail);
}

// V(K): after the first K":" from the position, up to the next double quote.
std::string value_after(std::string_view page, std::string_view key, int from) {
  return text_between(page, key_of(key, "\":\""), dq, std::max(from, 1));
}

// W(K): three characters after the end of the word K, up to the next double quote.
std::string word_value(std::string_view piece, std::string_view key) {
  const int at = text_find(piece, key);
  if (at < 1) return {};
  const int start = at + static_cast<int>(key.size()) + 3;
  return cut_span(piece, start, text_find(piece, dq, start));
}

// L(K): the list after K":[" up to "]", its items joined by "。".
std::string life_value(std::string_view page, std::string_view key) {
  return text_replace(text_between(page, key_of(key, "\":[\""), "\"]"), "\",\"", "。");
}

std::string below_zero(std::string_view value) {
  return text_replace(value, "-", "零下 ");
}

// The elements of a day's or a night's list, element 1 first (index 0).
std::vector<std::string> half_day(std::string_view part, std::string_view key) {
  const std::string marker = key_of(key, "\":[");
  const int at = text_find(part, marker);
  if (at < 1) return {};
  const int start = at + static_cast<int>(marker.size()) - 1;
  return text_split(cut_span(part, start, text_find(part, "\"]", start)), "\",\"");
}

std::string day_label(int k, std::string_view part) {
  constexpr std::string_view labels[] = {"\r\n今天：", "\r\n明天：", "\r\n后天：", "\r\n大后天："};
  if (k <= 4) return std::string(labels[k - 1]);
  const std::vector<std::string> date = text_split(text_before(part, dq), "-");
  return "\r\n" + std::to_string(leading_digits(element(date, 1))) + "月" +
         std::to_string(leading_digits(element(date, 2))) + "日：";
}

std::string day_weather(std::string_view part) {
  const std::vector<std::string> d = half_day(part, "day");
  const std::vector<std::string> n = half_day(part, "night");
  std::string text = element(d, 1);
  if (element(n, 1) != element(d, 1)) text += "转" + element(n, 1);
  return text + "，" + below_zero(element(d, 2)) + " 到 " + below_zero(element(n, 2)) + " 度，" +
         element(d, 3) + " " + text_replace(element(d, 4), "-", " 至 ") + "；";
}

void drop_last_character(std::string& text) {
  text.resize(text.size() >= 2 ? text.size() - 2 : 0);
}

// The date text, then "H时M分S秒", or "H时M分" when the seconds are 0, "H时" when the minutes
// are 0 too, and nothing at midnight.
std::string date_time_text(const DateParts& p) {
  std::string text = date_text(p);
  const std::string h = std::to_string(p.hour) + "时";
  if (p.second != 0)
    text += h + std::to_string(p.minute) + "分" + std::to_string(p.second) + "秒";
  else if (p.minute != 0)
    text += h + std::to_string(p.minute) + "分";
  else if (p.hour != 0)
    text += h;
  return text;
}

std::string time_text(std::optional<DateTime> value) {
  return value ? date_time_text(datetime_parts(*value)) : std::string();
}

}  // namespace

std::optional<Forecast> cut_forecast(std::string_view page) {
  const std::string anchor = "weather\":[{";
  const int at = text_find(page, anchor);
  if (at < 1) return std::nullopt;
  const int realtime = text_find(page, "realtime");

  std::string t = "当前：" + value_after(page, "info", realtime) + "，" +
                  below_zero(value_after(page, "temperature", realtime)) + " 度，" +
                  value_after(page, "direct", realtime) + " " +
                  value_after(page, "power", realtime) + "，";
  t += "实时空气质量(AQI)：" +
       text_replace(text_between(page, "aqi\":", "\",\""), ",\"quality\":\"", " ") + "，";
  t += "气压:" + value_after(page, "pressure", realtime) + " 帕，" +
       "相对湿度:" + value_after(page, "humidity", realtime) + "%；";

  const int days_end = text_find(page, "}]", at);
  const std::string days = days_end > 0 ? cut_span(page, at, days_end) : text_mid(page, at);
  const std::vector<std::string> day_parts = text_split(days, "date\":\"");
  for (size_t k = 1; k < day_parts.size(); ++k)
    if (text_contains(day_parts[k], "info\":{"))
      t += day_label(static_cast<int>(k), day_parts[k]) + day_weather(day_parts[k]);
  t = text_replace(t, "-", " 到 ");

  const std::vector<std::string> alerts = text_split(page, "province\":\"");
  drop_last_character(t);
  if (alerts.size() < 2) {
    t += "。\r\n\r\n逐小时预报：";
  } else {
    t += "。\r\n\r\n天气预警：";
    for (size_t k = 1; k < alerts.size(); ++k)
      t += "\r\n" + text_before(alerts[k] + "\"", dq) + word_value(alerts[k], "alarmTp1") +
           word_value(alerts[k], "alarmTp2") + "警报：" + word_value(alerts[k], "content") +
           "\r\n发布时间：" + time_text(text_to_datetime(word_value(alerts[k], "pubTime"))) + "。";
    t += "\r\n\r\n逐小时预报：";
  }

  const std::vector<std::string> hours = text_split(page, "hour\":\"");
  for (size_t k = 1; k < hours.size(); ++k)
    t += "\r\n" + text_before(hours[k] + "\"", dq) + " 时：" + word_value(hours[k], "info") + "，" +
         below_zero(word_value(hours[k], "temperature")) + " 度；";
  drop_last_character(t);
  t += "。\r\n\r\n今日生活指数：";

  constexpr std::pair<std::string_view, std::string_view> life[] = {
      {"\r\n穿衣指数：", "chuanyi"},    {"\r\n感冒指数：", "ganmao"},
      {"\r\n空调指数：", "kongtiao"},   {"\r\n污染指数：", "wuran"},
      {"\r\n洗车指数：", "xiche"},      {"\r\n运动指数：", "yundong"},
      {"\r\n紫外线强度：", "ziwaixian"}};
  for (const auto& [label, key] : life) t += std::string(label) + life_value(page, key);
  const long long updated = leading_digits(text_between(page, "dataUptime\":\"", dq));
  t += "\r\n\r\n更新时间：" + time_text(unix_time_to_datetime(updated)) + "。\r\n";

  std::string area;
  const int life_at = text_find(page, "life");
  const int area_at = life_at > 0 ? text_find_last(page, "],[", life_at) : -1;
  if (area_at > 0) area = cut_span(page, area_at + 4, text_find(page, dq, area_at + 4));
  return Forecast{area + "天气", std::move(t)};
}

std::string weather_request(const SiteHost& service, std::string_view app, std::string_view code,
                            long long t) {
  return service + ("/api/weatherquery/querys?app=" + std::string(app) +
                    "&code=" + std::string(code) + "&t=" + std::to_string(t) +
                    "&c=" + std::to_string(t + leading_digits(code)) + "&_jsonp=data");
}

constinit const StepDef weather_steps[6] = {
    {.label = "[step1]", .run = setup},    {.label = "[step2](", .run = groups},
    {.label = "[step3](", .run = places},  {.label = "[zuopinjianjie]", .run = set_default},
    {.label = "[step8]", .run = forecast}, {.label = "[step4]", .run = search},
};
