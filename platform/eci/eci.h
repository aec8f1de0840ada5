/* The ECI speech library libibmeci.so: a plain C interface over the shared synthesis
   thread, opened by the speech library at run time. Texts are GBK. Booleans are ints
   (1 true, 0 false). Callbacks run on the synthesis thread. */
#ifndef TESSARIN_PLATFORM_ECI_H
#define TESSARIN_PLATFORM_ECI_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* ECIHand;
#define NULL_ECI_HAND ((ECIHand)0)

/* Engine parameters. */
enum {
  eciSynthMode = 0,
  eciInputType = 1,
  eciTextMode = 2,
  eciDictionary = 3,
  eciSampleRate = 5, /* 0 8000 Hz, 1 11025 Hz, 2 22050 Hz */
  eciWantPhonemeIndices = 7,
  eciRealWorldUnits = 8,
  eciLanguageDialect = 9,
  eciNumberMode = 10,
  eciNumParams = 16
};

/* Language dialects. */
enum {
  eciGeneralAmericanEnglish = 0x00010000,
  eciBritishEnglish = 0x00010001,
  eciCastilianSpanish = 0x00020000,
  eciMexicanSpanish = 0x00020001,
  eciStandardFrench = 0x00030000,
  eciCanadianFrench = 0x00030001,
  eciStandardGerman = 0x00040000,
  eciStandardItalian = 0x00050000,
  eciMandarinChinese = 0x00060000
};

/* Voice parameters, of the active voice 0 or the presets 1 to 8. */
enum {
  eciGender = 0,        /* 0 male, 1 female */
  eciHeadSize = 1,      /* 0 to 100 */
  eciPitchBaseline = 2, /* 0 to 100 */
  eciPitchFluctuation = 3,
  eciRoughness = 4,
  eciBreathiness = 5,
  eciSpeed = 6,  /* 0 to 250 */
  eciVolume = 7, /* 0 to 100 */
  eciNumVoiceParams = 8
};

enum { eciNumPresetVoices = 8 };

/* Callback messages and results. */
enum {
  eciWaveformBuffer = 0,
  eciPhonemeBuffer = 1,
  eciIndexReply = 2,
  eciPhonemeIndexReply = 3,
  eciWordIndexReply = 4
};
enum { eciDataNotProcessed = 0, eciDataProcessed = 1, eciDataAbort = 2 };

typedef int (*ECICallback)(ECIHand engine, int message, long parameter, void* data);

ECIHand eciNew(void);
/* NULL_ECI_HAND when the engine was deleted. */
ECIHand eciDelete(ECIHand engine);
/* The previous value, or -1 for an unknown parameter or a value out of its range. */
int eciSetParam(ECIHand engine, int parameter, int value);
int eciGetParam(ECIHand engine, int parameter);
int eciCopyVoice(ECIHand engine, int from_voice, int to_voice);
/* The preset's name, at most 30 bytes and a terminator. */
int eciGetVoiceName(ECIHand engine, int voice, char* name);
int eciGetVoiceParam(ECIHand engine, int voice, int parameter);
/* The previous value, or -1 on error. */
int eciSetVoiceParam(ECIHand engine, int voice, int parameter, int value);
int eciAddText(ECIHand engine, const char* text);
int eciInsertIndex(ECIHand engine, int index);
/* Speaks what was added since the last call; every index mark comes back as an
   eciIndexReply once the text before it has been spoken. */
int eciSynthesize(ECIHand engine);
/* Drops everything queued or speaking; their index marks never come back. */
int eciStop(ECIHand engine);
/* -1 the default output, else an output device number. */
int eciSetOutputDevice(ECIHand engine, int device);
int eciPause(ECIHand engine, int on);
void eciRegisterCallback(ECIHand engine, ECICallback callback, void* data);

#ifdef __cplusplus
}
#endif

#endif
