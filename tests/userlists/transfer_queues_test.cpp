// The save and download queues with their windows, against the loopback server and real
// files in a temporary folder.
#include "userlists/transfer_queues.h"
#include "userlists/batch_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/http_client.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/ui.h"
#include "tests/core/temp_folder.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fixture_server.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using tessarin::test::FixtureAnswer;
using tessarin::test::FixtureServer;

namespace {

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 % 251);
  return s;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Entries of the folder, links included, whose names hold the text.
int count_containing(const fs::path& folder, std::string_view part) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(part) != std::string::npos) ++n;
  return n;
}

std::string utf8(std::string_view gbk) {
  return platform::gbk_to_utf8(gbk);
}

// Files of the folder whose names end with the suffix.
int count_with_suffix(const fs::path& folder, std::string_view suffix) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().string().ends_with(suffix)) ++n;
  return n;
}

class TransferQueuesTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder_.path());
    ui::ensure_application();
    answer_dialogs(boxes_, answers_, ui::answer_yes);
    fs::create_directories(out_);
    state_.queue_folder = path_to_gbk(out_) + "/";
    TransferHooks hooks;
    // The channel of a test line: its entry after the mark is the server path to fetch
    // (mode 5) or the text to save (modes 7 and 8); "fail" fails as a channel would.
    hooks.run_channel = [this](int category, int mode, const std::string& entry) {
      runs_.push_back(entry);
      const std::string what = text_mid(entry, text_find(entry, "’") + 2);
      categories_.push_back(category);
      if (mode == 5) {
        if (what == "fail")
          queues_->queue_item_failed(5);
        else if (what == "local")  // a file on disk, never downloaded
          queues_->download_queue_skip_item();
        else
          queues_->download_queue_start_item(server_.url(what));
        return;
      }
      if (mode == 8) {
        if (before_chapter_) before_chapter_(what);
        book_before_.push_back(file_bytes(gbk_to_path(state_.queue_target_path)));
      }
      // The save queue's item runs on a thread of its own, which hands the item back.
      std::lock_guard lock(threads_mutex_);
      threads_.emplace_back([this, mode, what] {
        ui::call_on_ui([&] {
          if (what == "fail")
            queues_->queue_item_failed(mode);
          else
            queues_->save_queue_write_item(mode == 7 ? 1 : 2, "正文" + what);
          ++items_done_;
        });
      });
    };
    hooks.play_cue = [this](std::string_view cue) { cues_.emplace_back(cue); };
    hooks.enable_main_window = [this](bool on) { main_enabled_ = on; };
    hooks.show_download_items = [this](bool shown) { show_items_ = shown; };
    hooks.open_file = [this](const std::string& p) { opened_.push_back(p); };
    hooks.show_in_folder = [this](const std::string& p) { shown_.push_back(p); };
    hooks.choose_save_folder = [this] { shown_.push_back("choose"); };
    hooks.start_list_worker = [this](int category, int mode) {
      workers_.emplace_back(category, mode);
    };
    queues_ = std::make_unique<TransferQueues>(state_, http_, hooks);
  }
  void TearDown() override {
    ui::wait_until([&] { return !http_.download_running(); }, 10000);
    queues_.reset();
    std::lock_guard lock(threads_mutex_);
    for (auto& t : threads_) t.join();
    ui::set_dialog_responder({});
  }

  void download(std::vector<std::string> lines) {
    state_.queue_lines = std::move(lines);
    queues_->open_download_window();
  }
  // Waits until the download queue has shown its completion message.
  bool wait_download_done(int timeout_ms = 20000) {
    return ui::wait_until([&] { return has_box("下载完成！用时："); }, timeout_ms);
  }
  bool has_box(std::string_view start) const {
    for (const auto& b : boxes_)
      if (b.text.starts_with(start)) return true;
    return false;
  }
  int cue_count(std::string_view cue) const {
    return static_cast<int>(std::count(cues_.begin(), cues_.end(), cue));
  }
  // A file of the download folder by its GBK name.
  fs::path at(std::string_view gbk) const { return out_ / gbk_to_path(gbk); }
  std::string cell(int row, int column) {
    return queues_->download_controls().下载任务列表框.cell(row, column);
  }

  TempFolder folder_;
  fs::path out_ = folder_.path() / gbk_to_path("下载");
  FixtureServer server_;
  HttpClient http_;
  QueueState state_;
  std::unique_ptr<TransferQueues> queues_;
  std::vector<ui::DialogRequest> boxes_;
  std::deque<ui::DialogAnswer> answers_;
  std::vector<std::string> runs_, cues_, opened_, shown_;
  std::vector<std::string> book_before_;                    // the book file as each chapter starts
  std::function<void(const std::string&)> before_chapter_;  // runs as a chapter is fetched
  std::vector<int> categories_;
  std::vector<std::pair<int, int>> workers_;
  bool main_enabled_ = true, show_items_ = false;
  std::mutex threads_mutex_;
  std::vector<std::thread> threads_;
  int items_done_ = 0;
};

