#include <fcntl.h>
#include <libpsl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <fstream>
#include <optional>

#include "platform/inet/inet.h"
#include "platform/inet/inet_internal.h"

namespace platform::inet {

namespace {

struct UrlParts {
  bool secure = false;
  std::string host;
  std::string path = "/";
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

UrlParts split_url(std::string_view url) {
  UrlParts parts;
  std::string l = lower(url.substr(0, 8));
  if (l.rfind("https://", 0) == 0) {
    parts.secure = true;
    url.remove_prefix(8);
  } else if (l.rfind("http://", 0) == 0) {
    url.remove_prefix(7);
  }
  size_t slash = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, slash);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  parts.host = lower(authority.substr(0, authority.find(':')));
  if (slash != std::string_view::npos && url[slash] == '/') {
    std::string_view path = url.substr(slash);
    parts.path = std::string(path.substr(0, path.find_first_of("?#")));
  }
  return parts;
}

// The public-suffix list that libcurl consults too; null when the system has none.
const psl_ctx_t* suffix_list() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

bool is_public_suffix(const std::string& domain) {
  const psl_ctx_t* list = suffix_list();
  return list ? psl_is_public_suffix(list, domain.c_str()) != 0
              : domain.find('.') == std::string::npos;
}

// Whether a host may set a cookie for the domain (both lower case, without leading dot):
// the host itself, or a domain above it that is no public suffix.
bool domain_allowed(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  if (const psl_ctx_t* list = suffix_list())
    return psl_is_cookie_domain_acceptable(list, host.c_str(), domain.c_str()) != 0;
  return domain.find('.') != std::string::npos && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// A control byte would break the store's line or the Cookie header it goes into.
bool has_control_bytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

struct CookieLine {
  bool http_only = false;
  std::string domain;  // without a leading dot
  bool tail_match = false;
  std::string path;
  bool secure = false;
  long long expires = 0;  // 0: for this session only
  std::string name, value;
};

bool parse_line(std::string_view line, CookieLine& c) {
  if (line.rfind("#HttpOnly_", 0) == 0) {
    c.http_only = true;
    line.remove_prefix(10);
  } else if (line.empty() || line[0] == '#') {
    return false;
  }
  std::vector<std::string_view> f;
  size_t pos = 0;
  while (f.size() < 6) {
    size_t tab = line.find('\t', pos);
    if (tab == std::string_view::npos) return false;
    f.push_back(line.substr(pos, tab - pos));
    pos = tab + 1;
  }
  std::string_view value = line.substr(pos);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  c.domain = std::string(f[0]);
  if (!c.domain.empty() && c.domain[0] == '.') c.domain.erase(0, 1);
  c.tail_match = f[1] == "TRUE";
  c.path = std::string(f[2]);
  c.secure = f[3] == "TRUE";
  try {
    c.expires = std::stoll(std::string(f[4]));
  } catch (...) {
    c.expires = 0;
  }
  c.name = std::string(f[5]);
  c.value = std::string(value);
  return true;
}

std::string format_line(const CookieLine& c) {
  std::string line = c.http_only ? "#HttpOnly_" : "";
  line += (c.tail_match ? "." : "") + c.domain;
  line += c.tail_match ? "\tTRUE\t" : "\tFALSE\t";
  line += c.path + (c.secure ? "\tTRUE\t" : "\tFALSE\t");
  line += std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
  return line;
}

bool live(const CookieLine& c, long long now) {
  return c.expires == 0 || c.expires > now;
}

bool domain_matches(const std::string& host, const CookieLine& c) {
  if (host == c.domain) return true;
  return c.tail_match && host.size() > c.domain.size() &&
         host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         host[host.size() - c.domain.size() - 1] == '.';
}

bool path_matches(const std::string& path, const std::string& cookie_path) {
  if (path.rfind(cookie_path, 0) != 0) return false;
  return path.size() == cookie_path.size() || cookie_path.back() == '/' ||
         path[cookie_path.size()] == '/';
}

}  // namespace

struct CookieJar::Impl {
  CURLSH* share = nullptr;
  CURL* control = nullptr;  // bound to the share; used under control_mutex only
  std::mutex locks[CURL_LOCK_DATA_LAST];
  std::mutex control_mutex;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Impl*>(user)->locks[data].unlock();
  }

