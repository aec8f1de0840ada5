/*
 * Checks that a file is accepted as a shared library only when it is complete, and that the check
 * and the loader agree. One test writes damaged variants of a real library into a temporary
 * folder, then tries to verify and open each; the intact copy must also load and answer a call.
 * The other puts things that are not regular files at a library's path and requires a refusal
 * within a time limit.
 */
#include "platform/library/library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/core/temp_folder.h"
#include "tests/support/elf_cut.h"
#include "tests/support/file_kinds.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller opens it.
void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SharedLibrary, OnlyWholeSharedObjectsAreLoaded) {
  TempFolder folder;
  const std::string whole = file_bytes(TINY_LIBRARY);
  // A missing library reads as an empty string and stops here; the size also makes the cuts at
  // 4097, 64 and 20 bytes real truncations.
  ASSERT_GT(whole.size(), 65536u);
  const std::string cut = cut_in_last_loadable_segment(whole);
  ASSERT_FALSE(cut.empty());
  // In the 32-bit row only byte 4 changes, the ELF class, where 1 means 32-bit; the length stays
  // whole, so size alone cannot reject it.
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"the whole file", whole, true},
      // An interrupted copy: the data segment is only partly there.
      {"cut in its last segment", cut, false},
      {"cut one byte into its segments", whole.substr(0, 4097), false},
      {"only the ELF header", whole.substr(0, 64), false},
      {"half the ELF header", whole.substr(0, 20), false},
      {"empty", "", false},
      {"text", "not a library\n", false},
      {"a 32-bit header", whole.substr(0, 4) + '\x01' + whole.substr(5), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new name for each case matters because the handle from the first is never closed, and the
    // loader can return an already loaded library for a path it knows.
    const fs::path file = folder.path() / ("lib" + std::to_string(n++) + ".so");
    write_bytes(file, c.bytes);
    EXPECT_EQ(platform::whole_shared_object(file), c.loads);
    void* handle = platform::open_library(file);
    EXPECT_EQ(handle != nullptr, c.loads);
    if (handle) {
      auto answer = reinterpret_cast<int (*)()>(dlsym(handle, "tiny_answer"));
      ASSERT_NE(answer, nullptr);
      EXPECT_EQ(answer(), 42);
    }
  }
  EXPECT_FALSE(platform::whole_shared_object(folder.path() / "missing.so"));
  EXPECT_EQ(platform::open_library(folder.path() / "missing.so"), nullptr);
  EXPECT_FALSE(platform::whole_shared_object(folder.path()));
}

// A folder or a named pipe at the library's name is refused at once, never waited on.
TEST(SharedLibrary, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  TempFolder folder;
  const fs::path file = folder.path() / "libquenvox.so";
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(file, kind));
    const bool in_time = finishes_within(std::chrono::seconds(20), file, [&] {
      EXPECT_FALSE(platform::whole_shared_object(file));
      EXPECT_EQ(platform::open_library(file), nullptr);
    });
    EXPECT_TRUE(in_time) << "the library check hung";
  }
}

}  // namespace
