#pragma once
// The video window: the one window in which the channels show web video and live
// television pages, with a menu "播放控制(&P)" holding "全屏(&F)" and the HTML view
// "超文本浏览框1" on Qt WebEngine. The browser engine is a module of its own, loaded with
// the first window. Text is GBK; calls may come from any thread.
#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {

// Loads the window without making it modal (or takes the one open), sets its caption and
// navigates its view to the address. Only http and https pages are loaded: any other
// address opens nothing and gives false, as does a missing browser module. on_destroyed runs when
// the window has gone.
bool show_video_window(std::string_view caption, std::string_view url,
                       std::function<void()> on_destroyed = {});
bool video_window_open();
std::string video_window_caption();
// The title of the page on show, "" while none is.
std::string video_window_page_title();
// Runs a script in the page and gives its result as text, "" when it gives none within
// the time.
std::string video_window_run_script(std::string_view script, int timeout_ms);
// "全屏(&F)": the window takes the focus and the whole screen, the view's own full-screen
// mode; again, it returns to its place.
void video_window_full_screen_selected();
bool video_window_full_screen();
void close_video_window();

}  // namespace platform::ui
