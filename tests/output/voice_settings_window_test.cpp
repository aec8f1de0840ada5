// The window "音库设置" over the real speech library: trial settings applied at once,
// stored by "确定(&O)", discarded however else the window goes.
#include "output/voice_settings_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

#include "tests/output/output_fixture.h"

namespace {

namespace ui = platform::ui;

// Runs the voice settings window against the real speech library and compares three places: the
// window's controls, the library's current values and the stored settings. open_window() stores
// known settings, has the control apply them and opens the window, so each test starts from the
// same voice and numbers. Key presses change the library at once, while the stored values change
// only through 确定; the other ways out bring the library back to them. The choices are spoken, so
// tests wait for silence before they measure sound or close the window.
class VoiceWindowTest : public SpeechControlTest {
 protected:
  // The library set up from these stored settings, then the window opened from the menu.
  VoiceSettingsWindow& open_window() {
    const std::pair<const char*, const char*> values[] = {{"voice", "IBM Male Voice SC"},
                                                          {"speed", "61"},
                                                          {"pitch", "40"},
                                                          {"volume", "70"},
                                                          {"device", "0"}};
    // Stored before speech_launch_setup(), which reads them and hands them to the library.
    for (const auto& [key, value] : values) write_config_value("tts", key, value);
    control->speech_launch_setup();
    control->settings_menu_voice_library_selected();
    return *control->voice_window();
  }
  // Compares the library, not the stored values, with the numbers from open_window(), so it shows
  // whether the trial changes were really taken back.
  void expect_stored_voice_in_force() {
    EXPECT_STREQ(quenvox::qvttsGetVoiceA(), "IBM Male Voice SC");
    EXPECT_EQ(quenvox::qvttsGetSpeed(), 61);
    EXPECT_EQ(quenvox::qvttsGetPitch(), 40);
    EXPECT_EQ(quenvox::qvttsGetVolume(), 70);
  }
};

TEST_F(VoiceWindowTest, OpeningFillsTheListsFromTheLibraryAndDisablesTheMainWindow) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  VoiceSettingsWindow& w = open_window();
  EXPECT_TRUE(ui::Window::find("音库设置").valid());
  EXPECT_FALSE(main.enabled());
  ASSERT_EQ(w.音库.count(), quenvox::qvttsGetCount());
  EXPECT_EQ(w.音库.item_text(0), "IBM Female Voice SC");
  EXPECT_EQ(w.音库.text(), "IBM Male Voice SC");
  EXPECT_EQ(w.语速.value(), 61);
  EXPECT_EQ(w.语调.value(), 40);
  EXPECT_EQ(w.音量.value(), 70);
  ASSERT_EQ(w.声卡.count(), quenvox::qvttsGetDeviceCount());
  char name[256] = {};
  // One less than the buffer's size, so the last byte stays zero and the name is terminated in any
  // case.
  quenvox::qvttsGetDeviceNameA(0, name, 255);
  EXPECT_EQ(w.声卡.item_text(0), name);
  EXPECT_EQ(w.声卡.current(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VoiceWindowTest, ChangesAreAppliedAndAnnouncedAndOkStoresThem) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  VoiceSettingsWindow& w = open_window();
  // The voice after "IBM Male Voice SC" is of another engine: it takes the sound card.
  w.音库.send_key(ui::vk::down, 0);
  const std::string chosen = w.音库.text();
  // The stored voice is entry 1, so one key down leads to entry 2.
  EXPECT_EQ(chosen, w.音库.item_text(2));
  EXPECT_STREQ(quenvox::qvttsGetVoiceA(), chosen.c_str());
  // The sliders follow the library after a change of voice, so they show what the new voice really
  // uses.
  EXPECT_EQ(w.语速.value(), quenvox::qvttsGetSpeed());
  EXPECT_TRUE(w.声卡.enabled());
  EXPECT_EQ(w.声卡.current(), 0);
  // Speech set off by the change of voice has to be over before the count below is taken, or it
  // would pass for the announcement of the speed.
  wait_for_silence();

  const size_t before = samples();
  // Sets a known starting point; the key press that follows is the change under test, from 59 to
  // 60.
  w.语速.set_value(59);
  w.语速.send_key(ui::vk::right, 0);
  EXPECT_EQ(w.语速.value(), 60);
  EXPECT_EQ(quenvox::qvttsGetSpeed(), 60);
  // "语速60" is spoken.
  EXPECT_TRUE(wait([&] { return samples() > before; }));
  w.语调.send_key(ui::vk::left, 0);
  // Compared with the slider and not with a fixed number, because the starting pitch depends on
  // the voice chosen above.
  EXPECT_EQ(quenvox::qvttsGetPitch(), w.语调.value());
  w.音量.send_key(ui::vk::right, 0);
  EXPECT_EQ(quenvox::qvttsGetVolume(), w.音量.value());
  wait_for_silence();

  w.确定.send_key(ui::vk::enter, 0);
  EXPECT_FALSE(w.open());
  EXPECT_TRUE(main.enabled());
  EXPECT_EQ(read_config_value("tts", "voice"), chosen);
  EXPECT_EQ(read_config_value("tts", "speed"), "60");
  // The window is closed by now, but its controls can still be read, so the stored values are
  // compared with what they last showed.
  EXPECT_EQ(read_config_value("tts", "pitch"), std::to_string(w.语调.value()));
  EXPECT_EQ(read_config_value("tts", "volume"), std::to_string(w.音量.value()));
  EXPECT_EQ(read_config_value("tts", "device"), "0");
  // What was stored is in force.
  EXPECT_STREQ(quenvox::qvttsGetVoiceA(), chosen.c_str());
  EXPECT_EQ(quenvox::qvttsGetSpeed(), 60);
}

TEST_F(VoiceWindowTest, AnIbmVoiceDisablesTheSoundCardWhichOkStillStores) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  VoiceSettingsWindow& w = open_window();
  // First to a voice that can use the sound card, then back, so that the list is seen to go from
  // enabled to disabled.
  w.音库.send_key(ui::vk::down, 0);
  ASSERT_TRUE(w.声卡.enabled());
  w.音库.send_key(ui::vk::up, 0);
  EXPECT_STREQ(quenvox::qvttsGetVoiceA(), "IBM Male Voice SC");
  EXPECT_FALSE(w.声卡.enabled());
  // The label beside the list is disabled along with it.
  EXPECT_FALSE(w.标签5.enabled());
  wait_for_silence();
  w.确定.click();
  EXPECT_EQ(read_config_value("tts", "device"), "0");
}

