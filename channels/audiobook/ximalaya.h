#pragma once
// What the two files of the podcast platform 喜马拉雅 (site 8) share: its row heads, cutting
// helpers, paging rules, fetches and list-menu sets.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"

class ChannelStep;

namespace ximalaya {

inline constexpr std::string_view dq = "\"";
// Saved anchors and albums carry the source and empty time and bookmark fields.
inline constexpr std::string_view saved_head = "‘7’【喜马拉雅】!@@!#$$#{8}";
inline constexpr std::string_view sound_head = "‘7’{8}[step8](danqu)";

// The text that begins k bytes after the start of the first m in the piece, up to the next
// e; empty when m is missing.
std::string marked(std::string_view piece, std::string_view m, int k, std::string_view e,
                   bool ignore_case = false);
// A piece's link: the address from just behind its first href=" up to the next double
// quote, and its name from after the first name_mark found there up to the next "</a>" (of
// either letter case).
struct Link {
  std::string address, name;
};
Link link_in(std::string_view piece, std::string_view name_mark);
// Without ASCII and full-width spaces.
std::string without_spaces(std::string_view text);

// The next page when the page links it, by the number after the last "=" or the last "p".
PageLinks equals_pages(std::string_view page, const StepInput& in);
PageLinks p_pages(std::string_view page, const StepInput& in);
inline constexpr PageRule by_p{"p", ""};

// The entry's address read as UTF-8, by the plain page fetch or by the fuller request.
Fetch plain_get(const StepInput& in);
Fetch request_get(const StepInput& in);
// The page of a list step: fetched in mode 1 (empty when the host is unset), else the page
// text on show; nothing when the step was ended during its fetch.
std::optional<std::string> step_page(ChannelStep& step, const ListStep& def, const StepInput& in);

using enum ListMenuItem;
// Lists that open further lists.
inline constexpr MenuShown browse_menu[] = {
    {open_with, false}, {play_all, false},   {details, false},  {ctrl_enter, false},
    {batch, false},     {copy_title, false}, {copy_url, false}, {add_to_favourites, false}};
inline constexpr MenuShown anchor_menu[] = {
    {copy_title, true}, {add_to_favourites, true}, {open_with, false}, {play_all, false},
    {details, false},   {ctrl_enter, false},       {batch, false},     {copy_url, false}};
inline constexpr MenuShown album_menu[] = {
    {details, true},    {copy_title, true}, {add_to_favourites, true},
    {open_with, false}, {play_all, false},  {ctrl_enter, false},
    {batch, false},     {copy_url, false}};
inline constexpr MenuShown sound_menu[] = {
    {open_with, true},         {play_all, true}, {ctrl_enter, true},       {batch, true},
    {copy_title, true},        {copy_url, true}, {open_in_browser, false}, {details, false},
    {add_to_favourites, false}};
inline constexpr MenuCaption anchor_caption[] = {{copy_title, "复制用户名称"}};
inline constexpr MenuCaption album_caption[] = {{copy_title, "复制专辑名称"}};
inline constexpr MenuCaption sound_caption[] = {{copy_title, "复制声音标题"}};

}  // namespace ximalaya
