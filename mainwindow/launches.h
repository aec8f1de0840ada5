#pragma once
// One-key launches and the launch of the timed task: a LaunchEntry text built from the
// current row, stored enciphered, and run. A text holds "[URL]" (the browser command and
// an address), "[TV]" (a display name, "，" and a live address) or "[Radio]" (a stream);
// what follows the kind's own "()" is the command or address.
#include <string>
#include <string_view>
#include <vector>

class MainWindow;

// The launch text of a row of the category and site; "" when there is none.
std::string build_launch_text(int category, int site, std::string_view entry,
                              std::string_view display_name, std::string_view browser_command);

// Kind 1 binds the current row to a letter or digit key; any other kind makes it the
// timed task.
void build_launch_entry_and_store(MainWindow& window, int kind);

// The command or address of a launch text: what follows its kind's "()" (the first of
// "[URL]", "[TV]", "[Radio]" found), else what follows its first ")".
std::string launch_target(std::string_view text);

// Runs the launch of key k ('a' to 'z', '0' to '9'); with k 0 the timed task's launch.
void run_launch_entry(MainWindow& window, char k);
void quick_launch(MainWindow& window, char k);

// The words of a command line: blanks separate them, double quotes group blanks into one
// and a backslash before a double quote keeps it. Nothing else is special, so the words
// reach the program as written.
std::vector<std::string> command_line_words(std::string_view line);
