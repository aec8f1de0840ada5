#pragma once
// The forum channel run as the main window runs it, against the forum's fixture pages: the
// fixture with the section and thread pages at hand, and a host that keeps the saved
// accounts' calls and the post editor.
#include <gtest/gtest.h>

#include <memory>

#include "channels/forum/forum_channel.h"
#include "output/post_editor_window.h"

#include "channels/forum/forum_item_action.h"
#include "channels/forum/forum_steps.h"
#include "channels/table/channel_table.h"
#include "core/encrypted_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/play_controls.h"
#include "tests/channels/channel_run_test.h"
#include "userlists/saved_list_file.h"

using tessarin::test::FixtureAnswer;
using Strings = std::vector<std::string>;

// The window's part of the login and the posts: the saved accounts' calls counted, and the
// post editor loaded with its send given by the test.
class ForumHost : public ReaderHost {
 public:
  using ReaderHost::ReaderHost;
  void load_saved_pairs(std::string_view word) override { loaded_pairs.emplace_back(word); }
  void forum_login_accepted() override { ++accepted_logins; }
  PostEditorWindow* open_post_editor() override {
    if (PostEditorWindow* open = post_editor()) return open;
    editor = std::make_unique<PostEditorWindow>([this] {
      if (send) send();
    });
    return editor.get();
  }
  PostEditorWindow* post_editor() override {
    return editor && editor->open() ? editor.get() : nullptr;
  }
  Strings loaded_pairs;
  int accepted_logins = 0;
  std::function<void()> send;
  std::unique_ptr<PostEditorWindow> editor;
};

inline std::string fixture(std::string_view name) {
  return channel_fixture("forum", "qingyan", name);
}

inline constexpr std::string_view base = "http://bbs.qingyan.test/";
inline const std::string section_path = "/forum.php?mod=forumdisplay&fid=36&orderby=lastpost&page=";
inline const std::string section_entry =
    "‘11’{1}[bankuaixiangmu]()forum.php?mod=forumdisplay&fid=36&orderby=lastpost&page=";
inline const std::string thread_path = "/forum.php?mod=viewthread&tid=88&extra=page%3D1&page=";
inline const std::string thread_url = "http://bbs.qingyan.test" + thread_path;
inline const std::string thread_row =
    "‘11’【晴砚论坛】<张三>!@@!#%2026-12-18 09:30%#{1}[tiezi](-1)" + thread_url + "1";

class ForumTest : public ChannelRunTest {
 protected:
  ForumTest() : ChannelRunTest(category::forum, forum_channel) {}
  void SetUp() override {
    ChannelRunTest::SetUp();
    platform::inet::map_host("bbs.qingyan.test", 80, "127.0.0.1", server.port());
    // Without its closing "/": the channel adds it.
    write_site_setting(site_setting::bbs, "http://bbs.qingyan.test");
    start_speech(host);
    choose_site("晴砚论坛", 1);
    // The window's handler of "标签6", which runs the channel directly with mode 1.
    feedback = [this](HeadlessStep&, int label, int) {
      if (label != feedback_label::forum_music) return;
      ++music_questions;
      main_label6_feedback_event({host, model, play_queue, shuffle, [this] {
                                    run(1, model.current_entry, model.current_display_name);
                                  }});
    };
  }
  HeadlessStep& run(int mode, std::string entry, std::string name = "晴砚论坛") {
    return ChannelRunTest::run(mode, std::move(entry), std::move(name));
  }
  Strings array(RowArray which) { return host.row_array(which); }
  // The main menu, the sections, then the section 综合交流 page 1.
  void open_section() {
    server.route(section_path + "1", FixtureAnswer::ok(fixture("section.htm")));
    run(1, "{1}[step1]()");
    open_row(0);
    open_row(1);
  }
  void open_thread(std::string_view page = "thread.htm") {
    server.route(thread_path + "1", FixtureAnswer::ok(fixture(page)));
    run(1, thread_row, "欢迎新朋友");
  }
  Strings lines_of(int which) const { return saved_lines(category::forum, which); }
  // The POST requests the server received, in order.
  std::vector<tessarin::test::RecordedRequest> posts() const {
    std::vector<tessarin::test::RecordedRequest> found;
    for (const auto& r : server.requests())
      if (r.method == "POST") found.push_back(r);
    return found;
  }
  bool no_item_shown(std::initializer_list<ListMenuItem> items) const {
    for (ListMenuItem item : items)
      if (shown(item)) return false;
    return true;
  }
  bool all_shown(std::initializer_list<ListMenuItem> items) const {
    for (ListMenuItem item : items)
      if (!shown(item)) return false;
    return true;
  }

  ForumHost host{reader};
  PlayQueue play_queue;
  bool shuffle = false;
  int music_questions = 0;
};
