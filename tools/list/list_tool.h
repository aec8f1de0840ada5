#pragma once
// tessarin-list: runs one channel step headless, for a category, a mode and an entry, with
// the settings of a given config.ini (so that [hosts] can point at a loopback server), and
// prints as UTF-8 the rows it leaves as lines "display name<TAB>entry", then an empty line,
// the captions, the cues and what the run handed on, in order: "reader title: ",
// "reader text: ", "spoken: ", "player: ", "external player: ", "browser: ", "download: ",
// "save or download KIND: display name，entry", "save MODE: ", "clipboard: " and, last, each
// line of the play queue as "play queue: " (tabs and line breaks written "\t", "\r" and
// "\n"). Message boxes are answered with their default button; they and the feedback
// events are told on the error stream.
//
//   tessarin-list --config FILE [--connect-to HOST:PORT:HOST2:PORT2]... [--name TEXT]
//                 [--page FILE] [--page-number N] [--userdata DIR] CATEGORY MODE ENTRY
//   tessarin-list --help
//
// The step runs in a temporary program folder holding a copy of the config.ini, a copy of
// the saved lists of --userdata (the favourites and recent views read them) and the build's
// appdata/ and sound/; --page gives the page text that modes other than 1 cut.
#include <iosfwd>
#include <string>
#include <vector>

// The exit code: 0 when the step ran (or for --help, which prints the usage on out), 1 when
// it could not, 2 for wrong arguments.
int run_list_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
