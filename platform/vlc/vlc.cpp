#include "platform/vlc/vlc.h"

#include <vlc/vlc.h>

#include <mutex>

namespace platform::vlc {

namespace {

std::mutex lock;
std::vector<std::string> options;
bool made = false;

// Lives as long as the process: players may be released during exit in any order, and
// its plugins stay loaded for the leak checker to name.
struct Instance {
  libvlc_instance_t* handle = nullptr;
};
Instance instance;

}  // namespace

void set_instance_options(std::vector<std::string> o) {
  std::lock_guard guard(lock);
  if (!made) options = std::move(o);
}

libvlc_instance_t* shared_instance() {
  std::lock_guard guard(lock);
  if (!made) {
    made = true;
    std::vector<const char*> argv{"--quiet", "--no-video-title-show", "--no-xlib"};
    for (const std::string& o : options) argv.push_back(o.c_str());
    instance.handle = libvlc_new(static_cast<int>(argv.size()), argv.data());
  }
  return instance.handle;
}

bool instance_made() {
  std::lock_guard guard(lock);
  return made;
}

}  // namespace platform::vlc
