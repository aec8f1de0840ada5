/*
 * Cuts the block between a key's opening and closing tags out of a menu text and fills the list
 * view with one row per line of it.
 */
#include "core/static_menu.h"

#include "core/text.h"

std::string static_menu_section(std::string_view file_text, std::string_view key) {
  const std::string k(key);
  const int f = text_find(file_text, "<" + k + ">");
  if (f < 0) return {};
  // The 4 covers the tag's two brackets and the two-character line break after it: key "ab" starts
  // 6 past the tag.
  const int g = f + static_cast<int>(k.size()) + 4;
  const int h = text_find(file_text, "</" + k + ">", g);
  if (h < 0) return {};
  return text_mid(file_text, g, h - g);
}

void show_static_menu(ListModel& model, int mode, std::string_view key,
                      std::string_view file_text) {
  model.begin_list_page(mode);
  model.delete_list_columns();
  ListView& view = model.view();
  view.insert_column("", 100);
  view.set_header_visible(false);
  view.set_hot_tracking(true);
  model.open_caption = "打开\tEnter";
  // Other modes rebuild the rows from the page text the model already holds.
  if (mode == 1) model.store_page(static_menu_section(file_text, key));

  for (const std::string& line : text_split(model.page_text, "\r\n")) {
    // Cut at the first "，"; a line without one is all tail.
    const int p = text_find(line, "，");
    const std::string name = p > 0 ? text_left(line, p - 1) : std::string();
    const std::string tail = p > 0 ? text_mid(line, p + 2) : line;
    // The key leads the second text, so the row still tells which menu it came from.
    model.append_list_row(name, std::string(key) + tail, name);
  }
  model.play_cue("\\sound\\finish.wav");
  if (mode != 1) {
    model.finish_list_page(2);
  } else if (view.has_focus()) {
    model.finish_list_page(1);
  }
}
