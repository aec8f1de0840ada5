// The search button and the search box in the main window: a search reaching the category's
// channel, the words kept per kind, the keys and questions that delete them, and the forum
// login with its saved accounts.
#include <algorithm>
#include <mutex>

#include "mainwindow/search_dispatch.h"
#include "mainwindow/search_history.h"
#include "platform/ui/keys.h"
#include "tests/mainwindow/window_fixture.h"

namespace {

namespace ui = platform::ui;

// Adds the steps the search tests share: starting in a category, searching for a word and reading
// the box. The test channel answers entries from prepared pages, so a search has to produce
// exactly the prepared entry to fill the list.
class SearchWindowTest : public WindowTest {
 protected:
  // Starts in a category (its position in "总分类") with its site at that position.
  void start_in(int category, int category_position, int site_position,
                const std::string& first_entry) {
    // Written before start(), because the window picks its first category from this setting while
    // it starts.
    write_config_value("location", "cabin", std::to_string(category_position));
    use_channel(category);
    // The page for the category's first entry must be ready before the window opens it. Each line
    // is a row, its name before the full-width comma and its entry behind it.
    channel.page(first_entry, "首页，{9}[step9]()x\r\n");
    // In a helper a failed ASSERT returns from the helper only; the calling test goes on and will
    // report further failures.
    ASSERT_TRUE(start());
    window->检索框.set_current(site_position);
    // Called by hand after the selection is set in code, so that the option lists and the search
    // form match the chosen site.
    window->subsite_combo_item_selected();
  }
  // Reads the drop-down items from top to bottom. The text typed in the box is not among them
  // unless it has been stored.
  std::vector<std::string> box_items() const {
    std::vector<std::string> items;
    for (int i = 0; i < window->用户名.count(); ++i) items.push_back(window->用户名.item_text(i));
    return items;
  }
  // Types the word, clicks and waits until the worker is idle, so the caller can read the rows and
  // the stored words right away.
  void search(std::string_view word) {
    window->用户名.set_text(word);
    window->搜索.click();
    ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  }
  int boxes_with(std::string_view text) const {
    return static_cast<int>(
        std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; }));
  }
};

