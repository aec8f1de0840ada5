/*
 * Keeps the remembered searches and saved pairs in enciphered settings and mirrors one of these
 * lists in the box "用户名". show_search_history switches lists: it empties the box, records the kind
 * and loads the entries, and later deletions work out the section and key to rewrite from that
 * recorded kind. Row k of the box, entry k of the stored text and element k + 1 of aux_row_texts
 * stand for the same record, and deletion depends on this order. Both loaders only append, so the
 * box has to be emptied before them.
 */
#include "mainwindow/search_history.h"

#include <algorithm>
#include <cctype>

#include "channels/table/search_entries.h"
#include "core/settings.h"
#include "core/text.h"
#include "mainwindow/category_tables.h"
#include "mainwindow/main_window.h"
#include "mainwindow/search_dispatch.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

std::vector<std::string> split_history(std::string_view text) {
  return text_split(text, history_separator);
}

std::string join_history(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) {
    text += e;
    text += history_separator;
  }
  return text;
}

// Positions count from 1 and the full-width comma takes two bytes: for "ab，12" at is 3, so the
// left part is the first 2 bytes and the right part starts at byte 5. Cutting at the last comma
// lets the first part contain commas itself, but not the second.
PairParts pair_parts(std::string_view entry) {
  const int at = text_find_last(entry, "，");
  if (at < 0) return {{}, std::string(entry)};
  return {text_left(entry, at - 1), text_mid(entry, at + 2)};
}

std::string history_with(const std::vector<std::string>& old, std::string_view entry,
                         bool by_first_part) {
  std::string text(entry);
  text += history_separator;
  const std::string first = by_first_part ? pair_parts(entry).first : std::string();
  // Ten old entries may follow the new one, so the stored text can hold eleven; the eleventh is no
  // longer examined at the next store and drops out. With old entries a, b, c and the new entry b
  // the result is b, a, c.
  const size_t examined = std::min(old.size(), static_cast<size_t>(history_kept));
  for (size_t i = 0; i < examined; ++i) {
    const bool same = by_first_part ? pair_parts(old[i]).first == first : old[i] == entry;
    if (same) continue;
    text += old[i];
    text += history_separator;
  }
  return text;
}

// For "(#infomation#)express" the key is "express", the text after the first closing parenthesis.
// The section views point at string literals, so they stay valid after the return.
HistoryKey history_key(std::string_view kind) {
  if (text_contains(kind, "(#infomation#")) {
    const int close = text_find(kind, ")");
    return {"infomation", text_mid(kind, close + 1), true};
  }
  return {"keywords", std::string(kind), false};
}

namespace {

std::vector<std::string> read_entries(std::string_view section, std::string_view key) {
  return split_history(config_cipher_value(1, section, key));
}

void store(std::string_view section, std::string_view key, std::string_view text) {
  config_cipher_value(2, section, key, text);
}

// Text with a sign, a space or any other non-digit gives 0. The limit of nine digits keeps
// std::stoi within the range of int, so it cannot throw.
int number_or_zero(std::string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  return std::stoi(std::string(text));
}

// Element s + 1 of aux_row_texts (row s of the box, 0-based); empty beyond its end.
std::string aux_text(MainWindow& w, int s) {
  const std::vector<std::string>& aux = w.globals().aux_row_texts;
  const size_t i = static_cast<size_t>(s) + 1;
  // With s = -1 the index wraps round to 0, so the test of s is what keeps the unused element 0
  // from being returned.
  return s >= 0 && i < aux.size() ? aux[i] : std::string();
}

// Any answer other than yes counts as a refusal.
bool asked_yes(std::string_view text, std::string_view title, int default_button) {
  ui::MessageBox box;
  box.text = text;
  box.title = title;
  box.icon = ui::Icon::question;
  box.buttons = ui::Buttons::yes_no;
  box.default_button = default_button;
  box.owner = ui::Owner::nobody();
  return ui::message_box(box) == ui::answer_yes;
}

}  // namespace

void search_keyword_history(MainWindow& w, int mode, std::string_view kind) {
  ui::call_on_ui([&] {
    const std::vector<std::string> entries = read_entries("keywords", kind);
    if (mode == 1) {
      const size_t shown = std::min(entries.size(), static_cast<size_t>(history_kept));
      // The stored order is newest first, so the first row, selected below, is the latest word.
      for (size_t i = 0; i < shown; ++i) w.用户名.add_item(entries[i]);
      if (w.用户名.count() > 0) w.用户名.set_current(0);
      return;
    }
    store("keywords", kind, history_with(entries, w.用户名.text(), false));
  });
}

void saved_accounts(MainWindow& w, int mode, std::string_view word, std::string_view entry) {
  ui::call_on_ui([&] {
    const std::vector<std::string> entries = read_entries("infomation", word);
    if (mode == 1) {
      std::vector<std::string>& aux = w.globals().aux_row_texts;
      // Element 1 belongs to item 0: the arrays count from 1.
      if (aux.empty()) aux.emplace_back();
      const size_t shown = std::min(entries.size(), static_cast<size_t>(history_kept));
      for (size_t i = 0; i < shown; ++i) {
        const PairParts parts = pair_parts(entries[i]);
        w.用户名.add_item(parts.first);
        aux.push_back(parts.second);
      }
      if (w.用户名.count() > 0) w.用户名.set_current(0);
      // Called outright so that the second part of the selected pair reaches its field; with an
      // empty list it runs for no selection and resets that field instead.
      search_box_item_selected(w);
      return;
    }
    store("infomation", word, history_with(entries, entry, true));
  });
}

