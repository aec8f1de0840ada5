// Every step of every channel's dispatch table, and every row of the search table, run once
// with every site setting filled in (each a host of its own on the fixture server) and once
// with [hosts] and [netdisk] empty. With them empty no step may try an address without a
// host, and a step that reached a server before, or refused an address, must have named a
// setting as unset; a step that reaches nothing may show whatever it shows. The tables are
// walked as they stand, so a step added later is swept too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "channels/frame/fetch.h"
#include "channels/table/channel_table.h"
#include "channels/table/search_entries.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/url.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/setting_host.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

namespace fs = std::filesystem;

// What one run of a step did.
struct Outcome {
  std::vector<std::string> transfers;  // what would have been reached
  std::vector<std::string> unnamed;    // addresses without a host that named no setting
  size_t requests = 0;                 // what reached the fixture server
  std::vector<std::string> boxes, browser, spoken;
  int queue_failures = 0;
  // Some box names a setting of the table as unset.
  bool named = false;
};

std::string describe(const Outcome& o) {
  std::string text = "transfers:";
  for (const std::string& t : o.transfers) text += " " + t;
  text += "\nbrowser:";
  for (const std::string& b : o.browser) text += " " + b;
  text += "\nboxes:";
  for (const std::string& b : o.boxes) text += " [" + gbk_to_utf8(b) + "]";
  return text;
}

bool is_unset_message(std::string_view text) {
  for (const SiteSetting* s : site_settings())
    if (text == unset_site_message(*s)) return true;
  for (int n = 1; n <= netdisk_service_count; ++n)
    if (text == unset_site_message(netdisk_service(n))) return true;
  return false;
}

// The entry that runs the step, as a row would hold it: the site's mark, the step's label
// with its argument, then the tail (a path under a host left out, as a menu of an empty
// setting writes it). A label looked for in the whole entry goes where such rows hold it.
std::string entry_for(const SiteDef& site, std::string_view label, std::string_view tail) {
  std::string mark(site.mark);
  const std::string open = mark.ends_with("[") ? mark : mark + "[";
  std::string entry;
  if (label.starts_with("[")) {
    if (mark.ends_with("[")) mark.pop_back();
    entry = mark + std::string(label);
  } else if (label.starts_with("}")) {
    while (mark.ends_with("[") || mark.ends_with("}")) mark.pop_back();
    entry = mark + std::string(label);
  } else if (label.starts_with("(")) {
    entry = open + "sweep]" + std::string(label);
  } else if (label.starts_with("](") || label.ends_with("]")) {
    entry = open + (label.starts_with("]") ? "sweep" : "") + std::string(label);
  } else {
    // A word or a path of the address.
    const std::string at = label.starts_with("/") ? "" : "?";
    return open + "sweep]()" + std::string(tail) + at + std::string(label);
  }
  if (entry.ends_with("(")) entry += ")";
  if (entry.ends_with("]")) entry += "()";
  return entry + std::string(tail);
}

class UnsetSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ui::ensure_application();
    for (const fs::path& folder : {set.path(), empty.path()})
      fs::copy(fs::path(TESSARIN_PROGRAM_DIR) / "appdata", folder / "appdata");
    set_program_folder(set.path());
    point_every_setting_at(server.port());
    // Short answers: a step that waits on a page gets an empty one at once.
    platform::inet::set_page_limits({.max_body_bytes = int64_t{1} << 20, .deadline_ms = 3000});
  }
  void TearDown() override {
    platform::inet::clear_host_map();
    platform::inet::set_page_limits({});
  }

  // Runs the category's channel on the entry in the program folder of the settings,
  // follow-ups in the step's place; transfers go through only with the settings set.
  Outcome run(int category, const std::string& entry, bool with_settings, int mode = 1,
              std::vector<std::string>* rows = nullptr) {
    set_program_folder(with_settings ? set.path() : empty.path());
    Outcome out;
    std::mutex lock;
    server.clear_requests();
    ScopedAddressWatch watch([&](std::string_view url, AddressCheck check) {
      std::lock_guard guard(lock);
      if (check == AddressCheck::ready) out.transfers.emplace_back(url);
      if (check == AddressCheck::no_host) out.unnamed.emplace_back(url);
      return with_settings && reach_servers;
    });
    HeadlessListView view;
    ListModel model{view};
    model.current_entry = entry;
    model.current_display_name = "sweep";
    HeadlessHost host;
    run_step(category, mode, host, model, view, 0, out);
    out.requests = server.request_count();
    for (const HeadlessHost::Box& b : host.boxes) {
      out.boxes.push_back(b.text);
      if (is_unset_message(b.text)) out.named = true;
    }
    out.browser = host.browser_addresses;
    out.spoken = host.spoken_notices;
    if (rows) *rows = model.row_entries();
    return out;
  }

  void run_step(int category, int mode, HeadlessHost& host, ListModel& model,
                HeadlessListView& view, int depth, Outcome& out) {
    HeadlessStep step({mode, model.current_entry, model.current_display_name, model.page_text, "",
                       view.selected_row(), &host},
                      model);
    step.follow_up = [&](int follow_category, int follow_mode) {
      if (depth < 3) run_step(follow_category, follow_mode, host, model, view, depth + 1, out);
      return true;
    };
    const ChannelRoutine routine = channel_for_category(category);
    ASSERT_TRUE(routine);
    routine(step);
    step.flush();
    for (const auto& [label, value] : step.events)
      if (label == feedback_label::queue_failed) ++out.queue_failures;
  }

  // The rule of the sweep for one entry, the same with the settings set and empty, or as
  // each builds it.
  void check(int category, const std::string& entry, std::string bare_entry = {}) {
    if (bare_entry.empty()) bare_entry = entry;
    SCOPED_TRACE("category " + std::to_string(category) + " " + gbk_to_utf8(bare_entry));
    const Outcome filled = run(category, entry, true);
    const Outcome bare = run(category, bare_entry, false);
    EXPECT_TRUE(bare.transfers.empty()) << describe(bare);
    for (const std::string& address : bare.browser)
      EXPECT_TRUE(address_has_host(address)) << address;
    // An address the browser gets whatever the settings (a chat-room link) is no setting's.
    const bool reached = filled.requests > 0 || filled.browser != bare.browser;
    if (reached || !bare.transfers.empty()) {
      EXPECT_TRUE(bare.named) << describe(bare);
    }
    ++swept;
  }

  // Every row of the search table with an input that reaches it.
  std::map<int, SearchForm> search_forms() const;

  TempFolder set, empty;
  tessarin::test::FixtureServer server;
  int swept = 0;
  // False: what the steps would reach is recorded and nothing is reached.
  bool reach_servers = true;
};

std::map<int, SearchForm> UnsetSettingsTest::search_forms() const {
  std::map<int, SearchForm> rows;
  const std::vector<std::string> words = {
      "abc",     "600000", "215300",  "http://a.example/x", "1234567890",
      "8.8.8.8", "0512",   "1380013", "11010519491231002X", ""};
  for (int category = category::first; category <= category::last; ++category) {
    std::vector<int> sites;
    for (const SiteDef& site : channel_def(category)->sites) sites.push_back(site.value);
    for (int extra : {first_view_site, first_view_site + 1, -1}) sites.push_back(extra);
    for (int site : sites)
      for (const std::string& word : words)
        for (int position = -1; position <= 5; ++position)
          for (int value = -1; value <= 6; ++value) {
            SearchForm form;
            form.category = category;
            form.site = site;
            form.word = word;
            form.text = "hello";
            form.option_value = value;
            form.option_position = position;
            const int row = search_row(form);
            if (row >= 0) rows.emplace(row, form);
          }
  }
  return rows;
}

TEST_F(UnsetSettingsTest, EveryStepOfTheChannelTablesNamesItsSettingOrReachesNothing) {
  for (int category = category::first; category <= category::last; ++category) {
    const ChannelDef* def = channel_def(category);
    ASSERT_NE(def, nullptr);
    for (const SiteDef& site : def->sites)
      for (const StepDef& step : site.steps) {
        // A label made from a host setting cannot be found while that setting is empty.
        if (step.label_from) continue;
        for (std::string_view tail : {"", "/sweep/page.html?id=1"})
          check(category, entry_for(site, step.label, tail));
      }
  }
  EXPECT_GT(swept, 300);
}

