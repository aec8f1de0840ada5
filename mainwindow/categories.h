#pragma once
// The categories of "总分类" and the sites each puts into "检索框", in their order. The
// position of an item is what the settings store keeps; its value is the number used
// everywhere else (categories 1 to 11; sites, with 100 the favourites and 101 the recent
// view).
#include <span>
#include <string_view>

#include "channels/frame/site.h"

struct Category {
  std::string_view text;
  int value;
  std::string_view location_key;  // [location] key of the remembered site position
  std::string_view history_kind;  // search history loaded when the category is chosen
};

std::span<const Category> categories();
// The category of that value; null for a value outside 1 to 11.
const Category* category_by_value(int value);
// The sites of the category's channel in the order of "检索框"; those without a combo text
// are reached only through saved rows and are not offered.
std::span<const SiteDef> category_sites(const Category& category);