void show_search_history(MainWindow& w, std::string_view kind) {
  ui::call_on_ui([&] {
    w.用户名.clear();
    const HistoryKey key = history_key(kind);
    // Only pair lists use aux_row_texts. It is emptied together with the box, because
    // saved_accounts appends and old elements would shift the rows against their second parts.
    if (key.pairs) w.globals().aux_row_texts.clear();
    w.globals().search_history_kind = std::string(kind);
    if (key.pairs)
      saved_accounts(w, 1, key.key, {});
    else
      search_keyword_history(w, 1, kind);
  });
}

// Carries the second part of the selected pair to the control that needs it, which depends on the
// category; -1 means that no row is selected.
void search_box_item_selected(MainWindow& w) {
  const int s = w.用户名.current();
  const int site = w.检索框.current() < 0 ? -1 : w.检索框.item_value(w.检索框.current());
  switch (w.category()) {
    case category::chat_room:
      if (s == -1) {
        w.密码.set_text("");
        w.密码.set_enabled(false);
      }
      break;
    case category::query:
      // The second part of a parcel pair is used as an index into "搜索站点"; no selection, or text
      // that is no number, gives index 0.
      if (site == parcel_tracking_site) w.搜索站点.set_current(number_or_zero(aux_text(w, s)));
      break;
    case category::forum:
      if (w.超级列表框1.enabled()) break;
      if (s == -1) {
        w.密码.set_enabled(true);
        w.密码.set_text("");
      } else {
        // A saved account brings its stored password and locks the field; without a selection the
        // field is open and empty for typing.
        w.密码.set_text(aux_text(w, s));
        w.密码.set_enabled(false);
      }
      break;
    default:
      break;
  }
}

// Matters only during the forum login: once the name is edited, the password filled in for the
// earlier name is dropped, and the field opens only when there is a name.
void search_box_text_changed(MainWindow& w) {
  if (w.搜索.caption() != forum_login_caption) return;
  w.密码.set_enabled(!w.用户名.text().empty());
  w.密码.set_text("");
}

// Modifiers must match exactly. A recognised key returns true even when there was nothing to
// delete, so the edit field does not act on it either.
bool search_box_key_pressed(MainWindow& w, int key, int modifiers) {
  const bool selected = w.用户名.current() >= 0;
  const int ctrl = ui::mod_ctrl, shift = ui::mod_shift;
  if (key == ui::vk::enter && modifiers == 0) {
    search_button_clicked(w);
  } else if (key == ui::vk::del && modifiers == ctrl) {
    if (selected) search_menu_delete_record_selected(w);
  } else if (key == ui::vk::del && modifiers == shift) {
    if (selected) delete_search_record(w);
  } else if (key == ui::vk::del && modifiers == ctrl + shift) {
    if (w.用户名.count() > 0) search_menu_delete_all_selected(w);
  } else if (key == ui::vk::apps && modifiers == 0) {
    search_box_right_mouse_pressed(w);
  } else {
    return false;
  }
  return true;
}

void search_box_right_mouse_pressed(MainWindow& w) {
  // The items are enabled or greyed at each opening, since the list and the selection change in
  // between.
  const bool items = w.用户名.count() > 0;
  w.menu_item(MenuId::search_delete_all).set_enabled(items);
  w.menu_item(MenuId::search_delete_one).set_enabled(items && w.用户名.current() >= 0);
  w.搜索菜单.popup_at_control(w.用户名);
}

void search_menu_delete_record_selected(MainWindow& w) {
  if (asked_yes("确实要清除当前记录吗？", "清除记录", 1)) delete_search_record(w);
}

void search_menu_delete_all_selected(MainWindow& w) {
  if (!asked_yes("确实要清除所有记录吗？", "清除全部记录", 2)) return;
  w.用户名.clear();
  const HistoryKey key = history_key(w.globals().search_history_kind);
  if (key.pairs) w.globals().aux_row_texts.clear();
  // Empties the whole stored list, including an entry beyond the ten shown.
  store(key.section, key.key, "");
}

void delete_search_record(MainWindow& w) {
  const int k = w.用户名.current();
  if (k < 0) return;
  w.用户名.remove_item(k);
  // The row that moved up is selected, or the new last one when the last was removed: deleting row
  // 2 of three selects row 1, and deleting the only row gives -1, no selection.
  w.用户名.set_current(w.用户名.count() == k ? k - 1 : k);
  const HistoryKey key = history_key(w.globals().search_history_kind);
  if (key.pairs) {
    std::vector<std::string>& aux = w.globals().aux_row_texts;
    const size_t i = static_cast<size_t>(k) + 1;
    if (i < aux.size()) aux.erase(aux.begin() + static_cast<long>(i));
    // Has to follow the erase, otherwise the field would receive the second part of the record
    // just removed.
    search_box_item_selected(w);
  }
  // The stored text is read again and not rebuilt from the box, so an entry the box does not show
  // survives the deletion.
  std::vector<std::string> entries = read_entries(key.section, key.key);
  if (static_cast<size_t>(k) < entries.size()) entries.erase(entries.begin() + k);
  store(key.section, key.key, join_history(entries));
}

// The handlers keep a reference to the window, which therefore has to outlive these controls.
void connect_search_box(MainWindow& w) {
  w.用户名.on_selected([&w](int) { search_box_item_selected(w); });
  w.用户名.on_edit_changed([&w] { search_box_text_changed(w); });
  w.用户名.on_key(
      [&w](int key, int modifiers) { return search_box_key_pressed(w, key, modifiers); });
  w.用户名.on_right_click([&w] { search_box_right_mouse_pressed(w); });
  w.menu_item(MenuId::search_delete_one).on_selected([&w] {
    search_menu_delete_record_selected(w);
  });
  w.menu_item(MenuId::search_delete_all).on_selected([&w] { search_menu_delete_all_selected(w); });
}
