#pragma once
// The program entry: the application, the program-wide objects, the main window and the
// event loop.

// Returns the exit code; the shut-down of the main window ends the process itself.
int program_entry(int argc, char** argv);

class MainWindow;
// Loads the main window (its creation event runs to its end), shows it, applies the
// start-hidden option and queues what follows the window's showing (tray icon, hot keys).
// False for a second instance, which must end at once with 0.
bool start_main_window(MainWindow& window);
