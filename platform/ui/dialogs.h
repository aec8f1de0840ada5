#pragma once
// Message boxes, input boxes and the file dialogs. Every box goes through one function,
// where a test installs a responder that records the box and answers it, so that nothing
// modal ever waits for a user in a test. Text is GBK; boxes may be asked for from any
// thread and run on the user-interface thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Window;

enum class Icon { none, information, warning, question, error };
enum class Buttons { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };

// The answers, with the Windows values.
inline constexpr int answer_ok = 1, answer_cancel = 2, answer_abort = 3, answer_retry = 4,
                     answer_ignore = 5, answer_yes = 6, answer_no = 7, answer_timeout = 32000;

// Who owns a box: the main window (the usual case), none, or a given window.
struct Owner {
  enum class Kind { main_window, none, window } kind = Kind::main_window;
  const Window* window = nullptr;
  static Owner main() { return {}; }
  static Owner nobody() { return {Kind::none, nullptr}; }
  static Owner of(const Window& w) { return {Kind::window, &w}; }
};

struct MessageBox {
  std::string text;
  std::string title;
  Icon icon = Icon::none;
  Buttons buttons = Buttons::ok;
  int default_button = 1;  // 1 to 3, counted from the left
  Owner owner;
  bool to_front = false;  // bring the box to the front of every window
  int timeout_ms = 0;     // > 0: the box closes by itself and answers answer_timeout
};

// Shows the box and returns the answer (answer_ok ... answer_timeout).
int message_box(const MessageBox& box);
// The usual boxes of the program: OK only, owned by the main window.
int message_box(std::string_view text, std::string_view title, Icon icon = Icon::none,
                Buttons buttons = Buttons::ok);

struct InputBox {
  std::string prompt;
  std::string title;
  std::string initial;
  bool whole_number = false;  // only digits can be typed
  std::string ok_caption;     // empty: the usual captions
  std::string cancel_caption;
  Owner owner;
};

// The typed text, or nothing when the user cancelled (an empty OK gives "").
std::optional<std::string> input_box(const InputBox& box);
std::optional<std::string> input_box(std::string_view prompt, std::string_view title,
                                     std::string_view initial = {});

struct FileDialog {
  bool save = false;
  std::string title;
  std::string folder;     // initial folder (GBK path)
  std::string file_name;  // initial file name
  // Windows-style filter: "文本文档(*.txt)|*.txt|所有文件(*.*)|*.*".
  std::string filter;
  std::string default_extension;  // added to a typed name without one ("txt")
  Owner owner;
};

// The chosen file (GBK path), or nothing when cancelled.
std::optional<std::string> file_dialog(const FileDialog& dialog);
// The open dialog with several existing files chosen at once, the filter's patterns matched
// without regard to letter case: their full GBK paths, none when cancelled. A responder
// answers with the paths one per line (kind open_file, multiple set).
std::vector<std::string> open_files_dialog(const FileDialog& dialog);

// What a responder is shown.
struct DialogRequest {
  enum class Kind { message, input, folder, open_file, save_file } kind = Kind::message;
  std::string title;
  std::string text;     // message text, input prompt
  std::string initial;  // input text, folder, file name
  Icon icon = Icon::none;
  Buttons buttons = Buttons::ok;
  int default_button = 1;
  int timeout_ms = 0;
  bool to_front = false;
  Owner::Kind owner = Owner::Kind::main_window;
  std::string owner_caption;
  bool whole_number = false;
  std::string filter, default_extension;         // file dialogs
  bool include_files = false, edit_box = false;  // folder picker
  bool multiple = false;                         // open dialog of several files
};

// The responder's answer: a button (answer_ok ... answer_timeout) and, for input boxes and
// file dialogs, the text (ignored unless the button is answer_ok).
struct DialogAnswer {
  int button = answer_ok;
  std::string text;
};

using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
// Installs (or, with an empty function, removes) the responder; returns the previous one.
// The responder runs on the user-interface thread in place of the box.
DialogResponder set_dialog_responder(DialogResponder responder);

}  // namespace platform::ui
