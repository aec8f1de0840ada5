#include "core/encrypted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files/files.h"

#ifndef TESSARIN_DATA_PASSWORD_PREFIX
#error "TESSARIN_DATA_PASSWORD_PREFIX must be set by the build"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int block_size = 4096;

}  // namespace

// What the handles on one file share.
struct SharedFile {
  std::vector<EncryptedFile::Impl*> handles;
  // Held shared while a handle reads or writes, exclusively while a rewrite puts the new
  // file under every handle, so that no read takes one version's length and the other's
  // bytes.
  std::shared_mutex swap;
};

struct EncryptedFile::Impl {
  std::string key;  // canonical path: the identity under which sharing is checked
  int fd = -1;
  bool can_read = false;
  bool can_write = false;
  int share = share_deny_none;
  int64_t pos = 0;
  bool cipher = false;
  std::string digest;
  Rc4State master;
  std::shared_ptr<SharedFile> shared;

  int open_flags() const {
    return (can_read && can_write ? O_RDWR : can_write ? O_WRONLY : O_RDONLY) | O_CLOEXEC;
  }
};

namespace {

// Open handles by file, for the emulated share modes.
std::mutex registry_mutex;
std::map<std::string, std::shared_ptr<SharedFile>>& registry() {
  static std::map<std::string, std::shared_ptr<SharedFile>> open_files;
  return open_files;
}

bool denies_read(int share) {
  return share == share_deny_read || share == share_exclusive;
}
bool denies_write(int share) {
  return share == share_deny_write || share == share_exclusive;
}

bool conflicts(const EncryptedFile::Impl& a, bool read, bool write, int share) {
  return (read && denies_read(a.share)) || (write && denies_write(a.share)) ||
         (a.can_read && denies_read(share)) || (a.can_write && denies_write(share));
}

void unregister(EncryptedFile::Impl* impl) {
  auto& files = registry();
  auto it = files.find(impl->key);
  if (it == files.end()) return;
  std::erase(it->second->handles, impl);
  if (it->second->handles.empty()) files.erase(it);
}

bool write_all_at(int fd, const char* data, size_t count, int64_t at) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, data, count, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

// Reads up to count bytes; the number read, or -1 when an error came before any byte.
int64_t read_all_at(int fd, char* data, size_t count, int64_t at, bool& error) {
  int64_t total = 0;
  error = false;
  while (count > 0) {
    const ssize_t n = ::pread(fd, data + total, count, at + total);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = true;
      break;
    }
    if (n == 0) break;
    total += n;
    count -= static_cast<size_t>(n);
  }
  return total;
}

bool is_lead(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// Where the readers' text ends: at the first 0x00, or at the first 0x1A that is not the
// second byte of a character (a lead byte takes the next non-zero byte with it). A lead
// byte without its second byte is left out, so that a reader never gets half a character
// (and never stores one back).
struct TextEnd {
  size_t end;
  bool half_character;
};

TextEnd text_end(std::string_view bytes) {
  // A character starts right after a byte below 0x80, and from there a run of bytes of
  // 0x80 and above is made of pairs; `known` is a character start at or before `at`.
  const auto inside_pair = [&](size_t at, size_t known) {
    size_t run = at;
    while (run > known && is_lead(bytes[run - 1])) --run;
    return (at - run) % 2 == 1;
  };
  const size_t zero = std::min(bytes.find('\0'), bytes.size());
  size_t end = zero, known = 0;
  for (size_t sub = bytes.find('\x1a'); sub < zero; sub = bytes.find('\x1a', sub + 1)) {
    if (!inside_pair(sub, known)) {
      end = sub;
      break;
    }
    known = sub + 1;
  }
  if (inside_pair(end, known)) return {end - 1, true};
  return {end, false};
}

}  // namespace

const std::string& data_password_prefix() {
  static const std::string prefix = TESSARIN_DATA_PASSWORD_PREFIX;
  return prefix;
}

