// Unpacking update packages: what a good package puts where, and a corpus of hostile and
// broken packages that must change nothing, inside the program folder or outside it.
#include "updater/package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "tests/core/temp_folder.h"
#include "tests/support/file_kinds.h"
#include "tests/updater/zip_maker.h"

namespace {

namespace fs = std::filesystem;

// Every file, folder and link under a folder, with file contents and link targets.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  // The iterator does not go into linked folders by default, so what lies behind a link is
  // recorded only where it really is.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    // Links have to be asked for first: is_directory() follows a link, so one to a folder would
    // pass for a folder and its target would be lost.
    if (it->is_symlink())
      out[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      out[name] = "<folder>";
    else
      out[name] = read_bytes(it->path());
  }
  return out;
}

// The permissions with the set-id and sticky bits, but without the file type. lstat looks at a
// link itself, not at its target. When nothing is there the zeroed struct gives 0.
mode_t mode_of(const fs::path& file) {
  struct stat info {};
  ::lstat(file.c_str(), &info);
  return info.st_mode & 07777;
}

// The program folder, a neighbour that must stay untouched and the archive share one temporary
// folder, so a snapshot of that folder also shows a file that escaped from the program folder.
// temp is declared first because the paths after it are built from it.
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    write_bytes(program / "tessarin", "old program");
    write_bytes(program / "appdata" / "Item.dat", "old data");
    write_bytes(outside / "keep.txt", "outside");
  }

  // Packs the entries and unpacks them over the program folder. The progress values are added to
  // reports, which is not cleared between calls.
  bool unpack(const std::vector<ZipEntry>& entries) {
    write_zip(archive, entries);
    return extract_package(archive, program, [this](int p) { reports.push_back(p); });
  }

  TempFolder temp;
  const fs::path program = temp.path() / "program";
  const fs::path outside = temp.path() / "outside";
  const fs::path archive = temp.path() / "updatepackage.zip";
  std::vector<int> reports;
};

TEST_F(Package, AGoodPackageReplacesFilesAndCreatesFolders) {
  ASSERT_TRUE(unpack({{"tessarin", "new program", 0100755},
                      {"sound/", "", std::nullopt, true},
                      {"sound/clock/1.wav", "tick"},
                      {"appdata/new.dat", "new data"}}));
  EXPECT_EQ(read_bytes(program / "tessarin"), "new program");
  EXPECT_EQ(mode_of(program / "tessarin"), 0755u);
  EXPECT_EQ(read_bytes(program / "sound" / "clock" / "1.wav"), "tick");
  EXPECT_EQ(read_bytes(program / "appdata" / "new.dat"), "new data");
  // A file the package does not mention stays as it was.
  EXPECT_EQ(read_bytes(program / "appdata" / "Item.dat"), "old data");
  // Entries done before each one x 100 / 4, then 100; no staging folder is left.
  EXPECT_EQ(reports, (std::vector<int>{0, 25, 50, 75, 100}));
  // A name that begins with .update would be a leftover of the unpacking.
  for (const auto& entry : fs::directory_iterator(program))
    EXPECT_NE(entry.path().filename().string().rfind(".update", 0), 0u) << entry.path();
}

TEST_F(Package, ExistingFilesAreReplacedWhateverTheirCaseAndPermissions) {
  fs::permissions(program / "appdata" / "Item.dat", fs::perms::owner_read);
  ::chmod((program / "tessarin").c_str(), 0555);
  // The names differ from those on disk in case, and one uses a backslash. Both must still find
  // the existing files, or a second AppData folder would appear beside appdata on a case-sensitive
  // file system.
  ASSERT_TRUE(unpack({{"AppData\\ITEM.dat", "new data"}, {"Tessarin", "new program"}}));
  EXPECT_EQ(read_bytes(program / "appdata" / "Item.dat"), "new data");
  EXPECT_FALSE(fs::exists(program / "AppData"));
  // An archive from Windows has no modes: the replaced file's stay, made writable.
  EXPECT_EQ(read_bytes(program / "tessarin"), "new program");
  // Only the owner's write bit is added to the old mode: 0555 becomes 0755, and 0400 becomes 0600.
  EXPECT_EQ(mode_of(program / "tessarin"), 0755u);
  EXPECT_EQ(mode_of(program / "appdata" / "Item.dat"), 0600u);
}

TEST_F(Package, NamesBecomeUtf8FileNamesAndModesAreTamed) {
  // The same Chinese name comes once in GBK and once in UTF-8 marked as such, and both must end as
  // UTF-8 on disk. 0106777 is a regular file with both set-id bits and full access for everybody.
  // A name given twice is unpacked twice, so the later entry wins.
  ASSERT_TRUE(unpack({{"说明.txt", "gbk name"},
                      {"\xE8\xAF\xB4\xE6\x98\x8E"
                       "2.txt",
                       "utf-8 name", std::nullopt, false, true},
                      {"tool", "x", 0106777},
                      {"twice", "first"},
                      {"twice", "second"}}));
  EXPECT_EQ(read_bytes(program / "\xE8\xAF\xB4\xE6\x98\x8E.txt"), "gbk name");
  EXPECT_EQ(read_bytes(program / "\xE8\xAF\xB4\xE6\x98\x8E"
                                 "2.txt"),
            "utf-8 name");
  EXPECT_EQ(mode_of(program / "tool"), 0755u);  // no set-id bit, nobody else may write
  EXPECT_EQ(read_bytes(program / "twice"), "second");
}

