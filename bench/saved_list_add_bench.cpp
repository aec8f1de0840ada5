// Adding one line to a large favourites list with the Ctrl+S command, stamping the access
// time of an opened item in it, and deleting one row of its favourites view with the
// Delete command, each against one read and one rewrite (flushed to the disk and renamed
// over the file) of the same encrypted file, in pairs of runs. Goal: at most 1.5x, on the
// median of the pairs' ratios (the pair's two runs saw about the same load).
// Usage: saved_list_add_bench [lines] [rounds]
#include <unistd.h>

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

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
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
    return milliseconds([&] {
      const FileText read = read_encrypted_text(file, songs.password, open_read_write_keep);
      rewrite_encrypted_text(file, songs.password, read.text);
    });
  };
  print_load();
  int added = 0;
  const Pairs add = paired_runs(
      rounds,
      [&] {
        const int r = added++;
        list.current_display_name = "新歌" + std::to_string(r);
        list.current_entry =
            "‘5’<歌手>!@@!{1}[step7]()http://music.example/new/" + std::to_string(r) + ".htm";
        return milliseconds([&] { commands.list_menu_add_to_favourites_selected(); });
      },
      read_and_rewrite_ms);
  // The stamp of an opened item on the same list, for an item in it (the last line) and for
  // one that is not; the same goal.
  int stamped = 0;
  const Pairs stamp = paired_runs(
      rounds,
      [&] {
        items.access_time_text = "2026年12月19日" + std::to_string(stamped++) + "时";
        items.opened_item_line = "歌曲名称，‘5’<歌手>!@@!{1}[step7]()http://music.example/song/" +
                                 std::to_string(count - 1) + ".htm";
        return milliseconds([&] { touch_favourite_item(items, item_kind::opened, ""); });
      },
      read_and_rewrite_ms);
  std::vector<double> missing_ms;
  for (int r = 0; r < rounds; ++r) {
    items.opened_item_line = "歌曲名称，‘5’<歌手>!@@!{1}[step7]()http://music.example/none.htm";
    missing_ms.push_back(milliseconds([&] { touch_favourite_item(items, item_kind::opened, ""); }));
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
  const Pairs deleted = paired_runs(
      rounds,
      [&] {
        view.select_row(list.row_count() / 2);
        return milliseconds([&] { view_commands.delete_saved_entry(); });
      },
      read_and_rewrite_ms);
  const size_t left = read_list_lines(songs).size();
  if (left != lines.size() - static_cast<size_t>(rounds)) {
    std::fprintf(stderr, "the list holds %zu lines after the deletes, not %zu\n", left,
                 lines.size() - static_cast<size_t>(rounds));
    return 1;
  }
  std::printf("%d lines, %zu bytes, %d pairs of runs each\n", count, text.size(), rounds);
  bool met = true;
  const auto report = [&](const char* what, const Pairs& p) {
    std::printf("%s: %.1f ms, one read + rewrite %.1f ms (medians)\n", what, median(p.measured),
                median(p.anchor));
    print_ratios("  ", p);
    met &= report_goal("  ", "1.5x or less (median of the pairs)", p.ratio() <= 1.5);
  };
  report("add one line", add);
  report("stamp an opened item", stamp);
  std::printf("stamp, not a favourite: %.1f ms (median; no rewrite)\n", median(missing_ms));
  report("delete one row", deleted);
  print_load();
  fs::remove_all(dir);
  return met ? 0 : 1;
}
