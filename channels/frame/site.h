#pragma once
// A channel as data: its sites, each with its item of "检索框", the mark that finds it in
// an entry, its host key of [hosts] and its steps as an ordered table of labels. A channel
// routine finds the site of the current entry by plain substring search of the marks (in
// the channel's order), then the first label of that site that the entry holds, and runs
// its step; an entry that matches nothing does nothing.
#include <span>
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"

class ChannelStep;

struct StepDef {
  std::string_view label = {};     // "[step1](", "[sousuo]", "so.asp?" ... searched in the entry
  const ListStep* list = nullptr;  // a list step of the frame
  void (*run)(ChannelStep&, const StepInput&) = nullptr;  // or a step of its own
  bool ignore_case = false;
  // A label made from the settings (a site's host name as its marker) instead of label.
  std::string (*label_from)(const StepInput&) = nullptr;
  // The host setting of the step where it is not its site's (a portal under a menu site),
  // needed only while the entry's address is a path.
  const SiteSetting* host_key = nullptr;
};

struct SiteDef {
  std::string_view combo_text =
      {};         // its item of "检索框"; empty for a site reached only by saved rows
  int value = 0;  // the site number, the item's value
  std::string_view mark = {};             // "{1}", "{100}[" ... searched in the entry
  const SiteSetting* host_key = nullptr;  // the setting of its base address; null: none
  std::span<const StepDef> steps = {};
};

struct ChannelDef {
  int category = 0;
  std::span<const SiteDef> sites = {};  // in the order of "检索框"
  // The site values in the order their marks are tested; empty: the order above.
  std::span<const int> dispatch = {};
  // The queue modes are those above this one: there a step's failure (an unset setting
  // among them) goes to the queue instead of a box. 4 where mode 4 hands an item to the
  // browser.
  int batch_above = 3;
};

// The entry before its first "](": the marks, the site and the step's name. What follows
// (argument, address, a typed search word) never decides the site or a step label, so that
// a word such as "{1}" typed into a search box opens no other step.
std::string_view entry_head(std::string_view entry);
// The site whose mark the entry holds first in the channel's order; null when none.
const SiteDef* find_site(const ChannelDef& channel, std::string_view entry);
// The first step of the site whose label the entry holds; null when none.
const StepDef* find_step(const SiteDef& site, const StepInput& in);
// Runs the step of the current entry; false when nothing matched and nothing was run.
bool run_channel(const ChannelDef& channel, ChannelStep& step);
