/*
 * Checks how site settings in config.ini are listed, read, written and filled in when missing.
 * Tests that touch the file share a fixture that points the program folder at a temporary one, so
 * what one function writes is read back by the others from the same config.ini. Checks of the
 * table, the messages and the address rules work on strings alone. Many tests run a table of cases
 * through one setting, each pass replacing the value the last one stored.
 */
#include "core/site_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "core/paths.h"
#include "core/settings.h"
#include "temp_folder.h"

namespace {

// Binary mode keeps "\r\n" as two bytes, which the line-ending checks below rely on. A file that
// can't be opened gives an empty string, the same as an empty file.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The test framework builds a new fixture object for each test, so no test sees a config.ini left
// by another.
class SiteSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_program_folder(folder_.path()); }
  std::filesystem::path config() const { return folder_.path() / "config.ini"; }
  // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
  // the statement, before the test reads the file.
  void write_config(std::string_view text) const {
    std::ofstream(config(), std::ios::binary) << text;
  }
  TempFolder folder_;
};

TEST(SiteSettings, EachKeyIsNamedOnceWithItsSite) {
  // Holds section and lower-cased key pairs. The same key may appear in two sections, but
  // "News_QQ" and "news_qq" in one section would collide.
  std::set<std::pair<std::string, std::string>> seen;
  for (const SiteSetting* s : site_settings()) {
    EXPECT_TRUE(s->section == "hosts" || s->section == "netdisk" || s->section == "settings")
        << s->key;
    EXPECT_FALSE(s->key.empty());
    EXPECT_FALSE(s->site.empty()) << s->key;
    EXPECT_FALSE(s->serves.empty()) << s->key;
    // Keys compare without case in config.ini.
    std::string key(s->key);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a signed char can hold.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The second member of insert's result is false when the pair was already there, which is how
    // a duplicate row fails the test.
    EXPECT_TRUE(seen.insert({std::string(s->section), key}).second) << s->section << " " << s->key;
  }
  // The readers' names reach the table's rows.
  for (const SiteSetting* named : std::initializer_list<const SiteSetting*>{
           &site_setting::news_eastday, &site_setting::ipquery, &site_setting::wenkuuid,
           &site_setting::update}) {
    // The key is looked up as written, without lower-casing, so these named rows must be spelled
    // in lower case to be found.
    EXPECT_TRUE(seen.count({std::string(named->section), std::string(named->key)})) << named->key;
  }
  // Services are numbered from 1 and the number is also the key: service 3 is stored as "3=" under
  // [netdisk].
  for (int k = 1; k <= netdisk_service_count; ++k) {
    EXPECT_EQ(netdisk_service(k).section, "netdisk");
    EXPECT_EQ(netdisk_service(k).key, std::to_string(k));
    EXPECT_TRUE(seen.count({"netdisk", std::to_string(k)}));
  }
}

TEST(SiteSettings, TheUnsetMessageNamesTheSiteAndTheSetting) {
  EXPECT_EQ(unset_site_message(site_setting::news_eastday),
            "“东方网”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 news_eastday。");
  EXPECT_EQ(unset_site_message(netdisk_service(3)),
            "“网盘搜索”的站点地址尚未设置，请在 config.ini 的 [netdisk] 中填写 3。");
}

