#pragma once
// The program-wide objects, made once at start before the main window: the main list's
// model and row arrays, the per-row arrays of the channels, speech and its reading queue,
// the reader's texts, the players and the cipher.
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "output/play_controls.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/ui/controls.h"
#include "userlists/batch_window.h"
#include "userlists/recent_lists.h"
#include "userlists/transfer_queues.h"

// The model's view of the main list "超级列表框1": does nothing until the control is
// attached.
class MainListView : public ListView {
 public:
  void attach(const platform::ui::ListView& control) { control_ = control; }
  const platform::ui::ListView& control() const { return control_; }

  int row_count() const override;
  int selected_row() const override;
  void select_row(int row) override;
  void delete_all_rows() override;
  void delete_all_columns() override;
  void insert_column(std::string_view title, int width) override;
  int column_count() const override { return control_.column_count(); }
  void set_header_visible(bool visible) override;
  void set_hot_tracking(bool on) override;
  int append_row(std::string_view text) override;
  void set_cell(int row, int column, std::string_view text) override;
  void insert_row(int row, std::string_view text) override;
  void delete_row(int row) override;
  bool has_focus() const override;
  void append_rows(std::span<const std::string_view> cells,
                   std::span<const size_t> row_ends) override;

 private:
  platform::ui::ListView control_;
};

struct ProgramGlobals {
  MainListView main_list;
  ListModel list{main_list};
  // Element r + 1 belongs to row r (in forum_floor_texts element r + 2); changed on the
  // user-interface thread only.
  std::vector<std::string> aux_row_texts, row_links, forum_floor_texts;
  std::vector<std::string> side_entries, singer_entries, album_entries, singer_names;
  // Changed on the user-interface thread only, as the row arrays.
  SpeechState speech;
  ReadingQueue reading_queue;
  ReaderState reader;  // holds the reader's title, also the title of what is read and saved
  // What channel steps leave for the item actions and the user lists.
  std::string item_entry, item_text, playing_item_title;
  std::string bookmark_text, media_url, download_url;
  std::string media_file;  // media_url when it is a file the user chose
  std::string search_history_kind;
  // The forum account of the login in flight ("user，password"), stored once the forum has
  // accepted it; never written anywhere before.
  std::string pending_forum_account;
  // The item lines and item texts of the item actions, read by speech and the user-list
  // writers.
  ItemState items;
  // The audio address of the announcement shown last at start-up.
  std::string pending_announcement_audio;
  // The save and download queues' state.
  QueueState queue;

  std::string numeric_version, display_version, browser_command;

  HttpClient http_client;
  VlcPlayer vlc_player;
  MediaPlayerControl media_player;
  PlayQueue play_queue;
  IniCipher cipher;
};

// init_program_globals: the program-wide objects, the players set up.
void init_program_globals(ProgramGlobals& globals);