TEST_F(SearchWindowTest, AMusicSearchReachesTheChannelAndKeepsItsWordOnTop) {
  write_config_value("hosts", "music1", "m.example");
  start_in(category::music, 4, 0, "{1}[step1]()");
  // One page for each word, with the row named after it. Rows "歌ab" therefore prove that the entry
  // for "ab" was fetched and not that of the other word.
  for (const char* w : {"ab", "cd"})
    channel.page(std::string("{1}[step6]()http://m.example/search?key=") + w + "&s=1",
                 std::string("歌") + w + "，‘5’{1}[step7]()x\r\n");
  // Drops the sounds of the start, so that the check below sees those of the search alone.
  cues.clear();
  search("ab");
  EXPECT_EQ(rows(), std::vector<std::string>{"歌ab"});
  EXPECT_EQ(channel.modes().back(), 1);
  EXPECT_EQ(cues, std::vector<std::string>{"\\sound\\click.wav"});
  search("cd");
  // Searching again for "ab" moves it in front of "cd" without storing it twice, which gives
  // "ab#||#cd#||#".
  search("ab");
  // The first argument chooses the direction: 1 reads and deciphers the value, 2 enciphers and
  // writes the one given.
  EXPECT_EQ(config_cipher_value(1, "keywords", "music"), "ab#||#cd#||#");
  EXPECT_EQ(box_items(), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(window->用户名.current(), 0);
  EXPECT_EQ(window->用户名.text(), "ab");
  // Stored enciphered.
  EXPECT_EQ(read_config_value("keywords", "music").find("ab"), std::string::npos);
}

TEST_F(SearchWindowTest, AnEmptyWordIsRefusedAndTheStepInFlightGoesOn) {
  write_config_value("hosts", "music1", "m.example");
  start_in(category::music, 4, 0, "{1}[step1]()");
  const std::string slow = "{1}[step6]()http://m.example/search?key=slow&s=1";
  channel.page(slow, "慢，‘5’{1}[step7]()x\r\n");
  // Keeps this page back until release(), so the worker is certain to be busy while the refused
  // searches are made.
  channel.hold(slow);
  window->用户名.set_text("slow");
  window->搜索.click();
  ASSERT_TRUE(window->commands().worker().busy());
  cues.clear();
  boxes.clear();
  window->用户名.set_text("");
  window->搜索.click();
  // With the password box enabled the form asks for an account, so the same empty box now brings
  // the message about the user name.
  window->密码.set_enabled(true);
  window->搜索.click();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "请输入搜索/查询内容。");
  EXPECT_EQ(boxes[1].text, "请输入用户名。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(boxes[0].icon, ui::Icon::warning);
  // The refusal comes before the click sound, and the running step is neither stopped nor
  // replaced.
  EXPECT_TRUE(cues.empty());
  EXPECT_TRUE(window->commands().worker().busy());
  // The kept page now arrives and fills the list, which shows that the earlier search was still
  // alive after both refusals.
  channel.release(slow);
  ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  EXPECT_EQ(rows(), std::vector<std::string>{"慢"});
}

TEST_F(SearchWindowTest, TheKeysOfTheSearchInputs) {
  write_config_value("hosts", "music1", "m.example");
  start_in(category::music, 4, 0, "{1}[step1]()");
  channel.page("{1}[step6]()http://m.example/search?key=ab&s=1", "歌，‘5’{1}[step7]()x\r\n");
  window->用户名.set_text("ab");
  // The count before any key is pressed. The later checks are relative to it, so fetches made
  // during the start do not matter.
  const int first_lists = channel.fetches();
  // With a modifier Enter does not search; Backspace in the option combos goes to the sites.
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &window->搜索站点, &window->筛选框, &window->地区框, &window->密码, &window->搜索})
    for (int modifiers : {ui::mod_ctrl, ui::mod_shift, ui::mod_alt})
      c->send_key(ui::vk::enter, modifiers);
  // Five controls with three modifiers each make fifteen key presses, and not one of them may have
  // caused a fetch.
  EXPECT_EQ(channel.fetches(), first_lists);
  window->筛选框.send_key(ui::vk::back, 0);
  EXPECT_TRUE(wait([&] { return window->检索框.has_focus(); }, 2000));
  // Enter without a modifier searches from an option list too, not only from the search box.
  window->搜索站点.send_key(ui::vk::enter, 0);
  ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  EXPECT_EQ(rows(), std::vector<std::string>{"歌"});
  // A disabled button searches without the click.
  cues.clear();
  window->搜索.set_enabled(false);
  window->用户名.send_key(ui::vk::enter, 0);
  ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  // One fetch came from Enter in the option list and one from Enter in the search box while the
  // button was disabled.
  EXPECT_EQ(channel.fetches(), first_lists + 2);
  EXPECT_TRUE(cues.empty());
}

