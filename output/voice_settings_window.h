#pragma once
// The window "音库设置": voice, speed, pitch, volume and sound card of speech, each change
// applied to the library at once and announced in the new setting. "确定(&O)" stores the
// choices in [tts]; however the window goes, the stored settings are applied again, so
// that closing it otherwise discards the trial. The main window is disabled while it is
// open.
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class VoiceSettingsWindow {
 public:
  // Opens the window filled from the library.
  VoiceSettingsWindow();
  // Destroys the window when it is still open (which applies the stored settings).
  ~VoiceSettingsWindow();
  VoiceSettingsWindow(const VoiceSettingsWindow&) = delete;
  VoiceSettingsWindow& operator=(const VoiceSettingsWindow&) = delete;

  bool open() const { return window.valid(); }

  void voice_window_voice_chosen(int index);
  void voice_window_speed_changed(int position);
  void voice_window_pitch_changed(int position);
  void voice_window_volume_changed(int position);
  void voice_window_card_chosen(int index);
  void voice_window_ok_clicked();
  void voice_window_cancel_clicked();

  platform::ui::Window window;
  platform::ui::Label 标签1, 标签2, 标签3, 标签4, 标签5;
  platform::ui::ComboBox 音库, 声卡;
  platform::ui::Slider 语速, 语调, 音量;
  platform::ui::Button 确定, 取消;

 private:
  void voice_window_created();
  void voice_window_destroyed();
  void set_sliders_from_library();

  platform::ui::Window main_window_;
  // The voices as the library's ANSI listing names them, item by item.
  std::vector<std::string> voices_;
};
