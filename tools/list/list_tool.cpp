/*
 * Runs one channel step from the command line and prints what a window would have shown or passed
 * on. The arguments are parsed first, then a temporary program folder is filled and made current,
 * host mappings are entered, and only then is the channel started. Its rows end up in the list
 * model, while the host and the feedback handler add lines to one shared list as things happen.
 * Rows, captions, cues and those lines go to the output stream; boxes, feedback events and errors
 * go to the error stream.
 */
#include "tools/list/list_tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "output/play_controls.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/codepage/codepage.h"
#include "platform/inet/inet.h"
#include "tools/list/headless.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage_text =
    "usage: tessarin-list --config FILE [--connect-to HOST:PORT:HOST2:PORT2]... [--name TEXT]\n"
    "                     [--page FILE] [--page-number N] [--userdata DIR] CATEGORY MODE ENTRY\n"
    "       tessarin-list --help\n";

// The list menu's items by role, as the captions are printed.
constexpr const char* menu_names[] = {
    "open",       "open_with",  "open_in_program",   "open_alternate", "open_in_browser", "details",
    "play_all",   "ctrl_enter", "ctrl_shift_enter",  "batch",          "singer",          "album",
    "copy_title", "copy_url",   "add_to_favourites", "delete_row",     "delete_all",      "home",
    "back"};
// The caption loop indexes menu_names by item number, so a new menu item needs a name here at the
// same position; only the count is checked.
static_assert(std::size(menu_names) == list_menu_item_count);

struct Options {
  fs::path config, page, userdata;
  std::vector<std::string> connect_to;
  std::string name, page_number;
  int category = 0, mode = 0;
  std::string entry;
};

// Takes digits only, so a sign or a space gives nothing. At most nine digits are let through, as
// 999999999 still fits an int and std::stoi would throw on a number that does not.
std::optional<int> whole_number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(text);
}

// Options may stand before, between or after the three positional words. A repeated option keeps
// its last value, except --connect-to, which gathers them. Nothing comes back on bad input,
// sometimes without a message, and the caller then prints the usage text.
std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value, so it falls through to the "--" branch and is reported
    // there.
    const bool has_value = i + 1 < args.size();
    if (a == "--config" && has_value) {
      o.config = args[++i];
    } else if (a == "--connect-to" && has_value) {
      o.connect_to.push_back(args[++i]);
    } else if (a == "--name" && has_value) {
      o.name = args[++i];
    } else if (a == "--page" && has_value) {
      o.page = args[++i];
    } else if (a == "--page-number" && has_value) {
      o.page_number = args[++i];
    } else if (a == "--userdata" && has_value) {
      o.userdata = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      err << "tessarin-list: unknown option or missing value: " << a << "\n";
      return std::nullopt;
    } else {
      positional.push_back(a);
    }
  }
  if (o.config.empty() || positional.size() != 3) return std::nullopt;
  const std::optional<int> category = whole_number(positional[0]);
  const std::optional<int> mode = whole_number(positional[1]);
  if (!category || *category < category::first || *category > category::last) {
    err << "tessarin-list: the category is a number from 1 to 11\n";
    return std::nullopt;
  }
  if (!mode || *mode < channel_mode::open || *mode > channel_mode::append_to_file) {
    err << "tessarin-list: the mode is a number from 1 to 8\n";
    return std::nullopt;
  }
  o.category = *category;
  o.mode = *mode;
  o.entry = positional[2];
  return o;
}

// "HOST:PORT:HOST2:PORT2" into the host map; false when it is not of that form.
bool map_connect_to(const std::string& mapping) {
  std::vector<std::string> parts;
  size_t from = 0;
  // Each pass cuts off the part before the next colon and the rest is added after the loop, so
  // "a:80:b:8080" gives a, 80, b and 8080. An empty port passes the count but fails in
  // whole_number.
  for (size_t colon; (colon = mapping.find(':', from)) != std::string::npos; from = colon + 1)
    parts.push_back(mapping.substr(from, colon - from));
  parts.push_back(mapping.substr(from));
  if (parts.size() != 4 || parts[0].empty() || parts[2].empty()) return false;
  const std::optional<int> port = whole_number(parts[1]), to_port = whole_number(parts[3]);
  if (!port || !to_port || *port < 1 || *port > 65535 || *to_port < 1 || *to_port > 65535)
    return false;
  platform::inet::map_host(parts[0], *port, parts[2], *to_port);
  return true;
}

