#pragma once
// The entry that the search button makes, for the channel tests that open a search.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "channels/table/search_entries.h"

// The entry for a word with the item of "搜索站点" (its value and position) chosen; empty
// when the button makes none.
inline std::string search_button_entry(int category, int site, std::string_view word, int value,
                                       int position) {
  SearchForm form;
  form.category = category;
  form.site = site;
  form.word = word;
  form.option_value = value;
  form.option_position = position;
  return build_search(form).entry.value_or("");
}

// The entry the search button makes for the form, whose search runs on the list worker.
inline std::string worker_search_entry(const SearchForm& form) {
  const SearchPlan plan = build_search(form);
  EXPECT_EQ(plan.run, SearchPlan::Run::worker);
  return plan.entry.value_or("");
}

// The reference channel's entry that the search button makes for a word, with the item of
// "搜索站点" (its value and position) and the text of "密码".
inline std::string query_search_entry(int site, std::string_view word, int value = -1,
                                      int position = -1, std::string_view text = {}) {
  SearchForm form;
  form.category = 9;
  form.site = site;
  form.word = word;
  form.text = text;
  form.option_value = value;
  form.option_position = position;
  return worker_search_entry(form);
}
