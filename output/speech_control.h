#pragma once
// Speech, playback and reading as the main window uses them: the end-of-speech callback,
// the handlers of the FeedbackEvents "标签1" to "标签3", the player-program choice and
// the video window.
#include <cstdint>
#include <string_view>

// The callback registered with qvttsSetNotify: value1 = 1 advances the reading queue.
void tts_notify_callback(intptr_t zero, intptr_t value1, intptr_t value2);

// "标签1": shows the reader window; "标签2": speaks speech_text; "标签3": plays media_url.
void label1_feedback(int value);
void label2_feedback(int value);
void label3_feedback(int value);

// The settings menu's "默认播放器设置(&P)": lets the user pick the external player.
void settings_menu_player_program_selected();

// The live and video window, loaded without being modal, navigating to url.
void open_video_window(std::string_view caption, std::string_view url);
