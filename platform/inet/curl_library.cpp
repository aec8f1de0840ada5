#include "platform/inet/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform::inet {

namespace {

// Stand-ins for a libcurl that could not be loaded: no handles, every call an error.
namespace absent {
CURLcode global_init(long) {
  return CURLE_FAILED_INIT;
}
CURL* easy_init() {
  return nullptr;
}
void easy_cleanup(CURL*) {}
CURLcode easy_setopt(CURL*, CURLoption, ...) {
  return CURLE_FAILED_INIT;
}
CURLcode easy_getinfo(CURL*, CURLINFO, ...) {
  return CURLE_FAILED_INIT;
}
CURLcode easy_pause(CURL*, int) {
  return CURLE_FAILED_INIT;
}
const char* easy_strerror(CURLcode) {
  return "libcurl could not be loaded";
}
CURLM* multi_init() {
  return nullptr;
}
CURLMcode multi_cleanup(CURLM*) {
  return CURLM_BAD_HANDLE;
}
// Serves for both adding and removing a handle, which have the same signature.
CURLMcode multi_handle(CURLM*, CURL*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode multi_perform(CURLM*, int* running) {
  // The count is set even on failure, so a caller does not read an uninitialised value.
  if (running) *running = 0;
  return CURLM_BAD_HANDLE;
}
CURLMsg* multi_info_read(CURLM*, int* queued) {
  if (queued) *queued = 0;
  // Null also means an empty queue, so loops that drain messages end at once.
  return nullptr;
}
CURLMcode multi_poll(CURLM*, curl_waitfd*, unsigned, int, int*) {
  return CURLM_BAD_HANDLE;
}
CURLMcode multi_wakeup(CURLM*) {
  return CURLM_BAD_HANDLE;
}
CURLSH* share_init() {
  return nullptr;
}
CURLSHcode share_cleanup(CURLSH*) {
  return CURLSHE_INVALID;
}
CURLSHcode share_setopt(CURLSH*, CURLSHoption, ...) {
  return CURLSHE_INVALID;
}
curl_slist* slist_append(curl_slist*, const char*) {
  return nullptr;
}
void slist_free_all(curl_slist*) {}
CURLU* url() {
  return nullptr;
}
void url_cleanup(CURLU*) {}
CURLUcode url_set(CURLU*, CURLUPart, const char*, unsigned) {
  return CURLUE_BAD_HANDLE;
}
CURLUcode url_get(const CURLU*, CURLUPart, char** out, unsigned) {
  // Leaves no stale pointer behind for a caller that looks at the result despite the error.
  if (out) *out = nullptr;
  return CURLUE_BAD_HANDLE;
}
void free(void*) {}
time_t getdate(const char*, const time_t*) {
  // The same answer curl gives for an unreadable date, so the cookie jar ignores the Expires
  // attribute.
  return -1;
}
}  // namespace absent

// Filled by position: the order must follow the fields of Curl::Functions. Two entries of the same
// type could be swapped without a compile error.
constexpr Curl::Functions kAbsent = {
    absent::global_init,
    absent::easy_init,
    absent::easy_cleanup,
    absent::easy_setopt,
    absent::easy_getinfo,
    absent::easy_pause,
    absent::easy_strerror,
    absent::multi_init,
    absent::multi_cleanup,
    absent::multi_handle,
    absent::multi_handle,
    absent::multi_perform,
    absent::multi_info_read,
    absent::multi_poll,
    absent::multi_wakeup,
    absent::share_init,
    absent::share_cleanup,
    absent::share_setopt,
    absent::slist_append,
    absent::slist_free_all,
    absent::url,
    absent::url_cleanup,
    absent::url_set,
    absent::url_get,
    absent::free,
    absent::getdate,
};

// Looks up one symbol and casts it to the type of the slot. Nothing checks that type against the
// library, so name and field must belong together. On failure the slot is left alone.
template <typename F>
bool bind(void* handle, const char* name, F& slot, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (!symbol) {
    // Only the first missing name is kept as the reason.
    if (error.empty()) error = std::string("no ") + name;
    return false;
  }
  slot = reinterpret_cast<F>(symbol);
  return true;
}

// Constant-initialised, so a test may set it from a static initialiser.
std::atomic<const char*> library_name{"libcurl.so.4"};

}  // namespace

Curl::Curl(const char* soname) : f_(kAbsent) {
  // RTLD_NOW resolves the library's function references here, so a missing one fails the load
  // instead of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    load_error_ = why ? why : soname;
    return;
  }
  // Filled apart from f_, so a partly bound table is never put to use.
  Functions f{};
  bool ok = true;
  // The &= does not short-circuit: the remaining names are still looked up after one is missing.
  ok &= bind(handle_, "curl_global_init", f.global_init, load_error_);
  ok &= bind(handle_, "curl_easy_init", f.easy_init, load_error_);
  ok &= bind(handle_, "curl_easy_cleanup", f.easy_cleanup, load_error_);
  ok &= bind(handle_, "curl_easy_setopt", f.easy_setopt, load_error_);
  ok &= bind(handle_, "curl_easy_getinfo", f.easy_getinfo, load_error_);
  ok &= bind(handle_, "curl_easy_pause", f.easy_pause, load_error_);
  ok &= bind(handle_, "curl_easy_strerror", f.easy_strerror, load_error_);
  ok &= bind(handle_, "curl_multi_init", f.multi_init, load_error_);
  ok &= bind(handle_, "curl_multi_cleanup", f.multi_cleanup, load_error_);
  ok &= bind(handle_, "curl_multi_add_handle", f.multi_add_handle, load_error_);
  ok &= bind(handle_, "curl_multi_remove_handle", f.multi_remove_handle, load_error_);
  ok &= bind(handle_, "curl_multi_perform", f.multi_perform, load_error_);
  ok &= bind(handle_, "curl_multi_info_read", f.multi_info_read, load_error_);
  ok &= bind(handle_, "curl_multi_poll", f.multi_poll, load_error_);
  ok &= bind(handle_, "curl_multi_wakeup", f.multi_wakeup, load_error_);
  ok &= bind(handle_, "curl_share_init", f.share_init, load_error_);
  ok &= bind(handle_, "curl_share_cleanup", f.share_cleanup, load_error_);
  ok &= bind(handle_, "curl_share_setopt", f.share_setopt, load_error_);
  ok &= bind(handle_, "curl_slist_append", f.slist_append, load_error_);
  ok &= bind(handle_, "curl_slist_free_all", f.slist_free_all, load_error_);
  ok &= bind(handle_, "curl_url", f.url, load_error_);
  ok &= bind(handle_, "curl_url_cleanup", f.url_cleanup, load_error_);
  ok &= bind(handle_, "curl_url_set", f.url_set, load_error_);
  ok &= bind(handle_, "curl_url_get", f.url_get, load_error_);
  ok &= bind(handle_, "curl_free", f.free, load_error_);
  ok &= bind(handle_, "curl_getdate", f.getdate, load_error_);
  if (!ok) {
    // Too old a libcurl: none of it is used.
    dlclose(handle_);
    // Cleared so that the destructor does not close the library a second time.
    handle_ = nullptr;
    return;
  }
  if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    load_error_ = "curl_global_init failed";
    dlclose(handle_);
    handle_ = nullptr;
    return;
  }
  // Set together as the last step, so loaded() being true means the whole table is real.
  f_ = f;
  loaded_ = true;
}

// Function pointers taken from the table are invalid after this; the instance behind curl() is
// never destroyed.
Curl::~Curl() {
  if (handle_) dlclose(handle_);
}

void set_curl_library_name(const char* soname) {
  library_name = soname;
}

const Curl& curl() {
  static std::once_flag once;
  // Never unloaded: transfers and the shared cookie jar may still run during exit.
  static const Curl* library = nullptr;
  // Threads that arrive during the first call wait here until loading is over, so none of them
  // sees the null pointer.
  std::call_once(once, [] {
    // Read once, so the message below names the library that was really tried.
    const char* name = library_name.load();
    library = new Curl(name);
    if (!library->loaded())
      std::fprintf(stderr, "tessarin: %s could not be loaded (%s); every transfer fails\n", name,
                   library->load_error().c_str());
  });
  return *library;
}

}  // namespace platform::inet
