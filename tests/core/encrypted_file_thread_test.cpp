#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/encrypted_file.h"

namespace fs = std::filesystem;

namespace {

// Handles on other threads share one file: each rewrite is seen whole by every reader. The
// versions differ in length, so a read that took one version's length and the other's
// bytes shows.
TEST(EncryptedFileThreads, ReadersSeeWholeRewrites) {
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-enc-threads-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path p = dir / "Recently-News.dat";
  const std::string password = data_password("Recently-News");
  const std::string a(3000, 'a');
  const std::string b(9000, 'b');
  ASSERT_TRUE(rewrite_encrypted_text(p, password, a));

  std::atomic<int> torn{0}, damaged{0}, failed{0}, reads{0};
  std::atomic<int> writers_left{2};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      auto f = EncryptedFile::open(p, open_read_write_keep, share_deny_none, password);
      if (!f) ++failed;
      for (int k = 0; f && k < 300; ++k)
        if (!f->rewrite_whole_text((k + w) % 2 ? a : b)) ++failed;
      --writers_left;
    });
  }
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      auto f = EncryptedFile::open(p, open_read, share_deny_none, password);
      if (!f) return void(++failed);
      while (writers_left > 0) {
        f->seek(0);
        const FileText t = f->read_whole_text();
        if (t.text != a && t.text != b) ++torn;
        if (t.damaged) ++damaged;
        ++reads;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0) << "of " << reads;
  EXPECT_EQ(damaged, 0);
  const std::string last = read_encrypted_text(p, password).text;
  EXPECT_TRUE(last == a || last == b);
  fs::remove_all(dir);
}

// A long file is enciphered and deciphered by several threads at once.
TEST(EncryptedFileThreads, LongFilesRoundTrip) {
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-enc-long-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string text;
  for (int k = 0; text.size() < 600000; ++k) text += "第" + std::to_string(k) + "首歌，‘5’\r\n";
  ASSERT_TRUE(rewrite_encrypted_text(dir / "Song.dat", data_password("Song"), text));
  const FileText back = read_encrypted_text(dir / "Song.dat", data_password("Song"));
  EXPECT_EQ(back.text, text);
  EXPECT_FALSE(back.damaged);
  fs::remove_all(dir);
}

}  // namespace
