/*
 * Maps each voice-list kind to a new engine, owned by the caller, who still has to call Init;
 * other kinds give null.
 */
#include "speech/engines.h"

#include "speech/core/synth_core.h"
#include "speech/eci/viavoice_tts.h"
#include "speech/sapi4/ibm_chstts.h"
#include "speech/sapi5/sp_voice.h"

std::unique_ptr<IQVSpeechVoice> make_speech_engine(int kind) {
  switch (kind) {
    case kind_ibm_sapi4:
      return std::make_unique<CIbmChstts>();
    case kind_eci:
      return std::make_unique<CViavoiceTts>();
    case kind_sapi5:
      return std::make_unique<CSpVoice>();
    default:
      return nullptr;
  }
}
