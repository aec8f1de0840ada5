// espeak-ng on its own, as the measure of what the speech library says: synthesizes a UTF-8
// text with a voice at espeak-ng's own rate, pitch and volume, and writes to the output file
// the number of samples on the first line, then espeak-ng's phoneme trace.
// Usage: espeak_reference <voice> <text> <output file>
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstring>

namespace {

long samples = 0;

int count_samples(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) samples += count;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0) <= 0) return 1;
  espeak_SetSynthCallback(&count_samples);
  if (espeak_SetVoiceByName(argv[1]) != EE_OK) return 1;
  std::FILE* trace = std::tmpfile();
  if (!trace) return 1;
  espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, trace);
  espeak_Synth(argv[2], std::strlen(argv[2]) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
               nullptr);
  espeak_Terminate();
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "%ld\n", samples);
  std::rewind(trace);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, trace)) > 0;)
    std::fwrite(buffer, 1, n, out);
  std::fclose(trace);
  return std::fclose(out) == 0 ? 0 : 1;
}
