// Large lists on screen, each against Qt's own way of doing the same to a bare table in the
// same run:
// - a page of 100,000 rows handed to the main list through the frame (append_rows over the
//   list model and the real list control) against setRowCount once and then the items of
//   a bare QTableWidget (goal: 2x or less);
// - deleting every row of a 30,000-row favourites view (both row arrays and the list, in
//   the one call the delete-all command makes) against one setRowCount(0) on a bare table
//   of as many rows (goal: 2x or less); the whole command, which also reads and empties
//   the view's file, against the rows' own removal and one write of an empty list file
//   (goal: 1.5x or less).
// Both lists are shown in a window. Usage: list_rows_bench [page rows] [view rows] [runs]
#include <QApplication>
#include <QHeaderView>
#include <QString>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "channels/frame/list_step.h"
#include "core/encrypted_file.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "mainwindow/program_globals.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "userlists/favourites.h"

namespace {

template <typename F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

Rows page_rows(int n) {
  Rows rows;
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    rows.push_back({"第" + std::to_string(i) + "条新闻标题",
                    "‘4’{1}[step8]()http://news.example/a/" + std::to_string(i) + ".htm",
                    {},
                    {}});
  return rows;
}

// The bare table as the list control sets itself up: one column, no row numbers.
QTableWidget* bare_table() {
  auto* t = new QTableWidget;
  t->setColumnCount(1);
  t->setShowGrid(false);
  t->verticalHeader()->hide();
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->setGeometry(400, 0, 400, 600);
  t->show();
  return t;
}

QStringList shown_texts(const Rows& rows) {
  QStringList texts;
  for (const Row& row : rows)
    texts.push_back(QString::fromStdString(platform::gbk_to_utf8(row.name)));
  return texts;
}

void qt_batch_fill(QTableWidget* t, const QStringList& texts) {
  t->setRowCount(static_cast<int>(texts.size()));
  for (int r = 0; r < texts.size(); ++r) t->setItem(r, 0, new QTableWidgetItem(texts[r]));
}

class BenchFavouritesWindow : public FavouritesWindow {
 public:
  int category() const override { return 5; }
  int site() const override { return 100; }
  std::string site_text() const override { return {}; }
  void select_site() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int page_size = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int view_size = argc > 2 ? std::atoi(argv[2]) : 30000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::ui::ensure_application();

  const auto folder = std::filesystem::temp_directory_path() / "tessarin-list-rows-bench";
  std::filesystem::create_directories(folder);
  set_program_folder(folder);
  platform::ui::set_dialog_responder([](const platform::ui::DialogRequest&) {
    return platform::ui::DialogAnswer{platform::ui::answer_yes, ""};
  });

  platform::ui::Window window("bench", "bench", {0, 0, 800, 600});
  platform::ui::ListView control(window, "超级列表框1", {0, 0, 400, 600});
  control.insert_column(0, "", 300);
  ProgramGlobals globals;
  globals.main_list.attach(control);
  ListModel& model = globals.list;
  QTableWidget* bare = bare_table();
  window.show();
  QApplication::processEvents();

  // A page to the list on screen.
  const Rows rows = page_rows(page_size);
  const QStringList texts = shown_texts(rows);
  std::vector<double> ours, qt;
  for (int i = 0; i < runs; ++i) {
    model.remove_all_list_rows();
    ours.push_back(milliseconds([&] {
      append_rows(model, rows);
      QApplication::processEvents();
    }));
    bare->setRowCount(0);
    qt.push_back(milliseconds([&] {
      qt_batch_fill(bare, texts);
      QApplication::processEvents();
    }));
  }
  if (control.row_count() != page_size)
    std::fprintf(stderr, "rows shown: %d\n", control.row_count());
  const double page_ours = median(ours), page_qt = median(qt);
  std::printf("a page of %d rows to the list on screen, median of %d runs\n", page_size, runs);
  std::printf("  through the frame (append_rows):    %9.2f ms\n", page_ours);
  std::printf("  Qt batch fill (setRowCount, items): %9.2f ms\n", page_qt);
  std::printf("  ratio: %.2fx (goal: 2x or less)\n", page_ours / page_qt);

