/*
 * Checks a password-enciphered file class from its cipher primitives up to whole-file rewrites.
 * The primitives are compared with fixed vectors; the file tests then write through a handle or
 * the one-call helpers and compare either the raw bytes on disk or the text read back. The cipher
 * works by file position in 4096-byte blocks, so many cases start, end or cut near a multiple of
 * 4096. Other tests cover open modes, sharing between handles, refusal of non-regular files, text
 * terminators, damaged bytes and a writer killed during a rewrite. Each fixture test works in its
 * own temporary folder.
 */
#include "core/encrypted_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "tests/support/file_kinds.h"

namespace fs = std::filesystem;

namespace {

const std::string item_password = "Crystal Dove372PaleGreenRiver64Item";

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and c >> 4
  // would index before the table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Goes round the cipher to show what is really on disk. A file that cannot be opened gives an
// empty string.
std::string raw_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put_raw_bytes(const fs::path& p, std::string_view bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next open sees all the bytes.
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// The same seed gives the same text on each run. The letters A to Z contain no zero byte,
// end-of-file mark or lead byte, so undamaged text from here is not cut when read as text.
std::string pattern_text(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, ' ');
  for (auto& c : s) c = static_cast<char>('A' + gen() % 26);
  return s;
}

class EncryptedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the object's address
    // keeps fixtures within one process apart.
    dir_ = fs::temp_directory_path() / ("tessarin-enc-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
  }
  // remove_all deletes symbolic links without following them, so a test may leave a link that
  // points back into this same folder.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(Cipher, Md5AndDigestText) {
  // The 16 digest bytes are copied into a string within the same expression, so no pointer into
  // the result of md5_of outlives the call.
  EXPECT_EQ(hex(std::string(reinterpret_cast<const char*>(md5_of("").data()), 16)),
            "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(std::string(reinterpret_cast<const char*>(md5_of("abc").data()), 16)),
            "900150983cd24fb0d6963f7d28e17f72");
  // 56 to 64 bytes need a second padding block.
  EXPECT_EQ(
      hex(std::string(reinterpret_cast<const char*>(
                          md5_of("12345678901234567890123456789012345678901234567890123456789012"
                                 "345678901234567890")
                              .data()),
                      16)),
      "57edf4a22be3c955ac49da2e2107b67a");
  // These are the sixteen bytes of the plain MD5 of the empty string in reverse order: that one
  // ends in 42 7e, this one starts with 7e 42. The two hex digits within a byte keep their order.
  EXPECT_EQ(password_digest_text(""), "7eb3862aff870d2fd77366e7b9718027");
  EXPECT_EQ(password_digest_text(item_password), "73022b0ce0db1521cbc55abf1841105d");
}

TEST(Cipher, Rc4PublishedVector) {
  const std::string key = "Key";
  Rc4State st = rc4_key_schedule(reinterpret_cast<const uint8_t*>(key.data()), key.size());
  std::string text = "Plaintext";
  // rc4_xor works in place and moves the state on, so the second half of the test needs a newly
  // scheduled state.
  rc4_xor(st, reinterpret_cast<uint8_t*>(text.data()), text.size());
  EXPECT_EQ(hex(text), "bbf316e8d940af0ad3");
  // Skipping equals producing and discarding.
  Rc4State a = rc4_key_schedule(reinterpret_cast<const uint8_t*>(key.data()), key.size());
  // Skipping three keystream bytes stands for "Pla", so "intext" must give the vector above
  // without its first three bytes, bbf316.
  rc4_skip(a, 3);
  std::string rest = "intext";
  rc4_xor(a, reinterpret_cast<uint8_t*>(rest.data()), rest.size());
  EXPECT_EQ(hex(rest), "e8d940af0ad3");
}

