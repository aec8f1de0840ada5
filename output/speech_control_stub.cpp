// Not built yet: the issue of speech, playback and reading fills these in. Until then they
// have no effect.
#include "output/speech_control.h"

void tts_notify_callback(intptr_t, intptr_t, intptr_t) {}
void label1_feedback(int) {}
void label2_feedback(int) {}
void label3_feedback(int) {}
void settings_menu_player_program_selected() {}
void open_video_window(std::string_view, std::string_view) {}
