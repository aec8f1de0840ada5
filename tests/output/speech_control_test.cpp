// Speaking, line navigation, pause and the reading queue through the real speech library.
#include "output/speech_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/output/output_fixture.h"

namespace {

namespace ui = platform::ui;

// Exercises the speech control mostly against the real library, and without it where only texts,
// lines or the queue matter. A text is put into state.speech_text and main_label2_feedback_event()
// splits it into lines and speaks it; the menu commands then move through its lines or through the
// queue's items. The report that a text has ended is posted to the user interface thread, where it
// fetches the next item while continuous reading is on. Sound is measured by samples(), whose
// count only grows during a test, so checks compare it before and after a wait.
TEST_F(SpeechControlTest, TheStoredVoiceIsAppliedAtStartAndARefusedOneFallsBack) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  write_config_value("tts", "voice", "IBM Male Voice SC");
  write_config_value("tts", "speed", "61");
  write_config_value("tts", "pitch", "40");
  write_config_value("tts", "volume", "70");
  control->speech_launch_setup();
  EXPECT_STREQ(quenvox::qvttsGetVoiceA(), "IBM Male Voice SC");
  EXPECT_EQ(quenvox::qvttsGetSpeed(), 61);
  EXPECT_EQ(quenvox::qvttsGetPitch(), 40);
  EXPECT_EQ(quenvox::qvttsGetVolume(), 70);
  EXPECT_EQ(read_config_value("tts", "speed"), "61");

  // A voice the library does not have: the fall-back voice, stored.
  write_config_value("tts", "voice", "No Such Voice");
  control->speech_launch_setup();
  EXPECT_STREQ(quenvox::qvttsGetVoiceA(), "IBM Female Voice SC");
  EXPECT_EQ(quenvox::qvttsGetSpeed(), 52);
  // The refused voice takes the other settings with it: 61, 40 and 70 from the first part are
  // replaced by 52, 32 and 50, in the library and in the stored values alike.
  const std::pair<const char*, const char*> stored[] = {{"voice", "IBM Female Voice SC"},
                                                        {"speed", "52"},
                                                        {"pitch", "32"},
                                                        {"volume", "50"},
                                                        {"device", "0"}};
  for (const auto& [key, value] : stored) EXPECT_EQ(read_config_value("tts", key), value) << key;
}

TEST_F(SpeechControlTest, WithoutTheLibraryTheStoredVoiceIsKeptForLater) {
  // No libquenvox.so in the program folder: speech stays silent and nothing is stored.
  write_config_value("tts", "voice", "IBM Male Voice SC");
  write_config_value("tts", "speed", "61");
  control->speech_launch_setup();
  EXPECT_FALSE(quenvox::ready());
  EXPECT_EQ(read_config_value("tts", "voice"), "IBM Male Voice SC");
  EXPECT_EQ(read_config_value("tts", "speed"), "61");
  // The pitch was not stored beforehand, so an empty value shows that no defaults were written.
  EXPECT_EQ(read_config_value("tts", "pitch"), "");
  state.speech_text = "Hello.";
  control->main_label2_feedback_event();  // nothing to speak with, and no failure either
  EXPECT_EQ(state.reading_text, "Hello.");
}

TEST_F(SpeechControlTest, ATextIsSplitIntoLinesSpokenAndStopped) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  start_speech();
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"One.\r\n\r\nTwo.", {"One.", "", "Two."}},
      {"One.\r\n", {"One."}},
      {"", {}},
      {"甲\r\n乙", {"甲", "乙"}},
  };
  // An empty line between two breaks is kept, but a break at the very end adds no line: "One.\r\n"
  // gives one line, and an empty text gives none.
  for (const auto& c : cases) {
    state.speech_text = c.text;
    control->main_label2_feedback_event();
    EXPECT_EQ(state.reading_lines, c.lines) << c.text;
    EXPECT_EQ(state.reading_text, c.text);
    // Line numbers start at 1; 0 means that no line has been chosen yet, which holds after each
    // new text.
    EXPECT_EQ(state.line_index, 0);
  }

  // Spoken whole once, then stopped soon after it started: the rest is never spoken.
  const std::string text = std::string(long_text) + " " + long_text + " " + long_text;
  speak(text);
  EXPECT_EQ(state.speech_text, text);
  EXPECT_EQ(queue.return_point, "‘100’");
  wait_for_silence();
  // Serves as the mark that the second speaking must pass, and as the measure for how much a full
  // speaking yields.
  const size_t whole = samples();
  ASSERT_GT(whole, 0u);
  speak(text);
  // Sound of the second speaking must have arrived before the stop; otherwise the stop could come
  // before any speech and the checks below would prove nothing.
  ASSERT_TRUE(wait([&] { return samples() > whole; }));
  control->reading_menu_stop_selected();
  const size_t stopped = samples();
  ui::wait_ms(300);
  EXPECT_LT(samples(), stopped + 4096);  // at most a block that was on its way
  EXPECT_LT(samples() - whole, whole / 2);
  // The flag is 1 when speech is not paused and 0 while it is held; a stop leaves it at 1.
  EXPECT_EQ(state.not_paused, 1);
}