// Vectors worked out independently from the format's definition.
TEST_F(EncryptedFileTest, FixedVectors) {
  // Position 4093 puts three bytes in block 0 and four in block 1. In the last case the plain
  // bytes are zero, so the expected hex is the keystream itself, two bytes from the end of block 1
  // and two from the start of block 2.
  struct Case {
    std::string password;
    int position;
    std::string plain;
    std::string cipher_hex;
  };
  const Case cases[] = {
      {item_password, 0, "Tessarin\r\n", "f2450f6d4abd876cd4e0"},
      {item_password, 4093, "ABCDEFG", "b30c2cc21aec50"},  // across the block boundary
      {"k", 8190, std::string(4, '\0'), "e2929cf2"},       // blocks 1 and 2
  };
  for (const auto& c : cases) {
    const fs::path p = dir_ / "v.dat";
    fs::remove(p);
    auto f = EncryptedFile::open(p, open_create, share_deny_none, c.password);
    ASSERT_TRUE(f);
    // The file is new and empty, so a non-zero position lies past its end and the write leaves a
    // gap before the data. The comparison below starts at c.position and leaves the gap unchecked.
    ASSERT_TRUE(f->seek(c.position));
    ASSERT_TRUE(f->write_text(c.plain));
    f->close();
    EXPECT_EQ(hex(raw_bytes(p).substr(c.position)), c.cipher_hex) << c.position;
  }
}

TEST_F(EncryptedFileTest, EmptyPasswordIsPlainFile) {
  const fs::path p = dir_ / "YY.dat";
  // With an empty password the bytes on disk equal the text, so such a file can be read without
  // this class.
  ASSERT_TRUE(rewrite_encrypted_text(p, "", "聊天室，1\r\n"));
  EXPECT_EQ(raw_bytes(p), "聊天室，1\r\n");
  EXPECT_EQ(read_encrypted_text(p, "").text, "聊天室，1\r\n");
}

TEST_F(EncryptedFileTest, SplitWritesMatchOneWriteAcrossBlocks) {
  const std::string text = pattern_text(3 * 4096 + 123, 7);
  const fs::path whole = dir_ / "whole.dat";
  const fs::path pieces = dir_ / "pieces.dat";
  ASSERT_TRUE(rewrite_encrypted_text(whole, item_password, text));
  auto f = EncryptedFile::open(pieces, open_read_write_keep, share_deny_none, item_password);
  ASSERT_TRUE(f);
  // The cuts give pieces of 1, 4094, 1, 1, 3903, 4288 and 123 bytes. They end just before, on and
  // just after the first block boundary, and the piece from 8000 to 12288 crosses the one at 8192.
  const size_t cuts[] = {0, 1, 4095, 4096, 4097, 8000, 12288, text.size()};
  for (size_t k = 0; k + 1 < std::size(cuts); ++k)
    ASSERT_TRUE(f->write(text.data() + cuts[k], static_cast<int>(cuts[k + 1] - cuts[k])));
  f->close();
  EXPECT_EQ(raw_bytes(pieces), raw_bytes(whole));
  // Guards the comparison above, which would also hold if both files had been stored unenciphered.
  EXPECT_NE(raw_bytes(whole), text);

  // Reads that start inside a block and cross boundaries decipher by position.
  auto r = EncryptedFile::open(whole, open_read, share_deny_none, item_password);
  ASSERT_TRUE(r);
  std::string buf(5000, '\0');
  // The 5000 bytes from 4000 end at 9000, so this one read crosses the boundaries at 4096 and
  // 8192.
  ASSERT_TRUE(r->seek(4000));
  ASSERT_EQ(r->read(buf.data(), 5000), 5000);
  EXPECT_EQ(buf, text.substr(4000, 5000));
  EXPECT_EQ(r->position(), 9000);
  ASSERT_TRUE(r->seek(0));
  const FileText all = r->read_whole_text();
  EXPECT_EQ(all.text, text);
  EXPECT_FALSE(all.damaged);
}

