#pragma once
// Makes the speech engine of one voice-list kind: 1 IBM SAPI 4, 2 ECI, 3 SAPI 5.
#include <memory>

#include "speech/core/speech_voice.h"

std::unique_ptr<IQVSpeechVoice> make_speech_engine(int kind);
