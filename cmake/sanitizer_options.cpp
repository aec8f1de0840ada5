// Sanitizer defaults compiled into every test binary. CTest loses all but the first entry
// of a discovered test's ENVIRONMENT, so the options cannot come from there alone; the
// environment still overrides these when set.
// A test binary may add options of its own through TESSARIN_ASAN_EXTRA.
#ifndef TESSARIN_ASAN_EXTRA
#define TESSARIN_ASAN_EXTRA ""
#endif
extern "C" {
const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0" TESSARIN_ASAN_EXTRA;
}
const char* __lsan_default_options() {
  return "suppressions=" TESSARIN_SUPPRESSIONS_FILE ":print_suppressions=0";
}
const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
const char* __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1";
}
}