// A long range is enciphered by several threads, whole blocks each: the bytes are those of
// block-sized pieces enciphered one after the other, whatever the range's start and length.
TEST_F(EncryptedFileTest, LongRangesMatchBlockByBlock) {
  auto f = EncryptedFile::open(dir_ / "long.dat", open_create, share_deny_none, item_password);
  ASSERT_TRUE(f);
  const std::string text = pattern_text(300 * 4096 + 77, 5);
  // The third range starts on the last byte of block 6, covers blocks 7 to 71 whole and ends with
  // one byte of block 72. That tests a partial block at both ends of the part that can be shared
  // out.
  const struct {
    int position, count;
  } ranges[] = {{0, 300 * 4096 + 77},
                {100, 200 * 4096},
                {4096 * 7 - 1, 65 * 4096 + 2},
                {4096 * 3, 16 * 4096}};
  for (const auto& r : ranges) {
    std::string whole = text.substr(0, static_cast<size_t>(r.count));
    f->crypt(r.position, whole.data(), r.count);
    std::string pieces = text.substr(0, static_cast<size_t>(r.count));
    for (int at = 0; at < r.count;) {
      // Takes what is left of the current block, or of the range if that is less. From position
      // 100 the pieces are 3996 bytes, then 199 whole blocks, then 100 bytes.
      const int n = std::min(4096 - (r.position + at) % 4096, r.count - at);
      f->crypt(r.position + at, pieces.data() + at, n);
      at += n;
    }
    EXPECT_EQ(whole, pieces) << r.position << " " << r.count;
    // Enciphering is an XOR with a keystream fixed by position, so a second pass at the same
    // position must restore the text.
    f->crypt(r.position, whole.data(), r.count);
    EXPECT_EQ(whole, text.substr(0, static_cast<size_t>(r.count)));
  }
}

TEST_F(EncryptedFileTest, RewriteShorterLeavesNoTraceAndKeepsCaller) {
  const fs::path p = dir_ / "Song.dat";
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, pattern_text(9000, 1)));
  const std::string shorter = "歌曲，‘5’<>【本地音乐】!@@!{0}[step7]()/a.mp3\r\n";
  // The separate copy lets the test notice if the rewrite enciphers the caller's own string in
  // place.
  std::string caller = shorter;
  auto f = EncryptedFile::open(p, open_read_write_keep, share_deny_none, item_password);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->rewrite_whole_text(caller));
  EXPECT_EQ(caller, shorter);
  EXPECT_EQ(f->length(), static_cast<int>(shorter.size()));
  f->close();
  // Checked on disk as well as through the handle: a tail of the 9000 old bytes left behind would
  // show in the size.
  EXPECT_EQ(fs::file_size(p), shorter.size());
  EXPECT_EQ(read_encrypted_text(p, item_password).text, shorter);
  // The folder may hold nothing but the list itself, so a helper file left over from the rewrite
  // fails here.
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "Song.dat");
}

TEST_F(EncryptedFileTest, DeleteRangeReEnciphersTheTail) {
  const std::string text = pattern_text(6000, 3);
  const fs::path p = dir_ / "d.dat";
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, text));
  auto f = EncryptedFile::open(p, open_read_write, share_deny_none, item_password);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->seek(100));
  // Removes bytes 100 to 4099. The remaining 1900 move from block 1 down to position 100 in block
  // 0, where the keystream differs, so copying their enciphered bytes unchanged would make them
  // unreadable.
  ASSERT_TRUE(f->delete_range(4000));
  EXPECT_EQ(f->position(), 100);
  ASSERT_TRUE(f->seek(0));
  EXPECT_EQ(f->read_whole_text().text, text.substr(0, 100) + text.substr(4100));
  ASSERT_TRUE(f->seek(0));
  ASSERT_TRUE(f->delete_range(f->length()));
  EXPECT_EQ(f->length(), 0);
}

