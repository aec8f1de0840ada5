#include "speech/engines.h"

#include "speech/core/synth_core.h"
#include "speech/sapi4/ibm_chstts.h"

std::unique_ptr<IQVSpeechVoice> make_speech_engine(int kind) {
  switch (kind) {
    case kind_ibm_sapi4:
      return std::make_unique<CIbmChstts>();
    default:
      return nullptr;
  }
}