TEST_F(SpeechControlTest, PauseHoldsTheSpeechAndSpeakOrPauseAgainResumesIt) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  start_speech();
  // Both commands have to resume held speech, so the same steps run once with each of them.
  for (auto resume : {&SpeechControl::reading_menu_speak_selected,
                      &SpeechControl::reading_menu_pause_continue_selected}) {
    speak(long_text);
    control->reading_menu_pause_continue_selected();
    EXPECT_EQ(state.not_paused, 0);
    // Gives a block that was already on its way time to arrive before the count is taken, so that
    // the following 300 ms must add nothing at all.
    ui::wait_ms(100);
    const size_t held = samples();
    ui::wait_ms(300);
    EXPECT_EQ(samples(), held);
    ((*control).*resume)();
    EXPECT_EQ(state.not_paused, 1);
    EXPECT_TRUE(wait([&] { return samples() > held; }));
    // The rest is spoken to its end, so the next round starts from silence and its counts are its
    // own.
    wait_for_silence();
  }
}

TEST_F(SpeechControlTest, LineCommandsStepThroughTheLinesAndStopAtBothEnds) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  start_speech();
  // No lines: only a beep.
  state.speech_text = "";
  control->main_label2_feedback_event();
  control->reading_menu_last_line_selected();
  EXPECT_EQ(state.line_index, 0);

  state.speech_text = "One.\r\nTwo.\r\nThree.";
  control->main_label2_feedback_event();
  // The rows form one sequence, each starting where the row before left off. From 0, next gives 1,
  // previous stays at 1, last gives 3, next stays at 3, previous gives 2 and first gives 1.
  const struct {
    void (SpeechControl::*command)();
    int index;
  } steps[] = {
      {&SpeechControl::reading_menu_next_line_selected, 1},      // right after a new text
      {&SpeechControl::reading_menu_previous_line_selected, 1},  // stays on line 1
      {&SpeechControl::reading_menu_last_line_selected, 3},
      {&SpeechControl::reading_menu_next_line_selected, 3},  // stays on the last line
      {&SpeechControl::reading_menu_previous_line_selected, 2},
      {&SpeechControl::reading_menu_first_line_selected, 1},
  };
  const char* lines[] = {"One.", "Two.", "Three."};
  for (const auto& s : steps) {
    // Set to paused before every command, to show that a line command lifts the pause even when it
    // stays on the same line, as in the second and fourth rows.
    state.not_paused = 0;
    ((*control).*s.command)();
    EXPECT_EQ(state.line_index, s.index);
    // The line index counts from 1 and the array from 0, so index 3 is compared with lines[2].
    EXPECT_EQ(state.reading_text, lines[s.index - 1]);
    EXPECT_EQ(state.not_paused, 1);
  }
  // "拷贝" takes the line, "拷贝全部" the whole text, "追加拷贝" adds the line.
  ui::set_clipboard_text("前");
  control->reading_menu_append_copy_selected();
  EXPECT_EQ(ui::clipboard_text(), "前One.");
  control->reading_menu_copy_all_selected();
  EXPECT_EQ(ui::clipboard_text(), "One.\r\nTwo.\r\nThree.");
  control->reading_menu_copy_selected();
  EXPECT_EQ(ui::clipboard_text(), "One.");
}

TEST_F(SpeechControlTest, TheLineLinkOpensOnlyAWebAddressOfTheCurrentLine) {
  state.speech_text = "http://example.org/a\r\n今天天气很好。";
  // The library is not installed here; the line commands keep their place in the text without a
  // voice.
  control->main_label2_feedback_event();
  // Before any line command there is no current line, address or not.
  control->reading_menu_open_line_link_selected();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "当前所在行没有可以打开的链接。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您:");
  EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  control->reading_menu_next_line_selected();
  control->reading_menu_open_line_link_selected();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(cues, (std::vector<std::string>{"\\sound\\click.wav"}));
  EXPECT_EQ(opened(), (std::vector<std::string>{"http://example.org/a"}));
  control->reading_menu_next_line_selected();
  control->reading_menu_open_line_link_selected();
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(SpeechControlTest, TheCurrentItemIsNamedOrItsAbsenceSaid) {
  // No title is set yet, so this call gives the warning in boxes[0]; the call after the title is
  // set gives the information in boxes[1].
  control->reading_menu_current_item_selected();
  state.reading_title = "新闻一";
  control->reading_menu_current_item_selected();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "当前没有朗读的项目。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您:");
  EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  EXPECT_EQ(boxes[1].text, "正在朗读：“新闻一”。");
  EXPECT_EQ(boxes[1].title, "Tessarin告诉您：");
  EXPECT_EQ(boxes[1].icon, ui::Icon::information);
}

