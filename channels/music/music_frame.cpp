/*
 * Supplies what the music sites' steps share: names and search kinds by site number, the home
 * page, the entries beside a row, and the path of a song from the selected row to its action. For
 * a song, the item is first recorded with the host, then the site's resolver looks for an address,
 * and the result goes to music_item_action or ends in a failure report. Changes to the list and
 * the recorded item go through the step's change_list, whose false result tells the caller to
 * stop. Several functions also run without a host and then skip only the host's part.
 */
#include "channels/music/music_frame.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/fetch.h"
#include "channels/frame/offset_paging.h"
#include "channels/frame/text_item_action.h"
#include "channels/music/music_item_action.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"

namespace {

struct Source {
  int site;
  std::string_view name;
};
// These names are not the ones in the channel's site table: site 5 is "WO99伴奏网" here and "伴奏网 -
// WO99" there, so the two cannot be compared as text.
constexpr Source sources[] = {
    {0, "本地音乐"},         {1, "百度音乐"},   {2, "QQ音乐"},   {3, "虾米音乐"},
    {4, "中国原创音乐基地"}, {5, "WO99伴奏网"}, {6, "酷我音乐"}, {7, "一听音乐"},
};

// Array order is the order of display, while the number is the item's value, and its meaning
// depends on the site: 2 is lyrics for site 1 but albums for sites 3, 6 and 7.
constexpr SearchKind kinds_1[] = {{"歌曲", 1}, {"专辑", 3}, {"歌词", 2}};
constexpr SearchKind kinds_songs_albums[] = {{"歌曲", 1}, {"专辑", 2}};
constexpr SearchKind kinds_4[] = {{"伴奏", 1}, {"翻唱", 2}, {"原创", 3}};
constexpr SearchKind kinds_5[] = {{"歌曲", 1}, {"歌手", 2}, {"原唱者", 3}, {"上传者", 4}};

}  // namespace

std::string_view music_source_name(int site) {
  for (const Source& s : sources)
    if (s.site == site) return s.name;
  return {};
}

std::span<const SearchKind> music_search_kinds(int site) {
  switch (site) {
    case 1:
      return kinds_1;
    case 3:
    case 6:
    case 7:
      return kinds_songs_albums;
    case 4:
      return kinds_4;
    case 5:
      return kinds_5;
    default:
      return {};
  }
}

void set_search_box(ChannelStep& step, bool on) {
  if (ChannelHost* host = step.host())
    for (HostControl c : {HostControl::用户名, HostControl::标签2, HostControl::搜索})
      host->set_enabled(c, on);
}

void music_site_home(ChannelStep& step, const StepInput& in, int column_width,
                     std::span<const std::string_view> fixed_lines,
                     std::span<const MenuCaption> captions) {
  const std::span<const SearchKind> kinds = music_search_kinds(in.site);
  set_search_box(step, true);
  if (ChannelHost* host = step.host()) {
    host->clear_items(HostControl::搜索站点);
    for (const SearchKind& kind : kinds)
      host->add_item(HostControl::搜索站点, kind.name, kind.value);
    // Without kinds there is no item 0 to select; the same condition switches the control off
    // below.
    if (!kinds.empty()) host->set_current(HostControl::搜索站点, 0);
  }
  const Column column[] = {{"", column_width}};
  ListStep def;
  def.columns = column;
  def.header = Header::hidden;
  def.controls.search_site = kinds.empty() ? Switch::off : Switch::on;
  def.verb = "打开";
  def.captions = captions;
  def.menu_before = music_menu::site_home_page;
  def.ending = Ending::mode2_only;
  CutPage page;
  for (std::string_view line : fixed_lines) {
    // Only the first "，" splits a line, and a line without one is dropped. Positions count from 1
    // and the mark takes two bytes: found at 5, it leaves 4 bytes as the name, and the entry
    // starts at offset 6.
    const int comma = text_find(line, "，");
    if (comma < 0) continue;
    page.rows.push_back(
        {text_left(line, comma - 1), std::string(line.substr(comma - 1 + 2)), {}, {}});
  }
  show_page(step, def, page);
}

void music_static_menu(ChannelStep& step, const StepInput& in, std::string_view key) {
  show_menu_items(step, music_menu::menu_page);
  show_static_menu_page(step, in, key);
}

