/*
 * Checks how an entry finds its site and step from constant tables. The site is found by its mark,
 * such as "{10}", tested in the channel's order or as listed when there is none; then that site's
 * labels are compared with the step name behind the marks. Steps do no work but write down the
 * site number and host in a shared list, which the tests compare.
 */
#include "channels/frame/site.h"

#include <gtest/gtest.h>

#include "core/paths.h"
#include "core/settings.h"
#include "tests/core/temp_folder.h"
#include "tools/list/headless.h"

namespace {

std::vector<std::string> ran;
// Gives "1 web.example" for site 1 and "10 " for site 10, which has no setting and so an empty
// host.
void record(ChannelStep&, const StepInput& in) {
  ran.push_back(std::to_string(in.site) + " " + in.host.name());
}
// This label is not fixed: it follows the host setting, here "[web.example]".
std::string host_label(const StepInput& in) {
  return "[" + in.host.name() + "]";
}

constexpr SiteSetting test_site{"hosts", "one", "一", "the test site"};

constexpr StepDef first_steps[] = {
    {.label = "[step1](", .run = record},
    {.label = "[sousuo]", .run = record, .ignore_case = true},
    {.run = record, .label_from = host_label},
};
// Without the closing "](" the label matches a step of any number.
constexpr StepDef ten_steps[] = {{.label = "[step", .run = record}};
constexpr SiteDef sites[] = {
    {"一", 1, "{1}", &test_site, first_steps},
    {"十", 10, "{10}", nullptr, ten_steps},
    {"", 4, "{4}", nullptr, {}},  // a closed site: found, but it has no step
    {"收藏", 100, "{100}[", nullptr, ten_steps},
};
// Site 100 comes first, so "{1}{100}" goes to 100 although {1} stands before it.
constexpr int order[] = {100, 10, 1, 4};
constexpr ChannelDef channel{category::news, sites, order};

class SiteTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    write_config_value("hosts", "one", "web.example");
    ran.clear();
  }
  bool run(std::string entry) {
    HeadlessStep step({1, std::move(entry), "", "", "", -1, nullptr}, model);
    return run_channel(channel, step);
  }

  TempFolder folder;
  HeadlessListView view;
  // Built on view, which therefore has to be declared before it.
  ListModel model{view};
};

TEST_F(SiteTest, MarksThenLabelsInTheirOrder) {
  struct Case {
    std::string entry;
    bool runs;
    std::string ran;
  } cases[] = {
      {"{1}[step1]()x", true, "1 web.example"},
      {"{10}[step1]()x", true, "10 "},  // "{1}" is no part of "{10}"
      {"‘4’{1}[SOUSUO]()x", true, "1 web.example"},
      {"{1}[web.example]()", true, "1 web.example"},  // a label from the host setting
      {"{1}[step2]()x", false, ""},                   // a site without that label
      {"{1}{100}[step2]()", true, "100 "},            // the view's mark is tested first
      // What follows the step's name, a typed search word, never picks site or step.
      {"{7}[step1](){1}[step1]()", false, ""},
      {"{1}[step9]()[step1](x", false, ""},
      {"{4}[step1]()", false, ""},
      {"{7}[step1]()", false, ""},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so an entry that must not run is seen as an empty list.
    ran.clear();
    EXPECT_EQ(run(c.entry), c.runs) << c.entry;
    EXPECT_EQ(ran, c.runs ? std::vector<std::string>{c.ran} : std::vector<std::string>{})
        << c.entry;
  }
}

TEST_F(SiteTest, WithoutAnOrderTheSitesAreTestedAsListed) {
  constexpr ChannelDef listed{category::news, sites, {}};
  HeadlessStep step({1, "{1}{100}[step2]()", "", "", "", -1, nullptr}, model);
  // The entry carries both marks and the sites are the same, so the order alone decides between 1
  // and 100.
  EXPECT_EQ(find_site(listed, step.entry())->value, 1);
  EXPECT_EQ(find_site(channel, step.entry())->value, 100);
}

}  // namespace