TEST_F(SearchWindowTest, TenOfElevenWordsShowAndTheDeleteKeysRemoveThem) {
  start_in(category::music, 4, 0, "{1}[step1]()");
  std::string stored;
  for (int i = 1; i <= 11; ++i) stored += "w" + std::to_string(i) + "#||#";
  // Written straight to the settings, because the normal way of adding a word would never leave
  // eleven in store.
  config_cipher_value(2, "keywords", "music", stored);
  show_search_history(*window, "music");
  ASSERT_EQ(window->用户名.count(), 10);
  EXPECT_EQ(globals.search_history_kind, "music");

  // Shift+Delete on the last item: gone at once, the one above selected, the eleventh kept.
  window->用户名.set_current(9);
  window->用户名.send_key(ui::vk::del, ui::mod_shift);
  EXPECT_EQ(window->用户名.count(), 9);
  // The last of ten items, index 9, is gone, so the selection moves to the new last one at index
  // 8.
  EXPECT_EQ(window->用户名.current(), 8);
  // Only w10 is missing. The stored text must be edited and not rebuilt from the box, which never
  // showed w11 and would lose it.
  EXPECT_EQ(config_cipher_value(1, "keywords", "music"),
            "w1#||#w2#||#w3#||#w4#||#w5#||#w6#||#w7#||#w8#||#w9#||#w11#||#");
  show_search_history(*window, "music");
  EXPECT_EQ(window->用户名.item_text(9), "w11");

  // Ctrl+Delete asks first, Yes preselected; No keeps the word.
  boxes.clear();
  window->用户名.set_current(0);
  window->用户名.send_key(ui::vk::del, ui::mod_ctrl);
  // No answer is queued yet, so the question is asked without a Yes and the count below stays at
  // 10.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "确实要清除当前记录吗？");
  EXPECT_EQ(boxes[0].title, "清除记录");
  EXPECT_EQ(boxes[0].icon, ui::Icon::question);
  EXPECT_EQ(boxes[0].default_button, 1);
  EXPECT_EQ(boxes[0].owner, ui::Owner::Kind::none);
  EXPECT_EQ(window->用户名.count(), 10);
  answers = {{ui::answer_yes, ""}};
  window->用户名.send_key(ui::vk::del, ui::mod_ctrl);
  // After the first item is deleted the next one moves up, and the selection stays at index 0 so
  // the key can be pressed again.
  EXPECT_EQ(window->用户名.item_text(0), "w2");
  EXPECT_EQ(window->用户名.current(), 0);

  // Ctrl+Shift+Delete asks with No preselected.
  boxes.clear();
  window->用户名.send_key(ui::vk::del, ui::mod_ctrl | ui::mod_shift);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "确实要清除所有记录吗？");
  EXPECT_EQ(boxes[0].title, "清除全部记录");
  EXPECT_EQ(boxes[0].default_button, 2);
  // Nine words are left, w2 to w9 and w11, and asking alone must not remove any of them.
  EXPECT_EQ(window->用户名.count(), 9);
  answers = {{ui::answer_yes, ""}};
  window->用户名.send_key(ui::vk::del, ui::mod_ctrl | ui::mod_shift);
  EXPECT_EQ(window->用户名.count(), 0);
  // Deleting everything empties the stored text as well, so the words do not return when the
  // history is shown again.
  EXPECT_EQ(config_cipher_value(1, "keywords", "music"), "");

  // The only item deleted leaves no selection; the menu then offers nothing.
  config_cipher_value(2, "keywords", "music", "one#||#");
  show_search_history(*window, "music");
  window->用户名.send_key(ui::vk::del, ui::mod_shift);
  EXPECT_EQ(window->用户名.count(), 0);
  EXPECT_EQ(window->用户名.current(), -1);
}

TEST_F(SearchWindowTest, TheSearchMenuOffersWhatTheBoxHolds) {
  start_in(category::music, 4, 0, "{1}[step1]()");
  config_cipher_value(2, "keywords", "music", "one#||#two#||#");
  show_search_history(*window, "music");
  // Both read the menu item when they are called. The state is brought up to date as the menu
  // opens, so each check has to follow an opening.
  const auto one = [&] { return window->menu_item(MenuId::search_delete_one).enabled(); };
  const auto all = [&] { return window->menu_item(MenuId::search_delete_all).enabled(); };
  // The Apps key opens the menu as the right button does.
  window->用户名.send_key(ui::vk::apps, 0);
  EXPECT_TRUE(window->搜索菜单.shown());
  window->搜索菜单.close();
  EXPECT_TRUE(one());
  EXPECT_TRUE(all());
  // Without a selection there is no single word to delete, but the box still holds two, so only
  // the second command stays enabled.
  window->用户名.set_current(-1);
  search_box_right_mouse_pressed(*window);
  window->搜索菜单.close();
  EXPECT_FALSE(one());
  EXPECT_TRUE(all());
  window->用户名.set_current(1);
  // The first call deletes "two" and selects "one" above it, which the second call then deletes
  // without a new selection being made.
  delete_search_record(*window);
  delete_search_record(*window);
  EXPECT_EQ(window->用户名.count(), 0);
  EXPECT_EQ(window->用户名.current(), -1);
  search_box_right_mouse_pressed(*window);
  window->搜索菜单.close();
  EXPECT_FALSE(one());
  EXPECT_FALSE(all());
  EXPECT_EQ(config_cipher_value(1, "keywords", "music"), "");
}