TEST_F(SpeechControlTest, AListIsReadItemAfterItemAndReadingStopsAfterTheLast) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  start_speech();
  // Each item's channel fetches its text and hands it back in mode 4.
  on_item = [this](const std::string& entry) {
    item.item_title = "Item " + entry.substr(entry.size() - 1);
    HandOverStep step([this](int label) {
      // This starts the speaking, and the end of that speech is what fetches the next item;
      // without it the queue would stay at the first line.
      if (label == feedback_label::speak) control->main_label2_feedback_event();
    });
    text_item_action(step, channel_mode::continuous_reading,
                     "Text " + entry.substr(entry.size() - 1));
  };
  queue.lines = {"一，‘4’{1}[step8]()http://a/1", "二，‘4’{1}[step8]()http://a/2",
                 "三，‘4’{1}[step8]()http://a/3"};
  // Only the name before "，" shows up again, as the "_滚动新闻" at the end of the reading title.
  queue.return_point = "滚动新闻，‘4’{1}[step1]()";
  control->reading_menu_next_selected();
  ASSERT_TRUE(wait([&] { return items.size() == 3; }, 30000));
  // The third item is counted when it is fetched, before its text has been spoken. Its end must
  // have been handled too before the test can say that no fourth item follows.
  wait_for_silence();
  ui::wait_ms(200);
  EXPECT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0],
            std::make_tuple(4, std::string("一"), std::string("‘4’{1}[step8]()http://a/1")));
  EXPECT_EQ(std::get<2>(items[2]), "‘4’{1}[step8]()http://a/3");
  EXPECT_EQ(queue.current_index, 3);
  EXPECT_EQ(queue.direction, 1);
  EXPECT_EQ(state.speech_text, "      Item 3\r\nText 3");
  EXPECT_EQ(state.reading_title, "Item 3_滚动新闻");
  // One sound for each item fetched.
  EXPECT_EQ(cues, std::vector<std::string>(3, "\\sound\\pass.wav"));

  // The end of the last item switched continuous reading off: a further line is not read
  // when the next text ends.
  queue.lines.push_back("四，‘4’{1}[step8]()http://a/4");
  state.speech_text = "Something else.";
  control->main_label2_feedback_event();
  wait_for_silence();
  ui::wait_ms(200);
  EXPECT_EQ(items.size(), 3u);

  // "上一个" goes back, "下一个" on again; at the first item "上一个" does nothing.
  on_item = nullptr;
  control->reading_menu_previous_selected();
  EXPECT_EQ(queue.current_index, 2);
  EXPECT_EQ(queue.direction, 0);
  control->reading_menu_previous_selected();
  control->reading_menu_previous_selected();
  EXPECT_EQ(queue.current_index, 1);
  // The three items of the list and two more: from 3 the queue goes back to 2 and then to 1, and
  // the third call finds no earlier item.
  EXPECT_EQ(items.size(), 5u);
}

TEST_F(SpeechControlTest, TheQueueChannelComesFromTheFirstLine) {
  const struct {
    const char* first;
    int category;
  } cases[] = {
      {"章，‘8’{2}[step8]()x", 8},
      {"帖，‘11’{1}[step8]()x", 11},
      {"歌，‘5’{1}[step7]()x", 0},
  };
  // The number in the first line's ‘’ marks decides for the whole queue: with ‘8’ in front, the
  // second line is fetched from category 8 too, although it carries ‘4’ itself. The ‘5’ line with
  // [step7] gives category 0.
  for (const auto& c : cases) {
    items.clear();
    queue.lines = {c.first, "新闻，‘4’{1}[step8]()y"};
    // Put back to 0, before the first line, because the previous case left it on the last one.
    queue.current_index = 0;
    control->reading_menu_next_selected();
    control->reading_menu_next_selected();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<0>(items[0]), c.category) << c.first;
    EXPECT_EQ(std::get<0>(items[1]), c.category) << c.first;
    // "下一个" on the last item reads nothing.
    control->reading_menu_next_selected();
    EXPECT_EQ(items.size(), 2u);
  }
}

