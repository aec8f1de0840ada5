/*
 * Acts on one song file address taken from the entry: plays it, downloads it or hands it to the
 * item action, or copies it; the last function runs the resolver for a song link instead. Playing
 * first reads the title from the history inside a list change, then picks the external or the
 * built-in player, and records the song only if a second list change goes through. A refused list
 * change ends the work without a message.
 */
#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/link_resolver.h"
#include "channels/music/music_item_action.h"
#include "channels/music/music_steps.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"
#include "output/play_controls.h"

namespace {

constexpr LinkResolver song_link{
    .prompt = "链接地址：",
    .title = "歌曲地址解析",
    .short_message = "输入内容不正确！请输入一个正确的歌曲链接地址。",
    .min_length = 3,
    .label = "[weisuxiazai]",
};

// The formats the built-in player cannot play.
bool external_only(std::string_view address) {
  // Matches anywhere in the address, so "/a.flac?x=1" counts too although it does not end in the
  // format.
  for (std::string_view format : {".flac", ".ape", ".aac"})
    if (text_contains(address, format)) return true;
  return false;
}

}  // namespace

void music_play_file(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string address = entry_url(in.entry);
  std::string line, title;
  // The song is the one the quality list was opened from, on the history's top.
  if (!step.change_list([&](ListModel& model) {
        if (!model.history.empty()) {
          title = model.history.top().display_name;
          // The stored line has to lead back to the song, so "{6}[weisuxiazai]()" in the history
          // entry becomes "{6}[step7]()"; with an empty history both strings stay empty.
          line = title + "，" + text_replace(model.history.top().entry, "[weisuxiazai]", "[step7]");
        }
        host->host_text(HostText::item_title) = title;
      }))
    return;
  const bool by_default = host->external_player_on();
  if (by_default || external_only(address)) {
    if (!external_player_set()) {
      host->message_box(
          {.text = by_default
                       ? "您设置了默认使用外部播放器播放项目，请先设置要使用的播放器。"
                       : "当前格式歌曲只能使用外部播放器进行播放，，请先设置要使用的播放器。",
           .title = notice_title});
      // Only the choice happens here: the song is not started afterwards, so it has to be played
      // again.
      host->choose_player_program();
      return;
    }
    host->play_in_external_player(address);
    if (step.change_list([&](ListModel&) { host->item_state().opened_item_line = line; }))
      record_music_item(step, item_kind::opened);
    return;
  }
  if (step.change_list([&](ListModel&) {
        if (PlayControls* player = host->play_controls()) player->play_address(address);
        host->item_state().playing_item_line = line;
        host->host_text(HostText::playing_item_title) = title;
      }))
    record_music_item(step, item_kind::playing);
}

void music_download_file(ChannelStep& step, const StepInput& in) {
  if (in.mode == channel_mode::open) {
    if (ChannelHost* host = step.host())
      step.change_list([&](ListModel&) { host->save_or_download_current_item(2); });
    return;
  }
  music_item_action(step, in.mode, entry_url(in.entry), SongSource::network);
}

void music_copy_file_address(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  host->set_clipboard_text(entry_url(in.entry));
  host->message_box(
      {.text = "外链地址已复制到剪贴板。", .title = "恭喜您:", .icon = HostBox::Icon::information});
}

void music_resolve_link(ChannelStep& step, const StepInput& in) {
  run_link_resolver(step, song_link, in);
}