TEST_F(EncryptedFileTest, OpenModes) {
  const fs::path missing = dir_ / "missing.dat";
  for (int mode : {open_read, open_write, open_read_write})
    EXPECT_FALSE(EncryptedFile::open(missing, mode, 1, item_password)) << mode;
  // Out-of-range modes and share values are refused before anything is created. The share checks
  // use mode 6 because a valid open in that mode would create the file, which the exists check
  // below would reveal.
  EXPECT_FALSE(EncryptedFile::open(missing, 0, 1, item_password));
  EXPECT_FALSE(EncryptedFile::open(missing, 7, 1, item_password));
  EXPECT_FALSE(EncryptedFile::open(missing, 6, 0, item_password));
  EXPECT_FALSE(EncryptedFile::open(missing, 6, 5, item_password));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(EncryptedFile::open(dir_ / "no-folder" / "x.dat", 6, 1, item_password));

  // Mode 6 creates a missing list empty, and it reads as empty text.
  auto f = EncryptedFile::open(missing, open_read_write_keep, 1, item_password);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->length(), 0);
  const FileText t = f->read_whole_text();
  // An empty file and a missing one both give empty text; opened tells them apart, as the last
  // check of this test shows.
  EXPECT_TRUE(t.opened);
  EXPECT_EQ(t.text, "");
  EXPECT_FALSE(t.damaged);
  f->close();

  ASSERT_TRUE(rewrite_encrypted_text(missing, item_password, "abc"));
  {
    // The inner scopes close each handle before the next open, so no case depends on the sharing
    // rules.
    auto keep = EncryptedFile::open(missing, open_write_keep, 1, item_password);
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->length(), 3);
    char c;
    EXPECT_EQ(keep->read(&c, 1), -1);  // no read access
  }
  {
    auto ro = EncryptedFile::open(missing, open_read, 1, item_password);
    ASSERT_TRUE(ro);
    // Refused writes must also leave the content alone, which the read after this block confirms.
    EXPECT_FALSE(ro->write_text("x"));
    EXPECT_FALSE(ro->rewrite_whole_text("x"));
  }
  EXPECT_EQ(read_encrypted_text(missing, item_password).text, "abc");
  {
    auto trunc = EncryptedFile::open(missing, open_create, 1, item_password);
    ASSERT_TRUE(trunc);
    EXPECT_EQ(trunc->length(), 0);
  }
  const FileText none = read_encrypted_text(dir_ / "other.dat", item_password);
  EXPECT_FALSE(none.opened);
  EXPECT_EQ(none.text, "");
}

// A folder, a named pipe or a link in a data file's or a list's place is refused at once in
// every mode and read as a missing file: nothing is created where a link points.
TEST_F(EncryptedFileTest, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  const fs::path file = dir_ / "Sitemap.dat";
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    // symlink_status looks at the link itself, so the later comparison notices a link that was
    // replaced by a regular file.
    const auto planted = fs::symlink_status(file).type();
    // Opening a named pipe normally waits for the other end, so the calls run under a time limit
    // and a blocking open is reported as a failure.
    const bool in_time = finishes_within(std::chrono::seconds(20), file, [&] {
      const FileText read = read_encrypted_text(file, item_password);
      EXPECT_FALSE(read.opened);
      EXPECT_EQ(read.text, "");
      for (int mode : {open_read, open_write, open_read_write})
        EXPECT_FALSE(EncryptedFile::open(file, mode, share_deny_none, item_password)) << mode;
      // These modes may create a file, so they could replace what was planted or create a link's
      // target; the type is compared again afterwards.
      for (int mode : {open_create, open_write_keep, open_read_write_keep})
        EXPECT_FALSE(EncryptedFile::open(file, mode, share_deny_none, item_password)) << mode;
      EXPECT_FALSE(rewrite_encrypted_text(file, item_password, "x"));
    });
    EXPECT_TRUE(in_time) << "an open hung";
    EXPECT_EQ(fs::symlink_status(file).type(), planted);
  }
  EXPECT_FALSE(fs::exists(dir_ / "Sitemap.dat.nowhere"));
}

// A link to a list is refused as well: a rewrite neither replaces the link nor writes the
// file it names. The folders on the way may be links.
TEST_F(EncryptedFileTest, ALinkToARegularFileIsRefusedAndLeftAsItIs) {
  const fs::path target = dir_ / "elsewhere.dat";
  ASSERT_TRUE(rewrite_encrypted_text(target, item_password, "keep"));
  const fs::path link = dir_ / "Recently-Song.dat";
  fs::create_symlink(target, link);
  for (int mode :
       {open_read, open_write, open_read_write, open_create, open_write_keep, open_read_write_keep})
    EXPECT_FALSE(EncryptedFile::open(link, mode, share_deny_none, item_password)) << mode;
  EXPECT_FALSE(rewrite_encrypted_text(link, item_password, "x"));
  EXPECT_FALSE(read_encrypted_text(link, item_password).opened);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_encrypted_text(target, item_password).text, "keep");

  const fs::path folder_link = dir_ / "linked-folder";
  // This link leads back to the test folder, so the path below reaches the same regular file
  // through a linked folder. Only a link in the last part of the path is refused.
  fs::create_directory_symlink(dir_, folder_link);
  EXPECT_EQ(read_encrypted_text(folder_link / "elsewhere.dat", item_password).text, "keep");
}

