#pragma once
// The one libVLC instance of the process, shared by the media player and the sound cues.
#include <string>
#include <vector>

struct libvlc_instance_t;

namespace platform::vlc {

// Options for the instance, taken when it is first made (tests pass "--aout=dummy").
// Later calls have no effect once the instance exists.
void set_instance_options(std::vector<std::string> options);
// The shared instance, made on first use; nullptr when libVLC cannot start.
libvlc_instance_t* shared_instance();
// Whether the shared instance has been asked for yet.
bool instance_made();

}  // namespace platform::vlc
