#pragma once
// Paging rows and page numbers. A paged list derives the number of the page on show from
// its list link by a rule and builds the links of the other pages from the same link;
// page numbers compare with a tolerance of 1e-7, and whole numbers are written without
// decimals.
#include <string>
#include <string_view>

#include "channels/frame/rows.h"

// Where a link carries its page number: after its last marker, up to its last suffix (or
// its end when the suffix is empty).
struct PageRule {
  std::string_view marker = {};
  std::string_view suffix = {};
};
namespace page_rule {
inline constexpr PageRule dash{"-", ".html"};        // ".../list-3.html"
inline constexpr PageRule underscore{"_", ".html"};  // ".../list_3.html"
inline constexpr PageRule slash{"/", ""};            // ".../list/3"
inline constexpr PageRule equals{"=", ""};           // "...&page=3", also item offsets
}  // namespace page_rule

// The decimal number a text starts with, after blanks; 0 when it starts with none.
double number_of(std::string_view text);
// The number in the link; 0 when the link holds no marker or no number there.
double page_number_in(std::string_view link, PageRule rule);
// The link up to and including its last marker, then the number, then the suffix.
std::string link_for_page(std::string_view link, PageRule rule, std::string_view number);
std::string link_for_page(std::string_view link, PageRule rule, double number);

// A whole number without decimals ("20"), any other in its shortest form ("2.5").
std::string number_text(double value);
// a - b >= -1e-7, as page numbers are compared.
inline bool number_at_least(double a, double b) {
  return a - b >= -0.0000001;
}
// The item offset of a page: page x size - size.
inline double page_offset(double page, double size) {
  return page * size - size;
}

// The entries of the next and previous pages; empty where there is none.
struct PageLinks {
  std::string next = {};
  std::string previous = {};
};
// By a rule: the next page when the page shows one, the previous one from the page after
// first on. step is 1 for page numbers, the page size for item offsets (first 0).
PageLinks page_links(std::string_view link, PageRule rule, bool has_next, double step = 1,
                     double first = 1);

// "{" + site + "}[" + label + "]()fanyezhuanyong": the row that asks for a page number.
std::string page_jump_entry(int site, std::string_view label);
// Appends "下一页" and "上一页" where their links are given, then "输入页数跳转" when either
// was added and the step has a page-jump label; all named "#翻页专用#".
void append_paging_rows(Rows& rows, const PageLinks& links, int site, std::string_view jump_label);
