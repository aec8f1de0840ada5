/*
 * Exercises the conversion of UTF-8 data sources to GBK text with CRLF line ends, and back. Most
 * tests feed small strings straight to the packing functions and look at the text or the error
 * that comes out. The last one opens a file packed earlier by the build, so it needs the build's
 * program folder to be filled first.
 */
#include "tools/datapack/datapack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/encrypted_file.h"

namespace fs = std::filesystem;

namespace {

// Data sources are UTF-8; narrow literals here are GBK.
std::string utf8(std::u8string_view s) {
  return std::string(s.begin(), s.end());
}

TEST(DataPack, KindWordsByFileName) {
  EXPECT_EQ(data_kind_word("Item"), "Item");
  EXPECT_EQ(data_kind_word("item"), "Item");
  EXPECT_EQ(data_kind_word("Sitemap"), "Website");
  EXPECT_EQ(data_kind_word("YY"), "Chat");
  EXPECT_EQ(data_kind_word("weather"), "Weather");
  EXPECT_FALSE(data_kind_word("Unknown"));
}

TEST(DataPack, PacksUtf8ToGbkWithCrLf) {
  // A byte order mark, a bare LF and a CRLF in one source: the mark goes, and both line ends
  // become one CRLF. Unpacking gives LF alone, so the round trip does not restore these bytes.
  const std::string source = utf8(u8"\uFEFF<‘5’{1}[a]()>\n新歌榜，http://m/new\r\n</‘5’{1}[a]()>");
  const PackedText p = pack_data_text(source);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.gbk, "<‘5’{1}[a]()>\r\n新歌榜，http://m/new\r\n</‘5’{1}[a]()>");
  EXPECT_EQ(unpack_data_text(p.gbk), utf8(u8"<‘5’{1}[a]()>\n新歌榜，http://m/new\n</‘5’{1}[a]()>"));
}

TEST(DataPack, RefusesWhatCannotBeShipped) {
  const char* bad[] = {"ok\n\xF0\x9F\x98\x80\n", "ok\n\xC3(\n",
                       "a\x1a"
                       "b",
                       "a\n\n\xff"};
  const char* line[] = {"line 2", "line 2", "line 1", "line 3"};
  for (size_t k = 0; k < std::size(bad); ++k) {
    const PackedText p = pack_data_text(bad[k]);
    EXPECT_EQ(p.error.rfind(line[k], 0), 0u) << p.error;
  }
}

// The build packs data/Item.txt into the program folder.
TEST(DataPack, BuildShipsTheStaticMenuFile) {
  const fs::path item = fs::path(TESSARIN_PROGRAM_DIR) / "appdata" / "Item.dat";
  ASSERT_TRUE(fs::exists(item));
  const FileText t = read_encrypted_text(item, data_password("Item"));
  EXPECT_FALSE(t.damaged);
  EXPECT_NE(t.text.find("<‘10’{1}[diqu]()>\r\n所有地区\r\n"), std::string::npos);
  EXPECT_NE(t.text.find("</‘10’{1}[diqu]()>\r\n"), std::string::npos);
}

}  // namespace