TEST(TransferTexts, DurationsExtensionsNumbersAndFolders) {
  EXPECT_EQ(duration_text(59), "59 秒");
  EXPECT_EQ(duration_text(61), "1 分 1 秒");
  EXPECT_EQ(duration_text(3725), "1 小时 2 分 5 秒");
  const std::pair<std::string_view, std::string_view> extensions[] = {
      {"http://h/a.flac?x=1.mp3", "flac"}, {"http://h/d/song.mp3", "mp3"},
      {"http://h/a.mpeg4", "mpe"},         {"http://h/a.m/../x?y", ""},
      {"http://h/a.m4a?k=v", "m4a"},       {"http://h/a.e/x", "e"},
  };
  for (const auto& [url, ext] : extensions) EXPECT_EQ(download_extension(url), ext) << url;
  EXPECT_EQ(two_decimals(100.0 / 3), "33.33");
  EXPECT_EQ(two_decimals(100), "100");
  EXPECT_EQ(two_decimals(12.5), "12.5");
  EXPECT_EQ(shown_folder("C:\\"), "C:\\");
  EXPECT_EQ(shown_folder("C:\\歌\\"), "C:\\歌");
  EXPECT_EQ(shown_folder("/tmp/歌/"), "/tmp/歌");
  EXPECT_EQ(queue_line_title("歌，名，‘5’x"), "歌，名");
  EXPECT_EQ(queue_line_entry("歌，名，‘5’x"), "‘5’x");
}

TEST_F(TransferQueuesTest, DownloadsEachItemWithItsBytesNameAndProgress) {
  const std::string one = pattern(200000), two = pattern(5000);
  server_.route("/d/one.mp3", FixtureAnswer::ok(one, "audio/mpeg"));
  server_.route("/d/two.flac", FixtureAnswer::ok(two, "audio/flac"));
  // Titles from outside: a separator, dots, a tab and two-byte characters.
  download({"歌/../一.mp3\t，‘5’/d/one.mp3", "..，‘7’/d/two.flac"});
  auto& d = queues_->download_controls();
  EXPECT_TRUE(main_enabled_);
  EXPECT_EQ(d.window.caption(), "歌/../一.mp3\t_文件下载 - Tessarin");
  ASSERT_TRUE(wait_download_done());
  const fs::path first = at("歌／..／一.mp3"), second = at("_.flac");
  EXPECT_TRUE(file_bytes(first) == one);
  EXPECT_TRUE(file_bytes(second) == two);
  EXPECT_EQ(count_with_suffix(out_, ".vkrd"), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 2);
  EXPECT_EQ(categories_, (std::vector<int>{5, 7}));
  EXPECT_EQ(cell(0, 3), "下载成功");
  EXPECT_EQ(cell(0, 2), "mp3");
  EXPECT_EQ(cell(0, 1), "0.19 MB");
  EXPECT_EQ(cell(0, 4), path_to_gbk(first));
  EXPECT_EQ(cell(1, 2), "flac");
  EXPECT_EQ(d.进度条1.value(), 100);
  EXPECT_EQ(d.进度条2.value(), 100);
  EXPECT_EQ(d.标签1.caption(), "0 MB / 0 MB;100%");
  EXPECT_TRUE(d.标签2.caption().ends_with("/S"));
  EXPECT_EQ(d.标签3.caption(), "以下载 2 项;共 2 项；100%");
  EXPECT_EQ(d.标签4.caption(), "当前共完成 2 项;失败 0 项");
  EXPECT_EQ(d.window.caption(), "文件下载 - Tessarin");
  EXPECT_EQ(state_.queue_lines[0], path_to_gbk(first) + "(下载完成)");
  EXPECT_EQ(cue_count("\\sound\\download.wav"), 2);
  EXPECT_EQ(boxes_.back().title, "恭喜您：");
  EXPECT_TRUE(boxes_.back().text.ends_with(" 秒！"));  // a second per file to rename it

  // Enter on a finished row opens its file; the window stays after the run.
  d.下载任务列表框.set_selected(0);
  d.下载任务列表框.send_key(ui::vk::enter, 0);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], path_to_gbk(first));
}

