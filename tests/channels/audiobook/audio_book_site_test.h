#pragma once
// One site of the audio-book channel run as the main window runs it, its host name mapped
// to the fixture server and its pages under tests/fixtures/audiobook/<site>/.
#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channels/audiobook/audio_book_channel.h"
#include "channels/audiobook/audio_book_steps.h"
#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "output/play_controls.h"
#include "tests/channels/channel_run_test.h"
#include "tests/channels/search_button_entry.h"

using AudioEvents = std::vector<std::pair<int, int>>;

inline const std::string no_hits_message =
    "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。";

// The main window's play queue, which playing an episode empties, and the external player,
// here recorded.
class AudioSiteHost : public ReaderHost {
 public:
  explicit AudioSiteHost(ReaderState& reader) : ReaderHost(reader) { queue = &queued; }
  bool play_in_external_player(std::string_view address) override {
    player_addresses.emplace_back(address);
    return true;
  }
  PlayQueue queued;
  std::vector<std::string> player_addresses;
};

// A list step whose page lacks its marker: its entry, the address it fetches, that page and
// the message it gives.
struct ListFailure {
  std::string entry, target, page, message;
};

struct AudioSite {
  std::string_view fixtures;  // the folder under tests/fixtures/audiobook/
  const SiteSetting& host_key;
  std::string_view address;  // "http://" and the host, mapped to the server
  std::string_view combo_text;
  int value;
};

class AudioSiteTest : public ChannelRunTest {
 protected:
  explicit AudioSiteTest(AudioSite site)
      : ChannelRunTest(category::audio_book, audio_book_channel), site_(site) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    use_host(site_.address);
    start_speech(host);
    choose_site(site_.combo_text, site_.value);
  }
  // The site's host setting, its name sent to the fixture server.
  void use_host(std::string_view address) {
    const std::string name(address.substr(address.find("://") + 3));
    const size_t colon = name.find(':');
    const int port = colon == std::string::npos ? 80 : std::stoi(name.substr(colon + 1));
    platform::inet::map_host(name.substr(0, colon), port, "127.0.0.1", server.port());
    write_site_setting(site_.host_key, address);
  }
  std::string page(std::string_view name) const {
    return channel_fixture("audiobook", site_.fixtures, name);
  }
  std::string site() const { return std::string(site_.address); }
  HeadlessStep& run(int mode, std::string entry, std::string name = "作品") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  // The search button's entry for the word, with the search-kind and filter items given.
  std::string search_entry(std::string_view word, int option = -1, int filter = -1) const {
    return worker_search_entry({.category = category::audio_book,
                                .site = site_.value,
                                .word = std::string(word),
                                .option_value = option,
                                .option_position = option < 0 ? -1 : option - 1,
                                .filter_value = filter,
                                .filter_position = filter < 0 ? -1 : filter - 1});
  }
  std::string media_url() { return host.host_text(HostText::media_url); }
  void expect_box(std::string_view text) {
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, text);
    EXPECT_EQ(host.boxes.back().title, "Tessarin提醒您：");
    EXPECT_EQ(host.boxes.back().icon, HostBox::Icon::warning);
  }
  void expect_shown(std::initializer_list<ListMenuItem> items, bool on) {
    for (ListMenuItem item : items) EXPECT_EQ(shown(item), on) << static_cast<int>(item);
  }
  // Each list fails with its message on its page without the marker and on a failed fetch;
  // without the host setting the first fails without a request.
  void expect_list_failures(std::span<const ListFailure> cases) {
    for (const ListFailure& c : cases) {
      for (const tessarin::test::FixtureAnswer& answer :
           {tessarin::test::FixtureAnswer::ok(c.page),
            tessarin::test::FixtureAnswer::status_only(404)}) {
        server.route(c.target, answer);
        host.boxes.clear();
        run(1, c.entry);
        EXPECT_EQ(model.row_count(), 0) << c.entry;
        ASSERT_EQ(host.boxes.size(), 1u) << c.entry;
        expect_box(c.message);
      }
    }
    // Without the host setting nothing is fetched, and the box names the setting.
    write_site_setting(site_.host_key);
    const size_t requests = server.request_count();
    run(1, cases.front().entry);
    EXPECT_EQ(server.request_count(), requests);
    expect_box(unset_site_message(site_.host_key));
  }
  // A failed leaf: modes 1 and 4 ask whether to open the page in the browser (No, then
  // Yes), the queue modes 5 and 6 report the item failed without a box.
  void expect_leaf_failure(const std::string& entry) {
    host.boxes.clear();
    host.box_answers = {box_no, box_yes};
    const int opened = host.browser_opened;
    for (int mode : {channel_mode::open, channel_mode::continuous_reading})
      EXPECT_TRUE(run(mode, entry, "集").events.empty());
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "解析当前章节地址失败。\r\n是否需要使用浏览器播放？");
    EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::question);
    EXPECT_EQ(host.browser_opened, opened + 1);
    for (int mode : {channel_mode::download, channel_mode::play_queue_item})
      EXPECT_EQ(run(mode, entry, "集").events, (AudioEvents{{feedback_label::queue_failed, mode}}));
    EXPECT_EQ(host.boxes.size(), 2u);
  }

  AudioSiteHost host{reader};

 private:
  AudioSite site_;
};