  // Deleting every row of a favourites view.
  const Rows view_rows = page_rows(view_size);
  std::string file_text;
  for (const Row& row : view_rows) file_text += row.name + "，" + row.entry + "\r\n";
  const QStringList view_texts = shown_texts(view_rows);
  ItemState items;
  BenchFavouritesWindow favourites_window;
  FavouritesCommands commands(model, items, favourites_window);
  std::vector<double> deleted, rows_only, rows_and_write, cleared, cleared_with_headers;
  const std::filesystem::path songs = ensure_program_path("\\userdata\\Song.dat");
  auto fill_view = [&] {
    model.remove_all_list_rows();
    append_rows(model, view_rows);
    control.set_selected(view_size - 1);
    QApplication::processEvents();
  };
  for (int i = 0; i < runs; ++i) {
    rewrite_encrypted_text(songs, data_password("Song"), file_text);
    fill_view();
    deleted.push_back(milliseconds([&] {
      commands.list_menu_delete_all_selected();
      QApplication::processEvents();
    }));
    rewrite_encrypted_text(songs, data_password("Song"), file_text);
    fill_view();
    rows_and_write.push_back(milliseconds([&] {
      model.remove_all_list_rows();
      rewrite_encrypted_text(songs, data_password("Song"), "");
      QApplication::processEvents();
    }));
    fill_view();
    rows_only.push_back(milliseconds([&] {
      model.remove_all_list_rows();
      QApplication::processEvents();
    }));
    qt_batch_fill(bare, view_texts);
    bare->setCurrentCell(view_size - 1, 0);
    QApplication::processEvents();
    cleared.push_back(milliseconds([&] {
      bare->setRowCount(0);
      QApplication::processEvents();
    }));
    qt_batch_fill(bare, view_texts);
    for (int r = 0; r < view_size; ++r) bare->setVerticalHeaderItem(r, new QTableWidgetItem);
    bare->setCurrentCell(view_size - 1, 0);
    QApplication::processEvents();
    cleared_with_headers.push_back(milliseconds([&] {
      bare->setRowCount(0);
      QApplication::processEvents();
    }));
  }
  if (control.row_count() != 0) std::fprintf(stderr, "rows left: %d\n", control.row_count());
  const double delete_ours = median(rows_only), delete_qt = median(cleared);
  std::printf("deleting every row of a %d-row favourites view, median of %d runs\n", view_size,
              runs);
  std::printf("  its rows (both arrays and the list): %9.2f ms\n", delete_ours);
  std::printf("  Qt setRowCount(0):                   %9.2f ms\n", delete_qt);
  std::printf("  ratio: %.2fx (goal: 2x or less)\n", delete_ours / delete_qt);
  // So that a screen reader says no row number, the list's rows share one empty header
  // item; a table whose rows each carry one of their own pays for deleting those too.
  const double delete_qt_headers = median(cleared_with_headers);
  std::printf(
      "  Qt setRowCount(0), each row with an empty header item of its own: %.2f ms"
      " (ratio %.2fx)\n",
      delete_qt_headers, delete_ours / delete_qt_headers);
  const double command = median(deleted), rows_and_empty_file = median(rows_and_write);
  std::printf("  the whole delete-all command, file emptied too: %9.2f ms\n", command);
  std::printf("  its rows and one write of an empty list file:   %9.2f ms\n", rows_and_empty_file);
  std::printf("  ratio: %.2fx (goal: 1.5x or less)\n", command / rows_and_empty_file);
  std::fflush(stdout);
  platform::ui::set_dialog_responder({});
  delete bare;
  std::filesystem::remove_all(folder);
  return 0;
}
