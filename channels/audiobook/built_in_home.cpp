// The first step of the sites whose home list is built in rather than read from Item.dat.
#include "channels/audiobook/audio_book_steps.h"

void audio_book_built_in_home(ChannelStep& step, const StepInput& in, int width,
                              std::span<const BuiltInRow> rows, const Controls& controls) {
  const Column column[] = {{"", width}};
  ListStep def;
  def.columns = column;
  def.header = Header::hidden;
  def.controls = controls;
  def.verb = "打开";
  def.menu_before = audio_book_menu::all_hidden;
  def.ending = Ending::mode2_only;
  CutPage page;
  for (const BuiltInRow& row : rows)
    page.rows.push_back(
        {std::string(row.name), std::string(row.head) + in.host + std::string(row.path)});
  show_page(step, def, page);
}
