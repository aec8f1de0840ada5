#pragma once
// The search entries of every category: from the search inputs as they stand, the entry
// that the search button makes current and how its channel runs, or the address that opens
// in the browser, or the refusal of a word that fails its site's check. No window and no
// network: the dispatcher reads the inputs and carries the plan out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/site_settings.h"

// Sites the dispatcher and the search box treat apart.
inline constexpr int parcel_tracking_site = 5;    // reference: parcel numbers and couriers
inline constexpr int translation_text_site = 16;  // reference: the text is in "密码"
inline constexpr int first_view_site = 100;       // 100 favourites, 101 recent view

// The search inputs of the main window.
struct SearchForm {
  int category = 0;
  int site = -1;
  std::string word = {};  // the text of "用户名", as typed
  std::string text = {};  // the text of "密码"
  // "搜索站点", "筛选框" and "地区框": item value and 0-based position, -1 for none.
  int option_value = -1, option_position = -1;
  int filter_value = -1, filter_position = -1;
  int region_position = -1;
  std::string region_text = {};
  bool voice = false;  // "默认使用音库输出正文(&B)" is checked
};

struct SearchPlan {
  enum class Run { none, direct, worker, browser };
  enum class Focus { user_name, password, option };
  Run run = Run::none;
  // The entry made current; nothing: the current entry runs again (a site without a form).
  std::optional<std::string> entry;
  std::string address;         // what the browser opens
  int mode = 1;                // the ChannelMode of the run
  std::string kind;            // the history kind stored and reloaded; empty: none
  bool history_first = false;  // the history step comes before the run
  bool display_name = true;    // current_display_name becomes the word
  // A refused word: the message, and where the focus goes.
  std::string refusal;
  Focus focus = Focus::user_name;
  // The host setting that the search needs and that is empty: nothing may run.
  const SiteSetting* unset_host = nullptr;
};

SearchPlan build_search(const SearchForm& form);
// The rows of the search table, counted over all categories, and the one that builds the
// form's search (-1 for a refusal or none), so that a test can reach every row.
int search_row_count();
int search_row(const SearchForm& form);

// The forum login's entry: user name and password encoded alike.
std::string forum_login_entry(std::string_view user, std::string_view password);

// A word made safe for an entry: the marks of the entry grammar ("{}[]()<>$", "‘’【】￥",
// "!@", "@!") and the page-jump mark removed, so that typed text never names a step, a
// site, a field or a mark of its own.
std::string entry_safe_word(std::string_view word);
// The page-jump mark removed: all that survives a percent-encoding of the word.
std::string without_page_jump_mark(std::string_view word);
// The labels of the category's steps that are looked for in a whole entry, removed from
// the word, so that a word spelling one does not run that step.
std::string without_step_labels(std::string_view word, int category, int site);
