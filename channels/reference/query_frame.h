#pragma once
// What the sites of the reference channel share beyond the list frame: their addresses
// from the host settings, the warning box, the hand-over of a text result, the question
// that offers the browser, the address input, the home page and the offset page jump.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "channels/frame/channel_host.h"
#include "channels/frame/list_step.h"
#include "core/dates.h"

class ChannelStep;

// Every occurrence of each first text replaced by its second, pair after pair.
std::string replace_each(
    std::string text, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
// The set-up's first move for most sites: every row and its entry gone, the list disabled
// until the next list step.
void clear_list(ChannelStep& step);
// The choices of "搜索站点" (values first_value, first_value + 1 ...), the first selected, and
// the caption of its label "标签5".
void set_choices(ChannelHost& host, std::initializer_list<std::string_view> texts, int first_value,
                 std::string_view label);
void set_enabled(ChannelHost& host, std::initializer_list<HostControl> controls, bool on);
// The set-up of a site with the search box alone: the prompt of "标签2" and the caption of
// the search button; "用户名", "标签2" and "搜索" enabled, "搜索站点", "标签5" and the list
// disabled.
void search_box_only(ChannelHost& host, std::string_view prompt, std::string_view button);
// The list-menu items that most set-up steps hide.
inline constexpr MenuShown setup_menu_hidden[] = {{ListMenuItem::open_with, false},
                                                  {ListMenuItem::details, false},
                                                  {ListMenuItem::copy_title, false},
                                                  {ListMenuItem::copy_url, false},
                                                  {ListMenuItem::ctrl_enter, false}};
// The search box, the choice combo, their labels and the search button.
inline constexpr std::initializer_list<HostControl> search_controls = {
    HostControl::用户名, HostControl::标签2, HostControl::搜索站点, HostControl::标签5,
    HostControl::搜索};

// The site's address (its host setting by the one rule, scheme kept) + path; path alone
// when the host is empty, which the fetch then names as unset. A path that is an absolute
// address (a page's link to a full address) stands as it is.
std::string site_address(const StepInput& in, std::string_view path);
// The first two labels of the host's name, each followed by its dot ("zhidao.example."); a
// name of two labels or fewer as it stands ("baike.test").
std::string host_word(std::string_view host);

// A warning (style 48) owned by the main window, titled "Tessarin提醒您：".
void warn(ChannelStep& step, std::string_view text);
// The question "... 是否需要使用浏览器查看？" (No by default); Yes opens the address in the
// browser.
void offer_browser(ChannelStep& step, std::string_view question, std::string_view address);
// The text step's end: the reader title, then text_item_action with the step's mode.
void hand_text(ChannelStep& step, std::string_view title, std::string_view text);

// The address-input step: the box "页面地址：" titled with the site's name and the
// clipboard as default, until Cancel or a text holding the site's host word, which makes
// the current entry entry_head + the text and starts the list worker with mode 1.
struct AddressInput {
  std::string_view title = {};
  std::string_view warning = {};
  std::string_view entry_head = {};
};
void address_input_step(ChannelStep& step, const StepInput& in, const AddressInput& input);
// The home-page step: the site's home address in the browser.
void home_page_step(ChannelStep& step, const StepInput& in);
// "{1}[step11]()fanyezhuanyong": the list on show at offset page x 10 - 10.
void offset_page_jump(ChannelStep& step, const StepInput& in);

// "2023年1月5日": the numbers without leading zeros.
std::string date_text(const DateParts& p);
// The number a text starts with, digits only (an area code, a Unix time); 0 when none.
long long leading_digits(std::string_view text);
// Exactly count digits and nothing else (a six-digit stock code, an eight-digit date).
bool all_digits(std::string_view text, size_t count);