// One setting of a site empty and every other set: each step of that site, and each row
// it wrote from that setting (a menu checks its host when a row is opened), either reaches
// its address whole or names the empty setting, never failing for want of a host.
TEST_F(UnsetSettingsTest, ARowWrittenFromAnEmptySettingNamesItWhenOpened) {
  int opened = 0;
  for (int category = category::first; category <= category::last; ++category)
    for (const SiteDef& site : channel_def(category)->sites) {
      if (site.combo_text.empty()) continue;
      std::vector<const SiteSetting*> settings;
      for (const SiteSetting* setting : site_settings())
        if (setting->section == "hosts" && setting->site == site.combo_text)
          settings.push_back(setting);
      for (const StepDef& step : site.steps)
        if (step.host_key &&
            std::find(settings.begin(), settings.end(), step.host_key) == settings.end())
          settings.push_back(step.host_key);
      for (const SiteSetting* setting : settings) {
        set_program_folder(set.path());
        const std::string kept = read_config_value(setting->section, setting->key);
        write_site_setting(*setting, "");
        for (const StepDef& step : site.steps) {
          if (step.label_from) continue;
          const std::string entry = entry_for(site, step.label, "");
          // Only the rows that the empty setting changed were written from it.
          std::vector<std::string> whole, rows;
          set_program_folder(set.path());
          write_site_setting(*setting, kept);
          const Outcome all_set = run(category, entry, true, 1, &whole);
          write_site_setting(*setting, "");
          const Outcome one_empty = run(category, entry, true, 1, &rows);
          // The step itself: an address the empty setting left without a host names it.
          for (const std::string& url : one_empty.unnamed)
            EXPECT_TRUE(std::find(all_set.unnamed.begin(), all_set.unnamed.end(), url) !=
                        all_set.unnamed.end())
                << setting->key << " empty, " << gbk_to_utf8(entry) << ": " << gbk_to_utf8(url);
          const std::set<std::string> unchanged(whole.begin(), whole.end());
          std::set<std::string> heads;
          for (const std::string& row : rows) {
            if (unchanged.contains(row)) continue;
            // One row of each kind: rows of a menu differ in their address only.
            if (!heads.insert(std::string(entry_head(row))).second) continue;
            SCOPED_TRACE(std::string(setting->key) + " empty, row " + gbk_to_utf8(row));
            const Outcome out = run(category, row, true);
            EXPECT_TRUE(out.unnamed.empty()) << describe(out) << "\nunnamed: " << out.unnamed[0];
            ++opened;
          }
        }
        set_program_folder(set.path());
        write_site_setting(*setting, kept);
      }
    }
  EXPECT_GT(opened, 20);
}

// Every row of the search table, reached by trying the inputs a user can give; each is
// built with the settings set and empty. While the row's setting is empty the button names
// it and runs nothing; otherwise its entry runs under the rule of the sweep.
TEST_F(UnsetSettingsTest, EverySearchRowNamesItsSettingOrReachesNothing) {
  const std::map<int, SearchForm> rows = search_forms();
  for (int row = 0; row < search_row_count(); ++row)
    EXPECT_TRUE(rows.contains(row)) << "no input reaches row " << row;
  for (const auto& [row, form] : rows) {
    SCOPED_TRACE("row " + std::to_string(row));
    set_program_folder(set.path());
    const SearchPlan filled = build_search(form);
    set_program_folder(empty.path());
    const SearchPlan bare = build_search(form);
    if (bare.unset_host) {
      EXPECT_TRUE(site_host(*bare.unset_host).empty());
      continue;
    }
    if (bare.run == SearchPlan::Run::browser) {
      EXPECT_TRUE(address_has_host(bare.address)) << bare.address;
      continue;
    }
    if (!bare.entry || !filled.entry) continue;
    check(form.category, *filled.entry, *bare.entry);
  }
}

