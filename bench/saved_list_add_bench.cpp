// Adding one line to a large favourites list with the Ctrl+S command, stamping the access
// time of an opened item in it, and deleting one row of its favourites view with the
// Delete command, each against one read and one rewrite (flushed to the disk and renamed
// over the file) of the same encrypted file. Goal: at most 1.5x.
// Usage: saved_list_add_bench [lines] [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/encrypted_file.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/core_model/recording_view.h"
#include "tests/userlists/songs_window.h"
#include "userlists/favourites.h"
#include "userlists/recent_lists.h"
#include "userlists/saved_list_file.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-list-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  set_program_folder(dir);
  ui::ensure_application();
  // The position offered (the end) is taken; the success box closes at once.
  ui::set_dialog_responder([](const ui::DialogRequest& r) {
    ui::DialogAnswer answer;
    answer.text = r.initial;
    return answer;
  });

  std::string text;
  for (int k = 0; k < count; ++k)
    text += "歌曲名称" + std::to_string(k) + "，‘5’<歌手>!@2026-12-18 18:00:00@!{1}[step7]()" +
            "http://music.example/song/" + std::to_string(k) + ".htm\r\n";
  const ListFile songs = *favourites_file(5);
  const fs::path file = ensure_program_path(songs.path);
  rewrite_encrypted_text(file, songs.password, text);

  RecordingView view;
  ListModel list(view);
  ItemState items;
  SongsWindow window;
  FavouritesCommands commands(list, items, window);
  // The anchor: one read and one rewrite of the same file.
  const auto read_and_rewrite_ms = [&] {
    const auto start = std::chrono::steady_clock::now();
    const FileText read = read_encrypted_text(file, songs.password, open_read_write_keep);
    rewrite_encrypted_text(file, songs.password, read.text);
    return ms_since(start);
  };
  std::vector<double> add_ms, anchor_ms;
  for (int r = 0; r < rounds; ++r) {
    list.current_display_name = "新歌" + std::to_string(r);
    list.current_entry =
        "‘5’<歌手>!@@!{1}[step7]()http://music.example/new/" + std::to_string(r) + ".htm";
    auto start = std::chrono::steady_clock::now();
    commands.list_menu_add_to_favourites_selected();
    add_ms.push_back(ms_since(start));

    anchor_ms.push_back(read_and_rewrite_ms());
  }
  // The stamp of an opened item on the same list, for an item in it (the last line) and for
  // one that is not; the same goal.
  std::vector<double> stamp_ms, missing_ms;
  for (int r = 0; r < rounds; ++r) {
    items.access_time_text = "2026年12月19日" + std::to_string(r) + "时";
    items.opened_item_line = "歌曲名称，‘5’<歌手>!@@!{1}[step7]()http://music.example/song/" +
                             std::to_string(count - 1) + ".htm";
    auto start = std::chrono::steady_clock::now();
    touch_favourite_item(items, item_kind::opened, "");
    stamp_ms.push_back(ms_since(start));
    items.opened_item_line = "歌曲名称，‘5’<歌手>!@@!{1}[step7]()http://music.example/none.htm";
    start = std::chrono::steady_clock::now();
    touch_favourite_item(items, item_kind::opened, "");
    missing_ms.push_back(ms_since(start));
  }
  std::vector<std::string> lines = read_list_lines(songs);
  if (lines.size() != static_cast<size_t>(count + rounds)) {
    std::fprintf(stderr, "the list holds %zu lines, not %d\n", lines.size(), count + rounds);
    return 1;
  }
  // The favourites view of the list, a middle row deleted each round.
  SongsWindow view_window(100);
  FavouritesCommands view_commands(list, items, view_window);
  for (const std::string& line : lines) {
    const QueueLineParts parts = split_queue_line(line);
    list.append_list_row(parts.display_name, parts.entry, parts.display_name);
  }
  std::vector<double> delete_ms, delete_anchor_ms;
  for (int r = 0; r < rounds; ++r) {
    view.select_row(list.row_count() / 2);
    const auto start = std::chrono::steady_clock::now();
    view_commands.delete_saved_entry();
    delete_ms.push_back(ms_since(start));
    delete_anchor_ms.push_back(read_and_rewrite_ms());
  }
  const size_t left = read_list_lines(songs).size();
  if (left != lines.size() - static_cast<size_t>(rounds)) {
    std::fprintf(stderr, "the list holds %zu lines after the deletes, not %zu\n", left,
                 lines.size() - static_cast<size_t>(rounds));
    return 1;
  }
  const double add = median(add_ms), anchor = median(anchor_ms);
  std::printf("%d lines, %zu bytes\n", count, text.size());
  std::printf("add one line:         %.1f ms\n", add);
  std::printf("one read + rewrite:   %.1f ms\n", anchor);
  std::printf("ratio: %.2fx (goal <= 1.5x)\n", anchor > 0 ? add / anchor : 0.0);
  const double stamp = median(stamp_ms), missing = median(missing_ms);
  std::printf("stamp an opened item: %.1f ms, %.2fx (goal <= 1.5x)\n", stamp,
              anchor > 0 ? stamp / anchor : 0.0);
  std::printf("stamp, not a favourite: %.1f ms (no rewrite)\n", missing);
  const double deleted = median(delete_ms), delete_anchor = median(delete_anchor_ms);
  std::printf("delete one row:       %.1f ms, read + rewrite %.1f ms, %.2fx (goal <= 1.5x)\n",
              deleted, delete_anchor, delete_anchor > 0 ? deleted / delete_anchor : 0.0);
  fs::remove_all(dir);
  return 0;
}