TEST_F(TransferQueuesTest, FailedItemsNeverStallTheQueueAndLeaveNoFiles) {
  write_config_value("settings", "dskip", "1");
  FixtureAnswer cut = FixtureAnswer::ok(pattern(30000));
  cut.announced_length = 50000;
  FixtureAnswer unsized = FixtureAnswer::ok(pattern(30000));
  unsized.framing = FixtureAnswer::Framing::close;
  FixtureAnswer longer = FixtureAnswer::ok(pattern(30000));
  longer.announced_length = 20000;
  server_.route("/gone.mp3", FixtureAnswer::status_only(404, "missing"));
  server_.route("/cut.mp3", cut);
  server_.route("/unsized.mp3", unsized);
  server_.route("/long.mp3", longer);
  server_.route("/good.mp3", FixtureAnswer::ok(pattern(1000)));
  download({"错误，‘5’/gone.mp3", "短，‘5’/cut.mp3", "无长度，‘5’/unsized.mp3", "长，‘5’/long.mp3",
            "频道失败，‘5’fail", "好，‘5’/good.mp3"});
  ASSERT_TRUE(wait_download_done());
  auto& d = queues_->download_controls();
  for (int row : {0, 1, 2, 4}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(row, 3), "下载失败");
    EXPECT_EQ(cell(row, 4), "");
    EXPECT_TRUE(state_.queue_lines[static_cast<size_t>(row)].ends_with("(下载失败)"));
  }
  // A body longer than announced either completes with the announced bytes or fails.
  if (cell(3, 3) == "下载成功")
    EXPECT_EQ(fs::file_size(at("长.mp3")), 20000u);
  else
    EXPECT_EQ(cell(3, 3), "下载失败");
  EXPECT_EQ(cell(5, 3), "下载成功");
  EXPECT_TRUE(file_bytes(at("好.mp3")) == pattern(1000));
  EXPECT_FALSE(fs::exists(at("错误.mp3")));
  EXPECT_FALSE(fs::exists(at("短.mp3")));
  EXPECT_FALSE(fs::exists(at("无长度.mp3")));
  EXPECT_EQ(count_with_suffix(out_, ".vkrd"), 0);
  const int failures = state_.queue_failures;
  EXPECT_GE(failures, 4);
  EXPECT_EQ(cue_count("\\sound\\lose.wav"), failures);
  EXPECT_EQ(d.标签4.caption(), "当前共完成 " + std::to_string(6 - failures) + " 项;失败 " +
                                   std::to_string(failures) + " 项");
  EXPECT_FALSE(has_box("在下载"));
}

TEST_F(TransferQueuesTest, ALocalFileIsMarkedFailedWithoutAQuestionOrASound) {
  server_.route("/good.mp3", FixtureAnswer::ok("data"));
  download({"本地，‘5’local", "好，‘5’/good.mp3"});
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(cell(0, 3), "下载失败");
  EXPECT_EQ(cell(0, 4), "");
  EXPECT_TRUE(state_.queue_lines[0].ends_with("(下载失败)"));
  EXPECT_EQ(cell(1, 3), "下载成功");
  EXPECT_EQ(state_.queue_failures, 1);
  EXPECT_EQ(cue_count("\\sound\\lose.wav"), 0);
  EXPECT_FALSE(has_box("在下载"));
  EXPECT_EQ(queues_->download_controls().标签4.caption(), "当前共完成 1 项;失败 1 项");
}

TEST_F(TransferQueuesTest, RetryRunsTheSameLineAgainAndAbortSkipsIt) {
  server_.route("/good.mp3", FixtureAnswer::ok("data"));
  answers_ = {{ui::answer_retry, {}}, {ui::answer_abort, {}}};
  download({"坏，‘9’fail", "好，‘5’/good.mp3"});
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(runs_, (std::vector<std::string>{"‘9’fail", "‘9’fail", "‘5’/good.mp3"}));
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, "在下载“坏”时发生错误！");
  EXPECT_EQ(boxes_[0].title, "下载错误：");
  EXPECT_EQ(boxes_[0].buttons, ui::Buttons::abort_retry_ignore);
  EXPECT_EQ(boxes_[0].default_button, 2);
  EXPECT_EQ(cell(0, 3), "下载失败");
  EXPECT_EQ(cell(1, 3), "下载成功");
  EXPECT_EQ(cue_count("\\sound\\lose.wav"), 0);  // failures asked about play no sound
}

TEST_F(TransferQueuesTest, AnExistingFileIsReplacedOnlyOnYes) {
  server_.route("/a.mp3", FixtureAnswer::ok("new bytes"));
  write_config_value("settings", "dclosesound", "1");
  for (int answer : {ui::answer_no, ui::answer_yes}) {
    SCOPED_TRACE(answer);
    { std::ofstream(at("歌.mp3"), std::ios::binary) << "old"; }
    boxes_.clear();
    cues_.clear();
    answers_ = {{answer, {}}};
    download({"歌，‘5’/a.mp3"});
    ASSERT_TRUE(wait_download_done());
    EXPECT_EQ(boxes_[0].title, "文件重名：");
    EXPECT_EQ(boxes_[0].text, "“" + path_to_gbk(at("歌.mp3")) + "”已经存在，是否替换？");
    const bool yes = answer == ui::answer_yes;
    EXPECT_EQ(file_bytes(at("歌.mp3")), yes ? "new bytes" : "old");
    EXPECT_EQ(cell(0, 3), yes ? "下载成功" : "下载失败");
    // The sound option silences the completion cue only, never the failure cue.
    EXPECT_EQ(cue_count("\\sound\\lose.wav"), yes ? 0 : 1);
    EXPECT_EQ(cue_count("\\sound\\download.wav"), 0);
    queues_->download_controls().window.destroy();
  }
}

