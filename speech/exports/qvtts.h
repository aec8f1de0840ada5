#pragma once
// The exported interface of the speech library libquenvox.so. C linkage; texts of the A
// functions are GBK, of the W functions UTF-16 (char16_t). Values that may carry a pointer
// are pointer-sized. Results are 1 for success and 0 for failure, except qvttsSetDevice
// (0 success). Every function does nothing and returns 0 (or null) before qvttsInitA/W and
// after qvttsUninit. Call all of them from the thread that called the init function.
//
// The end-of-text callback runs on the library's synthesis thread. It must not wait for a
// thread that may be calling the library meanwhile: hand the report over and return.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QUENVOX_BUILD)
#define QVTTS_API __attribute__((visibility("default")))
#else
#define QVTTS_API
#endif

typedef char16_t qvtts_wchar;
typedef void (*qvtts_notify)(intptr_t zero, intptr_t value1, intptr_t value2);

QVTTS_API int qvttsInitA(const char* text, int load_settings);
QVTTS_API int qvttsInitW(const qvtts_wchar* text, int load_settings);
QVTTS_API void qvttsUninit(int save_settings);
QVTTS_API int qvttsSave(void);
QVTTS_API int qvttsGetCount(void);
QVTTS_API const qvtts_wchar* qvttsGetFirstVoiceW(void);
QVTTS_API const qvtts_wchar* qvttsGetNextVoiceW(void);
QVTTS_API const char* qvttsGetFirstVoiceA(void);
QVTTS_API const char* qvttsGetNextVoiceA(void);
QVTTS_API const qvtts_wchar* qvttsGetVoiceW(void);
QVTTS_API const char* qvttsGetVoiceA(void);
QVTTS_API int qvttsSetVoiceW(const qvtts_wchar* name);
QVTTS_API int qvttsSetVoiceA(const char* name);
QVTTS_API int qvttsGetVolume(void);
QVTTS_API int qvttsGetSpeed(void);
QVTTS_API int qvttsGetPitch(void);
QVTTS_API int qvttsSetVolume(unsigned int volume);
QVTTS_API int qvttsSetSpeed(unsigned int speed);
QVTTS_API int qvttsSetPitch(unsigned int pitch);
QVTTS_API int qvttsStop(void);
QVTTS_API int qvttsPause(void);
QVTTS_API int qvttsResume(void);
QVTTS_API int qvttsSpeakW(const qvtts_wchar* text);
QVTTS_API int qvttsSpeakA(const char* text);
QVTTS_API int qvttsSpeak2W(const qvtts_wchar* text);
QVTTS_API int qvttsSpeak2A(const char* text);
QVTTS_API void qvttsSetNotify(qvtts_notify callback, intptr_t value1, intptr_t value2);
QVTTS_API int qvttsGetDeviceCount(void);
QVTTS_API int qvttsSetDevice(int device);
QVTTS_API int qvttsGetDeviceNameW(int device, qvtts_wchar* buffer, int size);
QVTTS_API int qvttsGetDeviceNameA(int device, char* buffer, int size);

#ifdef __cplusplus
}
#endif
