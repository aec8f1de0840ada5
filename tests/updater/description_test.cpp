// The update description as the updater reads it, and the command-line gate.
#include <gtest/gtest.h>

#include "updater/update_description.h"
#include "updater/updater.h"

namespace {

// Just the name and the address, with a memberwise ==, so that one EXPECT_EQ compares a whole
// list, its order included.
struct Server {
  std::string name, url;
  bool operator==(const Server&) const = default;
};

std::vector<Server> servers_of(const UpdateDescription& d) {
  std::vector<Server> out;
  for (const UpdateServer& s : d.servers) out.push_back({s.name, s.package_url});
  return out;
}

TEST(UpdateDescription, LogServersAndInstaller) {
  struct Case {
    const char* what;
    std::string text;
    bool usable;
    std::string log;
    std::vector<Server> servers;
    std::string installer;
  } cases[] = {
      {"two servers",
       "version=\"2.3\"\r\nlog=\"一、新功能\r\n二、修正\"\r\nserver1=\"电信服务器，http://a/"
       "p.zip\"\r\n"
       "server2=\"网通服务器，http://b/p.zip\"\r\npackageurl=\"http://c/setup.exe\"",
       true,
       "一、新功能\r\n二、修正",
       {{"电信服务器", "http://a/p.zip"}, {"网通服务器", "http://b/p.zip"}},
       "http://c/setup.exe"},
      // The word inside the log is text, not a server.
      {"server in the log",
       "log=\"新的server列表\" server1=\"主，http://a/p.zip\" packageurl=\"http://c/s\"",
       true,
       "新的server列表",
       {{"主", "http://a/p.zip"}},
       "http://c/s"},
      {"no installer address",
       "log=\"x\" server1=\"主，http://a/p.zip\"",
       true,
       "x",
       {{"主", "http://a/p.zip"}},
       ""},
      {"no servers", "log=\"x\" packageurl=\"http://c/s\"", true, "x", {}, "http://c/s"},
      {"a server without an address",
       "log=\"x\" server1=\"主\" server2=\"次，http://b\"",
       true,
       "x",
       {{"次", "http://b"}},
       ""},
      {"no log", "version=\"2.3\" server1=\"主，http://a/p.zip\"", false, "", {}, ""},
      {"log without its closing quote", "packageurl=\"http://c/s\" log=\"x", false, "", {}, ""},
      {"log without its quote", "log=x server1=\"主，http://a\"", false, "", {}, ""},
      {"empty", "", false, "", {}, ""},
      {"an error page", "<html><body>404 Not Found</body></html>", false, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UpdateDescription d = parse_update_description(c.text);
    EXPECT_EQ(d.usable, c.usable);
    EXPECT_EQ(d.log, c.log);
    EXPECT_EQ(servers_of(d), c.servers);
    EXPECT_EQ(d.installer_url, c.installer);
  }
}

// Quotes or blanks around the token do not matter, but its case does, and so does anything more on
// the command line, whether as a further argument or inside the same one.
TEST(UpdaterGate, OnlyTheSingleTokenOpensTheWindow) {
  struct Case {
    std::vector<std::string> argv;  // after the program's name
    bool open;
  } cases[] = {
      {{"tsrnupdate"}, true},
      {{"\"tsrnupdate\""}, true},
      {{" tsrnupdate\t"}, true},
      {{}, false},
      {{""}, false},
      {{"TSRNUPDATE"}, false},
      {{"Tsrnupdate"}, false},
      {{"tsrnupdate", "x"}, false},
      {{"tsrnupdate x"}, false},
      {{"tsrnupdate\"x\""}, false},
      {{"\"tsrnupdate x\""}, false},
      {{"other"}, false},
      {{"tsrnupdate2"}, false},
  };
  for (const Case& c : cases) {
    // The first text stands for the program's name, which the gate must not take for an argument.
    std::vector<std::string> texts = {"update"};
    texts.insert(texts.end(), c.argv.begin(), c.argv.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of texts, so texts must not grow or go away while argv
    // is in use. That is why it is filled completely first.
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    UpdaterGlobals g;
    updater_globals_init(g, static_cast<int>(texts.size()), argv.data());
    EXPECT_EQ(updater_gate_open(g.arguments), c.open) << testing::PrintToString(c.argv);
    // Starting with the gate closed must give no window. The open cases stop at the gate check and
    // start nothing.
    if (!c.open) {
      EXPECT_EQ(updater_start(g), nullptr);
    }
    // The cleanup runs in every case, so it also has to cope with globals for which nothing was
    // started.
    updater_exit_cleanup(g);
  }
}

TEST(UpdaterGate, ArgumentsSplitAsACommandLine) {
  using Args = std::vector<std::string>;
  // Blanks, the tab and the byte 0x01 all separate arguments, and a run of them counts once. A
  // closing quote ends its argument, so "b c"d gives two, and a quote left open reaches to the end
  // of the text. The literal is split because \x01f would be read as one escape.
  EXPECT_EQ(split_arguments("a  \"b c\"d\te\x01"
                            "f \"g"),
            (Args{"a", "b c", "d", "e", "f", "g"}));
  // An empty pair of quotes is an argument of its own, while blanks alone give none.
  EXPECT_EQ(split_arguments("\"\""), (Args{""}));
  EXPECT_EQ(split_arguments("   "), Args{});
}

}  // namespace
