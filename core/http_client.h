#pragma once
// The small HTTP class that the program and the updater each keep one of: file downloads
// on a worker thread with progress, plain page requests that keep the cookies they
// receive, page text and link extraction, URL helpers, and the program's cookie store.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "platform/inet/page_body.h"

// How a transfer stands when the progress routine is called: running after each block
// but the last; then exactly one call that ends it.
enum class TransferEnd { running, complete, failed, cancelled };

// Called on the download worker: the content length, the bytes written so far, the
// percent (bytes x 100 / length) and the speed in KiB/s since the start (0 while no time
// has passed). The call that ends a transfer says how it ended; a complete one has
// percent 100 and comes after the file has been closed.
using ProgressCallback = std::function<void(int64_t content_length, int64_t bytes_so_far,
                                            int percent, int speed, TransferEnd state)>;

struct LinkRecord {
  std::string text;
  std::string url;
  std::string image;  // empty when the anchor holds no image
};

class HttpClient {
 public:
  HttpClient();
  // Ending the object cancels a running download; the worker finishes on its own.
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  // A new object with a copy of every member (no transfer of its own).
  virtual std::unique_ptr<HttpClient> copy() const;

  // The Content-Length of the URL's answer, or -1. retries below 1 means 5 tries.
  virtual int64_t remote_file_size(std::string_view url, int retries = 0);
  // Creates the local file, opens the URL and starts the worker that copies the body into
  // it; 1 when started, 0 when not (also when cancelled while opening). An empty local path
  // means the program folder and the URL's last segment; a bare file name lands in the
  // program folder; a path ending with a separator gets the URL's last segment appended.
  virtual int start_download(ProgressCallback callback, std::string_view url,
                             std::string_view local_path = {}, int retries = 0);
  // Stops the transfer in flight without waiting for it: one still opening (on the thread
  // that called start_download) or its worker.
  virtual void cancel_download();
  // True from the start of start_download until its transfer has closed everything.
  bool download_running() const;

  // The anchors of a page, with absolute links and images; replaces links, returns their number.
  virtual int extract_links(std::string_view url, std::vector<LinkRecord>& links, int utf16 = 0);
  virtual std::string url_site_root(std::string_view url);
  virtual std::string url_base_folder(std::string_view url);
  virtual std::string url_file_name(std::string_view url);
  // The page as GBK text: utf16 = 1 reads the body as UTF-16LE. A zero of the page is a
  // blank.
  virtual std::string get_page_text(std::string_view url, int utf16 = 0);
  // One plain-HTTP GET or POST (method empty, "GET" or "POST"; any other fails) with the
  // page fetch's agent and default headers; the cookies it receives go to the store.
  virtual platform::inet::PageBody request(std::string_view url, std::string_view method = {},
                                           const std::string* proxy = nullptr,
                                           std::string* request_headers = nullptr,
                                           const std::string* post_data = nullptr);
  virtual std::string url_host(std::string_view url);
  virtual int url_port(std::string_view url);
  virtual std::string url_path(std::string_view url);

  // One cookie for the URL's host (an empty value deletes it, an empty name deletes all
  // of the host's); value receives the full cookie data. expiry 0: for this run only.
  // False when the store refused the cookie, or could not keep it in its file.
  virtual bool set_cookie(std::string_view url, std::string_view name, std::string& value,
                          DateTime expiry = 0);
  // One cookie's value, or every cookie of the host ("a=1; b=2") without a name.
  virtual std::string get_cookie(std::string_view url, std::string_view name = {});
  // Deletes every cookie of the host; false when a pass removed nothing or the store could
  // not keep the change in its file.
  virtual bool clear_cookies(std::string_view host);
  // "Fri, 1-Jan-1999 1:1:1 GMT": the date-time as it is, without leading zeros.
  virtual std::string format_cookie_date(DateTime t);

  platform::inet::PageBody body;  // the body of the last request
  std::string reserved_text;      // held and copied; nothing reads or writes it
  // 0 once a request has completed, 1 after one that failed (its body is then empty);
  // nothing reads it.
  int32_t last_request_error = 0;
  int32_t integer_member_2 = 0;
  std::string text_member_2;

 private:
  bool store_cookie(std::string_view url, std::string_view name, std::string& value,
                    DateTime expiry);
  struct Download;
  std::shared_ptr<Download> download_;
};
