#pragma once
// A run of the novel channel as the main window runs it: the reader's title, the favourites
// commands behind deleting a saved row, and the novel lists in the program folder.
#include "channels/novel/novel_channel.h"
#include "channels/table/search_entries.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/favourites.h"
#include "userlists/saved_list_file.h"

// The view's file of the favourites commands: the novel category, 检索框's site.
class NovelWindow : public FavouritesWindow {
 public:
  explicit NovelWindow(const HeadlessHost& host) : host_(host) {}
  int category() const override { return category::novel; }
  int site() const override { return host_.value(HostControl::检索框); }
  std::string site_text() const override { return {}; }
  void select_site() override {}

 private:
  const HeadlessHost& host_;
};

// The reader title is the reader's, and deleting a saved row runs the favourites command,
// as in the main window.
class NovelHost : public ReaderHost {
 public:
  NovelHost(ReaderState& reader, ListModel& model) : ReaderHost(reader), model_(model) {}
  void delete_saved_entry() override {
    HeadlessHost::delete_saved_entry();
    NovelWindow window(*this);
    FavouritesCommands(model_, items, window).delete_saved_entry();
  }

 private:
  ListModel& model_;
};

// The entry that the search button builds for a novel site from the word and the value of
// "搜索站点" (-1: none chosen).
inline std::string search_entry(int site, std::string_view word, int value = -1) {
  SearchForm form;
  form.category = category::novel;
  form.site = site;
  form.word = word;
  form.option_value = value;
  return build_search(form).entry.value_or("");
}

class NovelRunTest : public ChannelRunTest {
 protected:
  NovelRunTest() : ChannelRunTest(category::novel, novel_channel) {}
  // The site's host setting, its host name mapped to the fixture server, and the site
  // chosen in 检索框.
  void start_site(const SiteSetting& host_key, std::string_view host_name,
                  std::string_view site_name, int site) {
    platform::inet::map_host(host_name, 80, "127.0.0.1", server.port());
    write_site_setting(host_key, "http://" + std::string(host_name));
    start_speech(host);
    choose_site(site_name, site);
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "小说") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  std::vector<std::string> lines_of(int which) const { return saved_lines(category::novel, which); }
  // A page-jump row opened over the list of list_link, with the follow-up run left out:
  // whether the channel was to run again with mode 1 (on model.current_entry).
  bool jump_from(std::string list_link, std::string jump_entry, std::string page) {
    model.last_list_link = std::move(list_link);
    page_number = std::move(page);
    bool followed = false;
    steps.push_back(std::make_unique<HeadlessStep>(
        ChannelStep::Start{1, std::move(jump_entry), "#翻页专用#", "", page_number, -1, &host},
        model));
    steps.back()->follow_up = [&](int category, int mode) {
      followed = category == category::novel && mode == 1;
      return true;
    };
    novel_channel(*steps.back());
    return followed;
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> all;
    for (const auto& request : server.requests()) all.push_back(request.target);
    return all;
  }
  // A chapter page without its text: the question (answered), the browser on Yes, and in
  // the queue modes the queue's failure instead of a box.
  void expect_chapter_failures(const std::string& entry, std::string_view name, int answer) {
    host.boxes.clear();
    host.box_answers = {answer};
    const int opened = host.browser_opened;
    run(1, entry, std::string(name));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "获取章节正文失败。\r\n是否需要使用浏览器查看？");
    EXPECT_EQ(host.browser_opened, opened + (answer == box_yes ? 1 : 0));
    for (int mode : {channel_mode::continuous_reading, channel_mode::save_own_file,
                     channel_mode::append_to_file})
      EXPECT_EQ(run(mode, entry, std::string(name)).events,
                (std::vector<std::pair<int, int>>{{feedback_label::queue_failed, mode}}));
    EXPECT_EQ(host.boxes.size(), 1u);
  }
  // The one box shown since the last check, and none after it.
  std::string box_text() {
    if (host.boxes.size() != 1) return "boxes: " + std::to_string(host.boxes.size());
    const std::string text(host.boxes[0].text);
    host.boxes.clear();
    return text;
  }

  NovelHost host{reader, model};
};
