// Speech and reading in the main window: the reading queue advanced through the list
// worker and a channel in the news category's place, the voice settings window from the
// settings menu, and the reader window from a step's hand-over.
#include <gtest/gtest.h>

#include <mutex>

#include "output/speech_library.h"
#include "output/voice_settings_window.h"
#include "speech/presence.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/output/output_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// Drives reading and speech through the whole main window, with category 4's channel replaced by
// one that builds each item's title and text on the spot. A menu command or a queue call sets the
// list worker going, the worker runs that channel, and text_item_action brings the text back into
// the globals that the tests compare. The list of runs is filled on the worker while a test polls
// it, so the mutex guards it for as long as the worker may be busy. Tests that need a voice
// install the library before start().
class ReadingWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    // Copied before the base SetUp, which points TMPDIR into its own folder. An unset variable
    // leaves the optional empty, so TearDown can unset it again instead of setting it to an empty
    // string.
    if (const char* dir = std::getenv("TMPDIR")) tmpdir = dir;
    load_speech_library_once();
    WindowTest::SetUp();
    ::setenv("TESSARIN_AUDIO_WAV", (folder.path() / "out.wav").c_str(), 1);
  }
  // The window fixture goes down first and the speech library after it, the reverse of the order
  // in SetUp.
  void TearDown() override {
    WindowTest::TearDown();
    quenvox::qvttsUninit(0);
    // The window fixture points TMPDIR into its folder, which is gone now.
    if (tmpdir)
      ::setenv("TMPDIR", tmpdir->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  bool install_library() { return install_speech_library(folder.path()); }

  // A channel in category 4 that gives every item a text of its own, as the news channel
  // does: the item's title first, then the item action with the step's mode.
  void use_text_channel() {
    // The channel captures this fixture, so no worker may still run it once the fixture is gone.
    previous.emplace_back(4, register_channel(4, [this](ChannelStep& step) {
                            {
                              // The lock ends with this inner block, before the text is handed
                              // over. The user interface thread takes the same mutex in
                              // run_count() while it waits, so holding it across the hand-over
                              // could block both threads.
                              std::lock_guard lock(mutex);
                              runs.emplace_back(step.mode(), step.entry());
                            }
                            const std::string title = step.display_name();
                            // The title has to be in place before text_item_action runs, because
                            // continuous reading puts it in front of the text.
                            step.change_list([&](ListModel&) {
                              ProgramGlobals& g = globals;
                              g.items.item_title = title;
                              g.reader.reader_title = "新闻_" + title;
                              g.reader.reader_links = {"原文<link>http://example.org/" + title};
                            });
                            text_item_action(step, step.mode(), "Text of " + title);
                          }));
  }
  size_t run_count() {
    std::lock_guard lock(mutex);
    return runs.size();
  }

  std::optional<std::string> tmpdir;
  std::mutex mutex;
  // Mode and entry of each channel run, in the order in which the runs began.
  std::vector<std::pair<int, std::string>> runs;
};

TEST_F(ReadingWindowTest, AListIsReadAloudItemAfterItemThroughTheListWorker) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  use_text_channel();
  ASSERT_TRUE(start());
  ASSERT_TRUE(quenvox::ready());
  ReadingQueue& queue = globals.reading_queue;
  // As the read-all command fills it.
  queue.lines = {"一，‘4’{1}[step8]()http://n/1", "二，‘4’{1}[step8]()http://n/2",
                 "三，‘4’{1}[step8]()http://n/3"};
  queue.return_point = "滚动新闻，‘4’{1}[step1]()";
  window->menu_item(MenuId::reading_next).trigger();
  // A run is recorded at the start of the channel, before its text is handed over, so the count
  // alone would be reached too early; the worker must be idle as well.
  ASSERT_TRUE(wait([&] { return run_count() == 3 && !window->commands().worker().busy(); }, 60000));
  // The third text's end reaches the queue, which then stops.
  ui::wait_ms(1500);
  ASSERT_EQ(run_count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].first, channel_mode::continuous_reading);
    EXPECT_EQ(runs[i].second, "‘4’{1}[step8]()http://n/" + std::to_string(i + 1));
  }
  // The index counts from 1, so 3 is the last of the three lines.
  EXPECT_EQ(queue.current_index, 3);
  EXPECT_EQ(globals.list.current_display_name, "三");
  EXPECT_EQ(globals.speech.speech_text, "      三\r\nText of 三");
  // The item's title and the name in front of "，" in return_point, joined by "_".
  EXPECT_EQ(globals.speech.reading_title, "三_滚动新闻");
  EXPECT_EQ(globals.speech.reading_lines, (std::vector<std::string>{"      三", "Text of 三"}));
}

