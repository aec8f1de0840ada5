// A writer for the two-process list test: once its standard input closes, adds `count`
// lines to the favourites of songs with the add command, as the program does, and ends with
// 0 when every add was stored. Usage: list_writer_helper folder id count
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/item_state.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/core_model/recording_view.h"
#include "tests/userlists/songs_window.h"
#include "userlists/favourites.h"

namespace ui = platform::ui;

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  set_program_folder(argv[1]);
  const std::string id = argv[2];
  const int count = std::atoi(argv[3]);
  ui::ensure_application();
  int stored = 0, asked = 0;
  ui::set_dialog_responder([&](const ui::DialogRequest& request) {
    ui::DialogAnswer answer;
    if (request.kind == ui::DialogRequest::Kind::input) {
      // The end of the list, after a moment now and then, as a user takes: the other
      // writer's change then falls between this add's read and its write.
      answer.text = request.initial;
      if (++asked % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    } else if (request.text == "添加成功！") {
      ++stored;
    }
    return answer;
  });
  RecordingView view;
  ListModel list(view);
  ItemState items;
  SongsWindow window;
  FavouritesCommands commands(list, items, window);
  char gate;
  while (::read(0, &gate, 1) > 0) {
  }
  for (int i = 0; i < count; ++i) {
    const std::string n = id + "-" + std::to_string(i);
    list.current_display_name = "歌" + n;
    list.current_entry = "‘5’!@@!{1}[step7]()http://m/" + n;
    commands.list_menu_add_to_favourites_selected();
  }
  std::printf("%d of %d stored\n", stored, count);
  return stored == count ? 0 : 1;
}