// Site 100 is a view and site 1 an ordinary search. Both run directly, but only the search keeps
// its word.
TEST_F(SearchWindowTest, TheViewsOfRadioAndTelevisionRunAtOnceAndKeepNoWord) {
  start_in(category::radio_tv, 2, 0, "{1}[step1]()");
  channel.page("{100}[step2]()台", "台一，{100}[step3]()x\r\n");
  channel.page("{1}[step3]()台", "台二，{1}[step4]()x\r\n");
  window->检索框.set_current(window->检索框.find_value(100));
  window->用户名.clear();
  // This item is in the box only and not in the settings, so it shows whether a search has
  // reloaded the box.
  window->用户名.add_item("旧");
  window->用户名.set_text("台");
  window->搜索.click();
  // The direct run has built the list when the click returns.
  EXPECT_EQ(rows(), std::vector<std::string>{"台一"});
  // The view left the box alone: the item added above is still its only one.
  EXPECT_EQ(window->用户名.count(), 1);
  EXPECT_EQ(config_cipher_value(1, "keywords", "television"), "");
  window->检索框.set_current(window->检索框.find_value(1));
  window->搜索.click();
  EXPECT_EQ(rows(), std::vector<std::string>{"台二"});
  EXPECT_EQ(config_cipher_value(1, "keywords", "television"), "台#||#");
  // The search reloads the box from the stored words, so "旧", which was never stored, has
  // disappeared.
  EXPECT_EQ(box_items(), std::vector<std::string>{"台"});
}

TEST_F(SearchWindowTest, AWebEngineSearchKeepsTheListAndTheEntry) {
  // The engine's host must be set, or the search would end with the message about a missing
  // address before the browser is reached.
  write_site_setting(site_setting::engine_baidu, "www.baidu.example");
  start_in(category::website, 1, 0, "{1}[step1]()");
  // Taken after the start and compared after the search, since a browser search must not touch
  // what the window is showing.
  const std::string entry = globals.list.current_entry;
  window->搜索站点.set_current(window->搜索站点.find_value(1));
  window->用户名.set_text("天气");
  window->搜索.click();
  EXPECT_EQ(globals.list.current_entry, entry);
  EXPECT_EQ(rows(), std::vector<std::string>{"首页"});
  // The word is kept all the same, although neither the list nor its entry changed.
  EXPECT_EQ(config_cipher_value(1, "keywords", "website"), "天气#||#");
}

// The music host is deliberately left unset. The message has to name both the section and the key,
// so the user can find the line to fill in.
TEST_F(SearchWindowTest, ASiteWithoutItsHostSaysSoBeforeRunningAnything) {
  start_in(category::music, 4, 0, "{1}[step1]()");
  const std::vector<std::string> before = rows();
  const std::string entry = globals.list.current_entry;
  // The channel records a mode for each step it runs, so an unchanged number means that no step
  // was started.
  const size_t runs = channel.modes().size();
  boxes.clear();
  cues.clear();
  window->用户名.set_text("ab");
  window->搜索.click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "“百度音乐”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 music1。");
  EXPECT_EQ(boxes[0].title, "Tessarin提醒您：");
  // Nothing ran: no cue, no step, no word kept, the list and its entry as they were.
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(channel.modes().size(), runs);
  EXPECT_EQ(config_cipher_value(1, "keywords", "music"), "");
  EXPECT_EQ(globals.list.current_entry, entry);
  EXPECT_EQ(rows(), before);
  // Spoken too.
  EXPECT_EQ(globals.speech.speech_text, boxes[0].text);
}