TEST_F(VoiceWindowTest, EveryOtherWayOutRestoresTheStoredSettings) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  const struct {
    const char* way;
    std::function<void(VoiceSettingsWindow&)> close;
  } ways[] = {
      {"取消(&C)", [](VoiceSettingsWindow& w) { w.取消.click(); }},
      {"Enter on 取消(&C)", [](VoiceSettingsWindow& w) { w.取消.send_key(ui::vk::enter, 0); }},
      {"close box", [](VoiceSettingsWindow& w) { w.window.request_close(); }},
  };
  for (const auto& way : ways) {
    // Opened anew in each round, which also writes the starting settings again, so no round
    // depends on the one before.
    VoiceSettingsWindow& w = open_window();
    w.音库.send_key(ui::vk::down, 0);
    w.语速.send_key(ui::vk::right, 0);
    // Makes sure that there is a change to take back; otherwise the comparison after closing would
    // hold without any restoring.
    ASSERT_STRNE(quenvox::qvttsGetVoiceA(), "IBM Male Voice SC") << way.way;
    wait_for_silence();
    way.close(w);
    EXPECT_FALSE(w.open()) << way.way;
    EXPECT_TRUE(main.enabled()) << way.way;
    expect_stored_voice_in_force();
    EXPECT_EQ(read_config_value("tts", "voice"), "IBM Male Voice SC") << way.way;
    EXPECT_EQ(read_config_value("tts", "speed"), "61") << way.way;
  }
}

// espeak-ng names some voices with letters GBK lacks: the list shows every name whole, and
// choosing one takes that voice.
TEST_F(VoiceWindowTest, EveryVoiceNameIsShownWholeAndChoosesItsVoice) {
  if (!install_library()) GTEST_SKIP() << "no espeak-ng data";
  VoiceSettingsWindow& w = open_window();
  std::vector<std::string> listed;
  // The library hands out its voice names one after the other and ends with null. They are read in
  // full before the window is used again.
  for (const char16_t* name = quenvox::qvttsGetFirstVoiceW(); name;
       name = quenvox::qvttsGetNextVoiceW())
    listed.push_back(platform::from_utf16(name, platform::cp_utf8));
  std::vector<std::string> shown;
  // Read as UTF-8, because the names would lose letters in GBK and could then not be told from
  // shortened ones.
  for (int i = 0; i < w.音库.count(); ++i) shown.push_back(w.音库.item_text_utf8(i));
  EXPECT_EQ(shown, listed);
  // The window still shows the current voice.
  EXPECT_EQ(w.音库.text(), "IBM Male Voice SC");

  // u8 literals are of type char8_t, which std::string does not take; the cast keeps their UTF-8
  // bytes as they are.
  const auto utf8 = [](const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
  };
  for (const std::string& name : {utf8(u8"Norwegian Bokmål"), utf8(u8"Māori")}) {
    SCOPED_TRACE(name);
    const auto at = std::find(shown.begin(), shown.end(), name);
    ASSERT_NE(at, shown.end());
    const int index = static_cast<int>(at - shown.begin());
    // Set to the entry before, so that the name under test is reached by a key press as a user
    // would reach it. This needs an index above 0.
    w.音库.set_current(index - 1);
    w.音库.send_key(ui::vk::down, 0);
    ASSERT_EQ(w.音库.current(), index);
    EXPECT_EQ(w.音库.item_text_utf8(w.音库.current()), name);
    // The library names the voice in GBK as far as GBK goes.
    EXPECT_EQ(quenvox::qvttsGetVoiceA(), platform::utf8_to_gbk(name));
    // The voice just chosen may still be speaking; the next name starts from silence.
    wait_for_silence();
  }
  w.取消.click();
}

TEST_F(VoiceWindowTest, WithoutVoicesTheListsStayEmptyAndTheStoredSettingsStay) {
  // No library in the program folder: no voices.
  write_config_value("tts", "voice", "IBM Male Voice SC");
  control->speech_launch_setup();
  control->settings_menu_voice_library_selected();
  VoiceSettingsWindow& w = *control->voice_window();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "未检测到你系统中安装的音库。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您");
  EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  EXPECT_EQ(w.音库.count(), 0);
  EXPECT_EQ(w.声卡.count(), 0);
  // The warning does not keep the window from opening; it stands there with empty lists and is
  // left by 取消 as usual.
  EXPECT_TRUE(w.open());
  w.取消.click();
  EXPECT_TRUE(main.enabled());
  // Neither opening without voices nor leaving touches the stored voice, so it is there again once
  // the library is.
  EXPECT_EQ(read_config_value("tts", "voice"), "IBM Male Voice SC");
}

}  // namespace