// A program folder of the run's own, given back and removed when the run ends.
class RunFolder {
 public:
  // mkdtemp replaces the X's in the buffer itself, which is why the pattern is a writable string.
  // On failure path_ stays empty, which prepare reports and the destructor takes as nothing to
  // remove.
  RunFolder() : previous_(program_folder()) {
    std::string pattern = (fs::temp_directory_path() / "tessarin-list-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RunFolder() {
    // The old program folder is set again before the run's own is deleted, so the setting does not
    // point at a missing folder. The error code keeps a failed removal from throwing out of the
    // destructor, and remove_all deletes the links to the shipped folders without following them.
    set_program_folder(previous_);
    platform::inet::clear_host_map();
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Copies the settings and the saved lists and links the build's shipped folders; false
  // when that failed. The saved lists are a copy, so that a run changes none of them.
  bool prepare(const fs::path& config, const fs::path& userdata) {
    if (path_.empty()) return false;
    std::error_code ec;
    fs::copy_file(config, path_ / "config.ini", ec);
    if (ec) return false;
    if (!userdata.empty()) {
      fs::copy(userdata, path_ / "userdata", fs::copy_options::recursive, ec);
      if (ec) return false;
    }
    for (const char* shipped : {"appdata", "sound"}) {
      const fs::path built = fs::path(TESSARIN_PROGRAM_DIR) / shipped;
      // A shipped folder that does not exist is left out, and a failed link does not stop the run.
      if (fs::exists(built)) fs::create_directory_symlink(built, path_ / shipped, ec);
    }
    // Switched last, so a failed copy leaves the program folder as it was.
    set_program_folder(path_);
    return true;
  }

 private:
  fs::path previous_, path_;
};

std::string utf8(std::string_view gbk) {
  return platform::gbk_to_utf8(gbk);
}

// A text on one line: its tabs, carriage returns and line feeds written as "\t", "\r" and
// "\n".
std::string shown_caption(std::string_view gbk) {
  std::string text;
  for (char c : utf8(gbk)) {
    if (c == '\t')
      text += "\\t";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return text;
}

// The window's side of a run: what the steps hand on (to the reader, speech, the players,
// the browser, the save and download queues and the clipboard) is kept in order as the
// lines the tool prints.
class ListToolHost : public HeadlessHost {
 public:
  explicit ListToolHost(ReaderState& reader) : reader_(reader) {}

  // The reader title is the reader's, as in the main window.
  std::string& host_text(HostText which) override {
    return which == HostText::reader_title ? reader_.reader_title : HeadlessHost::host_text(which);
  }
  PlayQueue* play_queue() override { return &play_queue_; }
  bool play_in_external_player(std::string_view address) override {
    hand_on("external player", address);
    return true;
  }
  bool play_file_in_external_player(std::string_view path) override {
    hand_on("external player", path);
    return true;
  }
  void hand_address_to_browser(std::string_view address) override {
    HeadlessHost::hand_address_to_browser(address);
    hand_on("browser", address);
  }
  void set_clipboard_text(std::string_view text) override {
    HeadlessHost::set_clipboard_text(text);
    hand_on("clipboard", text);
  }
  void save_or_download_current_item(int kind) override {
    HeadlessHost::save_or_download_current_item(kind);
    if (model_)
      hand_on("save or download " + std::to_string(kind),
              model_->current_display_name + "，" + model_->current_entry);
  }
  void download_queue_start_item(std::string_view address) override {
    HeadlessHost::download_queue_start_item(address);
    hand_on("download", address);
  }

  void hand_on(std::string_view what, std::string_view gbk) {
    handed.push_back(std::string(what) + ": " + shown_caption(gbk));
  }
  // The play queue's lines, once the run is over.
  void hand_on_play_queue() {
    for (const std::string& line : play_queue_.lines) hand_on("play queue", line);
  }

  const ListModel* model_ = nullptr;
  std::vector<std::string> handed;

 private:
  ReaderState& reader_;
  PlayQueue play_queue_;
};

const char* answer_name(int answer) {
  return answer == box_yes ? "Yes" : answer == box_no ? "No" : "OK";
}

// Everything one run needs, wired together by reference, so the order of the members matters: view
// comes before model, reader before host, and speech after the four it uses. The callbacks capture
// this, so a Run has to stay where it was made.
struct Run {
  HeadlessListView view;
  ListModel model{view};
  ReaderState reader;
  ListToolHost host{reader};
  SpeechState speech_state;
  ReadingQueue reading_queue;
  // The speech side of the text item action: the reader's text and what is spoken.
  SpeechControl speech{speech_state, reading_queue, reader, host.items, speech_hooks()};
  std::vector<std::string> cues;
  std::ostream* err = nullptr;
  // Follow-ups now nested inside one another; it goes down again when one returns, so follow-ups
  // in a row do not add up.
  int depth = 0;

  ChannelStep::Start start(int mode) {
    // Read from the model at the moment of the call, so a follow-up starts from the entry, name
    // and page text that the step before it left there.
    return {mode,
            model.current_entry,
            model.current_display_name,
            model.page_text,
            page_number,
            view.selected_row(),
            &host};
  }

  // Runs the category's channel with a step of its own; follow-ups run in its place.
  void run(int category, ChannelStep::Start start) {
    ChannelRoutine routine = channel_for_category(category);
    if (!routine) return;
    HeadlessStep step(std::move(start), model);
    step.on_feedback = [this](int label, int) { hand_on_feedback(label); };
    step.follow_up = [this](int follow_category, int follow_mode) {
      // The first run is at depth 0, so 16 nested follow-ups are allowed and a seventeenth is
      // refused with false.
      if (depth >= 16) return false;  // a channel that keeps following itself
      ++depth;
      // this-> is needed because the parameter start hides the method. The nested run finishes
      // completely before the outer routine goes on.
      run(follow_category, this->start(follow_mode));
      --depth;
      return true;
    };
    routine(step);
    // Hands over what the routine left pending at its end. The events are printed only after that,
    // so those of a follow-up appear before those of the step that asked for it.
    step.flush();
    for (const auto& [label, value] : step.events)
      *err << "feedback: " << utf8("标签") << label << " " << value << "\n";
  }

  // The save queue's text, handed on.
  SpeechHooks speech_hooks() {
    SpeechHooks hooks;
    hooks.save_item = [this](int mode, std::string_view text) {
      host.hand_on("save " + std::to_string(mode), text);
    };
    return hooks;
  }

  // What the window's handler of a FeedbackEvent takes on.
  void hand_on_feedback(int label) {
    // Called while the channel is still running, right after the event is recorded, so the texts
    // are taken before a later event can replace them. Labels not listed show up only as feedback
    // lines.
    switch (label) {
      case feedback_label::reader:
        host.hand_on("reader title", reader.reader_title);
        host.hand_on("reader text", reader.reader_text);
        break;
      case feedback_label::speak:
        host.hand_on("spoken", speech_state.speech_text);
        break;
      case feedback_label::play:
        host.hand_on("player", host.host_text(HostText::media_url));
        break;
      default:
        break;
    }
  }

  std::string page_number;
};

}  // namespace

int run_list_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    out << usage_text;
    return 0;
  }
  std::optional<Options> options = parse(args, err);
  if (!options) {
    err << usage_text;
    return 2;
  }
  if (!fs::is_regular_file(options->config)) {
    err << "tessarin-list: no settings file " << options->config << "\n";
    return 1;
  }
  std::string page;
  if (!options->page.empty()) {
    std::ifstream in(options->page, std::ios::binary);
    if (!in) {
      err << "tessarin-list: cannot read the page " << options->page << "\n";
      return 1;
    }
    page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Made before the checks and mappings below, so every return from here on restores the program
  // folder, clears the host map and deletes the temporary folder. It also outlives run, which is
  // declared later and so destroyed first.
  RunFolder folder;
  if (!options->userdata.empty() && !fs::is_directory(options->userdata)) {
    err << "tessarin-list: no folder of saved lists " << options->userdata << "\n";
    return 1;
  }
  if (!folder.prepare(options->config, options->userdata)) {
    err << "tessarin-list: cannot make a program folder for the run\n";
    return 1;
  }
  for (const std::string& mapping : options->connect_to) {
    if (!map_connect_to(mapping)) {
      err << "tessarin-list: --connect-to wants HOST:PORT:HOST2:PORT2, not " << mapping << "\n"
          << usage_text;
      return 2;
    }
  }

  Run run;
  run.host.model_ = &run.model;
  run.err = &err;
  run.page_number = options->page_number;
  run.model.play_sound = [&run](std::string_view cue) { run.cues.emplace_back(cue); };
  run.host.on_box = [&err](const HeadlessHost::Box& box) {
    err << "box: " << utf8(box.title) << " " << utf8(box.text) << " -> " << answer_name(box.answer)
        << "\n";
  };
  run.model.current_entry = platform::utf8_to_gbk(options->entry);
  run.model.current_display_name = platform::utf8_to_gbk(options->name);
  // The page goes in byte for byte, while the entry and name from the command line are converted
  // to GBK.
  run.model.page_text = page;
  run.run(options->category, run.start(options->mode));

  for (int r = 0; r < run.model.row_count(); ++r)
    out << utf8(run.model.row_names()[static_cast<size_t>(r)]) << "\t"
        << utf8(run.model.row_entries()[static_cast<size_t>(r)]) << "\n";
  out << "\n";
  if (!run.model.open_caption.empty())
    out << "caption: " << shown_caption(run.model.open_caption) << "\n";
  for (int i = 0; i < list_menu_item_count; ++i) {
    const std::string& caption = run.host.menu[static_cast<size_t>(i)].caption;
    if (!caption.empty())
      out << "caption " << menu_names[i] << ": " << shown_caption(caption) << "\n";
  }
  for (const std::string& cue : run.cues) out << "cue: " << utf8(cue) << "\n";
  // Queue lines are added at the end, so they follow the other lines whatever the order in which
  // things happened.
  run.host.hand_on_play_queue();
  for (const std::string& line : run.host.handed) out << line << "\n";
  return 0;
}
