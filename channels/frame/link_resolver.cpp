/*
 * Prompts in a loop until the typed text is long enough, then stores it as title and entry and
 * starts the follow-up in mode 1.
 */
#include "channels/frame/link_resolver.h"

#include <optional>
#include <string>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/list_step.h"
#include "core/list_model.h"

void run_link_resolver(ChannelStep& step, const LinkResolver& def, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // An ended step stops here, before any prompt appears.
  if (!step.change_list([&](ListModel&) { host->host_text(HostText::item_entry) = in.entry; }))
    return;
  std::optional<std::string> typed;
  // Asking again after a short text is the step run anew on the entry it started with.
  for (;;) {
    typed = host->input_text(def.prompt, def.title, host->clipboard_text());
    if (!typed) return;
    if (static_cast<int>(typed->size()) >= def.min_length) break;
    host->message_box({.text = def.short_message, .title = notice_title});
  }
  const int site = host->value(HostControl::检索框);
  const bool changed = step.change_list([&](ListModel& model) {
    host->host_text(HostText::item_title) = *typed;
    // Site 7, label "x" and the address "abc" give "{7}x()abc".
    model.current_entry = "{" + std::to_string(site) + "}" + std::string(def.label) + "()" + *typed;
  });
  // The entry must be in the model before the follow-up starts on it.
  if (changed) step.start_follow_up(in.category, channel_mode::open);
}