TEST_F(SpeechControlTest, ALineCommandEndsContinuousReading) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  start_speech();
  // A long text keeps the first item speaking while the line command comes in.
  on_item = [this](const std::string&) {
    state.speech_text = long_text;
    control->main_label2_feedback_event();
  };
  queue.lines = {"一，‘4’{1}[step8]()1", "二，‘4’{1}[step8]()2"};
  control->reading_menu_next_selected();
  ASSERT_EQ(items.size(), 1u);
  // The line spoken now comes to an end as well, but that end must not fetch the second item.
  control->reading_menu_first_line_selected();
  wait_for_silence();
  ui::wait_ms(200);
  EXPECT_EQ(items.size(), 1u);
}

TEST_F(SpeechControlTest, ItemActionsSetTheTextsAndAnEndedStepChangesNothing) {
  std::vector<int> shown;
  // This step only records which label it was asked to signal, so the order of the hand-overs can
  // be compared at the end.
  HandOverStep step([&](int label) { shown.push_back(label); });
  reader.reader_title = "歌词_一";
  // The queue holds a line so that the emptying in mode back can be seen.
  queue.lines = {"x，‘4’y"};
  text_item_action(step, channel_mode::open, "正文");
  EXPECT_EQ(reader.reader_text, "正文");
  text_item_action(step, channel_mode::back, "朗读");
  EXPECT_EQ(state.speech_text, "朗读");
  EXPECT_EQ(state.reading_title, "歌词_一");
  EXPECT_TRUE(queue.lines.empty());
  text_item_action(step, channel_mode::save_own_file, "存一");
  text_item_action(step, channel_mode::append_to_file, "存二");
  // save_own_file arrives as 1 and append_to_file as 2, each with the text unchanged.
  EXPECT_EQ(saved, (std::vector<std::pair<int, std::string>>{{1, "存一"}, {2, "存二"}}));
  // Only open and back signal a label; the two saving modes add none.
  EXPECT_EQ(shown, (std::vector<int>{feedback_label::reader, feedback_label::speak}));

  // From here the step counts as ended. Each mode is tried with a text of its own, and none of
  // them may save, signal, play a sound or replace a text that is already set.
  step.ended_flag = true;
  text_item_action(step, channel_mode::open, "晚了");
  text_item_action(step, channel_mode::back, "晚了");
  text_item_action(step, channel_mode::continuous_reading, "晚了");
  text_item_action(step, channel_mode::save_own_file, "晚了");
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(reader.reader_text, "正文");
  EXPECT_EQ(state.speech_text, "朗读");
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(SpeechControlTest, AnItemActionOnAWorkerHandsItsTextToTheUserInterfaceThread) {
  std::vector<int> shown;
  HandOverStep step([&](int label) {
    EXPECT_TRUE(ui::on_ui_thread());
    shown.push_back(label);
  });
  // Set only after text_item_action has returned, and atomic because two threads use it.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    text_item_action(step, channel_mode::open, "来自工作线程");
    done = true;
  });
  // The hand-over runs on this thread, so it has to keep serving calls until the worker is done.
  // Joining first could leave each thread waiting for the other.
  EXPECT_TRUE(wait([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(reader.reader_text, "来自工作线程");
  EXPECT_EQ(shown, (std::vector<int>{feedback_label::reader}));
}

TEST_F(SpeechControlTest, TheEndReportIsPostedAndDroppedWhenNoControlIsLeft) {
  queue.lines = {"一，‘8’{1}[step8]()1"};
  // The report comes from a thread of its own, and the join makes sure that the call has returned
  // before the queue is looked at.
  std::thread([] { tts_notify_callback(0, 1, 0); }).join();
  EXPECT_TRUE(items.empty());  // posted, not run on the reporting thread
  EXPECT_TRUE(wait([&] { return items.size() == 1; }));
  std::thread([] { tts_notify_callback_2(0, 2, 0); }).join();
  ui::wait_ms(50);
  EXPECT_EQ(items.size(), 1u);
  // Adds an item that the next report could fetch if the control were still there.
  queue.lines.push_back("二，‘8’{1}[step8]()2");
  std::thread([] { tts_notify_callback(0, 1, 0); }).join();
  // The control goes away after the report was posted and before its turn comes. The posted call
  // has to notice this, or it would work on a destroyed object.
  control.reset();
  ui::wait_ms(50);
  EXPECT_EQ(items.size(), 1u);
}

}  // namespace