// A host setting written "http://h", "h", "http://h/" or "https://h" is one value: every
// step of the channel tables (with its follow-ups), every label made from the settings and
// every row of the search table reaches the same addresses, opens the same pages and writes
// the same rows in each form, the https form with its scheme kept. The tables are walked as
// they stand, so a step added later is swept too.
TEST_F(UnsetSettingsTest, EveryStepReachesTheSameAddressesInEveryWrittenForm) {
  reach_servers = false;
  struct Form {
    const char* name;
    std::string (*value)(const std::string& host);
    bool secure = false;
  };
  const Form forms[] = {
      {"scheme and host", [](const std::string& h) { return "http://" + h; }},
      {"host alone", [](const std::string& h) { return h; }},
      {"trailing slash", [](const std::string& h) { return "http://" + h + "/"; }},
      {"https", [](const std::string& h) { return "https://" + h; }, true},
  };
  const std::map<int, SearchForm> search = search_forms();
  // What each form gave, by what was run.
  std::vector<std::map<std::string, std::vector<std::string>>> seen;
  for (const Form& form : forms) {
    set_program_folder(set.path());
    for (const SiteSetting* setting : site_settings())
      if (setting->section == "hosts")
        write_site_setting(*setting, form.value(host_of(setting->key)));
    for (int n = 1; n <= netdisk_service_count; ++n)
      write_site_setting(netdisk_service(n),
                         "网盘" + std::to_string(n) + "，" +
                             form.value("pan" + std::to_string(n) + ".example.test"));
    std::map<std::string, std::vector<std::string>>& shown = seen.emplace_back();
    // Times the steps send (a Unix time of ten digits or more) differ from run to run.
    static const std::regex time(R"([0-9]{10,})");
    auto note = [&](const std::string& what, const std::string& text) {
      shown[what].push_back(std::regex_replace(text, time, "(time)"));
    };
    for (int category = category::first; category <= category::last; ++category)
      for (const SiteDef& site : channel_def(category)->sites)
        for (const StepDef& step : site.steps) {
          if (step.label_from) {
            StepInput in;
            if (site.host_key) in.host = site_host(*site.host_key);
            note("label of " + std::string(site.mark), step.label_from(in));
            continue;
          }
          for (std::string_view tail : {"", "/sweep/page.html?id=1"}) {
            const std::string entry = entry_for(site, step.label, tail);
            const std::string what = std::to_string(category) + " " + entry;
            std::vector<std::string> rows;
            const Outcome out = run(category, entry, true, 1, &rows);
            for (const std::string& t : out.transfers) note(what, "reached " + t);
            for (const std::string& b : out.browser) note(what, "browser " + b);
            for (const std::string& r : rows) note(what, "row " + r);
            note(what, "unset named: " + std::to_string(out.named));
          }
        }
    for (const auto& [row, search_form] : search) {
      const SearchPlan plan = build_search(search_form);
      const std::string what = "search row " + std::to_string(row);
      note(what, "entry " + plan.entry.value_or("(none)"));
      note(what, "address " + plan.address);
    }
  }
  size_t compared = 0;
  for (size_t f = 1; f < seen.size(); ++f)
    for (const auto& [what, shown] : seen[0]) {
      SCOPED_TRACE(std::string(forms[f].name) + ": " + gbk_to_utf8(what));
      const auto other = seen[f].find(what);
      ASSERT_NE(other, seen[f].end());
      // The https form keeps its scheme on every address of the settings' hosts.
      std::vector<std::string> expected = shown;
      if (forms[f].secure) {
        static const std::regex setting_host(R"(http://([a-z0-9-]+\.example\.test))");
        for (std::string& text : expected)
          text = std::regex_replace(text, setting_host, "https://$1");
      }
      EXPECT_EQ(other->second, expected);
      ++compared;
    }
  EXPECT_GT(compared, 1000u);
}

// In the queue modes a step does not stop the queue with a box: the item fails. Which modes
// are a queue's is the channel's: in music and audio books mode 4 hands the item to the
// browser, which the user asked for, so the box is shown there.
TEST_F(UnsetSettingsTest, AQueueItemFailsInsteadOfABox) {
  set_program_folder(empty.path());
  const struct {
    int category;
    std::string entry;
    int mode;
    bool queue;
  } cases[] = {
      {category::music, "{2}[step7]()/song?id=1", channel_mode::download, true},
      {category::music, "{2}[step7]()/song?id=1", channel_mode::continuous_reading, false},
      {category::audio_book, "{7}[step8]()/sound/1", channel_mode::play_queue_item, true},
      {category::audio_book, "{7}[step8]()/sound/1", channel_mode::continuous_reading, false},
      {category::news, "{3}[xinlangxiangmu]()", channel_mode::open, false},
      {category::query, "{5}[step2]()&com=shunfeng&nu=1", channel_mode::continuous_reading, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry + " mode " + std::to_string(c.mode));
    HeadlessListView view;
    ListModel model{view};
    HeadlessHost host;
    HeadlessStep step({c.mode, c.entry, "song", "", "", -1, &host}, model);
    channel_for_category(c.category)(step);
    step.flush();
    using Events = std::vector<std::pair<int, int>>;
    const Events failed = c.queue ? Events{{feedback_label::queue_failed, c.mode}} : Events{};
    EXPECT_EQ(step.events, failed);
    ASSERT_EQ(host.boxes.size(), c.queue ? 0u : 1u);
    if (!c.queue) {
      EXPECT_TRUE(is_unset_message(host.boxes[0].text));
    }
  }
}

}  // namespace