TEST_F(SearchWindowTest, AReferenceCheckRefusesWithTheFocusOnTheBox) {
  start_in(category::query, 10, 0, "{1}[step1]()");
  window->检索框.set_current(window->检索框.find_value(10));
  boxes.clear();
  window->用户名.set_text("12345");
  window->搜索.click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "输入内容不正确。请输入要查询的手机号（至少前七位）。");
  // The display name already holds the typed word when the check refuses it, while the history
  // below stays empty.
  EXPECT_EQ(globals.list.current_display_name, "12345");
  EXPECT_EQ(config_cipher_value(1, "keywords", "phone"), "");
  // The focus may arrive only after the message has been closed and pending events handled, so it
  // is waited for and not read at once.
  EXPECT_TRUE(wait([&] { return window->用户名.has_focus(); }, 2000));
}

TEST_F(SearchWindowTest, AChosenParcelNumberSelectsItsCourier) {
  start_in(category::query, 10, 0, "{1}[step1]()");
  window->检索框.set_current(window->检索框.find_value(parcel_tracking_site));
  window->搜索站点.clear();
  for (const char* courier : {"顺丰", "圆通", "中通"}) window->搜索站点.add_item(courier);
  // Each pair is a parcel number and the position of its courier in the list: "AB12345，2" stands
  // for the third one, "中通".
  config_cipher_value(2, "infomation", "express", "AB12345，2#||#CD67890，1#||#");
  window->load_saved_pairs("express");
  EXPECT_EQ(globals.search_history_kind, "(#infomation#)express");
  EXPECT_EQ(box_items(), (std::vector<std::string>{"AB12345", "CD67890"}));
  // Loading selects the first number, and with it the courier stored for it.
  EXPECT_EQ(window->搜索站点.current(), 2);
  window->用户名.set_current(1);
  search_box_item_selected(*window);
  EXPECT_EQ(window->搜索站点.current(), 1);
  window->用户名.set_current(-1);
  search_box_item_selected(*window);
  // With no number chosen the courier list goes back to its first item instead of keeping the last
  // pair's courier.
  EXPECT_EQ(window->搜索站点.current(), 0);
  // Deleting a pair keeps the companies aligned with the numbers.
  window->用户名.set_current(0);
  delete_search_record(*window);
  // CD67890 has moved up to index 0. Its own courier, position 1, must be selected and not the 2
  // of the deleted pair.
  EXPECT_EQ(window->搜索站点.current(), 1);
  EXPECT_EQ(config_cipher_value(1, "infomation", "express"), "CD67890，1#||#");
  // The number is already stored, so its courier is replaced and no second pair is added.
  window->store_saved_pair("express", "CD67890，0");
  EXPECT_EQ(config_cipher_value(1, "infomation", "express"), "CD67890，0#||#");
}

// Starts in the forum category with one saved account and the window switched by hand to its login
// form, so the tests need no forum page that leads there.
class ForumLoginTest : public SearchWindowTest {
 protected:
  // The base SetUp has to come first, since everything below needs the settings and the window it
  // prepares.
  void SetUp() override {
    SearchWindowTest::SetUp();
    write_config_value("hosts", "bbs", "f.example");
    start_in(category::forum, 8, 0, "{1}[step1]()");
    // Stored before load_saved_pairs reads it, so the box opens with "tom" and his password.
    config_cipher_value(2, "infomation", "qyvt", "tom，pw1#||#");
    // The login form as the forum channel shows it.
    window->超级列表框1.set_enabled(false);
    window->搜索.set_caption(forum_login_caption);
    globals.aux_row_texts.clear();
    window->load_saved_pairs("qyvt");
  }
};

TEST_F(ForumLoginTest, ASavedAccountFillsAndLocksThePassword) {
  EXPECT_EQ(box_items(), std::vector<std::string>{"tom"});
  EXPECT_EQ(window->密码.text(), "pw1");
  EXPECT_FALSE(window->密码.enabled());
  // Typing a name asks for the password afresh.
  window->用户名.set_text("ann");
  // Called by hand after set_text to run what typing in the box would run.
  search_box_text_changed(*window);
  EXPECT_TRUE(window->密码.enabled());
  EXPECT_EQ(window->密码.text(), "");
  window->用户名.set_text("");
  search_box_text_changed(*window);
  // An empty name closes the password box again, as there is no account a password could belong
  // to.
  EXPECT_FALSE(window->密码.enabled());
  // No account chosen: the password box is open and empty.
  window->用户名.set_current(-1);
  search_box_item_selected(*window);
  EXPECT_TRUE(window->密码.enabled());
  EXPECT_EQ(window->密码.text(), "");
}