TEST_F(SiteSettingsTest, AHostSettingBecomesOneAddressWithOrWithoutItsScheme) {
  struct Case {
    std::string_view stored, address;
  } cases[] = {
      {"", ""},
      {"music.example.test", "http://music.example.test"},
      {"http://music.example.test", "http://music.example.test"},
      {"https://music.example.test/", "https://music.example.test"},
      {"music.example.test:8080//", "http://music.example.test:8080"},
      {"/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_address(c.stored), c.address) << c.stored;
    ASSERT_TRUE(write_config_value("hosts", "music1", c.stored));
    // The file keeps the text exactly as it was given. The scheme and slash rules apply only when
    // the value is read as a host.
    EXPECT_EQ(read_config_value("hosts", "music1"), c.stored);
    EXPECT_EQ(site_host(site_setting::music1).address(), c.address) << c.stored;
    // An unset host must give an empty address and not "/search" alone, so a caller can tell that
    // there is nothing to open.
    const std::string with_path = c.address.empty() ? "" : std::string(c.address) + "/search";
    EXPECT_EQ(site_address(site_setting::music1, "/search"), with_path) << c.stored;
  }
}

// What an empty setting leaves in an address is no host; a host written any way the
// settings allow is one, and its name is the same whichever way it was written.
TEST(SiteSettings, AnAddressNamesAHostOrNot) {
  struct Case {
    std::string_view address;
    bool host;
  } cases[] = {
      {"http://a.example/x", true},
      {"https://a.example:8080/x?q=1", true},
      {"a.example/x", true},
      {"a.example:8080", true},
      {"localhost:8080/x", true},
      {"127.0.0.1:80/x", true},
      {"http://user@a.example/x", true},
      {"http://[::1]:80/x", true},
      {"http://intranet/x", true},
      {"intranet/x", true},
      {"album?page=1", false},
      {"", false},
      {"/x/y.html", false},
      {"?id=1", false},
      {"http:///x", false},
      {"https://", false},
      {":8080/x", false},
      {"&top_time=20260101", false},
      {"zuopinjianjie", false},
      {"/search?u=http://a.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(address_has_host(c.address), c.host) << c.address;
  for (std::string_view value : {"https://m.example", "m.example/", "http://m.example//"})
    EXPECT_EQ(host_name(value), "m.example") << value;
  // The port is part of the name; only the scheme and trailing slashes are dropped.
  EXPECT_EQ(host_name("m.example:8080"), "m.example:8080");
  EXPECT_EQ(host_name(""), "");
}

// A net-disk line is a name, "，" and a host read by the host rule; a line without a name
// or a host offers no service.
TEST_F(SiteSettingsTest, ANetDiskServiceIsItsNameAndItsHostByTheRule) {
  struct Case {
    std::string_view line;
    std::optional<std::pair<std::string_view, std::string_view>> service;  // name, address
  } cases[] = {
      {"微盘，vdisk.example", {{"微盘", "http://vdisk.example"}}},
      {"微盘，http://vdisk.example/", {{"微盘", "http://vdisk.example"}}},
      {"百度，https://pan.example:8443/", {{"百度", "https://pan.example:8443"}}},
      {"甲，乙，pan.example", {{"甲，乙", "http://pan.example"}}},
      {"", std::nullopt},
      {"vdisk.example", std::nullopt},
      {"，vdisk.example", std::nullopt},
      {"微盘，", std::nullopt},
  };
  // The line is cut at its last "，", so "甲，乙，pan.example" gives the name "甲，乙" and the host
  // "pan.example".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    ASSERT_TRUE(write_site_setting(netdisk_service(2), c.line));
    const std::optional<NetdiskService> read = read_netdisk_service(2);
    ASSERT_EQ(read.has_value(), c.service.has_value());
    // The assertion above has shown that both sides are filled or both are empty, so past this
    // line c.service can be dereferenced too.
    if (!read) continue;
    EXPECT_EQ(read->name, c.service->first);
    EXPECT_EQ(read->host.address(), c.service->second);
  }
}

// Written with or without a scheme, a port or trailing slashes, a host setting is one
// value: one address, one name, and the same value whichever way it was written.
TEST_F(SiteSettingsTest, AHostSettingIsOneValueInEveryWrittenForm) {
  for (std::string_view form :
       {"h.example", "http://h.example", "http://h.example/", "HTTP://h.example//", "h.example/"}) {
    SCOPED_TRACE(std::string(form));
    ASSERT_TRUE(write_site_setting(site_setting::horoscope, form));
    const SiteHost host = site_host(site_setting::horoscope);
    EXPECT_EQ(host.name(), "h.example");
    EXPECT_EQ(host + "/a",
              (form.starts_with("HTTP") ? "HTTP://h.example/a" : "http://h.example/a"));
    EXPECT_EQ("x" + host, "x" + host.address());
  }
  ASSERT_TRUE(write_site_setting(site_setting::horoscope, "https://h.example:8080/"));
  EXPECT_EQ(site_host(site_setting::horoscope).address(), "https://h.example:8080");
  EXPECT_EQ(site_host(site_setting::horoscope).name(), "h.example:8080");
  ASSERT_TRUE(write_site_setting(site_setting::horoscope, ""));
  EXPECT_TRUE(site_host(site_setting::horoscope).empty());
  // Joining a path to an empty host still yields the path, whereas site_address yields nothing.
  // Code that joins by hand has to check empty() first.
  EXPECT_EQ(site_host(site_setting::horoscope) + "/a", "/a");
  EXPECT_EQ(site_address(site_setting::horoscope, "/a"), "");
  // The text settings are read as they stand.
  ASSERT_TRUE(write_site_setting(site_setting::wenkuuid, "ABC/"));
  EXPECT_EQ(read_site_text(site_setting::wenkuuid), "ABC/");
}

TEST_F(SiteSettingsTest, MissingSiteKeysAreAddedEmptyAndPresentValuesStay) {
  write_config(
      "[settings]\r\nAP=1\r\n\r\n[HOSTS]\r\nNews_Eastday=http://east.example.test\r\n"
      "music1=\r\n\r\n[tts]\r\nspeed=52\r\n");
  ASSERT_TRUE(add_missing_site_settings());
  const std::string text = file_text(config());
  EXPECT_EQ(read_config_value("hosts", "news_eastday"), "http://east.example.test");
  EXPECT_EQ(read_config_value("settings", "AP"), "1");
  EXPECT_EQ(read_config_value("tts", "speed"), "52");
  // The section keeps its place and its present keys once; the new keys follow them.
  EXPECT_NE(text.find("[HOSTS]\r\nNews_Eastday=http://east.example.test\r\nmusic1=\r\nnews_qq="),
            std::string::npos)
      << text;
  // This search is case-sensitive while config.ini keys are not. The existing line is spelled
  // "News_Eastday=", so a lower-case hit would mean the key was added a second time. The "[hosts]"
  // check below works the same way.
  EXPECT_EQ(text.find("news_eastday="), std::string::npos);
  EXPECT_EQ(text.find("[hosts]"), std::string::npos);
  EXPECT_NE(text.find("\r\n[tts]\r\nspeed=52\r\n"), std::string::npos);
  EXPECT_NE(text.find("[netdisk]\r\n1=\r\n2=\r\n"), std::string::npos);
  // Identifiers with a default of their own are not written.
  EXPECT_EQ(text.find("wenkuuid"), std::string::npos);
  for (const SiteSetting* s : site_settings()) {
    if (s->section == "settings" || s == &site_setting::news_eastday) continue;
    // The leading line break ties the match to a whole line. Without it, the key "1" would be
    // found inside "music1=".
    const std::string line = "\r\n" + std::string(s->key) + "=\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << s->key;
  }

  // A file that lacks none of them is left as it is.
  struct stat before {};
  ASSERT_EQ(::stat(config().c_str(), &before), 0);
  ASSERT_TRUE(add_missing_site_settings());
  struct stat after {};
  ASSERT_EQ(::stat(config().c_str(), &after), 0);
  // An unchanged inode shows that the file wasn't swapped for a new one, which equal text alone
  // couldn't show.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(file_text(config()), text);
}

TEST_F(SiteSettingsTest, ANewSettingsFileGetsBothSections) {
  ASSERT_TRUE(add_missing_site_settings());
  const std::string text = file_text(config());
  // No config.ini exists before the call, so [hosts] has to start at the first byte with no blank
  // line before it.
  EXPECT_TRUE(text.starts_with("[hosts]\r\nnews_qq=\r\n")) << text.substr(0, 40);
  EXPECT_NE(text.find("\r\n[netdisk]\r\n1=\r\n"), std::string::npos);
}

TEST_F(SiteSettingsTest, AReadOnlySettingsFileIsReportedAndUnchanged) {
  write_config("[settings]\r\nAP=1\r\n");
  ::chmod(config().c_str(), 0444);
  // Only the file is read-only. Its folder is still writable, so putting a new file in its place
  // would be possible, and the call must refuse that as well.
  EXPECT_FALSE(add_missing_site_settings());
  EXPECT_EQ(file_text(config()), "[settings]\r\nAP=1\r\n");
}

}  // namespace
