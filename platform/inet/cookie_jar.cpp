/*
 * Keeps cookies in a libcurl share that transfers can join, and mirrors the persistent ones to a
 * Netscape-format file. Cookies travel as CookieLine values, which parse_line and format_line turn
 * from and into the text used by both curl's cookie list and the file. The control handle reads
 * and changes the share, and control_mutex guards it together with the file state. Attaching a
 * file records its cookies as synced; saving compares the store with synced, applies just those
 * differences to the file as it now stands, and takes the file's other changes back into the
 * store.
 */
#include <fcntl.h>
#include <libpsl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "platform/files/files.h"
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
  // Eight bytes hold the longer prefix. The path is cut from the original text, so it keeps its
  // letter case.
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
  // In example.com?x=1 the first delimiter is the question mark, so the path stays at its default.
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

// Without a list, a name counts as a suffix when it has no dot: com does, example.com does not.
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
  // Without a list, the domain must be a dotted tail of the host that starts at a label. For
  // a.example.com and example.com the sizes are 13 and 11, the tail at 2 is equal and byte 1 is a
  // dot; badexample.com fails because the byte before the tail is a d.
  return domain.find('.') != std::string::npos && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// Tabs separate the fields and line breaks the cookies in the stored text, so set_cookie refuses
// them along with the other control bytes. The cast keeps UTF-8 bytes, negative where char is
// signed, from counting as below 0x20.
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

// Reads six tab-ended fields and takes the rest as the value, so a tab inside the value survives.
// On false, c may be partly filled and must not be used.
bool parse_line(std::string_view line, CookieLine& c) {
  // This has to come before the test for #, or HttpOnly cookies would be skipped as comments.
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
    // Even a cookie with an empty value needs the sixth tab, the one after its name.
    if (tab == std::string_view::npos) return false;
    f.push_back(line.substr(pos, tab - pos));
    pos = tab + 1;
  }
  std::string_view value = line.substr(pos);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  c.domain = std::string(f[0]);
  // The dot is only a way of writing the domain; the second field alone decides whether subdomains
  // are covered.
  if (!c.domain.empty() && c.domain[0] == '.') c.domain.erase(0, 1);
  c.tail_match = f[1] == "TRUE";
  c.path = std::string(f[2]);
  c.secure = f[3] == "TRUE";
  // A time that is no number or does not fit makes stoll throw, and the cookie then counts as a
  // session cookie.
  try {
    c.expires = std::stoll(std::string(f[4]));
  } catch (...) {
    c.expires = 0;
  }
  c.name = std::string(f[5]);
  c.value = std::string(value);
  return true;
}

// The inverse of parse_line, with the dot put back for cookies that cover subdomains. same_cookie
// compares these lines, so a field left out here would also go unnoticed as a change.
std::string format_line(const CookieLine& c) {
  std::string line = c.http_only ? "#HttpOnly_" : "";
  line += (c.tail_match ? "." : "") + c.domain;
  line += c.tail_match ? "\tTRUE\t" : "\tFALSE\t";
  line += c.path + (c.secure ? "\tTRUE\t" : "\tFALSE\t");
  line += std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
  return line;
}

// Identifies a cookie as the store does: its domain (and whether it covers subdomains),
// its path and its name.
std::string cookie_key(const CookieLine& c) {
  return (c.tail_match ? "." : "") + c.domain + "\t" + c.path + "\t" + c.name;
}

// A cookie whose expiry equals now is already expired.
bool live(const CookieLine& c, long long now) {
  return c.expires == 0 || c.expires > now;
}

bool domain_matches(const std::string& host, const CookieLine& c) {
  if (host == c.domain) return true;
  return c.tail_match && host.size() > c.domain.size() &&
         host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         host[host.size() - c.domain.size() - 1] == '.';
}

// The prefix must end at a path segment: /docs matches /docs and /docs/a, but not /docsearch,
// where the byte at index 5 is an e.
bool path_matches(const std::string& path, const std::string& cookie_path) {
  if (path.rfind(cookie_path, 0) != 0) return false;
  return path.size() == cookie_path.size() || cookie_path.back() == '/' ||
         path[cookie_path.size()] == '/';
}

// The persistent cookies of a file's text by key. A line that does not parse is skipped,
// and so is a cookie for a whole public suffix that an older store may have kept.
using Persistent = std::map<std::string, CookieLine>;

