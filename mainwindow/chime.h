#pragma once
// The chime's prelude: a short bell sound built into the program, a whole WAV file in
// memory that the sound-cue player plays before the full hour.
#include <string>

const std::string& chime_prelude_wav();