// Most cases put a good entry before the bad one. A package refused halfway must therefore leave
// the old tessarin in place too, so nothing may be replaced before the whole package has been
// checked.
TEST_F(Package, HostileAndBrokenPackagesChangeNothing) {
  // An absolute path inside the temporary folder, so that a file written there would show up in
  // the snapshot.
  const std::string absolute = (temp.path() / "abs" / "x").string();
  const ZipEntry good = {"tessarin", "new program", 0100755};
  std::string valid =
      zip_bytes(temp.path() / "scratch.zip",
                {good, {"appdata/Item.dat", std::string(4000, 'n'), {}, false, false, true}});
  std::string spoiled = valid;
  // One byte of the file's data is changed while names and sizes stay right, so only the checksum
  // can tell. The search needs the 4000 bytes to stand uncompressed in the archive.
  spoiled[spoiled.find(std::string(4000, 'n')) + 100] = 'x';
  // No entries, behind a local header as a package begins, so that only the count tells.
  const std::string empty =
      "PK\x03\x04" + std::string(26, '\0') + zip_bytes(temp.path() / "scratch.zip", {});
  // Made before the snapshot is taken, so the link itself belongs to the expected state.
  fs::create_symlink(outside, program / "linked");
  // minizip's writer takes the name as a C string: the zero byte goes in afterwards, in the
  // local header and in the central directory alike.
  auto with_zero_byte = [&](bool utf8_name) {
    std::string bytes = zip_bytes(temp.path() / "scratch.zip",
                                  {good, {"okZevil.txt", "bad", {}, false, utf8_name}});
    // Each pass overwrites the Z, so the search no longer finds that place and the loop ends. The
    // length stays the same, which keeps the offsets in the archive right. Read as a C string, the
    // name would now be just "ok".
    for (size_t at = bytes.find("okZevil"); at != std::string::npos; at = bytes.find("okZevil"))
      bytes[at + 2] = '\0';
    return bytes;
  };

  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;  // when no raw bytes are given
    std::string raw;
  } cases[] = {
      {"parent folder", {good, {"../x", "bad"}}, {}},
      {"parent inside a path", {good, {"appdata/../../x", "bad"}}, {}},
      {"backslash parent", {good, {"..\\x", "bad"}}, {}},
      {"backslash parent inside a path", {good, {"appdata\\..\\..\\x", "bad"}}, {}},
      {"absolute path", {good, {absolute, "bad"}}, {}},
      {"root backslash", {good, {"\\x", "bad"}}, {}},
      {"drive letter", {good, {"C:\\x", "bad"}}, {}},
      {"drive-relative", {good, {"c:x", "bad"}}, {}},
      {"symbolic link", {good, {"link", outside.string(), 0120777}}, {}},
      {"symbolic link, then a file through it",
       {good, {"link", "../outside", 0120777}, {"link/x", "bad"}},
       {}},
      {"through an existing link out of the folder", {good, {"linked/x", "bad"}}, {}},
      {"a file over a folder", {good, {"appdata", "bad"}}, {}},
      {"a folder over a file", {{"tessarin/", "", std::nullopt, true}}, {}},
      {"zero entries", {}, empty},
      {"not a ZIP", {}, "<html>404 Not Found</html>"},
      {"truncated", {}, valid.substr(0, valid.size() / 2)},
      {"end of the central directory cut", {}, valid.substr(0, valid.size() - 10)},
      {"spoiled data", {}, spoiled},
      {"empty file", {}, std::string("")},
      {"a zero byte in the name", {}, with_zero_byte(false)},
      {"a zero byte in a UTF-8 name", {}, with_zero_byte(true)},
  };
  // Taken once all the cases' bytes have been built and while no archive is there, so each round
  // must come back to exactly this state.
  const auto before = snapshot(temp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.entries.empty())
      write_bytes(archive, c.raw);
    else
      write_zip(archive, c.entries);
    EXPECT_FALSE(extract_package(archive, program));
    // The archive lies inside the folder being compared, so it has to go before the snapshot.
    fs::remove(archive);
    EXPECT_EQ(snapshot(temp.path()), before);
    // The places where the bad names would have landed: appdata/../../x, for one, leads from the
    // program folder to x beside it, and a name cut at its zero byte would give ok.
    EXPECT_FALSE(fs::exists(temp.path() / "x"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(program / "ok"));
  }
}

TEST_F(Package, MissingArgumentsOrArchiveFail) {
  // An empty path for either argument is a failure, not the current folder.
  EXPECT_FALSE(extract_package({}, program));
  EXPECT_FALSE(extract_package(archive, {}));
  EXPECT_FALSE(extract_package(archive, program));  // no such file
  const auto before = snapshot(temp.path());
  for (FileKind kind : kAllFileKinds) {
    SCOPED_TRACE(file_kind_name(kind));
    ASSERT_TRUE(plant_file_kind(archive, kind));
    // The time limit turns an open or a read that would wait forever on an unusual kind of file
    // into a failed test.
    EXPECT_TRUE(finishes_within(std::chrono::seconds(20), archive,
                                [&] { EXPECT_FALSE(extract_package(archive, program)); }));
    // remove_all also clears away a folder with contents, should that be the kind planted.
    fs::remove_all(archive);
    EXPECT_EQ(snapshot(temp.path()), before);
  }
  write_zip(archive, {{"a.txt", "a"}});
  // The target is created when missing.
  EXPECT_TRUE(extract_package(archive, temp.path() / "new" / "folder"));
  EXPECT_EQ(read_bytes(temp.path() / "new" / "folder" / "a.txt"), "a");
}

}  // namespace
