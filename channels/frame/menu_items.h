#pragma once
// The item commands of the list menu that pages show and hide: everything but the main
// item, Home and Back. A page's presentation names those it shows; the others go.
#include <array>
#include <span>

#include "channels/frame/list_step.h"

inline constexpr std::array<ListMenuItem, 16> item_commands{
    ListMenuItem::open_with,      ListMenuItem::open_in_program,
    ListMenuItem::open_alternate, ListMenuItem::open_in_browser,
    ListMenuItem::details,        ListMenuItem::play_all,
    ListMenuItem::ctrl_enter,     ListMenuItem::ctrl_shift_enter,
    ListMenuItem::batch,          ListMenuItem::singer,
    ListMenuItem::album,          ListMenuItem::copy_title,
    ListMenuItem::copy_url,       ListMenuItem::add_to_favourites,
    ListMenuItem::delete_row,     ListMenuItem::delete_all,
};

// The item commands with the shown ones on and all others off, in the order above.
template <size_t N>
constexpr std::array<MenuShown, item_commands.size()> only_shown(
    const std::array<ListMenuItem, N>& shown) {
  std::array<MenuShown, item_commands.size()> items{};
  for (size_t i = 0; i < item_commands.size(); ++i) {
    bool on = false;
    for (ListMenuItem s : shown) on = on || s == item_commands[i];
    items[i] = {item_commands[i], on};
  }
  return items;
}
inline constexpr std::array<MenuShown, item_commands.size()> no_item_commands =
    only_shown(std::array<ListMenuItem, 0>{});

// The shown item commands on and the others off, except the kept ones, which are left as
// they are.
template <size_t N, size_t K>
constexpr std::array<MenuShown, item_commands.size() - K> only_shown_keeping(
    const std::array<ListMenuItem, N>& shown, const std::array<ListMenuItem, K>& kept) {
  std::array<MenuShown, item_commands.size() - K> items{};
  size_t n = 0;
  for (ListMenuItem item : item_commands) {
    bool keep = false;
    for (ListMenuItem k : kept) keep = keep || k == item;
    bool on = false;
    for (ListMenuItem s : shown) on = on || s == item;
    if (!keep && n < items.size()) items[n++] = {item, on};
  }
  return items;
}
// Every item command off except the kept ones, which are left as they are.
template <size_t K>
constexpr std::array<MenuShown, item_commands.size() - K> hidden_except(
    const std::array<ListMenuItem, K>& kept) {
  return only_shown_keeping(std::array<ListMenuItem, 0>{}, kept);
}