std::string data_password(std::string_view kind_word) {
  return data_password_prefix() + std::string(kind_word);
}

EncryptedFile::EncryptedFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EncryptedFile::EncryptedFile(EncryptedFile&&) noexcept = default;
EncryptedFile& EncryptedFile::operator=(EncryptedFile&& other) noexcept {
  if (this != &other) {
    close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}
EncryptedFile::~EncryptedFile() {
  close();
}

std::optional<EncryptedFile> EncryptedFile::open(const fs::path& path, int open_mode,
                                                 int share_mode, std::string_view password) {
  if (open_mode < 1 || open_mode > 6 || share_mode < 1 || share_mode > 4) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->can_read =
      open_mode == open_read || open_mode == open_read_write || open_mode == open_read_write_keep;
  impl->can_write = open_mode != open_read;
  impl->share = share_mode;
  std::error_code ec;
  // The folders are resolved, the file's own name is not: a link in the file's place is
  // refused below, so that no open creates or rewrites a file where a link points.
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  if (ec || !absolute.has_filename()) return std::nullopt;
  impl->key = (fs::weakly_canonical(absolute.parent_path(), ec) / absolute.filename()).string();
  if (ec || impl->key.empty()) return std::nullopt;

  std::lock_guard lock(registry_mutex);
  auto& files = registry();
  if (auto it = files.find(impl->key); it != files.end()) {
    for (const Impl* other : it->second->handles)
      if (conflicts(*other, impl->can_read, impl->can_write, share_mode)) return std::nullopt;
  }
  const bool creates = open_mode >= open_create;
  platform::files::Fd opened = platform::files::open_regular(
      impl->key, impl->open_flags() | O_NOFOLLOW | (creates ? O_CREAT : 0), 0644);
  if (!opened || (open_mode == open_create && ::ftruncate(opened.get(), 0) != 0))
    return std::nullopt;
  impl->fd = opened.release();
  if (!password.empty()) {
    impl->cipher = true;
    impl->digest = password_digest_text(password);
    impl->master =
        rc4_key_schedule(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  }
  std::shared_ptr<SharedFile>& shared = files[impl->key];
  if (!shared) shared = std::make_shared<SharedFile>();
  shared->handles.push_back(impl.get());
  impl->shared = shared;
  return EncryptedFile(std::move(impl));
}

void EncryptedFile::close() {
  if (!impl_) return;
  {
    std::lock_guard lock(registry_mutex);
    unregister(impl_.get());
  }
  ::close(impl_->fd);
  impl_.reset();
}

bool EncryptedFile::is_open() const {
  return impl_ != nullptr;
}

namespace {

// Enciphers or deciphers count bytes at file positions position onwards (step 3 of the
// format), block by block.
void crypt_range(const Rc4State& master, std::string_view digest, int64_t position, uint8_t* data,
                 int64_t count) {
  Rc4State stream = master;
  uint32_t block = static_cast<uint32_t>(position / block_size);
  int offset = static_cast<int>(position % block_size);
  rc4_skip(stream, size_t{4} * block);
  while (count > 0) {
    // K(b): the master word as it came from the stream, the digest text, and the word
    // (read little-endian) XOR the block number, little-endian.
    uint8_t key[40] = {};
    rc4_xor(stream, key, 4);
    const uint32_t word =
        uint32_t(key[0]) | uint32_t(key[1]) << 8 | uint32_t(key[2]) << 16 | uint32_t(key[3]) << 24;
    std::memcpy(key + 4, digest.data(), 32);
    const uint32_t mixed = word ^ block;
    for (int k = 0; k < 4; ++k) key[36 + k] = static_cast<uint8_t>(mixed >> (8 * k));
    Rc4State block_stream = rc4_key_schedule(key, sizeof key);
    rc4_skip(block_stream, 36 + static_cast<size_t>(offset));
    const int64_t n = std::min<int64_t>(block_size - offset, count);
    rc4_xor(block_stream, data, static_cast<size_t>(n));
    data += n;
    count -= n;
    offset = 0;
    ++block;
  }
}

}  // namespace

void EncryptedFile::crypt(int position, char* buffer, int count) const {
  if (!impl_ || !impl_->cipher || count <= 0 || position < 0) return;
  auto* data = reinterpret_cast<uint8_t*>(buffer);
  // Each block has a key stream of its own, so a long range is shared out, whole blocks to
  // each thread: the cipher runs at a few nanoseconds a byte, a plain read far faster.
  constexpr int64_t kBlocksPerThread = 16;
  const int64_t first_block = position / block_size;
  const int64_t blocks = (int64_t{position} + count - 1) / block_size - first_block + 1;
  const int64_t threads =
      std::min<int64_t>({blocks / kBlocksPerThread, std::thread::hardware_concurrency(), 8});
  if (threads <= 1) return crypt_range(impl_->master, impl_->digest, position, data, count);
  std::vector<std::thread> workers;
  const int64_t end = int64_t{position} + count;
  int64_t from = position;
  for (int64_t t = 1; t <= threads; ++t) {
    const int64_t to = t == threads ? end : (first_block + blocks * t / threads) * block_size;
    auto part = [this, from, to, data, position] {
      crypt_range(impl_->master, impl_->digest, from, data + (from - position), to - from);
    };
    bool started = false;
    if (t < threads) {
      try {
        workers.emplace_back(part);
        started = true;
      } catch (const std::system_error&) {
        // No thread to spare: this one does the part.
      }
    }
    if (!started) part();
    from = to;
  }
  for (auto& w : workers) w.join();
}

int EncryptedFile::read(char* buffer, int count) {
  if (!impl_ || !impl_->can_read || count < 0) return -1;
  std::shared_lock lock(impl_->shared->swap);
  bool error = false;
  const int64_t n = read_all_at(impl_->fd, buffer, static_cast<size_t>(count), impl_->pos, error);
  if (n == 0 && error) return -1;
  crypt(static_cast<int>(impl_->pos), buffer, static_cast<int>(n));
  impl_->pos += n;
  return static_cast<int>(n);
}

bool EncryptedFile::write(const char* bytes, int count) {
  if (!impl_ || !impl_->can_write || count < 0) return false;
  if (count == 0) return true;
  if (impl_->pos + count > INT_MAX) return false;
  std::string copy(bytes, static_cast<size_t>(count));
  crypt(static_cast<int>(impl_->pos), copy.data(), count);
  std::shared_lock lock(impl_->shared->swap);
  if (!write_all_at(impl_->fd, copy.data(), copy.size(), impl_->pos)) return false;
  impl_->pos += count;
  return true;
}

bool EncryptedFile::seek(int position) {
  if (!impl_ || position < 0) return false;
  impl_->pos = position;
  return true;
}

int EncryptedFile::position() const {
  return impl_ ? static_cast<int>(impl_->pos) : -1;
}

int EncryptedFile::length() const {
  struct stat st {};
  if (!impl_ || ::fstat(impl_->fd, &st) != 0) return -1;
  return static_cast<int>(std::min<int64_t>(st.st_size, INT_MAX));
}

bool EncryptedFile::delete_range(int count) {
  if (!impl_ || !impl_->can_write || count < 0) return false;
  const int64_t len = length();
  const int64_t at = impl_->pos;
  if (count == 0 || at >= len) return true;
  const int64_t end = std::min<int64_t>(at + count, len);
  std::string tail;
  if (end < len) {
    // The bytes behind move to other positions, so they are read plain and written anew.
    if (!impl_->can_read) return false;
    tail.resize(static_cast<size_t>(len - end));
    bool error = false;
    if (read_all_at(impl_->fd, tail.data(), tail.size(), end, error) !=
        static_cast<int64_t>(tail.size()))
      return false;
    crypt(static_cast<int>(end), tail.data(), static_cast<int>(tail.size()));
  }
  if (::ftruncate(impl_->fd, at) != 0) return false;
  if (!tail.empty()) {
    const bool ok = write(tail.data(), static_cast<int>(tail.size()));
    impl_->pos = at;
    return ok;
  }
  return true;
}

FileText EncryptedFile::read_whole_text() {
  FileText result;
  if (!impl_ || !impl_->can_read) return result;
  result.opened = true;
  std::shared_lock lock(impl_->shared->swap);
  const int len = length();
  if (len < 0) {
    result.damaged = true;
    return result;
  }
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, len - impl_->pos)), '\0');
  bool error = false;
  const int64_t n = read_all_at(impl_->fd, bytes.data(), bytes.size(), impl_->pos, error);
  bytes.resize(static_cast<size_t>(n));
  lock.unlock();
  crypt(static_cast<int>(impl_->pos), bytes.data(), static_cast<int>(n));
  impl_->pos += n;
  const TextEnd cut = text_end(bytes);
  // Text behind the terminator is lost to the reader.
  const bool lost =
      bytes.find_first_not_of(std::string_view("\0\x1a", 2), cut.end) != std::string::npos;
  result.damaged = error || cut.half_character || lost;
  bytes.resize(cut.end);
  result.text = std::move(bytes);
  return result;
}

