#include "core/http_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "core/http_fetch.h"
#include "core/new_file.h"
#include "core/page_text.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/inet/inet.h"

namespace {

constexpr size_t kBlock = 16384;
// WinINet's defaults for requests that set no time-out of their own.
constexpr int kConnectTimeoutMs = 60000;
constexpr int kIdleTimeoutMs = 60000;

std::string download_agent() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return "Agent" + std::to_string(static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// stop, when given, ends the request at its next check, whatever phase it is in.
platform::inet::Request download_request(std::string_view url, const StopFlag& stop) {
  platform::inet::Request r;
  r.url = std::string(url);
  r.user_agent = download_agent();
  r.system_proxy = true;
  // The file must hold the resource's bytes, so no compressed answer is asked for.
  r.headers = {"Accept: */*", "Accept-Language: zh-cn", "Accept-Encoding: identity",
               "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR "
               "1.1.4322)",
               "Pragma: no-cache"};
  r.connect_timeout_ms = kConnectTimeoutMs;
  r.idle_timeout_ms = kIdleTimeoutMs;
  r.cookies = platform::inet::CookieMode::jar;
  r.jar = &program_cookie_jar();
  if (stop) r.cancel = [stop] { return stop->load(); };
  return r;
}

struct OpenResult {
  std::shared_ptr<platform::inet::Transfer> transfer;  // set when a length was found
  int64_t length = -1;
  bool unopenable = false;
};

// Opens the URL anew on every try until an answer gives its length. An error status, or a
// redirect that was not followed (from https to http), counts as a URL that cannot be
// opened: its page is not the file.
OpenResult open_with_tries(std::string_view url, int retries, const StopFlag& stop = nullptr) {
  OpenResult result;
  int tries = retries >= 1 ? retries : 5;
  for (int i = 0; i < tries && !(stop && *stop); ++i) {
    auto t = std::make_shared<platform::inet::Transfer>(download_request(url, stop));
    if (!t->open() || t->response().status >= 300) {
      result.unopenable = true;
      return result;
    }
    if (t->response().content_length >= 0) {
      result.length = t->response().content_length;
      result.transfer = std::move(t);
      return result;
    }
  }
  return result;
}

using platform::inet::starts_with_ci;

}  // namespace

struct HttpClient::Download {
  struct Job {
    std::shared_ptr<platform::inet::Transfer> transfer;  // set once it is open
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
  };
  std::mutex mutex;
  std::shared_ptr<Job> current;
};

HttpClient::HttpClient() : download_(std::make_shared<Download>()) {}

HttpClient::~HttpClient() {
  cancel_download();
}

std::unique_ptr<HttpClient> HttpClient::copy() const {
  auto c = std::make_unique<HttpClient>();
  c->body = body;
  c->reserved_text = reserved_text;
  c->last_request_error = last_request_error;
  c->integer_member_2 = integer_member_2;
  c->text_member_2 = text_member_2;
  return c;
}

int64_t HttpClient::remote_file_size(std::string_view url, int retries) {
  OpenResult r = open_with_tries(url, retries);
  return r.unopenable ? -1 : r.length;
}

int HttpClient::start_download(ProgressCallback callback, std::string_view url,
                               std::string_view local_path, int retries) {
  // The URL's last segment, made safe so that it can never leave the folder.
  int last_slash = text_find_last(url, "/");
  std::string file_name = safe_file_name(last_slash < 0 ? url : text_mid(url, last_slash + 1));
  std::string local = text_replace(local_path, "\\", "/");
  std::filesystem::path target;
  if (local.empty())
    target = program_folder() / gbk_to_path(file_name);
  else if (!text_contains(local, "/"))
    target = program_folder() / gbk_to_path(safe_file_name(local));
  else if (local.back() == '/')
    target = gbk_to_path(local) / gbk_to_path(file_name);
  else
    target = gbk_to_path(local);

  // The job is known before the URL is opened, so that a cancel also ends the opening.
  auto job = std::make_shared<Download::Job>();
  {
    std::lock_guard lock(download_->mutex);
    download_->current = job;
  }
  auto refuse = [&](std::FILE* opened_file) {
    if (opened_file) std::fclose(opened_file);  // the empty file stays, as a refusal leaves it
    std::lock_guard lock(download_->mutex);
    if (download_->current == job) download_->current.reset();
    return 0;
  };
  // The file is always made anew, so that a link standing at its name is never followed.
  NewFile created = NewFile::create(target);
  std::FILE* file = created.valid() ? ::fdopen(created.fd(), "wb") : nullptr;
  if (!file) return refuse(nullptr);
  created.release();
  OpenResult opened = open_with_tries(url, retries, job->stop);
  if (!opened.transfer || *job->stop) return refuse(file);
  {
    std::lock_guard lock(download_->mutex);
    job->transfer = opened.transfer;
  }
  int64_t length = opened.length;
  std::thread([download = download_, job, file, length, callback = std::move(callback)] {
    auto start = std::chrono::steady_clock::now();
    int64_t total = 0;
    bool write_failed = false;
    auto percent = [&] { return length > 0 ? static_cast<int>(total * 100 / length) : 100; };
    auto speed = [&] {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return seconds > 0 ? static_cast<int>(std::lround(total / seconds / 1024.0)) : 0;
    };
    while (total < length && !*job->stop) {
      // Each block goes from the receive buffer to the file without a copy in between.
      size_t n = job->transfer->read_into(
          [&](const char* data, size_t size) {
            write_failed = write_failed || std::fwrite(data, 1, size, file) != size;
            return !write_failed;
          },
          kBlock);
      if (n == 0 || write_failed) break;
      total += static_cast<int64_t>(n);
      if (total < length && callback)
        callback(length, total, percent(), speed(), TransferEnd::running);
    }
    bool closed = std::fclose(file) == 0;
    TransferEnd end = TransferEnd::complete;
    if (*job->stop || job->transfer->error() == platform::inet::Error::cancelled)
      end = TransferEnd::cancelled;
    else if (total < length || write_failed || !closed)
      end = TransferEnd::failed;
    {
      std::lock_guard lock(download->mutex);  // cancel_download reads it under the lock
      job->transfer.reset();
    }
    if (callback) callback(length, total, percent(), speed(), end);
    std::lock_guard lock(download->mutex);
    if (download->current == job) download->current.reset();
  }).detach();
  return 1;
}

void HttpClient::cancel_download() {
  std::lock_guard lock(download_->mutex);
  if (!download_->current) return;
  *download_->current->stop = true;
  if (download_->current->transfer) download_->current->transfer->abort();
}

bool HttpClient::download_running() const {
  std::lock_guard lock(download_->mutex);
  return download_->current != nullptr;
}

std::string HttpClient::url_host(std::string_view url) {
  return ::url_host(url);
}
int HttpClient::url_port(std::string_view url) {
  return ::url_port(url);
}

std::string HttpClient::url_path(std::string_view url) {
  return ::url_path(url);
}

platform::inet::PageBody HttpClient::request(std::string_view url, std::string_view method,
                                             const std::string* proxy, std::string* request_headers,
                                             const std::string* post_data) {
  body = {};
  std::string host = url_host(url);
  int port = url_port(url);
  std::string path = url_path(url);

  platform::inet::Request req;
  req.user_agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
  if (proxy && !trim_spaces_and_controls(*proxy).empty()) req.proxy = "http=" + *proxy;
  req.method = method.empty() ? "GET" : std::string(method);
  req.connect_timeout_ms = kConnectTimeoutMs;
  req.idle_timeout_ms = kIdleTimeoutMs;
  req.cookies = platform::inet::CookieMode::jar;
  req.jar = &program_cookie_jar();
  req.save_jar = false;  // saved below, with the cookies stored for the host

  std::string headers = request_headers ? *request_headers : std::string();
  complete_browser_headers(headers, url);
  std::string data = post_data ? *post_data : std::string();
  if (req.method == "POST") {
    if (!data.empty()) {
      append_form_lines(headers, data);
      req.body = data;
    }
    req.send_body = true;
  }
  if (request_headers) *request_headers = headers;
  req.headers = header_lines(headers);
  // Only GET and POST are ever sent; the headers were completed all the same.
  if (!method.empty() && method != "GET" && method != "POST") return {};
  if (port <= 0 || port > 65535) return {};
  if (!plain_http_url(url)) return {};  // never an https request in the clear
  req.url = "http://" + host + ":" + std::to_string(port) + path;

  platform::inet::Response resp = platform::inet::perform(req);
  const bool failed = resp.error != platform::inet::Error::none;
  // A body cut short, too long or too slow is no page.
  if (!failed) body = std::move(resp.body);
  // The store also gets each cookie for the host's root, as the platform's call did.
  if (text_contains(resp.raw_headers, "Set-Cookie: ", true)) {
    for (const auto& line : text_split(resp.raw_headers, "\r\n")) {
      if (!text_contains(line, "Set-Cookie: ", true)) continue;
      std::string rest = text_mid(line, 13);
      int eq = text_find(rest, "=");
      if (eq < 0) continue;
      program_cookie_jar().set_cookie("http://" + host, text_left(rest, eq - 1),
                                      text_mid(rest, eq + 1));
    }
  }
  program_cookie_jar().save();  // once for the request, with what changed before it
  last_request_error = failed ? 1 : 0;
  return body;
}

std::string HttpClient::get_page_text(std::string_view url, int utf16) {
  return page_text_of(request(url), utf16 == 1 ? Charset::utf16le : Charset::gbk);
}

std::string HttpClient::url_site_root(std::string_view url) {
  std::string u = starts_with_ci(url, "http://") ? std::string(url) : "http://" + std::string(url);
  int slash = text_find(u, "/", 8);
  return slash < 0 ? u : text_left(u, slash - 1);
}

std::string HttpClient::url_base_folder(std::string_view url) {
  std::string u = starts_with_ci(url, "http://") ? std::string(url) : "http://" + std::string(url);
  int p = text_find_last(u, "/");
  if (p <= 7) return u + "/";
  if (text_find(u, ".", p + 1) > 0) return text_left(u, p);
  if (p != static_cast<int>(u.size())) return u + "/";
  return u;
}

std::string HttpClient::url_file_name(std::string_view url) {
  int dot = text_find_last(url, ".");
  int slash = text_find_last(url, "/");
  if ((dot > 0 && slash > 0 && dot < slash) || (dot < 0 && slash > 0)) return {};
  return slash < 0 ? std::string(url) : text_mid(url, slash + 1);
}

namespace {

// The end of an attribute value starting at start (1-based): the nearer of the next blank
// and the next quote, else the next ">" unless a "<" comes first. -1: no end.
int value_end(std::string_view s, int start) {
  int blank = text_find(s, " ", start);
  int quote = text_find(s, "\"", start);
  if (blank > 0 || quote > 0) return blank < 0 ? quote : quote < 0 ? blank : std::min(blank, quote);
  int gt = text_find(s, ">", start);
  int lt = text_find(s, "<", start);
  if (gt < 0 || (lt > 0 && lt < gt)) return -1;
  return gt;
}

// A link as an HTML parser takes it: without tabs and line breaks anywhere and without
// white space at either end.
std::string link_text(std::string_view value) {
  std::string out;
  for (char c : value)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  size_t first = out.find_first_not_of(" \f");
  return first == std::string::npos ? std::string()
                                    : out.substr(first, out.find_last_not_of(" \f") + 1 - first);
}

}  // namespace

int HttpClient::extract_links(std::string_view url, std::vector<LinkRecord>& links, int utf16) {
  std::string page = get_page_text(url, utf16);
  std::string root = url_site_root(url);
  std::string base = url_base_folder(url);
  std::vector<LinkRecord> found;
  TextScanner scan(page);
  int pos = 0;
  for (;;) {
    int a = scan.find("<a", pos + 1, true);
    if (a < 0) break;
    int e = scan.find("</a>", a, true);
    if (e < 0) break;
    std::string anchor = text_mid(page, a, e + 4 - a);
    pos = e;

    int eq = text_find(anchor, "=");
    if (eq < 0) continue;
    int vs = text_mid(anchor, eq + 1, 1) == "\"" ? eq + 2 : eq + 1;
    int ve = value_end(anchor, vs);
    if (ve < 0) continue;
    int first_gt = text_find(anchor, ">");
    if (first_gt > 0 && first_gt < ve) continue;
    std::string value = link_text(text_mid(anchor, vs, ve - vs));
    LinkRecord rec;
    if (text_left(value, 1) == "/")
      rec.url = root + value;
    else if (text_left(value, 7) == "mailto:" || text_left(value, 7) == "http://")
      rec.url = value;
    else
      rec.url = base + value;

    TextScanner in_anchor(anchor);
    for (int gt = in_anchor.find(">", vs); gt > 0; gt = in_anchor.find(">", gt + 1)) {
      if (text_mid(anchor, gt + 1, 1) == "<") continue;
      int lt = in_anchor.find("<", gt + 1);
      if (lt > 0) rec.text = text_mid(anchor, gt + 1, lt - gt - 1);
      break;
    }

    int img = text_find(anchor, "<img", 1, true);
    if (img > 0) {
      int src = text_find(anchor, "src=", img, true);
      if (src > 0) {
        int is = text_mid(anchor, src + 4, 1) == "\"" ? src + 5 : src + 4;
        int ie = value_end(anchor, is);
        int gt = text_find(anchor, ">", src);
        if (ie > 0 && !(gt > 0 && gt < ie)) {
          std::string image = link_text(text_mid(anchor, is, ie - is));
          if (text_left(image, 1) == "/")
            rec.image = root + image;
          else if (text_left(image, 7) != "http://")
            rec.image = base + image;
          else
            rec.image = image;
        }
      }
    }
    found.push_back(std::move(rec));
  }
  links = std::move(found);
  return static_cast<int>(links.size());
}

std::string HttpClient::format_cookie_date(DateTime t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  DateParts p = datetime_parts(t);
  // 1899-12-30, day 0 of a date-time, was a Saturday.
  long long day = static_cast<long long>(std::floor(t));
  int weekday = static_cast<int>(((day + 6) % 7 + 7) % 7);
  return std::string(kDays[weekday]) + ", " + std::to_string(p.day) + "-" +
         kMonths[(p.month + 11) % 12] + "-" + std::to_string(p.year) + " " +
         std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second) +
         " GMT";
}