TEST_F(TransferQueuesTest, ClosingOrExitMidwayLeavesNoPartialAndNoFinalFile) {
  FixtureAnswer slow = FixtureAnswer::ok(pattern(400000));
  slow.block_size = 16384;
  slow.delay_per_block_ms = 100;
  server_.route("/slow.mp3", slow);
  for (bool exit : {false, true}) {
    SCOPED_TRACE(exit);
    download({"慢，‘5’/slow.mp3", "后，‘5’/slow.mp3"});
    auto& d = queues_->download_controls();
    ASSERT_TRUE(ui::wait_until([&] { return d.进度条1.value() > 0; }, 10000));
    EXPECT_EQ(cell(0, 3), "正在下载");
    EXPECT_TRUE(fs::exists(at("慢.mp3.vkrd")));
    if (exit) {
      queues_->end_for_exit();
    } else {
      answers_ = {{ui::answer_yes, {}}};
      d.window.request_close();
      EXPECT_EQ(boxes_.back().text, "当前还有任务正在下载，确实要退出吗？");
      EXPECT_FALSE(queues_->download_window_exists());
    }
    EXPECT_TRUE(state_.queue_lines.empty());
    ASSERT_TRUE(ui::wait_until([&] { return !http_.download_running(); }, 10000));
    ui::wait_ms(1200);  // past the renaming timer
    EXPECT_EQ(count_with_suffix(out_, ".vkrd"), 0);
    EXPECT_FALSE(fs::exists(at("慢.mp3")));
    EXPECT_FALSE(has_box("下载完成"));
    if (queues_->download_window_exists()) d.window.destroy();
  }
}

TEST_F(TransferQueuesTest, HidingAndShowingKeepsTheDownloadGoing) {
  FixtureAnswer slow = FixtureAnswer::ok(pattern(100000));
  slow.block_size = 16384;
  slow.delay_per_block_ms = 50;
  server_.route("/slow.mp3", slow);
  queues_->toggle_download_window();  // without the window: nothing
  EXPECT_TRUE(cues_.empty());
  download({"慢，‘5’/slow.mp3"});
  auto& d = queues_->download_controls();
  EXPECT_FALSE(show_items_);
  d.隐藏下载窗口.click();
  EXPECT_FALSE(d.window.visible());
  EXPECT_TRUE(show_items_);
  EXPECT_EQ(cue_count("\\sound\\hide.wav"), 1);
  queues_->toggle_download_window();
  EXPECT_TRUE(d.window.visible());
  EXPECT_FALSE(show_items_);
  queues_->toggle_download_window();
  EXPECT_FALSE(d.window.visible());
  EXPECT_EQ(cue_count("\\sound\\hide.wav"), 2);
  ASSERT_TRUE(wait_download_done());
  EXPECT_TRUE(file_bytes(at("慢.mp3")) == pattern(100000));
  d.window.destroy();
  EXPECT_FALSE(show_items_);
}

TEST_F(TransferQueuesTest, SavesEachTextInAFileOfItsOwn) {
  write_config_value("settings", "sskip", "1");
  state_.book_text = "保存文件";
  state_.queue_lines = {"第一:问?，‘4’甲", "坏，‘11’fail", "第三\r\n，‘8’丙", "其他，‘2’丁"};
  queues_->open_save_window();
  auto& s = queues_->save_controls();
  EXPECT_FALSE(main_enabled_);
  ASSERT_TRUE(ui::wait_until([&] { return items_done_ == 3; }, 10000));
  // Saved texts are UTF-8, as the desktop's editors read them.
  EXPECT_EQ(file_bytes(at("第一：问？.txt")), utf8("正文甲"));
  EXPECT_EQ(file_bytes(at("第三.txt")), utf8("正文丙"));
  EXPECT_EQ(s.制作文件列表框.cell(0, 1), "保存成功");
  EXPECT_EQ(s.制作文件列表框.cell(1, 1), "保存失败");
  EXPECT_EQ(s.制作文件列表框.cell(2, 2), path_to_gbk(at("第三.txt")));
  // A line of no supported category stops the queue where it is.
  EXPECT_EQ(s.制作文件列表框.cell(3, 1), "正在保存");
  EXPECT_EQ(s.标签1.caption(), "以保存 3 项;共 4 项；75%");
  EXPECT_EQ(s.标签2.caption(), "当前共完成 3 项;失败 1 项");
  EXPECT_EQ(cue_count("\\sound\\save.wav"), 2);
  EXPECT_EQ(categories_, (std::vector<int>{4, 11, 8}));
  EXPECT_FALSE(has_box("保存完成"));
  answers_ = {{ui::answer_yes, {}}};
  s.按钮1.click();
  EXPECT_EQ(boxes_.back().text, "当前还有任务正在执行，确实要退出吗？");
  EXPECT_FALSE(queues_->save_window_exists());
  EXPECT_TRUE(main_enabled_);
}

TEST_F(TransferQueuesTest, MakesOneBookOfTheChaptersAndClosesWhenDone) {
  write_config_value("settings", "sclosewindow", "1");
  state_.book_text = "";
  state_.queue_target_path = path_to_gbk(at("书.txt"));
  state_.queue_lines = {"第1章，‘8’一", "第2章，‘8’二"};
  queues_->open_save_window("书名");
  EXPECT_EQ(queues_->save_controls().window.caption(), "书名 - 全本制作");
  ASSERT_TRUE(ui::wait_until([&] { return has_box("制作完成"); }, 10000));
  EXPECT_EQ(file_bytes(at("书.txt")), utf8("      第1章\r\n正文一\r\n      第2章\r\n正文二\r\n"));
  EXPECT_EQ(boxes_.back().text, "制作完成！用时：0 秒。");
  EXPECT_EQ(state_.queue_failures, -1);
  EXPECT_FALSE(queues_->save_window_exists());
  EXPECT_EQ(count_with_suffix(out_, ".tmp"), 0);
  EXPECT_EQ(count_containing(out_, ".tmp"), 0);
}

