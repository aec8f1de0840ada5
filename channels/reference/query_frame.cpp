/*
 * The sites of this channel share these helpers: they set up the window's controls, build site
 * addresses, ask or warn through message boxes, and pass a finished text to the reader. Window
 * work goes through step.host(), which may be null, so the functions taking a step test it before
 * using it. The address input fetches nothing itself: it stores a new current entry and then
 * starts a follow-up step, in that order, because the follow-up works from the entry.
 */
#include "channels/reference/query_frame.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/text_item_action.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

// The pairs run one after another over the same text, so a later pair also sees what an earlier
// one put in: {"a","b"}, {"b","c"} turns "a" into "c". The order of the pairs matters.
std::string replace_each(
    std::string text, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  for (const auto& [from, to] : pairs) text = text_replace(text, from, to);
  return text;
}

void clear_list(ChannelStep& step) {
  ChannelHost* host = step.host();
  step.change_list([&](ListModel& model) {
    model.remove_all_list_rows();
    if (host) host->set_enabled(HostControl::超级列表框1, false);
  });
}

void set_choices(ChannelHost& host, std::initializer_list<std::string_view> texts, int first_value,
                 std::string_view label) {
  host.clear_items(HostControl::搜索站点);
  for (std::string_view text : texts) host.add_item(HostControl::搜索站点, text, first_value++);
  host.set_current(HostControl::搜索站点, 0);
  host.set_text(HostControl::标签5, label);
}

void set_enabled(ChannelHost& host, std::initializer_list<HostControl> controls, bool on) {
  for (HostControl control : controls) host.set_enabled(control, on);
}

void search_box_only(ChannelHost& host, std::string_view prompt, std::string_view button) {
  host.set_text(HostControl::标签2, prompt);
  host.set_text(HostControl::搜索, button);
  set_enabled(host, {HostControl::超级列表框1, HostControl::搜索站点, HostControl::标签5}, false);
  set_enabled(host, {HostControl::用户名, HostControl::标签2, HostControl::搜索}, true);
}

std::string site_address(const StepInput& in, std::string_view path) {
  return site_link(in.host.address(), path);
}

// The port and path are cut off before the dots are counted: "zhidao.example.com:8080" becomes
// "zhidao.example.com", and the cut after the second dot leaves "zhidao.example.".
std::string host_word(std::string_view host) {
  const std::string host_text = host_name(host);
  std::string_view name = host_text;
  name = name.substr(0, name.find_first_of(":/"));
  // A host of two labels or fewer ("baike.test") is its own word: with a dot after it no
  // address would hold it.
  const size_t first = name.find('.');
  if (first == std::string_view::npos) return std::string(name);
  const size_t second = name.find('.', first + 1);
  if (second == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, second + 1));
}

// A step that has ended stays silent, so a late failure opens no box over whatever the user is
// doing by then.
void warn(ChannelStep& step, std::string_view text) {
  if (step.host() == nullptr || step.ended()) return;
  step.host()->message_box({.text = text, .title = notice_title});
}

void offer_browser(ChannelStep& step, std::string_view question, std::string_view address) {
  ChannelHost* host = step.host();
  if (host == nullptr || step.ended()) return;
  const int answer = host->message_box({.text = question,
                                        .title = notice_title,
                                        .icon = HostBox::Icon::question,
                                        .buttons = HostBox::Buttons::yes_no,
                                        .default_button = 2});
  if (answer == box_yes) host->open_address_in_browser(address);
}

// The title is stored before the text action runs. Without a host the title is skipped, but the
// text action is still called.
void hand_text(ChannelStep& step, std::string_view title, std::string_view text) {
  if (ChannelHost* host = step.host())
    step.change_list([&](ListModel&) { host->host_text(HostText::reader_title) = title; });
  text_item_action(step, step.mode(), text);
}

void address_input_step(ChannelStep& step, const StepInput& in, const AddressInput& input) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // No address can hold the word of an empty host: the setting is named, not asked about.
  if (!site_host_ready(step, in, step.batch_above())) return;
  const std::string word = host_word(in.host.address());
  // Each round reads the clipboard again for the default text, so an address copied while the
  // warning was open is offered next time.
  for (;;) {
    const std::optional<std::string> typed =
        host->input_text("页面地址：", input.title, host->clipboard_text());
    if (!typed) return;
    if (text_contains(*typed, word)) {
      const std::string entry = std::string(input.entry_head) + *typed;
      // The follow-up is started only when change_list returns true, so it does not run on an
      // entry that was not stored.
      if (step.change_list([&](ListModel& model) { model.current_entry = entry; }))
        step.start_follow_up(in.category, channel_mode::open);
      return;
    }
    host->message_box({.text = input.warning, .title = notice_title});
  }
}

void home_page_step(ChannelStep& step, const StepInput& in) {
  open_site_page(step, site_address(in, "/"), in.host_key);
}

void offset_page_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::equals, 10);
}

std::string date_text(const DateParts& p) {
  return std::to_string(p.year) + "年" + std::to_string(p.month) + "月" + std::to_string(p.day) +
         "日";
}

long long leading_digits(std::string_view text) {
  long long value = 0;
  for (char c : text) {
    // The bound is tested before the multiplication, which keeps value within long long. A longer
    // run of digits is cut short there instead of overflowing.
    if (c < '0' || c > '9' || value > 99999999999999999) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The length is compared first, so an empty text fails for a count of 6. Full-width digits fail
// too, since their bytes lie outside '0' to '9'.
bool all_digits(std::string_view text, size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