// The refusal leaves the login form open: no step runs, the list stays disabled and the saved
// account is unchanged.
TEST_F(ForumLoginTest, AnEmptyPasswordStartsNothing) {
  window->用户名.set_text("ann");
  search_box_text_changed(*window);
  const size_t before = channel.modes().size();
  boxes.clear();
  window->搜索.click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "请输入密码。");
  EXPECT_EQ(channel.modes().size(), before);
  EXPECT_FALSE(window->超级列表框1.enabled());
  EXPECT_EQ(config_cipher_value(1, "infomation", "qyvt"), "tom，pw1#||#");
}

TEST_F(ForumLoginTest, TheAccountIsStoredOnlyOnceTheForumAcceptedIt) {
  // The forum channel in the test channel's place: what the login step was given.
  std::mutex lock;
  std::string entry;
  int mode = 0;
  // The callback refers to local variables of this test, so no forum step may still be running
  // when the test body ends. The wait for the worker after the click covers the login step.
  previous.emplace_back(category::forum, register_channel(category::forum, [&](ChannelStep& step) {
                          std::lock_guard guard(lock);
                          entry = step.entry();
                          mode = step.mode();
                        }));
  // A stored forum search, so it can be seen that the box changes from accounts back to search
  // words after the login.
  config_cipher_value(2, "keywords", "bbs", "旧帖#||#");
  window->用户名.set_text("tom");
  search_box_text_changed(*window);
  // Differs from the saved "pw1" and contains "&", which tests both the replacement and the
  // encoding, "new%26pw".
  window->密码.set_text("new&pw");
  window->搜索.click();
  ASSERT_TRUE(wait([&] { return !window->commands().worker().busy(); }));
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(entry, forum_login_entry("tom", "new&pw"));
    EXPECT_NE(entry.find("password=new%26pw&"), std::string::npos);
    // The login runs in mode 2, whereas an ordinary search such as the music one runs in mode 1.
    EXPECT_EQ(mode, 2);
  }
  // The window is back to its search form, with the forum's searches in the box.
  EXPECT_EQ(window->搜索.caption(), "搜 索");
  EXPECT_EQ(window->标签2.caption(), "输入搜索内容");
  EXPECT_FALSE(window->密码.enabled());
  EXPECT_TRUE(window->超级列表框1.enabled());
  EXPECT_EQ(globals.search_history_kind, "bbs");
  EXPECT_EQ(box_items(), std::vector<std::string>{"旧帖"});
  EXPECT_TRUE(wait([&] { return window->超级列表框1.has_focus(); }, 2000));
  // Nothing holds the password before the forum says yes, and no entry ever does.
  EXPECT_EQ(config_cipher_value(1, "infomation", "qyvt"), "tom，pw1#||#");
  // The current entry and the row entries outlive the step, so the login entry with its password
  // must not be put into either.
  EXPECT_EQ(globals.list.current_entry.find("new"), std::string::npos);
  for (const std::string& e : globals.list.row_entries())
    EXPECT_EQ(e.find("new"), std::string::npos);
  // The user name typed for the login must not end up among the forum's search words.
  EXPECT_EQ(config_cipher_value(1, "keywords", "bbs"), "旧帖#||#");
  // Only this call stores the account. The test makes it itself, because its channel callback just
  // records what it was given.
  window->forum_login_accepted();
  // A new password for a known name replaces the old one, on top.
  EXPECT_EQ(config_cipher_value(1, "infomation", "qyvt"), "tom，new&pw#||#");
  EXPECT_EQ(read_config_value("infomation", "qyvt").find("new"), std::string::npos);
  // Said twice, it stores nothing more.
  config_cipher_value(2, "infomation", "qyvt", "");
  // The store was emptied just before, so if the account were still waiting it would be written
  // again. The first call has used it up.
  window->forum_login_accepted();
  EXPECT_EQ(config_cipher_value(1, "infomation", "qyvt"), "");
}

}  // namespace