TEST_F(TransferQueuesTest, TheBookIsStartedAnewByItsFirstChapterAndGrowsChapterByChapter) {
  write_config_value("settings", "sskip", "1");
  const fs::path book = at("书.txt");
  std::ofstream(book) << "an older book";
  state_.book_text = "";
  state_.queue_target_path = path_to_gbk(book);
  // The first chapter fails: the one after it starts the book.
  state_.queue_lines = {"坏，‘8’fail", "第1章，‘8’一", "又坏，‘8’fail", "第2章，‘8’二"};
  queues_->open_save_window("书名");
  ASSERT_TRUE(ui::wait_until([&] { return has_box("制作完成"); }, 10000));
  const std::string one = utf8("      第1章\r\n正文一\r\n");
  const std::string two = utf8("      第2章\r\n正文二\r\n");
  // After each chapter the file holds the book so far, and nothing else.
  EXPECT_EQ(book_before_, (std::vector<std::string>{"an older book", "an older book", one, one}));
  EXPECT_EQ(file_bytes(book), one + two);
  auto& s = queues_->save_controls();
  EXPECT_EQ(s.制作文件列表框.cell(0, 1), "制作失败");
  EXPECT_EQ(s.制作文件列表框.cell(1, 1), "保存成功");
  EXPECT_EQ(s.制作文件列表框.cell(2, 1), "制作失败");
  EXPECT_EQ(s.制作文件列表框.cell(3, 1), "保存成功");
  EXPECT_EQ(cue_count("\\sound\\save.wav"), 2);
  EXPECT_EQ(count_containing(out_, ".tmp"), 0);
}

// Whatever happens to the book file between two chapters, the next one leaves the whole
// book so far at its name, and nothing outside it is written.
TEST_F(TransferQueuesTest, ABookFileGoneOrReplacedBetweenChaptersIsWrittenAnewWhole) {
  const fs::path book = at("书.txt");
  const fs::path outside = folder_.path() / "outside";
  const fs::path moved = folder_.path() / "moved.txt";
  const std::string one = utf8("      第1章\r\n正文一\r\n");
  const std::string two = utf8("      第2章\r\n正文二\r\n");
  const std::string three = utf8("      第3章\r\n正文三\r\n");
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"removed", [&] { fs::remove(book); }},
      {"moved away", [&] { fs::rename(book, moved); }},
      {"a link planted at its name",
       [&] {
         fs::remove(book);
         fs::create_symlink(outside, book);
       }},
      {"a second name given to another file",
       [&] {
         fs::remove(book);
         fs::create_hard_link(outside, book);
       }},
      {"changed in an editor", [&] { std::ofstream(book, std::ios::app) << "note"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(book);
    fs::remove(moved);
    std::ofstream(outside) << "keep";
    boxes_.clear();
    book_before_.clear();
    before_chapter_ = [&](const std::string& what) {
      if (what == "二") c.change();
    };
    state_.book_text = "";
    state_.queue_target_path = path_to_gbk(book);
    state_.queue_lines = {"第1章，‘8’一", "第2章，‘8’二", "第3章，‘8’三"};
    queues_->open_save_window("书名");
    ASSERT_TRUE(ui::wait_until([&] { return has_box("制作完成"); }, 10000));
    EXPECT_EQ(file_bytes(book), one + two + three);
    EXPECT_FALSE(fs::is_symlink(book));
    EXPECT_EQ(fs::hard_link_count(book), 1u);
    EXPECT_EQ(file_bytes(outside), "keep");
    auto& s = queues_->save_controls();
    for (int row : {0, 1, 2}) EXPECT_EQ(s.制作文件列表框.cell(row, 1), "保存成功");
    EXPECT_EQ(s.标签2.caption(), "当前共完成 3 项;失败 0 项");
    if (fs::exists(moved)) {
      EXPECT_EQ(file_bytes(moved), one);
    }
    EXPECT_EQ(count_containing(out_, ".tmp"), 0);
    s.window.destroy();
  }
}

