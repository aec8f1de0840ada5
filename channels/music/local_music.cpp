/*
 * Plays audio files of this machine as site {0} of the music channel. The top list leads to a file
 * dialog or a folder dialog; either choice empties the play queue, stores the next entry in the
 * list model and starts a follow-up step that builds the file list. Picked paths reach that step
 * through a static guarded by a mutex, a folder's path inside the entry itself. Building the list
 * also fills the queue and starts playback, and a row opened later is checked on disk before it
 * goes to music_item_action.
 */
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/music/music_frame.h"
#include "channels/music/music_item_action.h"
#include "channels/music/music_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/play_controls.h"

namespace fs = std::filesystem;

namespace {

// The part "{0}[step7]()" leads a row back to local_file through the channel's step table, with
// the path appended right behind it; the label must stay the same in both places.
constexpr std::string_view file_entry_prefix = "‘5’<>【本地音乐】!@@!{0}[step7]()";
constexpr std::string_view missing_file = "未找到当前路径所对应的作品。";
constexpr std::string_view file_filter =
    "Windows 音频文件|*.wav;*.snd;*.au;*.aif;*.aifc;*.aiff;*.wma;*.mp3|MP3 音频文件|*.mp3|"
    "Windows Media 音频文件|*.wma|WAV 声音文件|*.wav";
// The dialog hands its paths back through a buffer of this size: a selection whose names
// do not fit counts as cancelled.
constexpr size_t name_buffer_bytes = 61440;

// The paths of the last file pick, until the next one.
struct PickedFiles {
  std::mutex lock;
  std::vector<std::string> paths;
};
PickedFiles& picked() {
  // Created on first use and kept between steps, so the list step can still read the paths after
  // the picking step has returned.
  static PickedFiles files;
  return files;
}

constexpr Column top_column[] = {{"", 120}};
constexpr Column file_columns[] = {{"歌曲", 360}, {"位置", 260}};

using enum ListMenuItem;
constexpr auto file_list_items =
    only_shown(std::array{open_with, open_in_program, open_alternate, play_all, details, copy_title,
                          copy_url, batch, add_to_favourites});

// The rows become the list, and their lines the play queue, which starts at once.
void show_files(ChannelStep& step, const std::vector<std::string>& paths) {
  ListStep def;
  def.columns = file_columns;
  def.header = Header::shown;
  def.verb = "播放";
  def.menu_after = file_list_items;
  // A file the user chose is a row even when its name is all extension.
  def.rows = RowCheck::none;
  CutPage page;
  for (const std::string& path : paths) {
    Row row = local_file_row(path);
    // The row's name fills the first heading, so this one extra column, the full path, falls under
    // "位置".
    row.columns = {path};
    page.rows.push_back(std::move(row));
  }
  // Nothing is queued or played unless the page was shown, and the rows are moved out of the page
  // only after that.
  if (!show_page(step, def, page)) return;
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The queue holds the rows shown, so that its item k is row k.
  const Rows shown = shown_rows(def, std::move(page.rows));
  // Lines are appended, not replaced: the queue was emptied by open_file_list before this step.
  // The player is started last, when the queue already holds its lines.
  step.change_list([&](ListModel&) {
    if (PlayQueue* queue = host->play_queue())
      for (const Row& row : shown) queue->lines.push_back(row.name + "，" + row.entry);
    if (PlayControls* player = host->play_controls()) player->play_menu_next_selected();
  });
}

// A new queue is begun empty, then the file list runs with mode 1.
void open_file_list(ChannelStep& step, const StepInput& in, const std::string& entry) {
  ChannelHost* host = step.host();
  // The entry has to be in the model before the follow-up starts, because its label picks the
  // step: "[step2]" runs local_file_list, "[step3]" runs local_folder_list.
  const bool changed = step.change_list([&](ListModel& model) {
    if (host)
      if (PlayQueue* queue = host->play_queue()) {
        queue->lines.clear();
        queue->current_index = 0;
      }
    model.current_entry = entry;
  });
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}

// The extension must be passed in lower case with its dot, since only the file's own is folded:
// "Song.MP3" gives ".mp3". A file named just ".mp3" has no extension for std::filesystem and does
// not match, nor does an entry whose status cannot be read.
bool is_of_kind(const fs::directory_entry& file, std::string_view extension) {
  std::error_code error;
  if (!file.is_regular_file(error)) return false;
  std::string name = file.path().extension().string();
  // The unsigned char parameter matters: bytes above 127 would be negative as plain char, and
  // std::tolower is undefined for those.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name == extension;
}

}  // namespace