  std::vector<CookieLine> all() {
    std::vector<CookieLine> out;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(control, CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    long long now = std::time(nullptr);
    for (curl_slist* p = list; p; p = p->next) {
      CookieLine c;
      if (parse_line(p->data, c) && live(c, now)) out.push_back(std::move(c));
    }
    curl_slist_free_all(list);
    return out;
  }

  void add(const std::string& line) { curl_easy_setopt(control, CURLOPT_COOKIELIST, line.c_str()); }
};

CURLSH* JarAccess::share(CookieJar& jar) {
  return jar.impl_->share;
}

CookieJar::CookieJar() : impl_(std::make_unique<Impl>()) {
  ensure_curl_initialised();
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  impl_->control = curl_easy_init();
  curl_easy_setopt(impl_->control, CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(impl_->control, CURLOPT_COOKIEFILE, "");
}

CookieJar::~CookieJar() {
  curl_easy_cleanup(impl_->control);
  curl_share_cleanup(impl_->share);
}

CookieJar& CookieJar::shared() {
  static CookieJar jar;
  return jar;
}

bool CookieJar::attach_file(const std::filesystem::path& file) {
  {
    std::lock_guard lock(impl_->control_mutex);
    file_ = file;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // A cookie for a whole public suffix, which an older store may have kept, is dropped.
      CookieLine c;
      if (parse_line(line, c) && !(c.tail_match && is_public_suffix(c.domain)))
        impl_->add(format_line(c));
    }
  }
  save();
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

bool CookieJar::set_cookie(std::string_view url, std::string_view name, std::string_view data) {
  UrlParts u = split_url(url);
  if (u.host.empty() || trim(name).empty() || has_control_bytes(name) || has_control_bytes(data))
    return false;
  CookieLine c;
  c.name = trim(name);
  c.domain = u.host;
  size_t last_slash = u.path.rfind('/');
  c.path = last_slash == 0 || last_slash == std::string::npos ? "/" : u.path.substr(0, last_slash);
  long long now = std::time(nullptr);
  std::optional<long long> expires, max_age_expiry;
  size_t semi = data.find(';');
  c.value = trim(data.substr(0, semi));
  while (semi != std::string_view::npos) {
    data.remove_prefix(semi + 1);
    semi = data.find(';');
    std::string attr = trim(data.substr(0, semi));
    std::string key = lower(trim(attr.substr(0, attr.find('='))));
    std::string value =
        attr.find('=') == std::string::npos ? "" : trim(attr.substr(attr.find('=') + 1));
    if (key == "expires") {
      time_t t = curl_getdate(value.c_str(), nullptr);
      if (t != -1) expires = t;
    } else if (key == "max-age") {
      // Digits with an optional minus; an age too large for the clock saturates.
      bool negative = !value.empty() && value[0] == '-';
      std::string_view digits = std::string_view(value).substr(negative ? 1 : 0);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                         [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      long long age = 0;
      for (char ch : digits) {
        if (age > (LLONG_MAX - (ch - '0')) / 10) {
          age = LLONG_MAX;
          break;
        }
        age = age * 10 + (ch - '0');
      }
      max_age_expiry = negative || age == 0 ? 1 : age > LLONG_MAX - now ? LLONG_MAX : now + age;
    } else if (key == "path" && !value.empty() && value[0] == '/') {
      c.path = value;
    } else if (key == "domain" && !value.empty()) {
      std::string d = lower(value[0] == '.' ? value.substr(1) : value);
      if (!domain_allowed(u.host, d)) return false;  // another site's or a public suffix
      c.domain = d;
      // A public suffix may name itself only for its own host.
      c.tail_match = !is_public_suffix(d);
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.http_only = true;
    }
  }
  // Max-Age wins over Expires, wherever either stands.
  if (max_age_expiry)
    c.expires = *max_age_expiry;
  else if (expires)
    c.expires = *expires;
  bool expired = c.expires != 0 && c.expires <= now;
  {
    std::lock_guard lock(impl_->control_mutex);
    if (expired) {
      // Rebuild without the cookie: curl keeps no way to drop a single one.
      std::vector<CookieLine> keep;
      for (auto& old : impl_->all())
        if (!(old.name == c.name && old.domain == c.domain && old.path == c.path))
          keep.push_back(std::move(old));
      impl_->add("ALL");
      for (const auto& k : keep) impl_->add(format_line(k));
    } else {
      impl_->add(format_line(c));
    }
  }
  save();
  return true;
}

std::string CookieJar::cookies_for(std::string_view url) {
  UrlParts u = split_url(url);
  std::vector<CookieLine> all;
  {
    std::lock_guard lock(impl_->control_mutex);
    all = impl_->all();
  }
  std::vector<const CookieLine*> hits;
  for (const auto& c : all)
    if (domain_matches(u.host, c) && path_matches(u.path, c.path) && (!c.secure || u.secure))
      hits.push_back(&c);
  std::stable_sort(hits.begin(), hits.end(), [](const CookieLine* a, const CookieLine* b) {
    return a->path.size() > b->path.size();
  });
  std::string out;
  for (const CookieLine* c : hits) {
    if (!out.empty()) out += "; ";
    out += c->name + "=" + c->value;
  }
  return out;
}

std::vector<std::string> CookieJar::lines() {
  std::lock_guard lock(impl_->control_mutex);
  std::vector<std::string> out;
  for (const auto& c : impl_->all()) out.push_back(format_line(c));
  return out;
}

void CookieJar::clear() {
  {
    std::lock_guard lock(impl_->control_mutex);
    impl_->add("ALL");
  }
  save();
}

void CookieJar::save() {
  std::lock_guard lock(impl_->control_mutex);
  if (file_.empty()) return;
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const auto& c : impl_->all())
    if (c.expires != 0) text += format_line(c) + "\n";
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok)
    std::filesystem::rename(tmp, file_, ec);
  else
    ::unlink(tmp.c_str());
}

}  // namespace platform::inet
