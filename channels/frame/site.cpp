#include "channels/frame/site.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/list_step.h"
#include "core/list_entry.h"
#include "core/notice_box.h"
#include "core/text.h"

namespace {

const SiteDef* site_of_value(const ChannelDef& channel, int value) {
  for (const SiteDef& site : channel.sites)
    if (site.value == value) return &site;
  return nullptr;
}

// The head and the first "](" after it.
std::string_view head_with_label(std::string_view entry) {
  const int at = text_find(entry, "](");
  return at < 0 ? entry : entry.substr(0, static_cast<size_t>(at) + 1);
}

}  // namespace

std::string_view entry_head(std::string_view entry) {
  const int at = text_find(entry, "](");
  return at < 0 ? entry : entry.substr(0, static_cast<size_t>(at) - 1);
}

const SiteDef* find_site(const ChannelDef& channel, std::string_view whole_entry) {
  const std::string_view entry = entry_head(whole_entry);
  if (channel.dispatch.empty()) {
    for (const SiteDef& site : channel.sites)
      if (!site.mark.empty() && text_contains(entry, site.mark)) return &site;
    return nullptr;
  }
  for (int value : channel.dispatch) {
    const SiteDef* site = site_of_value(channel, value);
    if (site && !site->mark.empty() && text_contains(entry, site->mark)) return site;
  }
  return nullptr;
}

const StepDef* find_step(const SiteDef& site, const StepInput& in) {
  for (const StepDef& step : site.steps) {
    const std::string label = step.label_from ? step.label_from(in) : std::string(step.label);
    // A step label ("[step2](") stands in the entry's head; a label taken from the address
    // (a host name, "so.asp?") is looked for in the whole entry.
    const std::string_view where =
        label.starts_with("[") ? head_with_label(in.entry) : std::string_view(in.entry);
    if (!label.empty() && text_contains(where, label, step.ignore_case)) return &step;
  }
  return nullptr;
}

bool run_channel(const ChannelDef& channel, ChannelStep& step) {
  const SiteDef* site = find_site(channel, step.entry());
  if (site == nullptr) return false;
  StepInput in = step_input(step, site->value, site->host_key);
  in.category = channel.category;
  const StepDef* def = find_step(*site, in);
  if (def == nullptr) return false;
  // A step with a host of its own needs it only for an address that is a path under it:
  // a saved or typed entry with the whole address runs as it stands.
  if (def->host_key) {
    const std::string url = entry_url(in.entry);
    if (url.empty() || url.starts_with("/")) {
      in.host_key = def->host_key;
      in.host = site_host(*def->host_key);
    }
  }
  step.set_address_setting(def->host_key ? def->host_key : site->host_key, channel.batch_above);
  // What the layers below have to say while the step runs goes through its host's boxes.
  const ScopedNoticeBox notices([&step](const std::string& text) { warn_in_step(step, text); });
  if (def->list)
    run_list_step(step, *def->list, in);
  else if (def->run)
    def->run(step, in);
  return true;
}
