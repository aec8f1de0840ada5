#pragma once
// libcurl, loaded on the first transfer, cookie-jar or URL call rather than at program
// start: the library and its TLS, Kerberos, LDAP, ssh and HTTP/2 dependencies cost start-up
// time, and nothing needs them before the first request.
#include <curl/curl.h>

#include <string>

namespace platform::inet {

// The functions of the loaded libcurl. When the library cannot be loaded, every entry is a
// stand-in that fails (no handles, error codes), so transfers fail as failed requests do.
// The option setters are typed: each passes one known argument type to curl's variadic
// setopt, never forwarded varargs.
class Curl {
 public:
  bool loaded() const { return loaded_; }
  // Why loading failed; empty when loaded.
  const std::string& load_error() const { return load_error_; }

  CURL* easy_init() const { return f_.easy_init(); }
  void easy_cleanup(CURL* h) const { f_.easy_cleanup(h); }
  CURLcode easy_pause(CURL* h, int mask) const { return f_.easy_pause(h, mask); }
  const char* easy_strerror(CURLcode c) const { return f_.easy_strerror(c); }

  CURLcode set_long(CURL* h, CURLoption o, long v) const { return f_.easy_setopt(h, o, v); }
  CURLcode set_off(CURL* h, CURLoption o, curl_off_t v) const { return f_.easy_setopt(h, o, v); }
  CURLcode set_str(CURL* h, CURLoption o, const char* v) const { return f_.easy_setopt(h, o, v); }
  CURLcode set_ptr(CURL* h, CURLoption o, void* v) const { return f_.easy_setopt(h, o, v); }
  CURLcode set_slist(CURL* h, CURLoption o, curl_slist* v) const { return f_.easy_setopt(h, o, v); }
  CURLcode set_share(CURL* h, CURLSH* v) const { return f_.easy_setopt(h, CURLOPT_SHARE, v); }
  CURLcode set_write_function(CURL* h, CURLoption o, curl_write_callback v) const {
    return f_.easy_setopt(h, o, v);
  }
  CURLcode set_xferinfo_function(CURL* h, curl_xferinfo_callback v) const {
    return f_.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, v);
  }

  CURLcode info_str(CURL* h, CURLINFO i, char** out) const { return f_.easy_getinfo(h, i, out); }
  CURLcode info_off(CURL* h, CURLINFO i, curl_off_t* out) const {
    return f_.easy_getinfo(h, i, out);
  }
  CURLcode info_slist(CURL* h, CURLINFO i, curl_slist** out) const {
    return f_.easy_getinfo(h, i, out);
  }

  CURLM* multi_init() const { return f_.multi_init(); }
  CURLMcode multi_cleanup(CURLM* m) const { return f_.multi_cleanup(m); }
  CURLMcode multi_add_handle(CURLM* m, CURL* h) const { return f_.multi_add_handle(m, h); }
  CURLMcode multi_remove_handle(CURLM* m, CURL* h) const { return f_.multi_remove_handle(m, h); }
  CURLMcode multi_perform(CURLM* m, int* running) const { return f_.multi_perform(m, running); }
  CURLMsg* multi_info_read(CURLM* m, int* queued) const { return f_.multi_info_read(m, queued); }
  CURLMcode multi_poll(CURLM* m, int timeout_ms) const {
    return f_.multi_poll(m, nullptr, 0, timeout_ms, nullptr);
  }
  CURLMcode multi_wakeup(CURLM* m) const { return f_.multi_wakeup(m); }

  CURLSH* share_init() const { return f_.share_init(); }
  CURLSHcode share_cleanup(CURLSH* s) const { return f_.share_cleanup(s); }
  CURLSHcode share_lock_function(CURLSH* s, curl_lock_function v) const {
    return f_.share_setopt(s, CURLSHOPT_LOCKFUNC, v);
  }
  CURLSHcode share_unlock_function(CURLSH* s, curl_unlock_function v) const {
    return f_.share_setopt(s, CURLSHOPT_UNLOCKFUNC, v);
  }
  CURLSHcode share_user_data(CURLSH* s, void* v) const {
    return f_.share_setopt(s, CURLSHOPT_USERDATA, v);
  }
  // curl reads the data kind as an int.
  CURLSHcode share_data(CURLSH* s, curl_lock_data v) const {
    return f_.share_setopt(s, CURLSHOPT_SHARE, static_cast<int>(v));
  }

  curl_slist* slist_append(curl_slist* list, const char* line) const {
    return f_.slist_append(list, line);
  }
  void slist_free_all(curl_slist* list) const { f_.slist_free_all(list); }

  CURLU* url() const { return f_.url(); }
  void url_cleanup(CURLU* u) const { f_.url_cleanup(u); }
  CURLUcode url_set(CURLU* u, CURLUPart p, const char* v, unsigned flags) const {
    return f_.url_set(u, p, v, flags);
  }
  CURLUcode url_get(CURLU* u, CURLUPart p, char** out, unsigned flags) const {
    return f_.url_get(u, p, out, flags);
  }
  void free(void* p) const { f_.free(p); }
  time_t getdate(const char* text) const { return f_.getdate(text, nullptr); }

  // The table as libcurl exports it.
  struct Functions {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easy_pause)(CURL*, int);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLSH* (*share_init)();
    CURLSHcode (*share_cleanup)(CURLSH*);
    CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned);
    void (*free)(void*);
    time_t (*getdate)(const char*, const time_t*);
  };

  // Loads the library of that name and binds every function; stand-ins when it fails.
  explicit Curl(const char* soname);
  ~Curl();
  Curl(const Curl&) = delete;
  Curl& operator=(const Curl&) = delete;

 private:
  Functions f_{};
  void* handle_ = nullptr;
  bool loaded_ = false;
  std::string load_error_;
};

// The process's libcurl, loaded and initialised once on first use (thread-safe). When it
// cannot be loaded, that is said once on stderr.
const Curl& curl();

// Which library the first curl() loads ("libcurl.so.4" unless set before it; soname must
// outlive that call); lets a test see the program without libcurl.
void set_curl_library_name(const char* soname);

}  // namespace platform::inet
