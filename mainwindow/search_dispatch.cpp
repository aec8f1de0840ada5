/*
 * Runs a search or a forum login from the main window's search controls. A click or Enter takes a
 * snapshot of the controls as a SearchForm, build_search turns it into a SearchPlan, and run
 * starts that plan on the list worker, on the UI thread or in the browser. In the forum category a
 * disabled main list means that the login comes first, so the click goes to forum_login instead.
 * The account then waits in pending_forum_account until forum_login_accepted stores it.
 */
#include "mainwindow/search_dispatch.h"

#include "channels/frame/list_step.h"
#include "mainwindow/main_window.h"
#include "mainwindow/search_history.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

int combo_value(const ui::ComboBox& combo) {
  const int current = combo.current();
  // With nothing selected the result is -1, and no item is asked for its value.
  return current < 0 ? -1 : combo.item_value(current);
}

void refuse(MainWindow& w, std::string_view message, SearchPlan::Focus focus) {
  w.warning(message, notice_title);
  switch (focus) {
    case SearchPlan::Focus::user_name:
      w.用户名.set_focus();
      break;
    case SearchPlan::Focus::password:
      w.密码.set_focus();
      break;
    case SearchPlan::Focus::option:
      w.搜索站点.set_focus();
      break;
  }
}

// The word stored as the kind's newest, and the box showing the history with it on top.
void keep_word(MainWindow& w, std::string_view kind) {
  if (kind.empty()) return;
  // The word is not passed along, so it is stored before the box that holds it is cleared.
  search_keyword_history(w, 2, kind);
  w.用户名.clear();
  search_keyword_history(w, 1, kind);
}

void forum_login(MainWindow& w, const SearchForm& form) {
  ProgramGlobals& g = w.globals();
  if (form.text.empty()) {
    w.warning("请输入密码。", notice_title);
    return;
  }
  // Any other site starts no login step and goes straight on to the search controls below.
  if (form.site == 1) {
    // The step takes its copy of the entry; the model keeps no entry with the password.
    const std::string entry = g.list.current_entry, name = g.list.current_display_name;
    g.list.current_display_name = form.word;
    g.list.current_entry = forum_login_entry(form.word, form.text);
    w.commands().start_list_worker(category::forum, channel_mode::back);
    g.list.current_entry = entry;
    g.list.current_display_name = name;
    // Stored once the forum has accepted it.
    g.pending_forum_account = form.word + "，" + form.text;
  }
  w.标签2.set_caption("输入搜索内容");
  w.搜索.set_caption("搜 索");
  w.密码.set_enabled(false);
  w.标签3.set_enabled(false);
  // Enabling the list also ends the login state: search_button_clicked tests it, so the next click
  // searches, whether or not the forum has answered yet.
  w.超级列表框1.set_enabled(true);
  show_search_history(w, "bbs");
  w.超级列表框1.set_focus();
}

void run(MainWindow& w, const SearchForm& form, const SearchPlan& plan) {
  ProgramGlobals& g = w.globals();
  // Entry and display name go into the model before the step starts; a plan without an entry keeps
  // the current one.
  if (plan.entry) g.list.current_entry = *plan.entry;
  if (plan.display_name) g.list.current_display_name = form.word;
  if (plan.history_first) keep_word(w, plan.kind);
  switch (plan.run) {
    case SearchPlan::Run::worker:
      w.commands().start_list_worker(form.category, plan.mode);
      break;
    case SearchPlan::Run::direct:
      w.commands().run_channel_on_ui(form.category, plan.mode);
      break;
    case SearchPlan::Run::browser:
      w.open_address_in_browser(plan.address);
      break;
    case SearchPlan::Run::none:
      break;
  }
  // The history is kept once per run, before the step or after it as history_first says.
  if (!plan.history_first) keep_word(w, plan.kind);
}

}  // namespace

SearchForm read_search_form(MainWindow& w) {
  SearchForm f;
  f.category = w.category();
  f.site = combo_value(w.检索框);
  f.word = w.用户名.text();
  f.text = w.密码.text();
  f.option_position = w.搜索站点.current();
  f.option_value = combo_value(w.搜索站点);
  f.filter_position = w.筛选框.current();
  f.filter_value = combo_value(w.筛选框);
  f.region_position = w.地区框.current();
  if (f.region_position >= 0) f.region_text = w.地区框.item_text(f.region_position);
  f.voice = w.voice_output_on();
  return f;
}

void search_button_clicked(MainWindow& w) {
  const SearchForm form = read_search_form(w);
  // The translation site takes its text from "密码" and is checked below.
  const bool text_input = form.category == category::query && form.site == translation_text_site;
  if (form.word.empty() && !text_input) {
    refuse(w, w.密码.enabled() ? "请输入用户名。" : "请输入搜索/查询内容。",
           SearchPlan::Focus::user_name);
    return;
  }
  // A site whose host is unset says which setting to fill in, and nothing runs.
  if (const SiteSetting* unset = build_search(form).unset_host) {
    const std::string message = unset_site_message(*unset);
    w.speak_notice(message);
    w.warning(message, notice_title);
    return;
  }
  // A refusal further down comes after this, so it has already ended the running list step, while
  // the checks above leave that step alone.
  w.commands().end_list_worker();
  // Drops the account of an earlier login, so that a late acceptance cannot store it.
  w.globals().pending_forum_account.clear();
  if (w.搜索.enabled()) w.play_cue("\\sound\\click.wav");
  if (form.category == category::forum && !w.超级列表框1.enabled()) {
    forum_login(w, form);
    return;
  }
  if (form.category == category::query) w.globals().list.current_display_name = form.word;
  const SearchPlan plan = build_search(form);
  if (!plan.refusal.empty()) {
    refuse(w, plan.refusal, plan.focus);
    return;
  }
  run(w, form, plan);
}

void forum_login_accepted(MainWindow& w) {
  ui::call_on_ui([&w] {
    std::string& account = w.globals().pending_forum_account;
    if (account.empty()) return;
    saved_accounts(w, 2, forum_accounts_word, account);
    // Once cleared, a second acceptance finds nothing to store.
    account.clear();
  });
}

void connect_search_inputs(MainWindow& w) {
  w.搜索.on_click([&w] { search_button_clicked(w); });
  const auto enter_searches = [&w](int key, int modifiers) {
    if (key != ui::vk::enter || modifiers != 0) return false;
    search_button_clicked(w);
    return true;
  };
  w.搜索.on_key(enter_searches);
  // This box gets no Backspace shortcut, unlike the combos below, since the key is needed for
  // editing its text.
  w.密码.on_key(enter_searches);
  for (ui::ComboBox* combo : {&w.筛选框, &w.地区框, &w.搜索站点})
    combo->on_key([&w, enter_searches](int key, int modifiers) {
      if (key == ui::vk::back && modifiers == 0) {
        w.检索框.set_focus();
        return true;
      }
      return enter_searches(key, modifiers);
    });
  connect_search_box(w);
}