// A folder whose parent is a file: no one can write there, root included.
TEST_F(TransferQueuesTest, ATextThatCannotBeWrittenIsAFailedItemInBothModes) {
  const fs::path blocker = folder_.path() / "a-file";
  std::ofstream(blocker) << "x";
  const std::string unwritable = path_to_gbk(blocker) + "/";
  struct Case {
    const char* what;
    bool book;
    bool skip;
    const char* failed;
  } cases[] = {{"single files, skipped", false, true, "保存失败"},
               {"a book, skipped", true, true, "制作失败"},
               {"single files, asked", false, false, "保存失败"},
               {"a book, asked", true, false, "制作失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_config_value("settings", "sskip", c.skip ? "1" : "0");
    boxes_.clear();
    cues_.clear();
    items_done_ = 0;
    // Asked: Retry once, then Ignore for each item.
    answers_ = {{ui::answer_retry, {}}, {ui::answer_ignore, {}}, {ui::answer_ignore, {}}};
    state_.queue_folder = unwritable;
    state_.book_text = c.book ? "" : "保存文件";
    state_.queue_target_path = unwritable + "书.txt";
    state_.queue_lines = {"甲，‘8’甲", "乙，‘8’乙"};
    queues_->open_save_window("书名");
    const int items = c.skip ? 2 : 3;
    ASSERT_TRUE(ui::wait_until(
        [&] { return items_done_ == items && has_box(c.book ? "制作完成" : "保存完成"); }, 10000));
    auto& s = queues_->save_controls();
    for (int row : {0, 1}) {
      EXPECT_EQ(s.制作文件列表框.cell(row, 1), c.failed);
      EXPECT_EQ(s.制作文件列表框.cell(row, 2), "");
      EXPECT_TRUE(state_.queue_lines[static_cast<size_t>(row)].ends_with("(下载失败)"));
    }
    EXPECT_EQ(s.标签2.caption(), "当前共完成 0 项;失败 2 项");
    EXPECT_EQ(cue_count("\\sound\\save.wav"), 0);
    EXPECT_EQ(cue_count("\\sound\\lose.wav"), c.skip ? 2 : 0);
    if (!c.skip) {
      ASSERT_GE(boxes_.size(), 3u);
      EXPECT_EQ(boxes_[0].text, "在" + std::string(c.book ? "制作" : "保存") + "“甲”时发生错误！");
      EXPECT_EQ(boxes_[0].buttons, ui::Buttons::abort_retry_ignore);
      EXPECT_EQ(boxes_[1].text, boxes_[0].text);  // the retry failed again
    }
    s.window.destroy();
  }
  EXPECT_EQ(file_bytes(blocker), "x");
}

// A read-only file at a text's name, or a book made read-only between two chapters, is
// not written: the item fails, and the file keeps its bytes and its mode.
TEST_F(TransferQueuesTest, AReadOnlyTextOrBookIsAFailedItemAndStaysAsItWas) {
  write_config_value("settings", "sskip", "1");
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::path text = at("甲.txt");
  std::ofstream(text) << "kept";
  fs::permissions(text, read_only);
  state_.book_text = "保存文件";
  state_.queue_lines = {"甲，‘8’甲", "乙，‘8’乙"};
  queues_->open_save_window();
  ASSERT_TRUE(ui::wait_until([&] { return items_done_ == 2; }, 10000));
  auto& s = queues_->save_controls();
  EXPECT_EQ(s.制作文件列表框.cell(0, 1), "保存失败");
  EXPECT_EQ(s.制作文件列表框.cell(1, 1), "保存成功");
  EXPECT_EQ(file_bytes(text), "kept");
  EXPECT_EQ(fs::status(text).permissions(), read_only);
  s.window.destroy();

  const fs::path book = at("书.txt");
  const std::string one = utf8("      第1章\r\n正文一\r\n");
  before_chapter_ = [&](const std::string& what) {
    if (what == "二") fs::permissions(book, read_only);
  };
  items_done_ = 0;
  state_.book_text = "";
  state_.queue_target_path = path_to_gbk(book);
  state_.queue_lines = {"第1章，‘8’一", "第2章，‘8’二"};
  queues_->open_save_window("书名");
  ASSERT_TRUE(ui::wait_until([&] { return items_done_ == 2; }, 10000));
  auto& b = queues_->save_controls();
  EXPECT_EQ(b.制作文件列表框.cell(0, 1), "保存成功");
  EXPECT_EQ(b.制作文件列表框.cell(1, 1), "制作失败");
  EXPECT_EQ(file_bytes(book), one);
  EXPECT_EQ(fs::status(book).permissions(), read_only);
  EXPECT_EQ(count_containing(out_, ".tmp"), 0);
  b.window.destroy();
}

TEST_F(TransferQueuesTest, LinksAtTheTemporaryAndPartialNamesAreNeverFollowed) {
  const fs::path outside = folder_.path() / "outside";
  std::ofstream(outside) << "keep";
  // The temporary file of a saved text.
  const fs::path text = at("甲.txt");
  fs::path temporary = text;
  temporary += ".tmp" + std::to_string(::getpid());
  fs::create_symlink(outside, temporary);
  state_.book_text = "保存文件";
  state_.queue_lines = {"甲，‘4’甲"};
  queues_->open_save_window();
  ASSERT_TRUE(ui::wait_until([&] { return has_box("保存完成"); }, 10000));
  EXPECT_EQ(file_bytes(text), utf8("正文甲"));
  EXPECT_FALSE(fs::is_symlink(text));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  queues_->save_controls().window.destroy();

  // The partial file of a download, with a link to a file and a dangling one.
  server_.route("/s.mp3", FixtureAnswer::ok("song bytes"));
  fs::create_symlink(outside, at("歌.mp3.vkrd"));
  fs::create_symlink(folder_.path() / "nowhere", at("又.mp3.vkrd"));
  download({"歌，‘5’/s.mp3", "又，‘5’/s.mp3"});
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(file_bytes(at("歌.mp3")), "song bytes");
  EXPECT_EQ(file_bytes(at("又.mp3")), "song bytes");
  EXPECT_FALSE(fs::is_symlink(at("歌.mp3")));
  EXPECT_EQ(file_bytes(outside), "keep");
  EXPECT_FALSE(fs::exists(folder_.path() / "nowhere"));
  EXPECT_EQ(count_containing(out_, ".vkrd"), 0);
}

TEST_F(TransferQueuesTest, TheCurrentItemGoesToItsQueueByDialogOrAtOnce) {
  server_.route("/s.mp3", FixtureAnswer::ok("song"));
  // Quick download with no default folder writes into the program folder.
  write_config_value("settings", "quickdownload", "1");
  queues_->save_or_download_current_item(2, "歌.mp3", "‘5’/s.mp3");
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(file_bytes(folder_.path() / gbk_to_path("歌.mp3")), "song");
  // While the download window is open nothing else starts.
  queues_->save_or_download_current_item(1, "文", "‘4’x");
  EXPECT_EQ(boxes_.back().text, "请先关闭文件下载窗口。");
  EXPECT_FALSE(queues_->save_window_exists());
  queues_->download_controls().window.destroy();

  // The dialog: its base name makes the line, its folder the queue folder.
  write_config_value("settings", "quickdownload", "0");
  write_config_value("location", "file", "/start");
  answers_ = {{ui::answer_ok, path_to_gbk(at("选的名.vkrd"))}};
  boxes_.clear();
  queues_->save_or_download_current_item(2, "a/b.mp3", "‘5’/s.mp3");
  ASSERT_TRUE(wait_download_done());
  const auto& asked = boxes_.front();
  EXPECT_EQ(asked.kind, ui::DialogRequest::Kind::save_file);
  EXPECT_EQ(asked.title, "文件下载");
  EXPECT_EQ(asked.initial, "/start/a／b.vkrd");
  EXPECT_EQ(file_bytes(at("选的名.mp3")), "song");
  EXPECT_EQ(read_config_value("location", "file"), state_.queue_folder);
  queues_->download_controls().window.destroy();

  // A cancelled dialog queues nothing; the browser download runs the channel with 4.
  answers_ = {{ui::answer_cancel, {}}};
  queues_->save_or_download_current_item(1, "文", "‘4’x");
  EXPECT_FALSE(queues_->save_window_exists());
  write_config_value("settings", "iedownload", "1");
  queues_->save_or_download_current_item(2, "书", "‘8’x");
  EXPECT_EQ(workers_, (std::vector<std::pair<int, int>>{{8, 4}}));
}

TEST_F(TransferQueuesTest, AQuickDownloadGoesIntoTheDefaultFolderWrittenWithoutItsSlash) {
  server_.route("/s.mp3", FixtureAnswer::ok("song"));
  const fs::path folder = folder_.path() / "dl";
  fs::create_directories(folder);
  write_config_value("settings", "path", path_to_gbk(folder));
  write_config_value("settings", "quickdownload", "1");
  queues_->save_or_download_current_item(2, "Song A.mp3", "‘5’/s.mp3");
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(file_bytes(folder / "Song A.mp3"), "song");
  EXPECT_FALSE(fs::exists(folder_.path() / "dlSong A.mp3"));
  queues_->download_controls().window.destroy();
}

TEST_F(TransferQueuesTest, TheSaveFolderOpensOrIsOfferedToBeSet) {
  answers_ = {{ui::answer_no, {}}, {ui::answer_yes, {}}};
  queues_->open_save_folder();
  EXPECT_EQ(boxes_.back().text, "您还未设置一键保存的文件夹，是否现在设置？");
  EXPECT_TRUE(shown_.empty());
  queues_->open_save_folder();
  write_config_value("settings", "path", "/存/");
  queues_->open_save_folder();
  EXPECT_EQ(shown_, (std::vector<std::string>{"choose", "/存/"}));
}

class BatchWindowTest : public TransferQueuesTest {
 protected:
  void SetUp() override {
    TransferQueuesTest::SetUp();
    batch_ = std::make_unique<BatchWindow>(
        *queues_, BatchHooks{[this](bool on) { main_enabled_ = on; },
                             {},
                             [this](bool play, std::vector<std::string> lines) {
                               handed_ = {play, std::move(lines)};
                             }});
  }
  void TearDown() override {
    batch_.reset();
    TransferQueuesTest::TearDown();
  }
  // A list of n rows of one category mark, with paging rows at the given places.
  void open(int category, int n, std::vector<int> paging = {}) {
    std::vector<std::string> names, entries;
    for (int i = 0; i < n; ++i) {
      const bool page = std::find(paging.begin(), paging.end(), i) != paging.end();
      names.push_back(page ? "下一页#翻页专用#" : "项" + std::to_string(i));
      entries.push_back("‘" + std::to_string(category) + "’/s" + std::to_string(i) + ".mp3");
    }
    batch_->open(names, entries, "父/标题");
  }
  std::vector<int> ticked() const {
    std::vector<int> rows;
    for (int r = 0; r < batch_->超级列表框1.row_count(); ++r)
      if (batch_->超级列表框1.checked(r)) rows.push_back(r);
    return rows;
  }
  std::unique_ptr<BatchWindow> batch_;
  std::pair<bool, std::vector<std::string>> handed_;
};

TEST_F(BatchWindowTest, CopiesTheRowsOffersActionsByKindAndTicks) {
  struct Case {
    int category;
    std::string_view play, get;
    bool book;
  };
  for (const Case c : {Case{5, "播放所选项目(&P)", "下载所选项目(&D)", false},
                       Case{8, "朗读所选项目(&R)", "保存所选项目(&S)", true},
                       Case{4, "朗读所选项目(&R)", "保存所选项目(&S)", false}}) {
    SCOPED_TRACE(c.category);
    open(c.category, 12, {0, 11});
    EXPECT_FALSE(main_enabled_);
    EXPECT_EQ(batch_->超级列表框1.row_count(), 10);
    EXPECT_EQ(batch_->batch_lines[0], "项1，‘" + std::to_string(c.category) + "’/s1.mp3");
    EXPECT_EQ(ticked().size(), 10u);
    EXPECT_EQ(batch_->按钮6.caption(), c.play);
    EXPECT_EQ(batch_->按钮7.caption(), c.get);
    EXPECT_EQ(batch_->按钮8.visible(), c.book);
    batch_->按钮9.click();
    EXPECT_FALSE(batch_->exists());
    EXPECT_TRUE(main_enabled_);
  }
  open(5, 10);
  batch_->超级列表框1.set_selected(3);
  batch_->按钮4.click();
  EXPECT_EQ(ticked(), (std::vector<int>{0, 1, 2, 3}));
  batch_->按钮5.click();
  EXPECT_EQ(ticked(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  batch_->按钮2.click();
  batch_->按钮2.click();
  EXPECT_EQ(ticked(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  batch_->按钮3.click();
  EXPECT_TRUE(ticked().empty());
  batch_->按钮6.send_key(ui::vk::enter, 0);
  EXPECT_EQ(boxes_.back().text, "请先选择要播放的项目。");
  EXPECT_TRUE(batch_->exists());
  batch_->全选按钮.click();
  batch_->超级列表框1.set_checked(0, false);
  batch_->按钮6.send_key(ui::vk::enter, 0);  // Enter plays as a click does
  EXPECT_TRUE(handed_.first);
  EXPECT_EQ(handed_.second.size(), 9u);
  EXPECT_EQ(handed_.second[0], "项1，‘5’/s1.mp3");
  EXPECT_FALSE(batch_->exists());
}

TEST_F(BatchWindowTest, HandsTheTickedLinesToTheDownloadAndSaveQueues) {
  for (int i = 0; i < 3; ++i)
    server_.route("/s" + std::to_string(i) + ".mp3", FixtureAnswer::ok("x"));
  // A cancelled folder choice keeps the window usable.
  answers_ = {{ui::answer_cancel, {}}};
  open(5, 3);
  batch_->按钮7.click();
  EXPECT_EQ(boxes_.back().kind, ui::DialogRequest::Kind::folder);
  EXPECT_EQ(boxes_.back().title, "请选择默认下载文件夹：");
  EXPECT_TRUE(batch_->exists());
  EXPECT_TRUE(batch_->window.enabled());
  batch_->超级列表框1.set_checked(1, false);
  answers_ = {{ui::answer_ok, path_to_gbk(out_)}};
  batch_->按钮7.click();
  EXPECT_FALSE(batch_->exists());
  ASSERT_TRUE(wait_download_done());
  EXPECT_EQ(file_bytes(at("项0.mp3")), "x");
  EXPECT_EQ(file_bytes(at("项2.mp3")), "x");
  EXPECT_FALSE(fs::exists(at("项1.mp3")));
  EXPECT_EQ(read_config_value("location", "file"), path_to_gbk(out_) + "/");
  queues_->download_controls().window.destroy();

  // News saved from a page whose parent is "父/标题" go into a folder of that name.
  answers_ = {{ui::answer_ok, path_to_gbk(out_)}};
  boxes_.clear();
  open(4, 2);
  batch_->按钮7.click();
  ASSERT_TRUE(ui::wait_until([&] { return has_box("保存完成"); }, 10000));
  EXPECT_EQ(file_bytes(at("父／标题/项0.txt")), utf8("正文/s0.mp3"));
  EXPECT_EQ(file_bytes(at("父／标题/项1.txt")), utf8("正文/s1.mp3"));
  queues_->save_controls().window.destroy();

  // A book of novel chapters into the file chosen.
  answers_ = {{ui::answer_ok, path_to_gbk(at("全本.txt"))}};
  boxes_.clear();
  open(8, 2);
  batch_->按钮8.click();
  ASSERT_TRUE(ui::wait_until([&] { return has_box("制作完成"); }, 10000));
  EXPECT_TRUE(boxes_[boxes_.size() - 2].initial.ends_with("/父／标题"));
  EXPECT_EQ(file_bytes(at("全本.txt")),
            utf8("      项0\r\n正文/s0.mp3\r\n      项1\r\n正文/s1.mp3\r\n"));
  EXPECT_FALSE(batch_->exists());
  queues_->save_controls().window.destroy();
  EXPECT_TRUE(main_enabled_);
}

}  // namespace