namespace {

DateTime deletion_date() {
  return make_datetime({1999, 1, 1, 1, 1, 1});
}

std::string cookie_domain(std::string_view host) {
  return starts_with_ci(host, "www.") ? text_mid(host, 4) : std::string(host);
}

}  // namespace

// Stores one named cookie for the host and again for its domain; the second store's result.
bool HttpClient::store_cookie(std::string_view url, std::string_view name, std::string& value,
                              DateTime expiry) {
  std::string host = url_host(url);
  std::string site = "http://" + host;
  if (value.empty()) {
    value = "delete";
    expiry = deletion_date();
  }
  if (expiry != 0) value += "; expires=" + format_cookie_date(expiry);
  value += "; path=/";
  program_cookie_jar().set_cookie(site, name, value);
  value += "; domain=" + cookie_domain(host);
  return program_cookie_jar().set_cookie(site, name, value);
}

// The store's file is written with the next request and at exit, not on every change; a
// change that it could not keep (its folder cannot be written) is reported at once.
bool HttpClient::set_cookie(std::string_view url, std::string_view name, std::string& value,
                            DateTime expiry) {
  if (!name.empty()) {
    bool lasting = value.empty() || expiry != 0;  // a deletion changes the file too
    bool stored = store_cookie(url, name, value, expiry);
    return stored && (!lasting || program_cookie_jar().can_save());
  }
  std::string site = "http://" + url_host(url);
  std::string cookies = get_cookie(site);
  bool deleted = false;
  while (!cookies.empty() && text_contains(cookies, "=")) {
    std::string empty;
    store_cookie(url, text_before(cookies, "="), empty, 0);
    deleted = true;
    std::string after = get_cookie(site);
    if (after == cookies) break;
    cookies = after;
  }
  return !deleted || program_cookie_jar().can_save();
}

