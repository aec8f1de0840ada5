#pragma once
// The updater program `update`: started by the main program with the single argument
// "tsrnupdate", it shows the update window until that window is destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"
#include "updater/update_window.h"

// What the program holds for as long as it runs.
struct UpdaterGlobals {
  std::vector<std::string> arguments;
  std::unique_ptr<HttpClient> http_client;
};

// The arguments of a command line that holds no program name: a double-quoted argument
// runs to the next double quote and loses its quotes; any other runs up to the next blank,
// control character or double quote.
std::vector<std::string> split_arguments(std::string_view command_line);
// The arguments after the program's name, read by the same rules from argv's texts.
std::vector<std::string> updater_arguments(int argc, char** argv);
// The window opens only for exactly one argument equal to "tsrnupdate".
bool updater_gate_open(const std::vector<std::string>& arguments);

void updater_globals_init(UpdaterGlobals& g, int argc, char** argv);
void updater_exit_cleanup(UpdaterGlobals& g);

// The command-line gate and the loading of the window: nothing when the gate is closed.
// The window has run its creation event when this returns; it may have been destroyed
// there (a description that cannot be used).
std::unique_ptr<UpdateWindow> updater_start(UpdaterGlobals& g, UpdateWindow::Options options = {});

// The program's entry; returns its exit code.
int updater_program_entry(int argc, char** argv);