TEST_F(EncryptedFileTest, ShareModes) {
  const fs::path p = dir_ / "weather.dat";
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, "x"));
  struct Case {
    int first_mode, first_share, second_mode, second_share;
    bool second_opens;
  };
  // The check works both ways: the new handle's access must be allowed by the first one's share
  // mode, and its own share mode must allow the access the first already has. So a reader that
  // denies writing is refused while a writer is open, yet a writer that denies writing may join a
  // reader.
  const Case cases[] = {
      {open_read, share_deny_none, open_read_write, share_deny_none, true},
      {open_read_write_keep, share_deny_write, open_read, share_deny_none, true},
      {open_read_write_keep, share_deny_write, open_read_write_keep, share_deny_write, false},
      {open_read, share_deny_none, open_read_write_keep, share_deny_write, true},
      {open_read_write, share_deny_none, open_read, share_deny_write, false},
      {open_read, share_deny_read, open_read, share_deny_none, false},
      {open_write, share_deny_read, open_write, share_deny_none, true},
      {open_read, share_exclusive, open_write, share_deny_none, false},
      {open_read, share_deny_none, open_read, share_exclusive, false},
  };
  // Both handles end with each pass, so their claims on the file do not carry over into the next
  // case.
  for (const auto& c : cases) {
    auto first = EncryptedFile::open(p, c.first_mode, c.first_share, item_password);
    ASSERT_TRUE(first);
    // The same file under another spelling of its path is the same file.
    auto second = EncryptedFile::open(dir_ / "." / "weather.dat", c.second_mode, c.second_share,
                                      item_password);
    EXPECT_EQ(static_cast<bool>(second), c.second_opens)
        << c.first_mode << "/" << c.first_share << " then " << c.second_mode << "/"
        << c.second_share;
  }
  // Closing releases the file.
  auto excl = EncryptedFile::open(p, open_read, share_exclusive, item_password);
  ASSERT_TRUE(excl);
  // The object stays alive until the test ends, so the open below succeeds only if close itself
  // gives up the exclusive claim.
  excl->close();
  EXPECT_TRUE(EncryptedFile::open(p, open_read, share_deny_none, item_password));
}

TEST_F(EncryptedFileTest, RewriteIsSeenByOtherHandles) {
  const fs::path p = dir_ / "r.dat";
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, "old text"));
  auto reader = EncryptedFile::open(p, open_read, share_deny_none, item_password);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, "new"));
  // The reader was opened before the rewrite, so it must not stay tied to the old contents or to
  // their length of eight bytes.
  EXPECT_EQ(reader->read_whole_text().text, "new");
}

