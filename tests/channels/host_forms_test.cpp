// The reference channel's addresses come from the one host rule: a host setting written
// with a scheme keeps it, one with a port keeps the port, and a trailing "/" gives no
// doubled slash. Each reader is reached through the channel as a row or a search reaches
// it: what it fetches, the rows it writes, or what it opens in the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "channels/table/channel_table.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/url.h"
#include "platform/inet/inet.h"
#include "platform/ui/ui.h"
#include "tests/channels/setting_host.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

namespace fs = std::filesystem;
using tessarin::test::FixtureServer;

// How every host setting is written, and the address the rule must make of it.
struct Form {
  const char* name;
  std::string (*value)(const std::string& host);
  std::string (*base)(const std::string& host);
  int port;  // the port the host is reached on
  bool secure;
};
constexpr int other_port = 8081;
const Form forms[] = {
    {"scheme", [](const std::string& h) { return "https://" + h; },
     [](const std::string& h) { return "https://" + h; }, 443, true},
    {"port", [](const std::string& h) { return h + ":" + std::to_string(other_port); },
     [](const std::string& h) { return "http://" + h + ":" + std::to_string(other_port); },
     other_port, false},
    {"slash", [](const std::string& h) { return "http://" + h + "/"; },
     [](const std::string& h) { return "http://" + h; }, 80, false},
};

// One reader: the entry that reaches it, the setting its address comes from, and where the
// address shows: the request it makes, a row it writes or the browser.
struct Reader {
  const char* name;
  std::string entry;
  const SiteSetting* setting;
  enum class Shows { request, row, browser } shows;
  std::string path;  // the path the address goes on with
};
const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"answers", "‘9’{2}[step8](5)/question/5.html", &site_setting::zhidao, Reader::Shows::request,
       "/question/5.html"},
      {"dictionary", "{15}[step8]()q=abc&status=1", &site_setting::dictionary,
       Reader::Shows::request, "/"},
      {"translation", "{16}[step8]()text=abc&sl=en&tl=zh-CN", &site_setting::translation,
       Reader::Shows::request, "/"},
      {"weather", "‘9’$111${19}[step8]()http://w.example/weather/101190404.shtml",
       &site_setting::weatherapi, Reader::Shows::request, "/api/weatherquery/querys"},
      {"stock quote", "{25}[step8](hangqing)600000", &site_setting::stockquote,
       Reader::Shows::request, "/q=sh600000"},
      {"stock codes", "{25}[souzimu]()pf", &site_setting::stocksuggest, Reader::Shows::request,
       "/SuggestData/Default.aspx"},
      {"parcel", "{5}[step2]()&com=shunfeng&nu=123", &site_setting::express, Reader::Shows::request,
       "/"},
      {"software", "{17}[step1]()", &site_setting::software, Reader::Shows::row, "/new/0_1.html"},
      {"encyclopedia home", "{1}[step206]()", &site_setting::baike, Reader::Shows::browser, "/"},
      {"how-to home", "{4}[step206]()", &site_setting::jingyan, Reader::Shows::browser, "/"},
      {"documents home", "{3}[step206]()", &site_setting::wenkudesktop, Reader::Shows::browser,
       "/"},
  };
  return all;
}

class HostFormsTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    fs::copy(fs::path(TESSARIN_PROGRAM_DIR) / "appdata", folder.path() / "appdata");
    platform::ui::ensure_application();
    platform::inet::set_ca_file(tessarin::test::fixture_ca_file());
  }
  void TearDown() override {
    platform::inet::clear_host_map();
    platform::inet::set_ca_file({});
  }

  void write_hosts(const Form& form) {
    platform::inet::clear_host_map();
    for (const SiteSetting* setting : site_settings()) {
      if (setting->section != "hosts") continue;
      const std::string host = host_of(setting->key);
      write_site_setting(*setting, form.value(host));
      platform::inet::map_host(host, form.port, "127.0.0.1",
                               form.secure ? secure.port() : plain.port());
    }
  }

  void check(const Form& form, const Reader& r);

  TempFolder folder;
  FixtureServer plain;
  FixtureServer secure{tessarin::test::fixture_cert_file(), tessarin::test::fixture_key_file()};
};

void HostFormsTest::check(const Form& form, const Reader& r) {
  const std::string host = host_of(r.setting->key);
  const std::string base = form.base(host);
  plain.clear_requests();
  secure.clear_requests();
  HeadlessListView view;
  ListModel model{view};
  HeadlessHost window;
  HeadlessStep step({1, r.entry, "abc", "", "", -1, &window}, model);
  channel_for_category(category::query)(step);
  step.flush();
  switch (r.shows) {
    case Reader::Shows::request: {
      FixtureServer& reached = form.secure ? secure : plain;
      FixtureServer& other = form.secure ? plain : secure;
      EXPECT_EQ(other.request_count(), 0u);
      ASSERT_GT(reached.request_count(), 0u);
      const tessarin::test::RecordedRequest first = reached.requests().front();
      EXPECT_EQ(first.header("Host"),
                form.port == other_port ? host + ":" + std::to_string(other_port) : host);
      EXPECT_TRUE(first.path.starts_with(r.path)) << first.path;
      EXPECT_FALSE(first.path.starts_with("//")) << first.path;
      break;
    }
    case Reader::Shows::row: {
      bool found = false;
      for (const std::string& entry : model.row_entries())
        found = found || text_contains(entry, "()" + base + r.path);
      EXPECT_TRUE(found) << "no row on " << base + r.path;
      break;
    }
    case Reader::Shows::browser:
      ASSERT_EQ(window.browser_addresses.size(), 1u);
      EXPECT_EQ(window.browser_addresses[0], base + r.path);
      break;
  }
}

TEST_F(HostFormsTest, EveryReaderBuildsItsAddressByTheOneRule) {
  for (const Form& form : forms) {
    write_hosts(form);
    for (const Reader& r : readers()) {
      SCOPED_TRACE(std::string(form.name) + " " + r.name);
      check(form, r);
    }
  }
}

}  // namespace
