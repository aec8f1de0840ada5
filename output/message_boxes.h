#pragma once
// A message box owned by one of this subsystem's windows rather than the main window.
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

// With timeout_ms above 0 the box closes by itself after that time.
inline int message_box_of(const platform::ui::Window& owner, std::string_view text,
                          std::string_view title, platform::ui::Icon icon, int timeout_ms = 0) {
  platform::ui::MessageBox box;
  box.text = text;
  box.title = title;
  box.icon = icon;
  box.owner = platform::ui::Owner::of(owner);
  box.timeout_ms = timeout_ms;
  return platform::ui::message_box(box);
}