std::string singer_element(int site, std::string_view step_label, std::string_view address) {
  return "{" + std::to_string(site) + "}[" + std::string(step_label) + "]()" + std::string(address);
}

std::string album_element(int site, std::string_view address) {
  return "{" + std::to_string(site) + "}[zhuanjiqumu]()" + std::string(address);
}

// Both values are added even when empty, so a row always brings one of each and the two lists stay
// in step.
void add_singer_and_album(Row& row, std::string singer, std::string album) {
  row.beside.push_back({RowArray::singer_entries, std::move(singer)});
  row.beside.push_back({RowArray::album_entries, std::move(album)});
}

void add_singer_name(Row& row) {
  row.beside.push_back({RowArray::singer_names, row.columns.empty() ? "" : row.columns[0]});
}

void add_singer_names(Rows& rows) {
  // Rows without columns are skipped here, because add_singer_name would give them an empty name
  // instead of none.
  for (Row& row : rows)
    if (!row.columns.empty()) add_singer_name(row);
}

bool clear_row_lists(ChannelStep& step) {
  ChannelHost* host = step.host();
  // With no host there are no lists to empty, but the caller still learns whether the step goes
  // on. The singer names are not cleared here.
  if (host == nullptr) return !step.ended();
  return step.change_list([&](ListModel&) {
    host->row_array(RowArray::singer_entries).clear();
    host->row_array(RowArray::album_entries).clear();
  });
}

bool take_music_item(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  return step.change_list([&](ListModel& model) {
    if (host) {
      host->host_text(HostText::item_title) = in.display_name;
      host->host_text(HostText::item_entry) = in.entry;
      // The row number is taken before main_list_item_changed makes the model read its selection
      // again; title and entry come from the step's input instead.
      host->host_text(HostText::item_index) = std::to_string(model.view().selected_row());
    }
    model.main_list_item_changed();
  });
}

void run_song_leaf(ChannelStep& step, const SongLeaf& def, const StepInput& in) {
  if (!take_music_item(step, in)) return;
  // A leaf without a resolver is treated as not found. An address that is present but empty still
  // counts as found, since only the optional is tested.
  const std::optional<std::string> address = def.resolve ? def.resolve(step, in) : std::nullopt;
  // A step that named an unset setting has said all there is.
  if (step.ended() || step.unset_named()) return;
  if (address) {
    // Resolved from the site's pages: a network stream, never a file of this machine.
    music_item_action(step, in.mode, *address, SongSource::network);
    return;
  }
  // A queue is told by event and no window opens; the dialogs below are for the remaining modes.
  if (in.mode > channel_mode::continuous_reading) {
    step.send_feedback_event(feedback_label::queue_failed, in.mode);
    return;
  }
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The browser question takes precedence: failure_message is used only when the question is
  // turned off, and if it is empty too, the failure passes silently.
  if (!def.browser_question) {
    if (!def.failure_message.empty())
      host->message_box(
          {.text = def.failure_message, .title = notice_title, .owned = def.message_owned});
    return;
  }
  offer_in_browser(step, "解析歌曲地址失败。\r\n是否需要使用浏览器播放？");
}

void music_text_action(ChannelStep& step, int mode, std::string& text) {
  text_item_action(step, mode, text);
}

void music_page_jump_by_20(ChannelStep& step, const StepInput& in) {
  jump_to_offset(step, in, "&start=", 20);
}

void music_page_jump_by_10(ChannelStep& step, const StepInput& in) {
  jump_to_offset(step, in, "&start=", 10);
}

QualityList music_quality_list(int site,
                               std::vector<FileOffer> (*offers)(ChannelStep&, const StepInput&)) {
  // Whatever the site, the three prefixes name steps of section {4}, so their labels must match
  // those in that section's step table. Only site 1 asks for focus_list.
  return {.source_name = music_source_name(site),
          .offers = offers,
          .focus_list = site == 1,
          .play_prefix = "‘5’$111${4}[bofangwenjian]()",
          .download_prefix = "‘5’$111${4}[xiazaiwenjian]()",
          .copy_prefix = "‘5’$111${4}[fuzhiwenjian]()"};
}

void music_home_page(ChannelStep& step, const StepInput& in) {
  open_site_page(step, in.host.address() + "/", in.host_key);
}
