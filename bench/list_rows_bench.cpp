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
// Each is run in pairs beside its anchor and judged on the median of the pairs' ratios (the
// pair's two runs saw about the same load). Both lists are shown in a window.
// Usage: list_rows_bench [page rows] [view rows] [pairs]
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
  const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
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

  print_load();
  bool met = true;
  const auto report = [&](const char* what, const char* anchor, const Pairs& p, const char* goal,
                          double most) {
    std::printf("  %-48s %9.2f ms\n  %-48s %9.2f ms (medians)\n", what, median(p.measured), anchor,
                median(p.anchor));
    print_ratios("  ", p);
    if (goal) met &= report_goal("  ", goal, p.ratio() <= most);
  };

  // A page to the list on screen.
  const Rows rows = page_rows(page_size);
  const QStringList texts = shown_texts(rows);
  const Pairs page = paired_runs(
      runs,
      [&] {
        model.remove_all_list_rows();
        return milliseconds([&] {
          append_rows(model, rows);
          QApplication::processEvents();
        });
      },
      [&] {
        bare->setRowCount(0);
        return milliseconds([&] {
          qt_batch_fill(bare, texts);
          QApplication::processEvents();
        });
      });
  if (control.row_count() != page_size)
    std::fprintf(stderr, "rows shown: %d\n", control.row_count());
  std::printf("a page of %d rows to the list on screen, %d pairs of runs\n", page_size, runs);
  report("through the frame (append_rows):", "Qt batch fill (setRowCount, items):", page,
         "2x or less (median of the pairs)", 2);

  // Deleting every row of a favourites view.
  const Rows view_rows = page_rows(view_size);
  std::string file_text;
  for (const Row& row : view_rows) file_text += row.name + "，" + row.entry + "\r\n";
  const QStringList view_texts = shown_texts(view_rows);
  ItemState items;
  BenchFavouritesWindow favourites_window;
  FavouritesCommands commands(model, items, favourites_window);
  const std::filesystem::path songs = ensure_program_path("\\userdata\\Song.dat");
  auto fill_view = [&] {
    model.remove_all_list_rows();
    append_rows(model, view_rows);
    control.set_selected(view_size - 1);
    QApplication::processEvents();
  };
  const auto rows_only = [&] {
    fill_view();
    return milliseconds([&] {
      model.remove_all_list_rows();
      QApplication::processEvents();
    });
  };
  // A bare table of the view's rows, each with an empty header item of its own or not.
  const auto cleared = [&](bool headers) {
    return [&, headers] {
      qt_batch_fill(bare, view_texts);
      if (headers)
        for (int r = 0; r < view_size; ++r) bare->setVerticalHeaderItem(r, new QTableWidgetItem);
      bare->setCurrentCell(view_size - 1, 0);
      QApplication::processEvents();
      return milliseconds([&] {
        bare->setRowCount(0);
        QApplication::processEvents();
      });
    };
  };
  const Pairs rows_deleted = paired_runs(runs, rows_only, cleared(false));
  const Pairs with_headers = paired_runs(runs, rows_only, cleared(true));
  const Pairs command = paired_runs(
      runs,
      [&] {
        rewrite_encrypted_text(songs, data_password("Song"), file_text);
        fill_view();
        return milliseconds([&] {
          commands.list_menu_delete_all_selected();
          QApplication::processEvents();
        });
      },
      [&] {
        rewrite_encrypted_text(songs, data_password("Song"), file_text);
        fill_view();
        return milliseconds([&] {
          model.remove_all_list_rows();
          rewrite_encrypted_text(songs, data_password("Song"), "");
          QApplication::processEvents();
        });
      });
  if (control.row_count() != 0) std::fprintf(stderr, "rows left: %d\n", control.row_count());
  std::printf("deleting every row of a %d-row favourites view, %d pairs of runs each\n", view_size,
              runs);
  report("its rows (both arrays and the list):", "Qt setRowCount(0):", rows_deleted,
         "2x or less (median of the pairs)", 2);
  // So that a screen reader says no row number, the list's rows share one empty header
  // item; a table whose rows each carry one of their own pays for deleting those too.
  report("its rows again:", "Qt setRowCount(0), a header item on each row:", with_headers, nullptr,
         0);
  report("the whole delete-all command, file emptied too:",
         "its rows and one write of an empty list file:", command,
         "1.5x or less (median of the pairs)", 1.5);
  print_load();
  std::fflush(stdout);
  platform::ui::set_dialog_responder({});
  delete bare;
  std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
