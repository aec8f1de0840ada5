#pragma once
// A music site run through the music channel against its fixture pages: the program
// folder, the fixture server, the headless list, the reader and speech, and the search
// button's entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/music/music_channel.h"
#include "channels/table/search_entries.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/channels/channel_run_test.h"

using Events = std::vector<std::pair<int, int>>;

class MusicSiteTest : public ChannelRunTest {
 protected:
  explicit MusicSiteTest(std::string_view site_folder)
      : ChannelRunTest(category::music, music_channel), site_folder_(site_folder) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    start_speech(host);
    std::string base = server.url("/");
    base.pop_back();
    server_host = base.substr(std::string_view("http://").size());
  }
  // These host names reach the fixture server.
  void map_hosts(std::initializer_list<const char*> names) {
    for (const char* name : names) platform::inet::map_host(name, 80, "127.0.0.1", server.port());
  }
  std::string page(std::string_view name) const {
    return channel_fixture("music", site_folder_, name);
  }
  void serve(std::string target, std::string_view name) {
    server.route(std::move(target), tessarin::test::FixtureAnswer::ok(page(name)));
  }
  // The path and query that the entry's address asks its host for.
  static std::string target_of(std::string_view entry) {
    const std::string url = entry_url(entry);
    const int slash = text_find(url, "/", text_find(url, "://") + 3);
    return slash < 1 ? "/" : text_mid(url, slash);
  }
  // The entry the search button makes for the word and the kind of "搜索站点".
  static std::string search_entry(int site, std::string_view word, int kind, int position) {
    SearchForm form;
    form.category = category::music;
    form.site = site;
    form.word = word;
    form.option_value = kind;
    form.option_position = position;
    const SearchPlan plan = build_search(form);
    EXPECT_EQ(plan.run, SearchPlan::Run::worker);
    return plan.entry.value_or("");
  }
  std::vector<std::string> column(int c) const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows)
      texts.push_back(c < static_cast<int>(row.size()) ? row[c] : "");
    return texts;
  }
  size_t requests_for(std::string_view target) const {
    size_t n = 0;
    for (const auto& request : server.requests()) n += request.target == target;
    return n;
  }

  ReaderHost host{reader};
  std::string server_host;  // "127.0.0.1:port"

 private:
  std::string site_folder_;
};
