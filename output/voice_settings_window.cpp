#include "output/voice_settings_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/text.h"
#include "output/message_boxes.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/codepage/codepage.h"

namespace ui = platform::ui;

namespace {

// Enter without modifier keys on a button clicks it, as it does on the form.
void click_on_enter(ui::Button& button) {
  button.on_key([button](int vk, int modifiers) mutable {
    if (vk != ui::vk::enter || modifiers != 0) return false;
    button.click();
    return true;
  });
}

// The library's announcement of a new setting: its name and value ("语速60").
void announce(std::string_view name, int position) {
  const std::string text = std::string(name) + std::to_string(position);
  quenvox::qvttsSpeakA(text.c_str());
}

}  // namespace

VoiceSettingsWindow::VoiceSettingsWindow() : main_window_(ui::Window::main_window()) {
  // No owner: a window owned by the main window would be disabled with it.
  window = ui::Window("音库设置", "音库设置", {240, 160, 335, 366});
  音库 = ui::ComboBox(window, "音库", {32, 32, 100, 20});
  语速 = ui::Slider(window, "语速", {24, 93, 120, 40});
  语调 = ui::Slider(window, "语调", {24, 176, 120, 40});
  音量 = ui::Slider(window, "音量", {24, 256, 120, 40});
  声卡 = ui::ComboBox(window, "声卡", {184, 208, 100, 20});
  // Each label names the control it stands above.
  const struct {
    ui::Label& label;
    std::string_view name, caption;
    ui::Rect place;
    const ui::Control& control;
  } labels[] = {
      {标签1, "标签1", "语音", {32, 8, 80, 24}, 音库},
      {标签2, "标签2", "语速", {32, 72, 80, 24}, 语速},
      {标签3, "标签3", "语调", {32, 152, 80, 24}, 语调},
      {标签4, "标签4", "音量", {40, 232, 80, 24}, 音量},
      {标签5, "标签5", "声卡", {192, 184, 80, 24}, 声卡},
  };
  for (const auto& l : labels) {
    l.label = ui::Label(window, l.name, l.caption, l.place);
    l.label.set_buddy(l.control);
  }
  确定 = ui::Button(window, "确定", "确定(&O)", {176, 280, 56, 24});
  取消 = ui::Button(window, "取消", "取消(&C)", {248, 280, 64, 24});

  音库.on_selected([this](int index) { voice_window_voice_chosen(index); });
  语速.on_changed([this](int position) { voice_window_speed_changed(position); });
  语调.on_changed([this](int position) { voice_window_pitch_changed(position); });
  音量.on_changed([this](int position) { voice_window_volume_changed(position); });
  声卡.on_selected([this](int index) { voice_window_card_chosen(index); });
  确定.on_click([this] { voice_window_ok_clicked(); });
  取消.on_click([this] { voice_window_cancel_clicked(); });
  click_on_enter(确定);
  click_on_enter(取消);
  window.on_destroy([this] { voice_window_destroyed(); });

  window.show();
  voice_window_created();
  音库.set_focus();
}

VoiceSettingsWindow::~VoiceSettingsWindow() {
  window.destroy();
}

void VoiceSettingsWindow::set_sliders_from_library() {
  语速.set_value(quenvox::qvttsGetSpeed());
  音量.set_value(quenvox::qvttsGetVolume());
  语调.set_value(quenvox::qvttsGetPitch());
}

void VoiceSettingsWindow::voice_window_created() {
  main_window_.set_enabled(false);
  const int count = quenvox::qvttsGetCount();
  if (count < 1) {
    message_box_of(window, "未检测到你系统中安装的音库。", "Tessarin提醒您", ui::Icon::warning);
    return;
  }
  // The list shows each name whole, which GBK cannot always hold ("Norwegian Bokmål"); the
  // voice is chosen by its name in the ANSI listing, which the library takes back. The two
  // listings share the library's place in its list, so they are walked one after the other.
  voices_.clear();
  std::vector<std::u16string> shown;
  for (int i = 0; i < count; ++i) {
    const char* name = i == 0 ? quenvox::qvttsGetFirstVoiceA() : quenvox::qvttsGetNextVoiceA();
    if (name != nullptr) voices_.emplace_back(name);
  }
  for (int i = 0; i < count; ++i) {
    const char16_t* name = i == 0 ? quenvox::qvttsGetFirstVoiceW() : quenvox::qvttsGetNextVoiceW();
    if (name != nullptr) shown.emplace_back(name);
  }
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (i < shown.size() && shown.size() == voices_.size())
      音库.add_item_utf8(platform::from_utf16(shown[i], platform::cp_utf8));
    else
      音库.add_item(voices_[i]);
  }
  if (const char* current = quenvox::qvttsGetVoiceA()) {
    const auto at = std::find(voices_.begin(), voices_.end(), current);
    音库.set_current(at == voices_.end() ? -1 : static_cast<int>(at - voices_.begin()));
  }
  set_sliders_from_library();
  for (int device = 0; device < quenvox::qvttsGetDeviceCount(); ++device) {
    // The name comes back terminated inside a buffer of blanks.
    std::string buffer(255, ' ');
    buffer.push_back('\0');
    quenvox::qvttsGetDeviceNameA(device, buffer.data(), 255);
    声卡.add_item(buffer.c_str());
  }
  声卡.set_current(std::atoi(read_config_value("tts", "device").c_str()));
}

void VoiceSettingsWindow::voice_window_voice_chosen(int index) {
  if (index < 0 || index >= static_cast<int>(voices_.size())) return;
  const std::string& name = voices_[static_cast<size_t>(index)];
  quenvox::qvttsSetVoiceA(name.c_str());
  const std::u16string whole = platform::to_utf16(音库.item_text_utf8(index), platform::cp_utf8);
  quenvox::qvttsSpeakW(whole.c_str());
  // After a voice change the library reports the new voice's values.
  set_sliders_from_library();
  // The IBM voices always speak on the default sound card.
  const bool ibm = text_contains(name, "IBM ", true);
  声卡.set_enabled(!ibm);
  标签5.set_enabled(!ibm);
  if (!ibm) 声卡.set_current(0);
}

void VoiceSettingsWindow::voice_window_speed_changed(int position) {
  quenvox::qvttsSetSpeed(static_cast<unsigned>(position));
  announce("语速", position);
}

void VoiceSettingsWindow::voice_window_pitch_changed(int position) {
  quenvox::qvttsSetPitch(static_cast<unsigned>(position));
  announce("语调", position);
}

void VoiceSettingsWindow::voice_window_volume_changed(int position) {
  quenvox::qvttsSetVolume(static_cast<unsigned>(position));
  announce("音量", position);
}

void VoiceSettingsWindow::voice_window_card_chosen(int index) {
  quenvox::qvttsSetDevice(index);
  quenvox::qvttsSpeakA(声卡.item_text(index).c_str());
}

void VoiceSettingsWindow::voice_window_ok_clicked() {
  const char* voice = quenvox::qvttsGetVoiceA();
  write_config_value("tts", "voice", voice ? voice : "");
  write_config_value("tts", "speed", std::to_string(语速.value()));
  write_config_value("tts", "pitch", std::to_string(语调.value()));
  write_config_value("tts", "volume", std::to_string(音量.value()));
  write_config_value("tts", "device", std::to_string(声卡.current()));
  window.destroy();
}

void VoiceSettingsWindow::voice_window_cancel_clicked() {
  window.destroy();
}

void VoiceSettingsWindow::voice_window_destroyed() {
  apply_stored_voice();
  main_window_.set_enabled(true);
  if (main_window_.visible()) main_window_.bring_to_front();
}
