#include "tools/list/list_tool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "platform/codepage/codepage.h"
#include "platform/inet/inet.h"
#include "tools/list/headless.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage_text =
    "usage: tessarin-list --config FILE [--connect-to HOST:PORT:HOST2:PORT2]... [--name TEXT]\n"
    "                     [--page FILE] [--page-number N] CATEGORY MODE ENTRY\n";

// The list menu's items by role, as the captions are printed.
constexpr const char* menu_names[] = {
    "open",       "open_with",  "open_in_program",   "open_alternate", "open_in_browser", "details",
    "play_all",   "ctrl_enter", "ctrl_shift_enter",  "batch",          "singer",          "album",
    "copy_title", "copy_url",   "add_to_favourites", "delete_row",     "delete_all",      "home",
    "back"};
static_assert(std::size(menu_names) == list_menu_item_count);

struct Options {
  fs::path config, page;
  std::vector<std::string> connect_to;
  std::string name, page_number;
  int category = 0, mode = 0;
  std::string entry;
};

std::optional<int> whole_number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(text);
}

std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
  RunFolder() : previous_(program_folder()) {
    std::string pattern = (fs::temp_directory_path() / "tessarin-list-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RunFolder() {
    set_program_folder(previous_);
    platform::inet::clear_host_map();
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Copies the settings and links the build's shipped folders; false when that failed.
  bool prepare(const fs::path& config) {
    if (path_.empty()) return false;
    std::error_code ec;
    fs::copy_file(config, path_ / "config.ini", ec);
    if (ec) return false;
    for (const char* shipped : {"appdata", "sound"}) {
      const fs::path built = fs::path(TESSARIN_PROGRAM_DIR) / shipped;
      if (fs::exists(built)) fs::create_directory_symlink(built, path_ / shipped, ec);
    }
    set_program_folder(path_);
    return true;
  }

 private:
  fs::path previous_, path_;
};

std::string utf8(std::string_view gbk) {
  return platform::gbk_to_utf8(gbk);
}

// A caption with its tab written as "\t".
std::string shown_caption(std::string_view gbk) {
  std::string text;
  for (char c : utf8(gbk)) text += c == '\t' ? std::string("\\t") : std::string(1, c);
  return text;
}

const char* answer_name(int answer) {
  return answer == box_yes ? "Yes" : answer == box_no ? "No" : "OK";
}

struct Run {
  HeadlessListView view;
  ListModel model{view};
  HeadlessHost host;
  std::vector<std::string> cues;
  std::ostream* err = nullptr;
  int depth = 0;

  ChannelStep::Start start(int mode) {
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
    step.follow_up = [this](int follow_category, int follow_mode) {
      if (depth >= 16) return false;  // a channel that keeps following itself
      ++depth;
      run(follow_category, this->start(follow_mode));
      --depth;
      return true;
    };
    routine(step);
    step.flush();
    for (const auto& [label, value] : step.events)
      *err << "feedback: 标签" << label << " " << value << "\n";
  }

  std::string page_number;
};

}  // namespace

int run_list_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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

  RunFolder folder;
  if (!folder.prepare(options->config)) {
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
  run.err = &err;
  run.page_number = options->page_number;
  run.model.play_sound = [&run](std::string_view cue) { run.cues.emplace_back(cue); };
  run.host.on_box = [&err](const HeadlessHost::Box& box) {
    err << "box: " << utf8(box.title) << " " << utf8(box.text) << " -> " << answer_name(box.answer)
        << "\n";
  };
  run.model.current_entry = platform::utf8_to_gbk(options->entry);
  run.model.current_display_name = platform::utf8_to_gbk(options->name);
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
  return 0;
}
