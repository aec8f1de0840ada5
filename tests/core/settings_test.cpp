#include "core/settings.h"

#include "core/config_keys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "core/paths.h"
#include "temp_folder.h"
#include "tests/support/file_kinds.h"
#include "tests/support/process_io.h"

namespace {

TEST(IniCipher, FixedVectors) {
  // Worked out by hand from the key schedule and key stream.
  struct Case {
    std::string plain, key, cipher;
  } cases[] = {
      {"1", "brackenfieldow37", "81,"},
      {"abc", "brackenfieldow37", "D1,2E,B1,"},
      {"北京", "brackenfieldow37", "01,FD,6C,75,"},
      {"2026年", "brackenfieldow37", "82,7C,E0,EA,B5,29,"},
      {"hello", "k", "D5,11,03,37,2E,"},
      {"", "brackenfieldow37", ""},
  };
  IniCipher c;
  for (const auto& v : cases) {
    EXPECT_EQ(c.encrypt(v.plain, v.key), v.cipher) << v.plain;
    EXPECT_EQ(c.decrypt(v.cipher, v.key), v.plain) << v.plain;
  }
  EXPECT_EQ(c.decrypt("d1,2e,b1,", "brackenfieldow37"), "abc");  // lower-case digits
  EXPECT_EQ(config_cipher_key(), "brackenfieldow37");
}

TEST(IniCipher, RoundTripsLongTextsPastTheStreamWrap) {
  IniCipher c;
  std::string text;
  for (int i = 0; i < 4000; ++i) text += (i % 3 == 0) ? "中" : std::string(1, 'a' + i % 26);
  for (size_t n : {1u, 127u, 128u, 129u, 256u, 257u, 5000u}) {
    std::string plain = text.substr(0, n);
    std::string enc = c.encrypt(plain, "brackenfieldow37");
    ASSERT_EQ(enc.size(), 3 * n);
    EXPECT_EQ(enc.find_first_not_of("0123456789ABCDEF,"), std::string::npos);
    EXPECT_EQ(enc.back(), ',');
    EXPECT_EQ(c.decrypt(enc, "brackenfieldow37"), plain) << n;
    EXPECT_NE(c.decrypt(enc, "another key 1234"), plain);
  }
}

TEST(IniCipher, GarbageNeverFails) {
  IniCipher c;
  // Characters other than hexadecimal digits count as 0, so garbage deciphers as the digit
  // text it stands for: "zz,not hex,1" is read as "zz" "no" "t " "he" "x1", that is 00, 00,
  // 00, 0E and 01.
  const std::string key = "brackenfieldow37";
  EXPECT_EQ(c.decrypt("zz,not hex,1", key), c.decrypt("00,00,00,0E,01,", key));
  EXPECT_EQ(c.decrypt("x1,q", key), c.decrypt("01,00,", key));
  EXPECT_EQ(c.decrypt(",,,", key), "");
  // The plain text ends at its first zero byte.
  EXPECT_EQ(c.decrypt(c.encrypt(std::string("ab\0cd", 5), key), key), "ab");
  EXPECT_EQ(c.decrypt("8", key), c.decrypt("08", key));  // a last single digit stands alone
  EXPECT_EQ(c.decrypt("", "k"), "");
  EXPECT_EQ(hex_to_int("fF"), 255);
  EXPECT_EQ(hex_to_int("1a2"), 0x1A2);
  EXPECT_EQ(byte_to_hex(10), "0A");
  EXPECT_EQ(byte_to_hex(255), "FF");
}

class ConfigStore : public ::testing::Test {
 protected:
  void SetUp() override { set_program_folder(folder_.path()); }
  std::string config_text() {
    std::ifstream in(folder_.path() / "config.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  TempFolder folder_;
};

TEST_F(ConfigStore, ReadsAndWritesKeyByKey) {
  EXPECT_EQ(read_config_value("settings", "openhide"), "");  // no file yet
  write_config_value("settings", "openhide", "1");
  write_config_value("location", "cabin", "4");
  write_config_value("Settings", "OpenHide", "0");  // names compare without case
  EXPECT_EQ(read_config_value("SETTINGS", "openhide"), "0");
  EXPECT_EQ(read_config_value("location", "cabin"), "4");
  EXPECT_EQ(read_config_value("location", "missing"), "");
  EXPECT_EQ(read_config_value("nosection", "cabin"), "");
  EXPECT_EQ(config_text(), "[settings]\r\nOpenHide=0\r\n[location]\r\ncabin=4\r\n");

  write_config_value("settings", "openhide");  // no value deletes the key
  EXPECT_EQ(read_config_value("settings", "openhide"), "");
  EXPECT_EQ(config_text(), "[settings]\r\n[location]\r\ncabin=4\r\n");

  // Leading blanks of names are dropped; names that are then empty read nothing.
  EXPECT_EQ(read_config_value("  location", "\tcabin"), "4");
  EXPECT_EQ(read_config_value("location", "  "), "");
}

TEST_F(ConfigStore, ReadsWhatOtherEditorsWrote) {
  std::ofstream(folder_.path() / "config.ini", std::ios::binary)
      << "; comment\n[tts]\n voice = \"IBM Female Voice SC\" \nspeed=52\n\n[TTS]\nspeed=99\n"
         "[others]\nWID=x=y\n";
  EXPECT_EQ(read_config_value("tts", "voice"), "IBM Female Voice SC");
  EXPECT_EQ(read_config_value("tts", "speed"), "52");  // the first section wins
  EXPECT_EQ(read_config_value("others", "wid"), "x=y");
  write_config_value("tts", "pitch", "32");  // goes into the first section, after its keys
  EXPECT_EQ(read_config_value("tts", "pitch"), "32");
  EXPECT_NE(config_text().find("speed=52\r\npitch=32\r\n"), std::string::npos);
}

TEST_F(ConfigStore, LongValuesComeBackWhole) {
  std::string big(30000, 'x');
  big += "end";
  write_config_value("keywords", "music", big);
  EXPECT_EQ(read_config_value("keywords", "music"), big);
}

TEST_F(ConfigStore, CipheredValues) {
  EXPECT_EQ(config_cipher_value(2, "others", "WID", "2026年12月18日"), "1");
  EXPECT_EQ(read_config_value("others", "WID").size(), 3 * std::string("2026年12月18日").size());
  EXPECT_EQ(config_cipher_value(1, "others", "WID"), "2026年12月18日");
  EXPECT_EQ(config_cipher_value(1, "others", "CID"), "");
}

TEST_F(ConfigStore, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i)
        write_config_value("s" + std::to_string(t % 2),
                           "k" + std::to_string(t) + "_" + std::to_string(i), std::to_string(i));
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 25; ++i)
      ASSERT_EQ(read_config_value("s" + std::to_string(t % 2),
                                  "k" + std::to_string(t) + "_" + std::to_string(i)),
                std::to_string(i));
}

// Runs f in a child process as a user whom permissions stop (nobody, when the tests run as
// the superuser, whom they do not); f's result, or false when the child could not run.
bool in_unprivileged_child(const std::function<bool()>& f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(f() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ConfigFile : public ConfigStore {
 protected:
  std::filesystem::path file() const { return folder_.path() / "config.ini"; }
  void put(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  static constexpr char kText[] = "[settings]\r\nopenhide=1\r\n[tts]\r\nvoice=v\r\n";
};

TEST_F(ConfigFile, AFolderInItsPlaceReadsAsEmptyValues) {
  std::filesystem::create_directory(file());
  EXPECT_EQ(read_config_value("settings", "openhide"), "");
  EXPECT_FALSE(write_config_value("settings", "openhide", "1"));
  EXPECT_EQ(config_cipher_value(1, "settings", "city"), "");
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(ConfigFile, AFileThatCannotBeReadIsNeverReplaced) {
  put(kText);
  ::chmod(file().c_str(), 0222);  // writable, not readable
  ::chmod(folder_.path().c_str(), 0777);
  EXPECT_FALSE(in_unprivileged_child([] { return write_config_value("location", "cabin", "3"); }));
  ::chmod(file().c_str(), 0644);
  EXPECT_EQ(config_text(), kText);
}

TEST_F(ConfigFile, ReplacedFileKeepsItsModeOwnerAndLink) {
  put(kText);
  ::chmod(file().c_str(), 0600);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
  }
  ASSERT_TRUE(write_config_value("settings", "eschide", "0"));
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, root ? 65534u : ::geteuid());
  EXPECT_EQ(read_config_value("settings", "eschide"), "0");

  // A link stays a link; the file it names gets the text.
  const auto real = folder_.path() / "real" / "shared.ini";
  std::filesystem::create_directory(real.parent_path());
  std::filesystem::rename(file(), real);
  std::filesystem::create_symlink("real/shared.ini", file());
  ASSERT_TRUE(write_config_value("location", "cabin", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  std::ifstream in(real, std::ios::binary);
  const std::string linked((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(linked.find("cabin=2\r\n"), std::string::npos);
  EXPECT_NE(linked.find("eschide=0\r\n"), std::string::npos);
}

TEST_F(ConfigFile, AReadOnlyFileIsRefused) {
  put(kText);
  ::chmod(file().c_str(), 0444);
  EXPECT_FALSE(write_config_value("settings", "openhide", "0"));
  EXPECT_EQ(config_cipher_value(2, "others", "WID", "2026年12月18日"), "");
  EXPECT_EQ(read_config_value("settings", "openhide"), "1");
  ::chmod(file().c_str(), 0644);
  EXPECT_EQ(config_text(), kText);
}

TEST_F(ConfigFile, AFolderWithoutRoomForATemporaryFileIsWrittenInPlace) {
  put(kText);
  // The child can write the file but not the folder.
  ::chmod(file().c_str(), 0666);
  ::chmod(folder_.path().c_str(), 0555);
  struct stat before {};
  ::stat(file().c_str(), &before);
  const bool stored = in_unprivileged_child([] {
    return write_config_value("tts", "voice", "新") && read_config_value("tts", "voice") == "新";
  });
  ::chmod(folder_.path().c_str(), 0755);
  EXPECT_TRUE(stored);
  struct stat after {};
  ::stat(file().c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
}

TEST_F(ConfigFile, AFailedWriteNeverLooksStored) {
  // A folder that takes no file, and no file to write into.
  ::chmod(folder_.path().c_str(), 0555);
  const bool failed = in_unprivileged_child([] {
    return !write_config_value("settings", "openhide", "1") &&
           config_cipher_value(2, "others", "WID", "2026年12月18日").empty();
  });
  ::chmod(folder_.path().c_str(), 0755);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(write_config_value("settings", "openhide", "1"));
  EXPECT_EQ(config_cipher_value(2, "others", "WID", "2026年12月18日"), "1");
}

TEST_F(ConfigFile, ALeadingByteOrderMarkIsSkippedAndKept) {
  put("\xEF\xBB\xBF[settings]\r\nopenhide=1\r\n");
  EXPECT_EQ(read_config_value("settings", "openhide"), "1");
  ASSERT_TRUE(write_config_value("settings", "eschide", "0"));
  EXPECT_EQ(config_text(), "\xEF\xBB\xBF[settings]\r\nopenhide=1\r\neschide=0\r\n");
}

TEST_F(ConfigFile, CaseFoldsOnlyInSingleByteCharacters) {
  ASSERT_TRUE(write_config_value("location", "\xB0\x41", "upper"));
  EXPECT_EQ(read_config_value("location", "\xB0\x61"), "");
  ASSERT_TRUE(write_config_value("location", "\xB0\x61", "lower"));
  EXPECT_EQ(read_config_value("location", "\xB0\x41"), "upper");
  EXPECT_EQ(read_config_value("LOCATION", "\xB0\x61"), "lower");
}

// Bytes this process has read through read(2) and its kin so far.
long long bytes_read() {
  return process_io_count("rchar:");
}

// Until the file's timestamps are old enough by the wall clock to mark any later change.
// A fixed wait is not enough: the timestamps a file is given can run ahead of the wall clock
// that a program reads, by most of a second at times on a virtual machine, and such a file
// rightly looks newly written, to be read again at each use.
void let_the_file_settle(const std::filesystem::path& file) {
  const auto ns = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    struct stat st {};
    timespec now{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (std::max(ns(st.st_mtim), ns(st.st_ctim)) < ns(now) - 250'000'000) return;
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the file's timestamps stay ahead";
  }
}

TEST_F(ConfigFile, AnUnchangedFileIsReadOnce) {
  std::string text = "[settings]\r\n";
  for (int i = 0; i < 400; ++i)
    text += "key" + std::to_string(i) + "=value of key " + std::to_string(i) + "\r\n";
  put(text);
  let_the_file_settle(file());
  ASSERT_EQ(read_config_value("settings", "key0"), "value of key 0");
  const long long before = bytes_read();
  ASSERT_GE(before, 0);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(read_config_value("settings", "key" + std::to_string(i * 4)),
              "value of key " + std::to_string(i * 4));
  EXPECT_EQ(config_int("settings", "key399", 7), 7);  // "value ..." is no number
  // Only the statistics file itself was read, not the settings again.
  EXPECT_LT(bytes_read() - before, static_cast<long long>(text.size()));
}

TEST_F(ConfigFile, AChangeByAnotherProgramIsSeenAtTheNextRead) {
  // Each step changes the file behind the store's back, as an editor or a second program
  // would, and reads at once.
  const struct {
    const char* what;
    bool settle;  // the file is old before the change, or was written a moment ago
    std::function<void()> change;
    const char* expected;
  } steps[] = {
      {"same size, after a while", true, [this] { put("[settings]\r\nopenhide=2\r\n"); }, "2"},
      {"same size, at once", false, [this] { put("[settings]\r\nopenhide=3\r\n"); }, "3"},
      {"same size, at once again", false, [this] { put("[settings]\r\nopenhide=4\r\n"); }, "4"},
      {"renamed over", true,
       [this] {
         std::ofstream(file().string() + ".new", std::ios::binary)
             << "[settings]\r\nopenhide=5\r\n";
         std::filesystem::rename(file().string() + ".new", file());
       },
       "5"},
      {"removed", true, [this] { std::filesystem::remove(file()); }, ""},
      {"made again", false, [this] { put("[settings]\r\nopenhide=6\r\n"); }, "6"},
  };
  put("[settings]\r\nopenhide=1\r\n");
  EXPECT_EQ(read_config_value("settings", "openhide"), "1");
  for (const auto& step : steps) {
    if (step.settle) {
      let_the_file_settle(file());
      read_config_value("settings", "openhide");  // kept as a settled file
    }
    step.change();
    EXPECT_EQ(read_config_value("settings", "openhide"), step.expected) << step.what;
  }
  // A write goes over what the file holds now, not over what was read before.
  let_the_file_settle(file());
  read_config_value("settings", "openhide");
  put("[settings]\r\nopenhide=6\r\n[tts]\r\nvoice=edited\r\n");
  ASSERT_TRUE(write_config_value("location", "cabin", "1"));
  EXPECT_EQ(config_text(),
            "[settings]\r\nopenhide=6\r\n[tts]\r\nvoice=edited\r\n[location]\r\ncabin=1\r\n");
}

TEST_F(ConfigFile, AWriteThatChangesNothingLeavesTheFileAlone) {
  put(kText);
  let_the_file_settle(file());
  struct stat before {};
  ASSERT_EQ(::stat(file().c_str(), &before), 0);
  EXPECT_TRUE(write_config_value("settings", "openhide", "1"));
  EXPECT_TRUE(write_config_value("TTS", "voice", "v"));
  EXPECT_TRUE(write_config_value("location", "cabin"));  // deleting a key that is not there
  EXPECT_TRUE(config_writable());
  struct stat after {};
  ASSERT_EQ(::stat(file().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(config_text(), kText);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
  // A change is written; a read-only file refuses even the value it holds.
  EXPECT_TRUE(write_config_value("settings", "openhide", "0"));
  EXPECT_NE(config_text(), kText);
  ::chmod(file().c_str(), 0444);
  EXPECT_FALSE(write_config_value("settings", "openhide", "0"));
  EXPECT_FALSE(config_writable());
  ::chmod(file().c_str(), 0644);
}

TEST_F(ConfigFile, ALineBreakInAValueOrNameIsRefused) {
  put(kText);
  const struct {
    const char *section, *key, *value;
  } cases[] = {
      {"settings", "path", "/a\n[tts]\nvoice=x"},
      {"settings", "path", "/a\rb"},
      {"settings", "pa\nth", "x"},
      {"sett\r\nings", "path", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(write_config_value(c.section, c.key, c.value)) << c.value;
    EXPECT_EQ(config_cipher_value(1, c.section, c.key), "");
  }
  EXPECT_EQ(read_config_value("tts", "voice"), "v");
  EXPECT_EQ(config_text(), kText);
}

}  // namespace

namespace {

TEST_F(ConfigStore, KeyTableDefaults) {
  EXPECT_EQ(read_config_or_default("settings", "timeway"), "1");
  EXPECT_EQ(read_config_or_default("Settings", "EscHide"), "1");
  EXPECT_EQ(read_config_or_default("tts", "voice"), "IBM Female Voice SC");
  EXPECT_EQ(read_config_or_default("location", "volume"), "56");
  write_config_value("settings", "timeway", "5");
  EXPECT_EQ(read_config_or_default("settings", "timeway"), "5");
  // Enciphered keys, the lettered launch keys and the per-kind history keys among them.
  config_cipher_value(2, "settings", "defaulta", "x");
  EXPECT_EQ(read_config_or_default("settings", "defaulta"), "x");
  ASSERT_NE(find_config_key("others", "NID12"), nullptr);
  EXPECT_TRUE(find_config_key("others", "NID12")->enciphered);
  EXPECT_TRUE(find_config_key("keywords", "music")->enciphered);
  EXPECT_EQ(find_config_key("settings", "nosuchkey"), nullptr);
  EXPECT_EQ(read_config_or_default("settings", "nosuchkey"), "");
}

}  // namespace

namespace {

TEST_F(ConfigStore, WritableIsTriedWithoutChangingTheSettings) {
  write_config_value("location", "cabin", "4");
  const std::string before = config_text();
  EXPECT_TRUE(config_writable());
  EXPECT_EQ(config_text(), before);
  // What even the super-user cannot replace: a folder in the file's place.
  std::filesystem::remove(folder_.path() / "config.ini");
  std::filesystem::create_directory(folder_.path() / "config.ini");
  EXPECT_FALSE(config_writable());
  EXPECT_EQ(read_config_value("location", "cabin"), "");
  write_config_value("location", "cabin", "5");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
}

// Whatever stands in config.ini's place, reading and writing a setting end at once; a folder
// or a pipe is never replaced by a write.
TEST_F(ConfigStore, AConfigFileThatIsNoRegularFileReadsAsEmptyWithoutHanging) {
  const std::filesystem::path file = folder_.path() / "config.ini";
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    const bool link = kind == FileKind::dangling_link;
    const bool in_time = finishes_within(std::chrono::seconds(20), file, [&] {
      EXPECT_EQ(read_config_value("location", "cabin"), "");
      EXPECT_EQ(config_writable(), link) << file_kind_name(kind);
      write_config_value("location", "cabin", "5");
    });
    EXPECT_TRUE(in_time) << "a read or write hung";
    if (!link) {
      EXPECT_EQ(std::filesystem::symlink_status(file).type(),
                kind == FileKind::folder ? std::filesystem::file_type::directory
                                         : std::filesystem::file_type::fifo);
    }
  }
}

TEST_F(ConfigStore, NumbersOutsideIntOrTheirRangeReadAsTheDefault) {
  const ConfigRange volume{0, 100}, percent{0, 100, true}, any{};
  const struct {
    const char* stored;  // nullptr: no key
    int fallback;
    ConfigRange range;
    int expected;
  } cases[] = {
      {nullptr, 0, any, 0},
      {"", 7, any, 7},
      {"abc", 7, any, 7},
      {"-", 7, any, 7},
      {"27", 0, volume, 27},
      {"  27abc", 0, volume, 27},
      {"+27", 0, volume, 27},
      {"-3", 0, any, -3},
      {"2147483647", 0, any, 2147483647},
      {"-2147483648", 0, any, INT_MIN},
      // Read as the integer it wraps to, this was written back as 1410065407.
      {"99999999999", 0, volume, 0},
      {"99999999999", 5, any, 5},
      {"2147483648", 5, any, 5},
      {"-2147483649", 5, any, 5},
      {"101", 0, volume, 0},
      {"-1", 0, volume, 0},
      {"101", 0, percent, 100},
      {"99999999999", 0, percent, 100},
      {"-5", 0, percent, 0},
      {"00000000000000000042", 0, percent, 42},
  };
  for (const auto& c : cases) {
    if (c.stored)
      write_config_value("location", "volume", c.stored);
    else
      write_config_value("location", "volume");
    EXPECT_EQ(config_int("location", "volume", c.fallback, c.range), c.expected)
        << (c.stored ? c.stored : "(absent)");
  }
}

}  // namespace