TEST_F(ReadingWindowTest, TheReaderWindowOpensOnAStepsHandOver) {
  use_text_channel();
  ASSERT_TRUE(start());
  globals.list.current_entry = "‘4’{1}[step8]()http://n/1";
  globals.list.current_display_name = "头条";
  window->commands().start_list_worker(4, channel_mode::open);
  ASSERT_TRUE(wait([&] { return window->reader().open(); }));
  ReaderWindow& reader = window->reader();
  EXPECT_EQ(reader.window3.caption(), "新闻_头条 - Tessarin");
  EXPECT_EQ(reader.正文框.text(), "Text of 头条");
  // The link's text is what stands before "<link>", here "原文", with " 链接" added.
  EXPECT_EQ(reader.链接框.cell(0, 0), "原文 链接");
  reader.正文框.send_key(ui::vk::enter, 0);
  EXPECT_FALSE(reader.open());
}

TEST_F(ReadingWindowTest, TheSettingsMenuOpensTheVoiceWindowAndTogglesVoiceOutput) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  ASSERT_TRUE(start());
  ui::MenuItem tts_text = window->menu_item(MenuId::voice_output);
  tts_text.trigger();
  EXPECT_TRUE(window->voice_output_on());
  EXPECT_EQ(read_config_value("settings", "ttstext"), "1");
  tts_text.trigger();
  EXPECT_FALSE(window->voice_output_on());
  EXPECT_EQ(read_config_value("settings", "ttstext"), "0");

  window->menu_item(MenuId::voice_settings).trigger();
  VoiceSettingsWindow* voice = window->speech().voice_window();
  ASSERT_NE(voice, nullptr);
  EXPECT_FALSE(window->window().enabled());
  // One key press adds 1, so the 53 expected below means that the speed stood at 52.
  voice->语速.send_key(ui::vk::right, 0);
  voice->确定.click();
  EXPECT_TRUE(window->window().enabled());
  EXPECT_EQ(read_config_value("tts", "speed"), "53");
  EXPECT_EQ(quenvox::qvttsGetSpeed(), 53);
}

TEST_F(ReadingWindowTest, AFailedReadingItemMovesOnInTheQueuesDirection) {
  use_text_channel();
  ASSERT_TRUE(start());
  ReadingQueue& queue = globals.reading_queue;
  queue.lines = {"一，‘4’{1}[step8]()http://n/1", "二，‘4’{1}[step8]()http://n/2",
                 "三，‘4’{1}[step8]()http://n/3"};
  // Direction 1 goes to index + 1 and direction 0 to index - 1: from 3 with direction 0 the second
  // line is read.
  const struct {
    int index, direction;
    const char* next;
  } cases[] = {{1, 1, "http://n/2"}, {3, 0, "http://n/2"}, {2, 0, "http://n/1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    const size_t before = run_count();
    queue.current_index = c.index;
    queue.direction = c.direction;
    window->queue_item_failed(channel_mode::continuous_reading);
    ASSERT_TRUE(wait([&] { return run_count() == before + 1; }));
    // The run is counted before the channel has finished, so the worker may still be busy here and
    // the list is read under the lock.
    std::lock_guard lock(mutex);
    EXPECT_EQ(runs.back().second, std::string("‘4’{1}[step8]()") + c.next);
  }
}

}  // namespace
