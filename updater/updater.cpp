/*
 * Turns the command line into a list of arguments, opens the update window only when that list is
 * the one expected token, and then runs the event loop. The globals are filled first, because
 * updater_start lends the window the HTTP client they own, and that client has to outlive the
 * window.
 */
#include "updater/updater.h"

#include "platform/ui/ui.h"

std::vector<std::string> split_arguments(std::string_view line) {
  std::vector<std::string> args;
  // The cast keeps bytes from 0x80 up, such as those of Chinese text, from counting as negative
  // and so as separators.
  auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; };
  size_t i = 0;
  while (i < line.size()) {
    if (separates(line[i])) {
      ++i;
    } else if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      // Without a closing quote the rest of the line is the argument, and i then lies past the
      // end, which stops the loop.
      const size_t end = close == std::string_view::npos ? line.size() : close;
      args.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && !separates(line[end]) && line[end] != '"') ++end;
      args.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return args;
}

std::vector<std::string> updater_arguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return split_arguments(line);
}

bool updater_gate_open(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments[0] == "tsrnupdate";
}

void updater_globals_init(UpdaterGlobals& g, int argc, char** argv) {
  g.arguments = updater_arguments(argc, argv);
  g.http_client = std::make_unique<HttpClient>();
}

void updater_exit_cleanup(UpdaterGlobals& g) {
  g.arguments.clear();
  g.http_client.reset();
}

std::unique_ptr<UpdateWindow> updater_start(UpdaterGlobals& g, UpdateWindow::Options options) {
  if (!updater_gate_open(g.arguments)) return nullptr;
  auto window = std::make_unique<UpdateWindow>(*g.http_client, std::move(options));
  // Shown first, so that the status line tells what the fetch waits for.
  window->window().show();
  window->update_window_created();
  return window;
}

int updater_program_entry(int argc, char** argv) {
  UpdaterGlobals g;
  updater_globals_init(g, argc, argv);
  // Declared before app and window, so it is destroyed after them, on the early returns too.
  struct Cleanup {
    UpdaterGlobals& g;
    ~Cleanup() { updater_exit_cleanup(g); }
  } cleanup{g};
  // Without its token the program ends before it needs a display.
  if (!updater_gate_open(g.arguments)) return 0;
  platform::ui::Application app(argc, argv);
  std::unique_ptr<UpdateWindow> window = updater_start(g);
  if (!window || window->destroyed()) return 0;
  return app.run();
}
