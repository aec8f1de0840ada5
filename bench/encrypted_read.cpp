// Opening and reading a 10,000-line encrypted list against the cipher alone deciphering the
// same bytes in memory. Each 4,096-byte block has a key stream of its own (an RC4 key
// schedule from the block's key, then the block's bytes in order), and a range of 32 blocks
// or more is shared out over up to 8 threads, whole blocks each; the cipher still sets the
// floor (several times a plain read(2), which is printed as well). Goal: within 1.5x of the
// cipher.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/encrypted_file.h"

namespace fs = std::filesystem;

int main() {
  const fs::path dir = fs::temp_directory_path() / ("tessarin-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string text;
  for (int k = 0; k < 10000; ++k)
    text += "歌曲名称" + std::to_string(k) +
            "，‘5’<歌手>【音乐站】!@2026-12-18 18:00:00@!{1}[step3]()"
            "http://music.example/song/" +
            std::to_string(k * 7919) + ".htm\r\n";
  const fs::path enc = dir / "Song.dat";
  const std::string password = data_password("Song");
  rewrite_encrypted_text(enc, password, text);

  using clock = std::chrono::steady_clock;
  const int rounds = 20;
  size_t check = 0;
  auto t0 = clock::now();
  for (int r = 0; r < rounds; ++r) check += read_encrypted_text(enc, password).text.size();
  auto t1 = clock::now();
  for (int r = 0; r < rounds; ++r) {
    const int fd = ::open(enc.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    check += bytes.size();
  }
  auto t2 = clock::now();
  // The cipher alone: the file's bytes deciphered in memory by an open handle.
  std::optional<EncryptedFile> handle = EncryptedFile::open(enc, open_read, 1, password);
  if (!handle) return 1;
  std::string enciphered(text);
  handle->crypt(0, enciphered.data(), static_cast<int>(enciphered.size()));
  std::string work;
  auto t3 = clock::now();
  for (int r = 0; r < rounds; ++r) {
    work = enciphered;
    handle->crypt(0, work.data(), static_cast<int>(work.size()));
    check += work == text ? work.size() : 0;
  }
  auto t4 = clock::now();
  const double enc_ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / rounds;
  const double plain_ms = std::chrono::duration<double, std::milli>(t2 - t1).count() / rounds;
  const double cipher_ms = std::chrono::duration<double, std::milli>(t4 - t3).count() / rounds;
  std::printf("10000 lines, %zu bytes\n", text.size());
  std::printf("encrypted open+read: %.3f ms\ncipher alone:        %.3f ms\n", enc_ms, cipher_ms);
  std::printf("ratio against the cipher: %.2fx (goal <= 1.5x)\n",
              cipher_ms > 0 ? enc_ms / cipher_ms : 0.0);
  std::printf("plain read(2):       %.3f ms (%.1fx)\n", plain_ms,
              plain_ms > 0 ? enc_ms / plain_ms : 0.0);
  fs::remove_all(dir);
  return check == 3 * rounds * text.size() ? 0 : 1;
}