std::string HttpClient::get_cookie(std::string_view url, std::string_view name) {
  std::string cookies = program_cookie_jar().cookies_for("http://" + url_host(url));
  if (name.empty()) return cookies;
  int at = text_find(cookies, name, 1, true);
  if (at < 0) return {};
  std::string rest = text_mid(cookies, at + static_cast<int>(name.size()) + 1);
  int semi = text_find(rest, ";");
  return semi < 0 ? rest : text_left(rest, semi - 1);
}

bool HttpClient::clear_cookies(std::string_view host) {
  std::string site = "http://" + std::string(host);
  std::string remembered = program_cookie_jar().cookies_for(site);
  bool removed_all = true, deleted = false;
  while (!remembered.empty() && text_contains(remembered, "=")) {
    deleted = true;
    std::string name = text_before(remembered, "=");
    std::string data = "delete; expires=" + format_cookie_date(deletion_date()) + "; path=/";
    program_cookie_jar().set_cookie(site, name, data);
    program_cookie_jar().set_cookie(site, name, data + "; domain=" + cookie_domain(host));
    std::string now = program_cookie_jar().cookies_for(site);
    if (now == remembered) {
      removed_all = false;  // that pass removed nothing
      break;
    }
    remembered = now;
  }
  return removed_all && (!deleted || program_cookie_jar().can_save());
}