Row local_file_row(std::string_view path) {
  // Positions count from 1 and a miss is negative. In "/m/a.b.mp3" the last slash is at 3, which
  // leaves "a.b.mp3"; its last dot is at 4, so the title is "a.b". A name without a dot stays
  // whole.
  const int slash = text_find_last(path, "/");
  const std::string name = slash < 0 ? std::string(path) : text_mid(path, slash + 1);
  const int dot = text_find_last(name, ".");
  return {dot > 0 ? text_left(name, dot - 1) : name,
          std::string(file_entry_prefix) + std::string(path),
          {},
          {}};
}

std::vector<std::string> local_folder_files(std::string_view folder) {
  std::vector<std::string> paths;
  const fs::path dir = gbk_to_path(folder);
  // One pass per extension groups the result: mp3 files first, then wma, then wav, each group in
  // the order the directory yields. The folder must end in "/", as file names are joined straight
  // to it.
  for (std::string_view extension : {".mp3", ".wma", ".wav"}) {
    std::error_code error;
    // A folder that cannot be opened gives no paths; an error on the way ends that pass and keeps
    // what was found.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
      if (is_of_kind(*it, extension))
        paths.push_back(std::string(folder) + path_to_gbk(it->path().filename()));
  }
  return paths;
}

void local_top_list(ChannelStep& step, const StepInput&) {
  set_search_box(step, false);
  ListStep def;
  def.columns = top_column;
  def.header = Header::hidden;
  def.controls.search_site = Switch::off;
  def.verb = "执行";
  def.captions = music_menu::song_captions;
  def.menu_before = no_item_commands;
  def.ending = Ending::mode2_only;
  CutPage page;
  // The labels "[wenjian]" and "[mulu]" run local_pick_files and local_pick_folder.
  page.rows = {{"播放文件", "$111${0}[wenjian]()", {}, {}},
               {"播放目录", "$111${0}[mulu]()", {}, {}}};
  show_page(step, def, page);
}

void local_pick_files(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  std::vector<std::string> paths =
      host->pick_files("请选择要播放的音乐文件（支持多选）", file_filter,
                       read_config_value("location", "musicfile"));
  // Each path counts one byte more for its separator, and the whole one more for the end: two
  // paths of 10 bytes need 23. A refused selection leaves the stored folder and the earlier pick
  // untouched.
  size_t bytes = 0;
  for (const std::string& path : paths) bytes += path.size() + 1;
  if (paths.empty() || bytes + 1 > name_buffer_bytes) return;
  // This reference points into paths, so the folder must be saved before the vector is moved away
  // below.
  const std::string& last = paths.back();
  write_config_value("location", "musicfile", text_left(last, text_find_last(last, "/") - 1));
  {
    std::lock_guard guard(picked().lock);
    picked().paths = std::move(paths);
  }
  open_file_list(step, in, "{0}[step2]()");
}

void local_pick_folder(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  std::string folder =
      host->pick_folder("请选择要播放的文件夹", read_config_value("location", "musicfile"));
  if (folder.empty()) return;
  // local_folder_files relies on this slash when it joins folder and file name.
  if (!folder.ends_with("/")) folder += "/";
  write_config_value("location", "musicfile", folder);
  open_file_list(step, in, "{0}[step3]()" + folder);
}

void local_file_list(ChannelStep& step, const StepInput&) {
  std::vector<std::string> paths;
  {
    // The copy keeps the lock short: the page is built and shown without holding it.
    std::lock_guard guard(picked().lock);
    paths = picked().paths;
  }
  show_files(step, paths);
}

void local_folder_list(ChannelStep& step, const StepInput& in) {
  show_files(step, local_folder_files(entry_url(in.entry)));
}

void local_file(ChannelStep& step, const StepInput& in) {
  if (!take_music_item(step, in)) return;
  const std::string path = entry_url(in.entry);
  std::error_code error;
  // An empty path, a directory and a failed query all count as a missing file.
  const bool exists = !path.empty() && fs::is_regular_file(gbk_to_path(path), error);
  ChannelHost* host = step.host();
  if (!exists) {
    // Modes above continuous_reading belong to queues, which get an event instead of a dialog that
    // would hold them up.
    if (in.mode > channel_mode::continuous_reading)
      step.send_feedback_event(feedback_label::queue_failed, in.mode);
    else if (host)
      host->message_box({.text = missing_file, .title = notice_title});
    return;
  }
  switch (in.mode) {
    case channel_mode::open:
    case channel_mode::back:
    case channel_mode::play_queue_item:
      // The one hand-over of a file from the disk: the user chose it here.
      music_item_action(step, in.mode, path, SongSource::chosen_file);
      break;
    case channel_mode::download:
      // A local file is never downloaded: the queue counts it failed, quietly.
      if (host) step.change_list([&](ListModel&) { host->download_queue_skip_item(); });
      break;
    default:
      break;
  }
}

void local_quality_list(ChannelStep& step, const StepInput&) {
  if (ChannelHost* host = step.host())
    host->message_box({.text = "你傻啊！歌曲已经在本地，还要解析什么？", .title = notice_title});
}