bool EncryptedFile::write_text(std::string_view text) {
  return write(text.data(), static_cast<int>(text.size()));
}

bool EncryptedFile::rewrite_whole_text(std::string_view text) {
  return rewrite_whole_text(std::span<const std::string_view>(&text, 1));
}

bool EncryptedFile::rewrite_whole_text(std::span<const std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (!impl_ || !impl_->can_write || size > INT_MAX) return false;
  const fs::path target(impl_->key);
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string temp = target.parent_path() / name;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  std::string copy;
  copy.reserve(size);
  for (std::string_view piece : pieces) copy += piece;
  crypt(0, copy.data(), static_cast<int>(copy.size()));
  struct stat st {};
  bool ok = write_all_at(fd, copy.data(), copy.size(), 0) && ::fsync(fd) == 0 &&
            ::fstat(impl_->fd, &st) == 0 && ::fchmod(fd, st.st_mode & 07777) == 0;
  // The rename and the switch of every handle to the new file happen under one lock, so
  // that two rewrites on other threads leave all handles on the file that stays.
  std::unique_lock lock(registry_mutex);
  std::unique_lock swapping(impl_->shared->swap);
  ok = ok && ::rename(temp.c_str(), impl_->key.c_str()) == 0;
  if (!ok) {
    swapping.unlock();
    lock.unlock();
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::close(impl_->fd);
  impl_->fd = fd;
  impl_->pos = static_cast<int64_t>(copy.size());
  // Other handles on this file must see the new content, as they would after an in-place
  // rewrite. dup2 swaps the file under their descriptor number at once, so a handle in use
  // on another thread reads the old file or the new one, never a closed descriptor.
  if (auto it = registry().find(impl_->key); it != registry().end()) {
    for (Impl* other : it->second->handles) {
      if (other == impl_.get()) continue;
      const platform::files::Fd reopened =
          platform::files::open_regular(other->key, other->open_flags() | O_NOFOLLOW);
      if (reopened) ::dup2(reopened.get(), other->fd);
    }
  }
  swapping.unlock();
  lock.unlock();
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

FileText read_encrypted_text(const fs::path& path, std::string_view password, int open_mode,
                             int share_mode) {
  auto file = EncryptedFile::open(path, open_mode, share_mode, password);
  if (!file) return {};
  return file->read_whole_text();
}

bool rewrite_encrypted_text(const fs::path& path, std::string_view password, std::string_view text,
                            int share_mode) {
  auto file = EncryptedFile::open(path, open_read_write_keep, share_mode, password);
  return file && file->rewrite_whole_text(text);
}