TEST_F(EncryptedFileTest, TerminatorsCutTheText) {
  struct Case {
    std::string plain;
    std::string text;
    bool damaged;
  };
  // The first literal is split because d, e and f are hex digits and would join the \x1a escape.
  // Strings with a zero byte give their length, since the constructor would otherwise stop at the
  // zero.
  const Case cases[] = {
      {"abc\x1a"
       "def",
       "abc", true},
      {"abc\x1a", "abc", false},  // a closing end-of-file mark is no damage
      {std::string("ab\0cd", 5), "ab", true},
      {"\xb0\x1a"
       "x",
       "\xb0\x1a"
       "x",
       false},  // lead byte takes the next non-zero byte
      // An end-of-file mark is the second byte of a character after an odd run of lead
      // bytes only.
      {"\xb0\xb0\x1a"
       "x",
       "\xb0\xb0", true},
      {"\xb0\xb0\xb0\x1a"
       "x\x1a",
       "\xb0\xb0\xb0\x1a"
       "x",
       false},
      {"a\xb0\x1a\xb0\x1a\x1a", "a\xb0\x1a\xb0\x1a", false},
      // A character cut in half is dropped.
      {std::string("\xb0\0x", 3), "", true},
      {std::string("ab\xb0\0", 4), "ab", true},
      {"abc\xb0", "abc", true},
      {"", "", false},
  };
  const fs::path p = dir_ / "t.dat";
  for (const auto& c : cases) {
    // The rewrite stores every byte, including those after a terminator; the cut and the damaged
    // flag come from reading.
    ASSERT_TRUE(rewrite_encrypted_text(p, item_password, c.plain));
    const FileText t = read_encrypted_text(p, item_password);
    EXPECT_EQ(t.text, c.text) << hex(c.plain);
    EXPECT_EQ(t.damaged, c.damaged) << hex(c.plain);
  }
}

TEST_F(EncryptedFileTest, TruncatedAndFlippedFilesReadWhatIsThere) {
  const std::string text = pattern_text(5000, 9);
  const fs::path p = dir_ / "damaged.dat";
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, text));
  const std::string good = raw_bytes(p);

  // Truncated inside the second block: the rest still deciphers by position.
  put_raw_bytes(p, good.substr(0, 4500));
  EXPECT_EQ(read_encrypted_text(p, item_password).text, text.substr(0, 4500));

  // One flipped byte changes that byte only.
  std::string flipped = good;
  // XOR carries a flipped cipher bit to the same bit of the plain byte. A capital letter with bit
  // 0x04 changed stays between 0x40 and 0x5f, so it cannot become a terminator and cut the text.
  flipped[4200] = static_cast<char>(flipped[4200] ^ 0x04);
  put_raw_bytes(p, flipped);
  std::string expected = text;
  expected[4200] = static_cast<char>(expected[4200] ^ 0x04);
  EXPECT_EQ(read_encrypted_text(p, item_password).text, expected);

  // A byte damaged into a terminator cuts the text and says so.
  std::string zeroed = good;
  // The stored byte is plain XOR keystream. XORing it with the plain byte leaves the bare
  // keystream, which deciphers to zero.
  zeroed[300] = static_cast<char>(zeroed[300] ^ text[300]);
  put_raw_bytes(p, zeroed);
  const FileText cut = read_encrypted_text(p, item_password);
  EXPECT_EQ(cut.text, text.substr(0, 300));
  EXPECT_TRUE(cut.damaged);

  // A wrong password reads other bytes without an error, and never crashes.
  put_raw_bytes(p, good);
  const FileText wrong = read_encrypted_text(p, "Crystal Dove372PaleGreenRiver64Song");
  EXPECT_NE(wrong.text, text);
  // The length has just an upper bound because a wrongly deciphered byte may be a terminator and
  // cut the text anywhere.
  EXPECT_LE(wrong.text.size(), text.size());
}

// A writer killed in the middle of a rewrite leaves the old file whole.
TEST_F(EncryptedFileTest, KilledRewriteLeavesOldFileWhole) {
  const fs::path p = dir_ / "Recently-Song.dat";
  // The two texts differ in length and content, 3 MiB and 2 MiB, so a mixture of them equals
  // neither. Their size makes it likely that the kill lands inside a rewrite.
  const std::string a = pattern_text(3 << 20, 11);
  const std::string b = pattern_text(2 << 20, 12);
  ASSERT_TRUE(rewrite_encrypted_text(p, item_password, a));
  for (int round = 0; round < 3; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no exit, so the child cannot return into the test framework and run the
      // parent's remaining tests or clean-up.
      for (int k = 0;; ++k) rewrite_encrypted_text(p, item_password, k % 2 ? a : b);
    }
    // The waits are 40, 77 and 114 ms, so the kill falls at a different point in each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * round));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting until the child is gone makes sure that no writer is still active when the file is
    // read, and leaves no zombie process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = read_encrypted_text(p, item_password).text;
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace
