/*
 * Reads the page number out of a list's address and builds the addresses of its neighbours, which
 * become the paging rows below the content. A PageRule drives both directions: the number stands
 * after the last marker and before the suffix. Numbers travel as double, so one arithmetic serves
 * page numbers and item offsets.
 */
#include "channels/frame/paging.h"

#include <cmath>
#include <cstdio>

#include "core/list_entry.h"
#include "core/text.h"

namespace {

// The 1-based positions of the number's first byte and of what follows it; 0 when the
// link holds no marker.
std::pair<int, int> number_span(std::string_view link, PageRule rule) {
  const int marker = text_find_last(link, rule.marker);
  if (marker < 0) return {0, 0};
  const int first = marker + static_cast<int>(rule.marker.size());
  // Without a usable suffix the number's span runs to the end of the link. In "list-2-13.html"
  // with "-" and ".html", first is 8 and end is 10, which cuts out "13".
  int end = static_cast<int>(link.size()) + 1;
  if (!rule.suffix.empty()) {
    const int suffix = text_find_last(link, rule.suffix);
    // A suffix found before the marker belongs to another part of the link and must not end the
    // span.
    if (suffix >= first) end = suffix;
  }
  return {first, end};
}

}  // namespace

double number_of(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  // A scale of 0 means no point has been read yet; after it, scale is the weight of the last
  // decimal digit. A second point or other character ends the number, and text without leading
  // digits gives 0.
  double value = 0, scale = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  return sign * value;
}

double page_number_in(std::string_view link, PageRule rule) {
  const auto [first, end] = number_span(link, rule);
  if (first == 0) return 0;
  return number_of(text_mid(link, first, end - first));
}

std::string link_for_page(std::string_view link, PageRule rule, std::string_view number) {
  const int marker = text_find_last(link, rule.marker);
  // The marker stays in the head; whatever followed it is dropped, and the rule's suffix is
  // written anew.
  std::string head = marker < 0
                         ? std::string(link)
                         : text_left(link, marker - 1 + static_cast<int>(rule.marker.size()));
  if (marker < 0) head += rule.marker;
  return head + std::string(number) + std::string(rule.suffix);
}

std::string link_for_page(std::string_view link, PageRule rule, double number) {
  return link_for_page(link, rule, number_text(number));
}

std::string number_text(double value) {
  // The bound keeps the cast within long long, and whole numbers get no point or exponent in an
  // address.
  if (std::fabs(value - std::round(value)) < 1e-9 && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(std::round(value)));
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

PageLinks page_links(std::string_view link, PageRule rule, bool has_next, double step,
                     double first) {
  // A link without the marker counts as 0, so its next page is step. At 40 with step 20, next is
  // 60 and previous 20, provided first allows it.
  const double n = page_number_in(link, rule);
  PageLinks links;
  if (has_next) links.next = link_for_page(link, rule, n + step);
  if (number_at_least(n - step, first)) links.previous = link_for_page(link, rule, n - step);
  return links;
}

std::string page_jump_entry(int site, std::string_view label) {
  return "{" + std::to_string(site) + "}[" + std::string(label) + "]()fanyezhuanyong";
}

void append_paging_rows(Rows& rows, const PageLinks& links, int site, std::string_view jump_label) {
  const std::string name(page_row_name);
  bool added = false;
  if (!links.next.empty()) {
    rows.push_back({name, links.next, "下一页", {}});
    added = true;
  }
  if (!links.previous.empty()) {
    rows.push_back({name, links.previous, "上一页", {}});
    added = true;
  }
  // A list with neither neighbour gets no jump row.
  if (added && !jump_label.empty())
    rows.push_back({name, page_jump_entry(site, jump_label), "输入页数跳转", {}});
}