// Session and expired cookies are returned too, in file order; callers filter them with live or
// persistent_of.
std::vector<CookieLine> parse_file_text(std::string_view text) {
  std::vector<CookieLine> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line break runs to the end of the text, and the next position then
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    CookieLine c;
    if (parse_line(text.substr(pos, end - pos), c) && !(c.tail_match && is_public_suffix(c.domain)))
      out.push_back(std::move(c));
    pos = end + 1;
  }
  return out;
}

// When two cookies share a key, the later one wins.
Persistent persistent_of(const std::vector<CookieLine>& cookies, long long now) {
  Persistent out;
  for (const auto& c : cookies)
    if (c.expires != 0 && live(c, now)) out[cookie_key(c)] = c;
  return out;
}

// A null pointer stands for an absent cookie: two absent ones are the same, while an absent and a
// present one differ.
bool same_cookie(const CookieLine* a, const CookieLine* b) {
  if (!a || !b) return a == b;
  return format_line(*a) == format_line(*b);
}

// The pointer leads into the map and holds only as long as that entry does.
const CookieLine* find(const Persistent& set, const std::string& key) {
  auto it = set.find(key);
  return it == set.end() ? nullptr : &it->second;
}

// A write may take only part of the data, so the loop goes on with what is left.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Replaces the file by a complete new one: a temporary file of its own name in the same
// folder, flushed to the disk before it is renamed over the old one.
bool replace_file(const std::filesystem::path& file, std::string_view text) {
  // The same folder keeps both names on one file system, which rename needs. mkostemp writes the
  // name it chose into temp, and the later calls use that.
  std::string temp = file.string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Only the owner may read the cookies. The flush comes before the rename, so a crash should not
  // leave the new name on a file whose data never reached the disk.
  bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  // The close stands first in the condition so that the descriptor is released even when an
  // earlier step failed; close can also report a late write error.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  // Flushing the folder makes the rename itself durable. The new file is already in place, so a
  // failure here is ignored.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

struct CookieJar::Impl {
  CURLSH* share = nullptr;
  CURL* control = nullptr;  // bound to the share; used under control_mutex only
  // One mutex for each kind of data curl may lock, indexed by curl's own constant.
  std::mutex locks[CURL_LOCK_DATA_LAST];
  std::mutex control_mutex;
  // The persistent cookies as the file held them when it was last read or written, and
  // whether the store may have changed since.
  Persistent synced;
  // Lets save return without listing the store. It stays set when a save fails, so the next one
  // tries again.
  bool dirty = false;
  // Something other than a regular file stands in the file's place: the cookies live in
  // this store only, and the file is left alone.
  bool memory_only = false;

  // The access kind is ignored: shared reads take the mutex exclusively as well.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Impl*>(user)->locks[data].unlock();
  }

  // Callers hold control_mutex. The result has session cookies too, and is empty when curl cannot
  // give the list.
  std::vector<CookieLine> all() {
    std::vector<CookieLine> out;
    curl_slist* list = nullptr;
    if (curl().info_slist(control, CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    long long now = std::time(nullptr);
    for (curl_slist* p = list; p; p = p->next) {
      CookieLine c;
      if (parse_line(p->data, c) && live(c, now)) out.push_back(std::move(c));
    }
    // The list belongs to the caller; parse_line has copied its text into strings by now.
    curl().slist_free_all(list);
    return out;
  }

  void add(const CookieLine& c) {
    curl().set_str(control, CURLOPT_COOKIELIST, format_line(c).c_str());
  }
  // A cookie stored again as expired replaces the one of the same key and is dropped.
  void remove(CookieLine c) {
    // One second after the epoch is long past, whereas 0 would turn the cookie into a session
    // cookie.
    c.expires = 1;
    add(c);
  }
  void wipe() { curl().set_str(control, CURLOPT_COOKIELIST, "ALL"); }

  // The flag makes the message appear once for an attached file; attach_file resets it.
  void keep_in_memory(const std::filesystem::path& file, int error) {
    if (memory_only) return;
    memory_only = true;
    const char* what = error == EISDIR  ? "a folder"
                       : error == ELOOP ? "a symbolic link"
                                        : "not a regular file";
    std::fprintf(stderr, "tessarin: %s is %s; cookies are kept in memory only, for this run\n",
                 file.c_str(), what);
  }
};

// The jar keeps ownership of the share, so it must outlive the transfers that use it.
CURLSH* JarAccess::share(CookieJar& jar) {
  return jar.impl_->share;
}

// Needed because curl puts cookies from responses straight into the share, past set_cookie, and
// save would otherwise see nothing to do.
void JarAccess::changed(CookieJar& jar) {
  std::lock_guard lock(jar.impl_->control_mutex);
  jar.impl_->dirty = true;
}

CookieJar::CookieJar() : impl_(std::make_unique<Impl>()) {
  impl_->share = curl().share_init();
  // The lock callbacks and their user pointer are set before a handle joins, since curl does not
  // let a share in use be changed. The pointer stays valid because Impl lives on the heap.
  curl().share_lock_function(impl_->share, &Impl::lock);
  curl().share_unlock_function(impl_->share, &Impl::unlock);
  curl().share_user_data(impl_->share, impl_.get());
  curl().share_data(impl_->share, CURL_LOCK_DATA_COOKIE);
  impl_->control = curl().easy_init();
  curl().set_share(impl_->control, impl_->share);
  curl().set_str(impl_->control, CURLOPT_COOKIEFILE, "");
}

// Saving still needs the control handle. That handle then goes before the share, because curl does
// not clean up a share that a handle still uses.
CookieJar::~CookieJar() {
  save();
  curl().easy_cleanup(impl_->control);
  curl().share_cleanup(impl_->share);
}

CookieJar& CookieJar::shared() {
  static CookieJar jar;
  return jar;
}

bool CookieJar::attach_file(const std::filesystem::path& file) {
  // Changes go to the previous file first. save takes control_mutex itself, so it must run before
  // the lock below.
  save();
  std::lock_guard lock(impl_->control_mutex);
  impl_->wipe();
  impl_->synced.clear();
  impl_->dirty = false;
  impl_->memory_only = false;
  file_ = file;
  const std::optional<std::string> text = files::read_regular_file(file);
  if (!text) {
    // A file that does not exist yet is no error: the jar starts empty and a later save creates
    // the file.
    if (errno == ENOENT) return true;
    if (files::not_regular_error(errno)) impl_->keep_in_memory(file, errno);
    return false;
  }
  long long now = std::time(nullptr);
  std::vector<CookieLine> cookies = parse_file_text(*text);
  // Session cookies found in the file enter the store as well, but synced holds only persistent
  // ones, since save compares nothing else.
  for (const auto& c : cookies)
    if (live(c, now)) impl_->add(c);
  impl_->synced = persistent_of(cookies, now);
  return true;
}

bool CookieJar::set_cookie(std::string_view url, std::string_view name, std::string_view data) {
  UrlParts u = split_url(url);
  if (u.host.empty() || trim(name).empty() || has_control_bytes(name) || has_control_bytes(data))
    return false;
  CookieLine c;
  c.name = trim(name);
  c.domain = u.host;
  size_t last_slash = u.path.rfind('/');
  // The default path is the folder of the URL's path: /a/b gives /a, and /a gives /.
  c.path = last_slash == 0 || last_slash == std::string::npos ? "/" : u.path.substr(0, last_slash);
  long long now = std::time(nullptr);
  std::optional<long long> expires, max_age_expiry;
  size_t semi = data.find(';');
  c.value = trim(data.substr(0, semi));
  while (semi != std::string_view::npos) {
    data.remove_prefix(semi + 1);
    // The next separator is found before the attribute is handled, so the continue below moves on
    // instead of repeating it.
    semi = data.find(';');
    std::string attr = trim(data.substr(0, semi));
    std::string key = lower(trim(attr.substr(0, attr.find('='))));
    // Only the first equals sign splits, so a value may contain more of them.
    std::string value =
        attr.find('=') == std::string::npos ? "" : trim(attr.substr(attr.find('=') + 1));
    if (key == "expires") {
      // A date that curl cannot read leaves the attribute without effect.
      time_t t = curl().getdate(value.c_str());
      if (t != -1) expires = t;
    } else if (key == "max-age") {
      // Digits with an optional minus; a huge age saturates instead of overflowing.
      bool negative = !value.empty() && value[0] == '-';
      std::string_view digits = std::string_view(value).substr(negative ? 1 : 0);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                         [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      long long age = 0;
      for (char ch : digits) {
        // Tests before multiplying whether age * 10 plus the digit still fits. At
        // 922337203685477580 a 7 gives exactly LLONG_MAX, while an 8 saturates.
        if (age > (LLONG_MAX - (ch - '0')) / 10) {
          age = LLONG_MAX;
          break;
        }
        age = age * 10 + (ch - '0');
      }
      // Zero or negative ages become 1, not 0, because 0 marks a session cookie. Adding now to a
      // huge age saturates too.
      if (negative || age == 0)
        max_age_expiry = 1;  // at once
      else
        max_age_expiry = age > LLONG_MAX - now ? LLONG_MAX : now + age;
    } else if (key == "path" && !value.empty() && value[0] == '/') {
      c.path = value;
    } else if (key == "domain" && !value.empty()) {
      std::string d = lower(value[0] == '.' ? value.substr(1) : value);
      // A domain the host may not use refuses the whole cookie, not just the attribute.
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
  std::lock_guard lock(impl_->control_mutex);
  // Storing an already expired cookie is how a caller deletes one: it removes the cookie with the
  // same domain, path and name.
  if (c.expires != 0 && c.expires <= now)
    impl_->remove(c);
  else
    impl_->add(c);
  impl_->dirty = true;
  return true;
}

// Builds the value of a Cookie header, such as a=1; b=2, or an empty string when nothing matches.
// HttpOnly cookies are included. The list is copied under the mutex and filtered after its
// release.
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
  // Longer paths come first; the stable sort keeps curl's order among equal lengths.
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

// synced is left as it is, so the next save sees its cookies as deleted and takes them out of the
// file.
void CookieJar::clear() {
  std::lock_guard lock(impl_->control_mutex);
  impl_->wipe();
  impl_->dirty = true;
}

// Tries what replace_file does first, creating a temporary file beside the target, because saving
// depends on the folder being writable.
bool CookieJar::can_save() {
  std::lock_guard lock(impl_->control_mutex);
  if (file_.empty()) return true;
  if (impl_->memory_only) return false;
  std::string probe = file_.string() + ".XXXXXX";
  int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// A three-way merge. If synced holds A, this store added B and the file has since gained C, only B
// counts as changed; the file ends with A, B and C, and C enters this store.
bool CookieJar::save() {
  std::lock_guard lock(impl_->control_mutex);
  if (file_.empty() || !impl_->dirty) return true;
  long long now = std::time(nullptr);
  Persistent ours = persistent_of(impl_->all(), now);
  Persistent base;
  // Cookies that merely ran out since the last sync are dropped here, so they do not look like
  // deletions made by this process.
  for (const auto& [key, c] : impl_->synced)
    if (live(c, now)) base[key] = c;
  std::set<std::string> changed;
  for (const auto* set : {&ours, &base})
    for (const auto& [key, c] : *set)
      if (!same_cookie(find(ours, key), find(base, key))) changed.insert(key);
  if (changed.empty()) {
    impl_->dirty = false;
    return true;
  }

  // Another process (the updater) may have saved since: its cookies stay, ours win.
  if (impl_->memory_only) return false;
  const files::Fd locked = files::open_locked(file_);
  if (!locked) {
    // A link in the file's place is not followed either.
    if (files::not_regular_error(errno) || errno == ELOOP) impl_->keep_in_memory(file_, errno);
    return false;
  }
  const std::optional<std::string> text = files::read_all(locked);
  // A failed read must not lead to a write: merged would start from empty text and the other
  // process's cookies would be lost.
  bool ok = text.has_value();
  Persistent merged = persistent_of(parse_file_text(text.value_or("")), now);
  for (const auto& key : changed) {
    // A changed key missing from ours was deleted here, so it is deleted from the file's set as
    // well.
    if (const CookieLine* c = find(ours, key))
      merged[key] = *c;
    else
      merged.erase(key);
  }
  std::string out = "# Netscape HTTP Cookie File\n";
  for (const auto& [key, c] : merged) out += format_line(c) + "\n";
  // On failure synced and dirty keep their state, so the same differences are found again by the
  // next save.
  if (!ok || !replace_file(file_, out)) return false;
  // What the other process changed comes into this store as well.
  for (const auto& [key, c] : merged)
    if (!same_cookie(&c, find(ours, key))) impl_->add(c);
  for (const auto& [key, c] : ours)
    if (!find(merged, key)) impl_->remove(c);
  impl_->synced = std::move(merged);
  impl_->dirty = false;
  return true;
}

}  // namespace platform::inet
