#pragma once
// What the sites of the reference channel share beyond the list frame: their addresses
// from the host settings, the warning box, the hand-over of a text result, the question
// that offers the browser, the address input, the home page and the offset page jump.
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"

class ChannelStep;

// "http://" + the site's host + path; the host may be set with or without its scheme.
std::string site_address(const StepInput& in, std::string_view path);
// The first two labels of the host's name, each followed by its dot ("zhidao.example.").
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
