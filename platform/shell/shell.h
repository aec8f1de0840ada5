#pragma once
// Starting programs and handing files and addresses to the desktop. Programs get an
// argument vector and never pass through a shell. Text and paths are GBK.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Starts args[0] (a path, or a name looked up in PATH) with the rest as its arguments,
// detached: it is not a child of ours and outlives us. working_folder "" keeps ours.
// False when the program could not be started.
bool start_detached(const std::vector<std::string>& args_gbk,
                    std::string_view working_folder_gbk = {});

// The browser, chat link, text file and folder openers below hand their target to the
// desktop's xdg-open and return once it has started; its verdict comes later. The handler
// is told, from a thread of this layer, of each target (GBK, as given; the folder for
// show_in_folder) that could not be opened: xdg-open could not start or ended with a
// failure. One handler for the process, none by default; it runs under this layer's lock,
// so it only hands the report on and never waits.
void set_open_failed_handler(std::function<void(const std::string& target_gbk)> handler);

// True for an http or https address (any case) without control characters.
bool is_web_address(std::string_view url);
// Opens an http or https address in the user's browser; any other address is refused.
bool open_in_browser(std::string_view url_gbk);
// A chat link: an instant-messenger chat ("tencent://message/?uin=" and digits) or a voice
// chat room ("yy://join:room_id=" and digits).
bool is_chat_link(std::string_view link);
// Opens a chat link with the desktop's handler for that scheme; anything else is refused.
bool open_chat_link(std::string_view link);
// Opens a text file in the user's editor.
bool open_text_file(std::string_view path_gbk);
// Shows the folder that holds a file (or a folder itself) in the file manager.
bool show_in_folder(std::string_view path_gbk);

// Log-on autorun as an XDG autostart entry "<name>.desktop" that starts program_gbk. On
// writes the entry only when the program file exists; off removes it.
bool set_autorun(std::string_view name, std::string_view program_gbk, bool on);
bool autorun_enabled(std::string_view name);
// Where the autostart entries go: $XDG_CONFIG_HOME/autostart, else the home folder's
// .config/autostart (from the password database when HOME is unset); empty when neither
// is known, and then nothing is written.
std::filesystem::path autostart_folder();

}  // namespace platform::shell
