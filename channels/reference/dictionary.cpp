/*
 * Posts a query to a dictionary or translation page and cuts the answer out of the returned
 * markup. Both answer steps go through post_query, which sends the address part of the entry as
 * the form body, and then look for a fixed marker in the page. A missing marker brings a warning,
 * while a step that ended during the fetch stops without one.
 */
#include "channels/reference/dictionary.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/fetch.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "core/url.h"

namespace {

// The answer posted as the form, read as UTF-8; nothing when the step was ended.
std::optional<std::string> post_query(ChannelStep& step, const StepInput& in,
                                      std::string_view path) {
  // The host is checked before the address is built from it. Both callers return at once on an
  // empty result.
  if (!site_host_ready(step, in)) return std::nullopt;
  return fetch_page(step, {.url = site_address(in, path),
                           .method = "POST",
                           .body = entry_url(in.entry),
                           .charset = Charset::utf8});
}

void dictionary_setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  search_box_only(*host, "汉字/词语/成语", "查询(&Q)");
  host->load_search_history("dictionary");
}

void dictionary_lookup(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = post_query(step, in, "/zi/");
  if (!page) return;
  const std::string_view marker = "class=\"text\">";
  // The last occurrence is used, so earlier elements of the same class are passed over.
  const int at = text_find_last(*page, marker);
  if (at < 1) {
    warn(step, "查询当前内容失败。");
    return;
  }
  const int start = at + static_cast<int>(marker.size());
  // The answer ends where the next script begins. If no script follows, the text is empty but is
  // still handed on under its title.
  const int end = text_find(*page, "<script type=", start);
  std::string text = end > 0 ? text_mid(*page, start, end - start) : std::string();
  // Source line breaks are removed before the tags are turned into new ones, so the tags alone
  // decide the lines. "<h2" leaves its "<" behind for html_to_text, which must therefore run
  // afterwards.
  text = replace_each(std::move(text), {{"\n", ""},
                                        {"\r", ""},
                                        {"<br />", "\r\n"},
                                        {"<br>", "\r\n"},
                                        {"<p>", "\r\n"},
                                        {"<h2", "\r\n    <"}});
  html_to_text(text, 1);
  // The word for the title is read from the input box when the answer arrives, not from the entry.
  const std::string word = step.host() ? step.host()->text(HostControl::用户名) : std::string();
  hand_text(step, "词典查询_" + word, text);
}

void translation_setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  set_choices(*host, {"中译英", "英译中"}, 1, "选择语言");
  host->set_text(HostControl::搜索, "翻译(&T)");
  set_enabled(*host, {HostControl::超级列表框1, HostControl::用户名, HostControl::标签2}, false);
  set_enabled(*host, {HostControl::搜索站点, HostControl::标签5, HostControl::搜索}, true);
}

void translate(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = post_query(step, in, "/");
  if (!page) return;
  const std::string_view marker = "TRANSLATED_TEXT='";
  // The translation is a string in the page's script, so it is cut at the next single quote.
  const int at = text_find(*page, marker);
  if (at < 1) {
    warn(step, "翻译当前内容失败。");
    return;
  }
  const int start = at + static_cast<int>(marker.size());
  const int end = text_find(*page, "'", start);
  std::string text = end > 0 ? text_mid(*page, start, end - start) : std::string();
  // The script writes a line break as the literal characters \r\x3cbr\x3e, an escaped "<br>", so
  // "one\r\x3cbr\x3etwo" becomes two lines. One more line break is added at the end.
  text = text_replace(text, "\\r\\x3cbr\\x3e", "\r\n") + "\r\n";
  hand_text(step, "翻译结果", text);
}

}  // namespace

// Both tables use the same labels; which one applies depends on the site, so they must stay
// separate.
constinit const StepDef dictionary_steps[2] = {
    {.label = "[step1](", .run = dictionary_setup},
    {.label = "[step8](", .run = dictionary_lookup},
};
constinit const StepDef translation_steps[2] = {
    {.label = "[step1](", .run = translation_setup},
    {.label = "[step8](", .run = translate},
};
