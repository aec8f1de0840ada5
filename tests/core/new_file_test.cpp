// The program's own new files against links and stale files planted at their names, and
// the whole-file replace and append over real files.
#include "core/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/core/file_limits.h"
#include "tests/core/temp_folder.h"
#include "tests/support/file_kinds.h"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

fs::path temporary_of(const fs::path& file) {
  fs::path t = file;
  t += ".tmp" + std::to_string(::getpid());
  return t;
}

class NewFileTest : public testing::Test {
 protected:
  TempFolder folder;
  fs::path outside = folder.path() / "outside.txt";
};

TEST_F(NewFileTest, ALinkOrAStaleFileAtTheNameIsReplacedNeverFollowed) {
  write_bytes(outside, "keep");
  const fs::path name = folder.path() / "a.vkrd";
  const struct {
    const char* what;
    bool dangling;
  } cases[] = {{"link to a file", false}, {"dangling link", true}, {"stale file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(name);
    const fs::path target = c.dangling ? folder.path() / "nowhere" : outside;
    if (std::string_view(c.what) == "stale file")
      write_bytes(name, "old bytes of an earlier run");
    else
      fs::create_symlink(target, name);
    NewFile file = NewFile::create(name);
    ASSERT_TRUE(file.valid());
    EXPECT_TRUE(file.write_all("new"));
    EXPECT_TRUE(file.sync_and_close());
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(bytes_of(name), "new");
    EXPECT_EQ(bytes_of(outside), "keep");
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
  }
  // A folder at the name is no stale file.
  fs::create_directory(folder.path() / "dir");
  EXPECT_FALSE(NewFile::create(folder.path() / "dir").valid());
  EXPECT_TRUE(fs::is_directory(folder.path() / "dir"));
}

TEST_F(NewFileTest, AReplaceGoesThroughANewTemporaryFileAndLeavesNoneBehind) {
  const fs::path file = folder.path() / "a.txt";
  write_bytes(outside, "keep");
  write_bytes(file, "old");
  fs::create_symlink(outside, temporary_of(file));
  ASSERT_TRUE(replace_file_contents(file, "new text"));
  EXPECT_EQ(bytes_of(file), "new text");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(bytes_of(outside), "keep");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary_of(file))));

  // A folder that cannot hold the file (its parent is a file) stores nothing.
  EXPECT_FALSE(replace_file_contents(outside / "b.txt", "x"));
  // A write that fails midway leaves the old file whole and no temporary file.
  {
    FileSizeLimit limit(4);
    EXPECT_FALSE(replace_file_contents(file, "longer than four bytes"));
  }
  EXPECT_EQ(bytes_of(file), "new text");
  EXPECT_FALSE(fs::exists(temporary_of(file)));
}

// A read-only file is neither replaced nor appended to, by any writer (the superuser, whom
// permissions do not stop, included), and keeps its bytes and mode; a writable file keeps
// its mode across a replace.
TEST_F(NewFileTest, AReadOnlyFileIsNotReplacedAndAReplacedFileKeepsItsMode) {
  const fs::path file = folder.path() / "a.txt";
  write_bytes(file, "old;");
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file, read_only);
  EXPECT_FALSE(replace_file_contents(file, "new"));
  EXPECT_FALSE(append_file_contents(file, "more;", 4));
  EXPECT_EQ(bytes_of(file), "old;");
  EXPECT_EQ(fs::status(file).permissions(), read_only);
  EXPECT_FALSE(fs::exists(temporary_of(file)));

  const fs::perms private_mode =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(file, private_mode);
  ASSERT_TRUE(replace_file_contents(file, "new;"));
  EXPECT_EQ(bytes_of(file), "new;");
  EXPECT_EQ(fs::status(file).permissions(), private_mode);
  ASSERT_TRUE(append_file_contents(file, "more;", 4));
  EXPECT_EQ(bytes_of(file), "new;more;");
}

TEST_F(NewFileTest, AnAppendAddsTheBytesOrLeavesTheFileAsItWas) {
  const fs::path file = folder.path() / "book.txt";
  write_bytes(file, "one;");
  ASSERT_TRUE(append_file_contents(file, "two;", 4));
  EXPECT_EQ(bytes_of(file), "one;two;");
  {
    FileSizeLimit limit(12);
    EXPECT_FALSE(append_file_contents(file, "three is too long;", 8));
  }
  EXPECT_EQ(bytes_of(file), "one;two;");
  EXPECT_FALSE(append_file_contents(folder.path() / "missing.txt", "x", 0));
  EXPECT_FALSE(fs::exists(folder.path() / "missing.txt"));
  // Whatever else stands at the name is refused at once, as a missing file is.
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    const bool in_time = finishes_within(std::chrono::seconds(20), file,
                                         [&] { EXPECT_FALSE(append_file_contents(file, "x", 0)); });
    EXPECT_TRUE(in_time) << "the append hung";
    EXPECT_FALSE(fs::exists(folder.path() / "book.txt.nowhere"));
  }
}

// Only the file written before is appended to; whatever else stands at its name is left
// as it is, so that the caller writes the whole file anew.
TEST_F(NewFileTest, AnAppendReachesNoOtherFileThanTheOneWrittenBefore) {
  const fs::path file = folder.path() / "book.txt";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to a file", [&] { fs::create_symlink(outside, file); }},
      {"a dangling link", [&] { fs::create_symlink(folder.path() / "nowhere", file); }},
      {"a second name of a file", [&] { fs::create_hard_link(outside, file); }},
      {"a file of another size", [&] { write_bytes(file, "one;two;"); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    write_bytes(outside, "keep");
    c.make();
    EXPECT_FALSE(append_file_contents(file, "two;", 4));
    EXPECT_EQ(bytes_of(outside), "keep");
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
  }
  fs::remove(file);
}

}  // namespace
