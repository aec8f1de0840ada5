// The main window as a screen reader meets it. The window runs in this process on an X
// server and a session bus of the test's own, with the accessibility bus that desktops
// start; a reader on that bus walks the window's tree while this thread answers it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "channels/frame/list_step.h"
#include "channels/frame/text_item_action.h"
#include "channels/music/music_item_action.h"
#include "channels/table/channel_table.h"
#include "output/post_editor_window.h"
#include "output/reader_window.h"
#include "output/voice_settings_window.h"
#include "platform/codepage/codepage.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/desktop_session.h"
#include "tests/support/fixture_server.h"
#include "tests/support/reader_lines.h"
#include "tests/support/speech_files.h"
#include "tests/support/wav_file.h"
#include "userlists/batch_window.h"
#include "userlists/transfer_queues.h"

namespace {

namespace fs = std::filesystem;

struct Node {
  int depth = 0;
  std::string role, name, labels, states;  // name and labels in GBK
};

// The positions of the direct children of tree[parent].
std::vector<size_t> children_of(const std::vector<Node>& tree, size_t parent) {
  std::vector<size_t> children;
  for (size_t i = parent + 1; i < tree.size() && tree[i].depth > tree[parent].depth; ++i)
    if (tree[i].depth == tree[parent].depth + 1) children.push_back(i);
  return children;
}

// The first direct child of tree[parent] with this role.
size_t child_with_role(const std::vector<Node>& tree, size_t parent, const std::string& role) {
  for (size_t i : children_of(tree, parent))
    if (tree[i].role == role) return i;
  return tree.size();
}

// The names of the table cells that are focused.
std::vector<std::string> focused_cells(const std::vector<Node>& tree) {
  std::vector<std::string> names;
  for (const Node& n : tree)
    if (n.role == "table cell" && n.states.find("focused") != std::string::npos)
      names.push_back(n.name);
  return names;
}

class ScreenReaderTest : public WindowTest {
 protected:
  void SetUp() override {
    for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/bin/dbus-send",
                                "/usr/libexec/at-spi-bus-launcher", "/usr/bin/python3"})
      if (access(program, X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    // The session and the application on its display belong where the test's body runs.
    // A process that only waits for its child makes the application as every window test
    // does: made here on this test's display, it would be the one of every later test of
    // the run, after the display has gone.
    if (!runs_own_process_body_here()) {
      WindowTest::SetUp();
      return;
    }
    const std::string display = session_.start_x({"-screen", "0", "1024x768x24"});
    ASSERT_FALSE(display.empty()) << session_.failure();
    const std::string bus = session_.start_session_bus();
    ASSERT_FALSE(bus.empty()) << session_.failure();
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_ACCESSIBILITY", "1", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    // The window may only come once the accessibility bus can be asked for.
    ASSERT_TRUE(session_.start_accessibility_bus()) << "no accessibility bus";
    WindowTest::SetUp();
  }

  void TearDown() override {
    WindowTest::TearDown();
    session_.stop();
  }

  // Starts a reader of the bus, its standard output going to the file out; the caller
  // waits for it.
  pid_t start_reader(const std::vector<std::string>& args, const fs::path& out) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << out;
    const pid_t pid = session_.spawn(args, {}, fd, false);
    if (fd >= 0) ::close(fd);
    return pid;
  }

  // The objects that took the focus, as a reader on the bus is told, while trigger runs and
  // until the events have settled after it (no event for `settle` seconds): the reader's time
  // begins once the trigger has returned, however long that took.
  std::vector<std::pair<std::string, std::string>> focus_events(
      const std::function<void()>& trigger, double settle = 2) {
    const fs::path out = folder.path() / "focus.txt";
    const fs::path ready = folder.path() / "ready.txt";
    const fs::path done = folder.path() / "done.txt";
    fs::remove(ready);
    fs::remove(done);
    const pid_t reader = start_reader(
        {"/usr/bin/python3", TESSARIN_SOURCE_DIR "/tests/mainwindow/read_accessibility_tree.py",
         "Tessarin 2.244", "--focus-events", ready.string(), done.string(), std::to_string(settle)},
        out);
    EXPECT_TRUE(wait([&] { return fs::exists(ready); }, 60000));
    trigger();
    std::ofstream(done) << "done\n";
    int status = 0;
    EXPECT_TRUE(wait([&] { return ::waitpid(reader, &status, WNOHANG) == reader; }, 60000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::pair<std::string, std::string>> events;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      events.emplace_back(line.substr(0, tab), tab == std::string::npos
                                                   ? ""
                                                   : platform::utf8_to_gbk(line.substr(tab + 1)));
    }
    return events;
  }

  // The tree under the window of this caption (GBK), read by a reader on the bus while this
  // thread answers.
  std::vector<Node> read_tree(const std::string& caption = "Tessarin 2.244") {
    const fs::path out = folder.path() / "tree.txt";
    const pid_t reader = start_reader(
        {"/usr/bin/python3", TESSARIN_SOURCE_DIR "/tests/mainwindow/read_accessibility_tree.py",
         platform::gbk_to_utf8(caption)},
        out);
    int status = 0;
    EXPECT_TRUE(wait([&] { return ::waitpid(reader, &status, WNOHANG) == reader; }, 60000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<Node> nodes;
    std::ifstream in(out);
    for (const std::vector<std::string>& fields : reader_lines(in, 5))
      nodes.push_back({std::stoi(fields[0]), fields[1], fields[2], fields[3], fields[4]});
    return nodes;
  }

  // Starts a desktop's window manager (openbox) on the test's display and waits until it
  // runs; false when it did not start.
  bool start_window_manager() {
    const fs::path started = folder.path() / "window-manager-started";
    if (session_.spawn(
            {"/usr/bin/openbox", "--sm-disable", "--startup", "touch " + started.string()}, {}, -1,
            true, true) <= 0)
      return false;
    return wait([&] { return fs::exists(started); }, 60000);
  }

  // Runs a helper (xdotool) to its end while this thread goes on answering the window
  // manager and the screen reader; its exit status, or -1.
  int run_helper(const std::vector<std::string>& args) {
    const pid_t pid = session_.spawn(args, {}, -1, false);
    int status = 0;
    if (pid <= 0 || !wait([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60000))
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts the one screen reader of the test, which stays for the whole test as a user's
  // does, and waits until it listens.
  struct ReaderClient {
    fs::path folder;
    int asked = 0;
  };

  void start_screen_reader() { start_client(reader_, "screen-reader"); }

  void start_client(ReaderClient& client, const char* name) {
    client.folder = folder.path() / name;
    fs::create_directories(client.folder);
    ASSERT_GT(session_.spawn({"/usr/bin/python3",
                              TESSARIN_SOURCE_DIR "/tests/mainwindow/screen_reader_client.py",
                              std::to_string(::getpid()), client.folder.string()}),
              0);
    ASSERT_TRUE(wait([&] { return fs::exists(client.folder / "ready"); }, 60000));
  }

  // Asks the screen reader (the command in GBK); its answer, a line of fields (GBK) each.
  std::vector<std::vector<std::string>> ask(const std::string& command) {
    return ask(reader_, command);
  }
  std::vector<std::vector<std::string>> ask(ReaderClient& client, const std::string& command) {
    const std::string n = std::to_string(++client.asked);
    const fs::path out = client.folder / (n + ".out");
    {
      std::ofstream cmd(client.folder / (n + ".part"), std::ios::binary);
      cmd << platform::gbk_to_utf8(command) << "\n";
    }
    fs::rename(client.folder / (n + ".part"), client.folder / (n + ".cmd"));
    EXPECT_TRUE(wait([&] { return fs::exists(out); }, 60000)) << command;
    std::ifstream in(out, std::ios::binary);
    return reader_lines(in, 3);
  }

  // The events the screen reader was told since the last ask, kept for the test.
  const std::vector<std::vector<std::string>>& reader_events() {
    for (auto& e : ask("events")) events_.push_back(std::move(e));
    return events_;
  }

  // The windows as the screen reader finds them, for a failure's message (UTF-8).
  std::string screen_windows() {
    std::string text;
    for (const auto& w : ask("windows")) text += "[" + w[0] + " " + w[1] + " " + w[2] + "]";
    const auto focus = reader_focus();
    return platform::gbk_to_utf8(text + " focus " + focus.first + " " + focus.second);
  }

  // What the screen reader was told, for a failure's message (UTF-8).
  std::string told() {
    std::string text;
    for (const auto& e : reader_events()) text += "[" + e[0] + " " + e[1] + " " + e[2] + "]";
    return platform::gbk_to_utf8(text);
  }

  // The active window's name as the screen reader finds it, "" when none is active.
  std::string active_window() {
    for (const auto& w : ask("windows"))
      if (w[2] == "active") return w[1];
    return {};
  }

  // The focused object (role, name) as the screen reader finds it, in the window it finds
  // active. A list with the focus on itself stands for its selected row's first cell.
  std::pair<std::string, std::string> reader_focus() {
    const auto focus = ask("focus");
    if (focus.empty() || focus[0][0] == "error") return {};
    if (focus[0][0] == "table") return {"table cell", focus[0][2]};
    return {focus[0][0], focus[0][1]};
  }

  // Waits until the screen reader finds this window active with that focus.
  bool reader_finds(const std::string& caption, const std::pair<std::string, std::string>& focus,
                    std::string* seen) {
    return wait(
        [&] {
          const std::string active = active_window();
          const auto now = reader_focus();
          *seen = "active " + platform::gbk_to_utf8(active) + ", focus " + now.first + " " +
                  platform::gbk_to_utf8(now.second);
          return active.ends_with(caption) && now == focus;
        },
        20000);
  }

  test_x::DesktopSession session_;
  ReaderClient reader_;
  std::vector<std::vector<std::string>> events_;
};

TEST_F(ScreenReaderTest, EveryControlIsNamedAsASightedUserReadsIt) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    // The forum, at position 8: choosing its site captions the search box at run time.
    write_config_value("location", "cabin", "8");
    previous.emplace_back(11, register_channel(11, [](ChannelStep& step) {
                            step.begin_list_page();
                            step.delete_list_columns();
                            step.insert_column("标题", 200);
                            step.insert_column("作者", 100);
                            step.append_list_row("帖子一", "‘11’{1}[step2]()1", "帖子一");
                            step.append_list_row("帖子二", "‘11’{1}[step2]()2", "帖子二");
                            // A page handed over at once reads as rows appended one by one.
                            step.change_list([](ListModel& model) {
                              append_rows(model, {{"帖子三", "‘11’{1}[step2]()3", "", {"甲"}},
                                                  {"帖子四", "‘11’{1}[step2]()4", "", {}}});
                            });
                            step.finish_list_page();
                          }));
    ASSERT_TRUE(start());
    const std::vector<Node> tree = read_tree();
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree[0].role, "frame");
    EXPECT_EQ(tree[0].name, "Tessarin 2.244");

    // The controls in the order of the form. A reader names a combo box by its label; the
    // combo box's own name is its current text, or without one what its label says.
    const struct {
      const char* role;
      const char* name;
      const char* labels;
    } controls[] = {
        {"combo box", "微博论坛舱", "Tessarin(X)"},
        {"combo box", "晴砚论坛", "选择站点"},
        {"table", "列表", ""},
        {"combo box", "输入搜索内容", "输入搜索内容"},
        {"password text", "密码", "密码"},
        {"combo box", "搜索站点", "搜索站点"},
        {"push button", "搜 索", ""},
        {"push button", "舱菜单(M)", ""},
        {"combo box", "筛选", "筛选"},
        {"combo box", "地区", "地区"},
        {"table", "侧边列表", ""},
        {"label", "Tessarin(X)", ""},
        {"label", "输入搜索内容", ""},
        {"label", "密码", ""},
        {"label", "选择站点", ""},
        {"label", "搜索站点", ""},
        {"label", "筛选", ""},
        {"label", "地区", ""},
    };
    const size_t client = child_with_role(tree, 0, "filler");
    ASSERT_LT(client, tree.size());
    const std::vector<size_t> seen = children_of(tree, client);
    ASSERT_EQ(seen.size(), std::size(controls));
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("control " + std::to_string(i));
      EXPECT_EQ(tree[seen[i]].role, controls[i].role);
      EXPECT_EQ(tree[seen[i]].name, controls[i].name);
      EXPECT_EQ(tree[seen[i]].labels, controls[i].labels);
    }

    // The main list: its column headers and its rows' cells, and no row numbers: each row
    // has its row header, and the header says nothing.
    const auto main_list = [&](const std::vector<Node>& nodes, size_t list) {
      std::vector<std::string> headers, cells, row_headers;
      for (size_t i : children_of(nodes, list)) {
        if (nodes[i].role == "table column header") headers.push_back(nodes[i].name);
        if (nodes[i].role == "table cell" && !nodes[i].name.empty()) cells.push_back(nodes[i].name);
        if (nodes[i].role == "table row header") row_headers.push_back(nodes[i].name);
      }
      return std::tuple(headers, cells, row_headers);
    };
    const auto [headers, cells, row_headers] = main_list(tree, seen[2]);
    EXPECT_EQ(headers, (std::vector<std::string>{"标题", "作者"}));
    EXPECT_EQ(cells, (std::vector<std::string>{"帖子一", "帖子二", "帖子三", "甲", "帖子四"}));
    EXPECT_EQ(row_headers, std::vector<std::string>(4, ""));
    // Rows deleted and inserted between others are as silent.
    globals.list.remove_list_row(0);
    globals.list.insert_list_row(1, "帖子五", "‘11’{1}[step2]()5", "帖子五");
    const std::vector<Node> changed = read_tree();
    const size_t changed_list = children_of(changed, child_with_role(changed, 0, "filler"))[2];
    const auto [_, changed_cells, changed_row_headers] = main_list(changed, changed_list);
    EXPECT_EQ(changed_cells,
              (std::vector<std::string>{"帖子二", "帖子五", "帖子三", "甲", "帖子四"}));
    EXPECT_EQ(changed_row_headers, std::vector<std::string>(4, ""));

    // The menu bar speaks the captions as they are shown.
    const size_t bar = child_with_role(tree, 0, "menu bar");
    ASSERT_LT(bar, tree.size());
    std::vector<std::string> menus;
    for (size_t i : children_of(tree, bar)) menus.push_back(tree[i].name);
    EXPECT_EQ(menus, (std::vector<std::string>{"操作(C)", "设置(S)", "播放控制(B)",
                                               "语音朗读控制(V)", "帮助(H)"}));
  });
}

// The forum's two rows as the list shows them, at the program's position 8.
void show_forum_rows(std::vector<std::pair<int, ChannelRoutine>>& previous) {
  write_config_value("location", "cabin", "8");
  previous.emplace_back(11, register_channel(11, [](ChannelStep& step) {
                          step.begin_list_page();
                          step.delete_list_columns();
                          step.insert_column("标题", 200);
                          step.append_list_row("帖子一", "‘11’{1}[step2]()1", "帖子一");
                          step.append_list_row("帖子二", "‘11’{1}[step2]()2", "帖子二");
                          step.finish_list_page();
                        }));
}

// The reader is told of the selected row whenever the list gets the focus, and only the
// list's current row claims the focus while the list has it.
TEST_F(ScreenReaderTest, TheListsFocusNamesItsSelectedRow) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    show_forum_rows(previous);
    ASSERT_TRUE(start());
    window->超级列表框1.set_selected(1);
    window->总分类.set_focus();
    ASSERT_TRUE(wait([&] { return window->总分类.has_focus(); }));
    // A cell left behind is not focused.
    EXPECT_EQ(focused_cells(read_tree()), std::vector<std::string>{});

    const std::pair<std::string, std::string> row{"table cell", "帖子二"};
    const struct {
      const char* how;
      std::function<void()> before, trigger;
    } ways[] = {
        {"Tab into the list", [&] { window->检索框.set_focus(); },
         [&] { window->检索框.send_key(platform::ui::vk::tab, 0); }},
        {"closing the reader",
         [&] {
           globals.reader.reader_title = "标题";
           globals.reader.reader_text = "正文";
           window->超级列表框1.set_focus();
           window->reader().main_label1_feedback_event();
           wait([&] { return window->reader().window3.active(); }, 3000);
         },
         [&] { window->reader().window3.destroy(); }},
        {"the show and hide key", [&] { window->hot_key_show_hide_window(); },
         [&] { window->hot_key_show_hide_window(); }},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.how);
      way.before();
      platform::ui::wait_ms(300);
      const auto events = focus_events(way.trigger);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.back(), row);
      EXPECT_EQ(window->超级列表框1.selected(), 1);
    }
    EXPECT_EQ(focused_cells(read_tree()), std::vector<std::string>{"帖子二"});
  });
}

// A window that disables the main window gives the focus back to the row that had it when
// it goes, and the reader is told that row: every window and dialog that disables it.
TEST_F(ScreenReaderTest, AfterAWindowThatDisabledTheMainWindowTheFocusIsOnTheRowAgain) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    show_forum_rows(previous);
    ASSERT_TRUE(start());
    const auto open_reader = [&] {
      globals.reader.reader_title = "标题";
      globals.reader.reader_text = "正文";
      window->reader().main_label1_feedback_event();
      wait([&] { return window->reader().window3.active(); }, 3000);
    };
    const struct {
      const char* window;
      std::function<void()> open, close;
    } windows[] = {
        {"音库设置", [&] { window->menu_item(MenuId::voice_settings).trigger(); },
         [&] {
           ASSERT_NE(window->speech().voice_window(), nullptr);
           window->speech().voice_window()->取消.click();
         }},
        {"默认保存路径设置", [&] { window->menu_item(MenuId::default_save_folder).trigger(); },
         [] {}},
        {"一键保存 asking for the folder, then the reader closed",
         [&] {
           write_config_value("settings", "path", "");
           open_reader();
           window->reader().reader_menu_one_key_save_selected();
         },
         [&] { window->reader().window3.destroy(); }},
        {"批量操作", [&] { window->list_menu_batch_selected(); },
         [&] { window->batch().window.destroy(); }},
        {"文件下载",
         [&] {
           // The batch window hands its lines to the download window and closes.
           window->list_menu_batch_selected();
           globals.queue.queue_lines = {"帖子一，‘11’{1}[step2]()1"};
           globals.queue.queue_folder = path_to_gbk(folder.path()) + "/";
           window->transfers().open_download_window();
           window->batch().window.destroy();
         },
         [&] { window->transfers().download_controls().window.destroy(); }},
        {"文件保存",
         [&] {
           globals.queue.queue_lines = {"帖子一，‘11’{1}[step2]()1"};
           globals.queue.queue_folder = path_to_gbk(folder.path()) + "/";
           globals.queue.book_text = "保存文件";
           channel.hold("‘11’{1}[step2]()1");
           window->transfers().open_save_window();
         },
         [&] {
           channel.release_all();
           if (platform::ui::Window saving = platform::ui::Window::find("文件保存"); saving.valid())
             saving.destroy();
         }},
        {"发表新帖",
         [&] {
           PostEditorWindow* editor = window->open_post_editor();
           ASSERT_NE(editor, nullptr);
           editor->window.set_caption("发表新帖 - 晴砚论坛");
         },
         [&] {
           if (platform::ui::Window editor = platform::ui::Window::find("发表新帖 - 晴砚论坛");
               editor.valid())
             editor.request_close();
         }},
        {"天气地区设置", [&] { window->menu_item(MenuId::weather_area).trigger(); }, [] {}},
    };
    const std::pair<std::string, std::string> row{"table cell", "帖子二"};
    for (const auto& w : windows) {
      SCOPED_TRACE(platform::gbk_to_utf8(w.window));
      window->超级列表框1.set_selected(1);
      window->window().bring_to_front();
      window->超级列表框1.set_focus();
      ASSERT_TRUE(wait([&] { return window->超级列表框1.has_focus(); }));
      const auto events = focus_events([&] {
        w.open();
        platform::ui::wait_ms(300);
        w.close();
      });
      EXPECT_TRUE(window->window().enabled());
      EXPECT_TRUE(wait([&] { return window->超级列表框1.has_focus(); }, 3000));
      // A box that took the focus from no control tells nothing; whatever else took it
      // gives it back to the row.
      if (!events.empty()) {
        EXPECT_EQ(events.back(), row);
      }
      EXPECT_EQ(focused_cells(read_tree()), std::vector<std::string>{"帖子二"});
      EXPECT_EQ(window->超级列表框1.selected(), 1);
    }
  });
}

// 本地音乐 as the program shows it at start, and a folder of two songs in the program folder;
// that folder.
fs::path show_local_music(const fs::path& program_folder) {
  write_config_value("location", "cabin", "4");      // music
  write_config_value("location", "songmusic", "7");  // "本地音乐"
  const fs::path music = program_folder / "songs";
  fs::create_directories(music);
  tessarin::test::write_wav(music / "a.mp3", 400);
  tessarin::test::write_wav(music / "b.wav", 400);
  return music;
}

// 播放目录 ends on the folder's first song, which the reader is told.
TEST_F(ScreenReaderTest, AFolderPickedInLocalMusicLeavesTheFocusOnItsFirstSong) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    const fs::path music = show_local_music(folder.path());
    ASSERT_TRUE(start());
    ASSERT_EQ(rows(), (std::vector<std::string>{"播放文件", "播放目录"}));
    window->超级列表框1.set_selected(1);
    window->超级列表框1.set_focus();
    ASSERT_TRUE(wait([&] { return window->超级列表框1.has_focus(); }));
    answers.push_back({platform::ui::answer_ok, music.string()});
    const auto events = focus_events([&] {
      window->超级列表框1.send_key(platform::ui::vk::enter, 0);
      wait([&] { return rows() == std::vector<std::string>{"a", "b"}; });
    });
    ASSERT_EQ(rows(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(window->超级列表框1.has_focus());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"table cell", "a"}));
  });
}

// The translation site's text field is plain text to a reader, named by its caption.
TEST_F(ScreenReaderTest, TheTranslationFieldIsPlainTextNamedByItsCaption) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    write_config_value("location", "cabin", "10");
    write_config_value("location", "query", "11");
    previous.emplace_back(9, register_channel(9, [](ChannelStep&) {}));
    ASSERT_TRUE(start());
    const auto field = [&] {
      for (const Node& n : read_tree())
        if (n.name == "翻译内容" || n.name == "密码") return n;
      return Node{};
    };
    Node shown = field();
    EXPECT_EQ(shown.role, "text");
    EXPECT_EQ(shown.name, "翻译内容");
    window->检索框.set_current(0);
    window->subsite_combo_item_selected();
    shown = field();
    EXPECT_EQ(shown.role, "password text");
    EXPECT_EQ(shown.name, "密码");
  });
}

// Every control of every window has a name a reader can say.
TEST_F(ScreenReaderTest, EveryControlOfTheOtherWindowsIsNamed) {
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    show_forum_rows(previous);
    ASSERT_TRUE(start());
    const std::set<std::string> controls = {
        "push button", "check box", "combo box",    "table",        "text",        "password text",
        "slider",      "list",      "progress bar", "radio button", "spin button", "page tab list"};
    const auto unnamed = [&](const std::vector<Node>& tree) {
      std::vector<std::string> found;
      int inside = -1;  // the depth of a table or combo whose parts are not controls
      for (const Node& n : tree) {
        if (inside >= 0 && n.depth > inside) continue;
        inside = -1;
        if (controls.count(n.role) && n.name.empty()) found.push_back(n.role);
        if (n.role == "table" || n.role == "combo box" || n.role == "list") inside = n.depth;
      }
      return found;
    };
    const auto expect_named = [&](const std::string& caption) {
      SCOPED_TRACE(platform::gbk_to_utf8(caption));
      const std::vector<Node> tree = read_tree(caption);
      ASSERT_FALSE(tree.empty());
      EXPECT_EQ(unnamed(tree), std::vector<std::string>{});
    };

    globals.reader.reader_title = "标题";
    globals.reader.reader_text = "正文\r\n第二行";
    globals.reader.reader_links = {"链接一<link>http://example.org/1"};
    window->reader().main_label1_feedback_event();
    expect_named("标题 - Tessarin");
    window->reader().window3.destroy();

    window->speech().settings_menu_voice_library_selected();
    expect_named("音库设置");
    if (platform::ui::Window voice = platform::ui::Window::find("音库设置"); voice.valid())
      voice.destroy();

    window->list_menu_batch_selected();
    expect_named("批量操作");
    window->batch().window.destroy();

    window->transfers().open_download_window();
    expect_named("文件下载 - Tessarin");
    window->transfers().download_controls().window.destroy();

    globals.queue.queue_lines = {"帖子一，‘11’{1}[step2]()1"};
    globals.queue.queue_folder = path_to_gbk(folder.path()) + "/";
    globals.queue.book_text = "保存文件";
    channel.hold("‘11’{1}[step2]()1");
    window->transfers().open_save_window();
    expect_named("文件保存");
    channel.release_all();

    PostEditorWindow* editor = window->open_post_editor();
    ASSERT_NE(editor, nullptr);
    editor->window.set_caption("发表新帖 - 晴砚论坛");
    expect_named("发表新帖 - 晴砚论坛");
    editor->close_after_post();
  });
}

}  // namespace

namespace {

// The window manager of a desktop; the tests that need one skip without it.
bool have_window_manager() {
  return access("/usr/bin/openbox", X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0;
}

// A box asked for while another window than the main window is active belongs to that
// window: once the user has answered it with Enter, the screen reader finds that window
// active with the focus where it was and is told of that control, under a desktop's window
// manager. Every window that shows boxes of its own, with a box of each; the updater as the
// program of its own that it is, started from the program folder and driven by its keys.
TEST_F(ScreenReaderTest, ABoxGivesTheFocusBackToTheWindowItWasAskedFrom) {
  if (!have_window_manager()) GTEST_SKIP() << "openbox or xdotool is not installed";
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    ASSERT_TRUE(start_window_manager());
    write_config_value("location", "cabin", "8");
    // The windows stay when their work is done.
    for (const char* key : {"sclosewindow", "dclosewindow"})
      write_config_value("settings", key, "0");
    // The forum's item texts and the song's bytes, each handed over once the test lets it go.
    std::mutex gate_lock;
    std::condition_variable gate_changed;
    bool gate_open = false;
    const auto let_go = [&] {
      std::lock_guard lock(gate_lock);
      gate_open = true;
      gate_changed.notify_all();
    };
    // The song's first block comes at once, since the download window waits for the start
    // of the answer; the rest once the test lets it go.
    const std::string song(300000, 's');
    tessarin::test::FixtureServer server;
    tessarin::test::FixtureAnswer song_answer;
    song_answer.header("Content-Type", "audio/mpeg");
    song_answer.generated_size = static_cast<int64_t>(song.size());
    song_answer.generate = [&](int64_t offset, char* block, size_t size) {
      if (offset > 0) {
        std::unique_lock lock(gate_lock);
        gate_changed.wait_for(lock, std::chrono::seconds(60), [&] { return gate_open; });
      }
      song.copy(block, size, static_cast<size_t>(offset));
    };
    server.route("/song.mp3", song_answer);
    // A test that failed before letting go leaves no answer waiting.
    struct AtEnd {
      std::function<void()> run;
      ~AtEnd() { run(); }
    } const let_go_at_end{let_go};
    // The music channel's song, downloaded from the server as the channel downloads it.
    previous.emplace_back(5, register_channel(5, [&](ChannelStep& step) {
                            if (step.mode() == channel_mode::download)
                              music_item_action(step, step.mode(), server.url("/song.mp3"),
                                                SongSource::network);
                          }));
    previous.emplace_back(11, register_channel(11, [&](ChannelStep& step) {
                            const int mode = step.mode();
                            if (mode != channel_mode::save_own_file &&
                                mode != channel_mode::append_to_file &&
                                mode != channel_mode::download)
                              return;
                            std::unique_lock lock(gate_lock);
                            gate_changed.wait(lock, [&] { return gate_open; });
                            lock.unlock();
                            text_item_action(step, step.mode(), "正文");
                          }));
    ASSERT_TRUE(start());
    const std::string entry = "‘11’{1}[step2]()1";
    globals.list.append_list_row("帖子一", entry, "帖子一");
    globals.list.append_list_row("帖子二", "‘11’{1}[step2]()2", "帖子二");
    start_screen_reader();
    // The real boxes, answered by the user's keys.
    platform::ui::set_dialog_responder({});
    const auto queue = [&](const char* book_text) {
      {
        std::lock_guard lock(gate_lock);
        gate_open = false;
      }
      globals.queue.queue_lines = {"帖子一，" + entry};
      globals.queue.queue_folder = path_to_gbk(folder.path()) + "/";
      globals.queue.book_text = book_text;
    };

    const auto save_window = [&]() -> platform::ui::Window& {
      return window->transfers().save_controls().window;
    };
    const auto download_window = [&]() -> platform::ui::Window& {
      return window->transfers().download_controls().window;
    };
    const auto let_go_and_destroy = [&](platform::ui::Window& w) {
      let_go();
      w.destroy();
    };

    // The updater, from the program folder as the program starts it: its description names
    // a server whose package is missing and no full installer.
    pid_t updater = -1;
    const auto start_updater = [&] {
      install_program_file(folder.path(), "update");
      write_config_value("hosts", "update", server.url(""));
      server.route("/vkr/update.txt",
                   tessarin::test::FixtureAnswer::ok("log=\"一、更新\"\r\nserver1=\"第一服务器，" +
                                                         server.url("/p1.zip") + "\"\r\n",
                                                     "text/plain"));
      updater = session_.spawn({(folder.path() / "update").string(), "tsrnupdate"}, {}, -1, false);
      ASSERT_GT(updater, 0);
      ASSERT_EQ(ask("watch\t" + std::to_string(updater)),
                (std::vector<std::vector<std::string>>{{"watching", "", ""}}));
      // Ready once the description has filled the window.
      std::string seen;
      ASSERT_TRUE(wait(
          [&] {
            run_helper({"/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                        platform::gbk_to_utf8("在线升级 - Tessarin") + "$", "windowactivate"});
            seen.clear();
            for (const auto& n : ask("names")) {
              seen += "[" + n[0] + " " + n[1] + "]";
              if (n[0] == "label" && n[1] == "配置更新信息...") return true;
            }
            return false;
          },
          60000))
          << "the updater's window was never ready: " << platform::gbk_to_utf8(seen);
    };
    const auto press = [&](const char* keys) {
      EXPECT_EQ(run_helper({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}), 0) << keys;
    };
    const auto end_updater = [&] {
      if (updater <= 0) return;
      ::kill(updater, SIGTERM);
      int status = 0;
      EXPECT_TRUE(wait([&] { return ::waitpid(updater, &status, WNOHANG) == updater; }, 30000))
          << "the updater did not end";
      updater = -1;
    };

    PostEditorWindow* editor = nullptr;
    const struct {
      const char* window;  // the end of its caption
      const char* box;     // the box's title
      const char* key;     // the user's answer
      std::function<void()> open, ask, close;
      // Where the user is when the box comes, when asking for it moved the focus; else
      // where the focus was before.
      std::pair<std::string, std::string> left = {};
    } cases[] = {
        {"文件保存", "恭喜您：", "Return",
         [&] {
           queue("保存文件");
           window->transfers().open_save_window();
         },
         let_go, [&] { save_window().destroy(); }},
        {"帖子 - 全本制作", "恭喜您：", "Return",
         [&] {
           queue("");
           window->transfers().open_save_window("帖子");
         },
         let_go, [&] { save_window().destroy(); }},
        // Closing while an item is still on its way asks first; Esc keeps the window.
        {"文件保存", "警告：", "Escape",
         [&] {
           queue("保存文件");
           window->transfers().open_save_window();
         },
         [&] { save_window().request_close(); }, [&] { let_go_and_destroy(save_window()); }},
        {"文件下载 - Tessarin", "警告：", "Escape",
         [&] {
           queue("");
           window->transfers().open_download_window();
         },
         [&] { download_window().request_close(); },
         [&] { let_go_and_destroy(download_window()); }},
        // The end of a real download, from the server.
        {"文件下载 - Tessarin", "恭喜您：", "Return",
         [&] {
           queue("");
           globals.queue.queue_lines = {"歌，‘5’{1}[step2]()歌"};
           window->transfers().open_download_window();
         },
         let_go,
         [&] {
           std::ifstream in(folder.path() / gbk_to_path("歌.mp3"), std::ios::binary);
           EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == song);
           download_window().destroy();
         }},
        {"批量操作", "Tessarin提醒您 ：", "Return", [&] { window->list_menu_batch_selected(); },
         [&] {
           window->batch().按钮3.click();  // none ticked
           window->batch().按钮8.click();
         },
         [&] { window->batch().window.destroy(); }},
        {"标题 - Tessarin", "Tessarin提醒您:", "Return",
         [&] {
           globals.reader.reader_title = "标题";
           globals.reader.reader_text = "正文";
           window->reader().main_label1_feedback_event();
         },
         [&] { window->reader().reader_menu_open_line_link_selected(); },
         [&] { window->reader().window3.destroy(); }},
        // The forum's answer to a post that failed, through the main window's own box.
        {"发表新帖 - 晴砚论坛", "Tessarin提醒您", "Return",
         [&] {
           editor = window->open_post_editor();
           ASSERT_NE(editor, nullptr);
           editor->window.set_caption("发表新帖 - 晴砚论坛");
         },
         [&] {
           window->message_box({.text = "发表失败。", .title = "Tessarin提醒您", .owned = false});
         },
         [&] { editor->close_after_post(); }},
        // The full installer's button when the description names none.
        {"在线升级 - Tessarin", "Tessarin提醒您：", "Return", start_updater,
         [&] { press("alt+d"); }, [] {}},
        // A package the server does not have; Esc declines the full installer.
        {"在线升级 - Tessarin",
         "Tessarin提醒您：",
         "Escape",
         [] {},
         [&] { press("alt+u"); },
         end_updater,
         {"push button", "退出(E)"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(platform::gbk_to_utf8(std::string(c.window) + ", " + c.box + ", " + c.key));
      c.open();
      ASSERT_FALSE(HasFatalFailure());
      // Where the user stands before the box: in the window, gone to as with Alt+Tab.
      std::pair<std::string, std::string> before;
      ASSERT_TRUE(wait(
          [&] {
            run_helper({"/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                        platform::gbk_to_utf8(c.window) + "$", "windowactivate"});
            before = reader_focus();
            return active_window().ends_with(c.window) && !before.first.empty();
          },
          20000))
          << screen_windows();
      std::string seen;
      reader_events();
      events_.clear();
      ASSERT_EQ(ask(std::string("answer\t") + c.box + "\t\t" + c.key),
                (std::vector<std::vector<std::string>>{{"armed", "", ""}}));
      c.ask();
      // Answered with Enter.
      EXPECT_TRUE(wait(
          [&] {
            for (const auto& e : reader_events())
              if (e[0] == "box" && e[2] == c.box) return true;
            return false;
          },
          20000))
          << told() << screen_windows();
      const std::pair<std::string, std::string> left = c.left.first.empty() ? before : c.left;
      EXPECT_TRUE(reader_finds(c.window, left, &seen)) << seen;
      // The last focus the reader was told of after the box is that control.
      EXPECT_TRUE(wait(
          [&] {
            bool answered = false;
            std::pair<std::string, std::string> heard;
            for (const auto& e : reader_events()) {
              answered = answered || e[0] == "box";
              if (answered && e[0] == "focus") heard = {e[1], e[2]};
            }
            return heard == left;
          },
          20000))
          << told();
      // The last window the reader was told of is that window.
      std::string last_activated;
      for (const auto& e : reader_events())
        if (e[0] == "activate") last_activated = e[2];
      EXPECT_TRUE(last_activated.ends_with(c.window)) << platform::gbk_to_utf8(last_activated);
      c.close();
      platform::ui::process_events();
    }
  });
}

}  // namespace

namespace {

// The rows of a list whose rows open with this verb, as the list's step gives them.
ChannelRoutine rows_opened_by(const char* verb) {
  return [verb](ChannelStep& step) {
    step.begin_list_page();
    step.delete_list_columns();
    step.insert_column("标题", 200);
    step.append_list_row("第一项", "‘1’{1}[step2]()1", "第一项");
    step.append_list_row("第二项", "‘1’{1}[step2]()2", "第二项");
    step.set_open_caption(verb);
    step.finish_list_page();
  };
}

// A screen reader that runs beside the program for the whole session hears the captions as
// they are now, not as it read them before: the list menu's first item after a chapter
// list, then in the forum's list; the cabin menu's first item and the category combo after
// the switch from one cabin to the next; and every other control the switch captioned anew,
// as a reader started afresh reads them.
TEST_F(ScreenReaderTest, AScreenReaderThatStaysHearsTheChangedCaptions) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    write_config_value("location", "cabin", "0");
    previous.emplace_back(1, register_channel(1, rows_opened_by("阅读\tEnter")));
    previous.emplace_back(11, register_channel(11, rows_opened_by("打开\tEnter")));
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait([&] { return rows() == std::vector<std::string>{"第一项", "第二项"}; }));
    start_screen_reader();
    const auto press = [&](const char* keys) {
      EXPECT_EQ(run_helper({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}), 0) << keys;
    };
    // The item a menu's first Down lands on, as the reader hears it.
    const auto first_item_heard = [&](const std::function<void()>& pop_up) {
      reader_events();
      events_.clear();
      pop_up();
      platform::ui::process_events();
      press("Down");
      std::string heard;
      EXPECT_TRUE(wait(
          [&] {
            for (const auto& e : reader_events())
              if (e[0] == "focus" && e[1] == "menu item") heard = e[2];
            return !heard.empty();
          },
          20000));
      press("Escape");
      return heard;
    };
    const auto list_menu = [&] {
      return first_item_heard([&] {
        window->超级列表框1.set_selected(0);
        window->超级列表框1.set_focus();
        window->超级列表框1.send_key(platform::ui::vk::apps, 0);
      });
    };
    const auto cabin_menu = [&] { return first_item_heard([&] { window->舱菜单按钮.click(); }); };
    const auto category_combo = [&] {
      for (const auto& n : ask("names"))
        if (n[0] == "combo box" && (n[1] == "语聊登陆舱" || n[1] == "微博论坛舱")) return n[1];
      return std::string();
    };

    EXPECT_EQ(list_menu(), "阅读 Enter");
    EXPECT_EQ(cabin_menu(), "输入号码进入聊天室(R)");
    EXPECT_EQ(category_combo(), "语聊登陆舱");
    const auto before = ask("names");

    window->总分类.set_current(window->总分类.find_value(category::forum));
    window->category_combo_item_selected();
    ASSERT_TRUE(wait([&] {
      return rows() == std::vector<std::string>{"第一项", "第二项"} &&
             !window->commands().worker().busy();
    }));
    EXPECT_EQ(list_menu(), "打开 Enter");
    EXPECT_EQ(cabin_menu(), "登陆(L)");
    EXPECT_EQ(category_combo(), "微博论坛舱");
    // Whatever else the switch captioned anew is heard as a fresh reader reads it.
    ReaderClient fresh;
    start_client(fresh, "fresh-reader");
    const auto now = ask("names");
    EXPECT_NE(now, before);
    EXPECT_EQ(now, ask(fresh, "names"));
  });
}

// 播放目录 with the folder dialog itself, under a desktop's window manager: once the user has
// chosen the folder with Enter, the main window is active again, the screen reader is told
// so, and the focus is on the folder's first song.
TEST_F(ScreenReaderTest, AfterTheFolderOfLocalMusicIsChosenTheMainWindowIsActiveAgain) {
  if (!have_window_manager()) GTEST_SKIP() << "openbox or xdotool is not installed";
  // The application's platform and accessibility bridge are made once per process.
  in_own_process([&] {
    ASSERT_TRUE(start_window_manager());
    show_local_music(folder.path());
    // The dialog opens on the folder above: the user types the folder's name and Enter.
    write_config_value("location", "musicfile", path_to_gbk(folder.path()));
    ASSERT_TRUE(start());
    ASSERT_EQ(rows(), (std::vector<std::string>{"播放文件", "播放目录"}));
    start_screen_reader();
    platform::ui::set_dialog_responder({});
    window->超级列表框1.set_selected(1);
    window->超级列表框1.set_focus();
    std::string seen;
    ASSERT_TRUE(reader_finds("Tessarin 2.244", {"table cell", "播放目录"}, &seen)) << seen;
    reader_events();
    events_.clear();
    ask("answer\t请选择要播放的文件夹\tsongs");
    window->超级列表框1.send_key(platform::ui::vk::enter, 0);
    ASSERT_TRUE(wait([&] { return rows() == std::vector<std::string>{"a", "b"}; }, 30000));
    EXPECT_TRUE(reader_finds("Tessarin 2.244", {"table cell", "a"}, &seen)) << seen;
    // The reader was told of the dialog, then of the main window.
    std::vector<std::string> activated;
    for (const auto& e : reader_events())
      if (e[0] == "activate" || e[0] == "box") activated.push_back(e[0] + " " + e[2]);
    ASSERT_FALSE(activated.empty());
    EXPECT_EQ(activated.back(), "activate Tessarin 2.244");
    EXPECT_NE(std::find(activated.begin(), activated.end(), "box 请选择要播放的文件夹"),
              activated.end());
  });
}

}  // namespace
