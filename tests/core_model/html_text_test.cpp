#include "core/html_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "core/text.h"
#include "tests/core_model/html_text_reference.h"

namespace {

struct Case {
  const char* name;
  std::string html;
  std::string text;
};

const Case rule_cases[] = {
    {"paragraphs on one source line make one line", "<p>第一句。</p><p>第二句。</p>",
     "第一句。第二句。\r\n"},
    {"#huanhang# makes the break", "<p>第一句。</p>#huanhang#<p>第二句。</p>",
     "第一句。\r\n第二句。\r\n"},
    {"source line ends survive, blank lines go",
     "<div>a</div>\r\n\r\n  \t \r\n&nbsp;&NBSP;\r\n<br>b<br>\r\n", "a\r\nb\r\n"},
    {"escaped tag stays text", "&lt;b&gt;x", "<b>x\r\n"},
    {"escaped entity decodes once", "&amp;lt;", "&lt;\r\n"},
    {"an escaped name of a later pass decodes twice, each pass goes over once, a tab goes first",
     "&amp;lt;&amp;gt;&amp;amp;gt;&g\tt;", "&lt;>&amp;gt;>\r\n"},
    {"entity case", "a&NBSP;b&AMP;c&Nbspd", "a b&AMP;c d\r\n"},
    {"entity table",
     "&#183;&mdash;&#8212;&ldquo;&rdquo;&lt;&amp;&gt;&quot;&apos;&hellip;&middot;\tx",
     "·——“”<&>\"'…·x\r\n"},
    {"script occurring twice goes in both places",
     "a<script>var x=1;</script>b<SCRIPT>var x=1;</script>c", "abc\r\n"},
    {"style blocks", "<style type=\"text/css\">p{}</style>x<Style>q{}</STYLE>", "x\r\n"},
    {"lone less-than removes up to the next greater-than", "1 < 2 <b>bold</b> 3 > 2",
     "1 bold 3 > 2\r\n"},
    {"tag removed everywhere once found", "<b>x</b> 1 < 2 <b>y</b>", "x 1 < 2 y\r\n"},
    {"nested lists keep no breaks of their own",
     "<ul>\r\n<li>一<ul><li>一.1</li></ul></li>\r\n<li>二</li>\r\n</ul>", "一一.1\r\n二\r\n"},
    {"table on source lines",
     "<table>\r\n<tr><td>名称</td><td>价格</td></tr>\r\n<tr><td>书</td><td>12</td></tr>\r\n"
     "</table>",
     "名称价格\r\n书12\r\n"},
    {"broken tags", "<div class=\"a\"<p>text</div><br", "text<br\r\n"},
    {"a copy of an earlier script inside a later one went first",
     "<script>A</script>x<script>B <script>A</script> C</script>y", "xy\r\n"},
    {"a script tag that a removal joins goes in a later round",
     "<scr<script>x</script>ipt>y</script>z", "z\r\n"},
    {"no script tag joins from the second byte of a character",
     "\xB0<<script>x</script>script>y</script>z", "\xB0<script>yz\r\n"},
    {"a removal joins a tag of an earlier round, which a later round removes",
     "</script><s></style></scr</style>ipt><<s</script>>", "<\r\n"},
    {"no markup", "plain", "plain\r\n"},
    {"empty", "", ""},
};

TEST(HtmlToText, RuleCases) {
  for (const auto& c : rule_cases) {
    std::string text = c.html;
    const std::string result = html_to_text(text, 0);
    EXPECT_EQ(result, c.text) << c.name;
    EXPECT_EQ(text, c.text) << c.name;  // the caller's text is replaced
  }
}

// Pages made of pieces of tags, whole and cut, nested, repeated, in other letter cases,
// and behind lead bytes, where one removal joins the pieces around it into a tag of an
// earlier round or a new one: the conversion gives what the rounds give.
TEST(HtmlToText, AgreesWithTheRulesRoundByRound) {
  // Few tags, so that a tag joined by a removal is often one that went in an earlier round.
  // clang-format off
  const std::string tags[] = {
      "<script>", "</script>", "<SCRIPT>", "<style>", "</style>", "</STYLE>", "<s>", "<i>",
      "</i>", "<script>x</script>", "<style>y</style>"};
  const std::string others[] = {
      "<", ">", "<<", "x", "s", "中", "\xB0", "\xB0<", " ", "\r\n", "&nbsp;", "&amp;lt;"};
  // clang-format on
  std::mt19937 gen(11);
  // A tag, whole or with a piece that some round removes put inside it.
  std::function<std::string(int)> piece = [&](int depth) {
    const std::string& tag = tags[gen() % std::size(tags)];
    if (depth == 0 || gen() % 2 == 0) return tag;
    const size_t cut = 1 + gen() % (tag.size() - 1);
    return tag.substr(0, cut) + piece(depth - 1) + tag.substr(cut);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    for (int k = static_cast<int>(gen() % 16); k > 0; --k)
      page += gen() % 2 ? piece(2) : others[gen() % std::size(others)];
    std::string text = page;
    ASSERT_EQ(html_to_text(text, 0), reference::html_to_text(page)) << page;
  }
}

// Every fixture page, as the sites send it (GBK or UTF-8 bytes alike): the conversion gives
// what the rules give step by step.
TEST(HtmlToText, FixturePagesConvertAsTheRulePassesDo) {
  int pages = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TESSARIN_FIXTURES_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    std::string text = page;
    ASSERT_EQ(html_to_text(text, 0), reference::html_to_text(page)) << entry.path();
    ++pages;
  }
  EXPECT_GT(pages, 100);
}

// Pages of tags, entities whole, cut, chained ("&amp;lt;") and split by tabs, in other
// letter cases, two-byte characters whose second byte is a marker ("<", ">", "&", tab, CR,
// "#", a letter of a name), lone lead bytes and zero bytes: the conversion gives what
// the rules give step by step, also on pages long enough for the jumps to matter.
TEST(HtmlToText, AgreesWithThePassesOneByOne) {
  // clang-format off
  const std::string pieces[] = {
      "<script>", "</script>", "<SCRIPT>", "</scr", "<style>", "</STYLE>", "<b>", "</b>", "<",
      ">", "<p class=\"a\">", "<script>x</script>", "script>", "cript>",
      "&", "&nbsp;", "&NBSP;", "&Nbsp", "&nbsp", "&amp;", "&amp;lt;", "&amp;amp;gt;", "&lt;",
      "&gt;", "&quot;", "&apos;", "&#183;", "&#8212;", "&mdash;", "&ldquo;", "&rdquo;",
      "&hellip;", "&middot;", "&l\tt;", "&nb\tsp;", "&am\tp;gt;", "amp;", "lt;", "gt;",
      "nbsp", ";", "#", "1", "\t", "\t\t", "\r\n", "\r", "\n", " ", "x", "Q",
      "#huanhang#", "#huan", "hang#",
      "中", "文字", "\xA1\xA4", "\xA1&", "\xB0<", "\xB0>", "\xB0&", "\xB0\t", "\xB0\r",
      "\xB0#", "\xB0n", "\xB0;", "\xB0</", "\xB0\xB0<", "\xB0", "\xB0\xB0",
      std::string(1, '\0')};
  // clang-format on
  std::mt19937 gen(29);
  for (int round = 0; round < 10000; ++round) {
    std::string page;
    const int length = round % 10 == 0 ? 400 : static_cast<int>(gen() % 30);
    for (int k = 0; k < length; ++k) page += pieces[gen() % std::size(pieces)];
    std::string text = page;
    ASSERT_EQ(html_to_text(text, 0), reference::html_to_text(page)) << page;
  }
}

TEST(HtmlToText, Mode1CollectsAbsoluteHttpLinks) {
  std::vector<std::string> links{"old"};
  std::string page =
      "<a href=\"http://a.example/x?p=1&amp;q=2\">第一<b>章</b></a>"
      "<a href='http://single.example/'>单引号</a>"
      "<a href=\"/relative\">相对</a>"
      "<a href=\"https://secure.example/\">安全</a>"
      "<a href=\"http://b.example/\"></A>"
      "<a class=\"c\" href=\"http://c.example/\">\r\n两行\r\n文字\r\n</a>";
  html_to_text(page, 1, &links);
  EXPECT_EQ(links, (std::vector<std::string>{
                       "第一章<link>http://a.example/x?p=1&q=2",
                       "<link>http://b.example/",
                       "两行\r\n文字<link>http://c.example/",
                   }));
  EXPECT_EQ(page, "第一章单引号相对安全\r\n两行\r\n文字\r\n");

  // A two-byte character whose second byte is "h" does not start a link mark.
  std::string planted = "\xB0href=\"http://planted.example/\">x</a><a href=\"http://ok/\">y</a>";
  html_to_text(planted, 1, &links);
  EXPECT_EQ(links, std::vector<std::string>{"y<link>http://ok/"});

  std::vector<std::string> untouched{"keep"};
  std::string again = "<a href=\"http://a/\">x</a>";
  html_to_text(again, 0, &untouched);
  EXPECT_EQ(untouched, std::vector<std::string>{"keep"});
}

TEST(HtmlToTextMshtml, GbkFragments) {
  const std::pair<std::string, std::string> cases[] = {
      {"<p>今天&nbsp;天气</p><p>晴&lt;朗&gt;</p>", "今天 天气\r\n\r\n晴<朗>"},
      {"<div>白羊座<br>运势：<b>好</b></div><script>x()</script>", "白羊座\r\n运势：好"},
      {"&#x4E2D;&#25991;&hellip;&middot;", "中文…·"},
      {"emoji &#x1F600; end", "emoji ? end"},  // no such character in GBK
  };
  for (const auto& [html, text] : cases) {
    std::string fragment = html;
    EXPECT_EQ(html_to_text_mshtml(fragment), text) << html;
    EXPECT_EQ(fragment, text);
  }
}

// Every kind of node the parser makes, from markup a page may carry; run under the
// sanitizers, a node read as the wrong kind shows as a bad read.
TEST(HtmlToTextMshtml, UnusualMarkup) {
  const std::pair<std::string, std::string> cases[] = {
      {"a<template><b>hidden</b>x</template>b", "ab"},
      {"<template><td>1</td><td>2</td></template>c", "c"},
      {"<svg><text>矢量</text><![CDATA[x<y]]></svg>", "矢量x<y"},
      {"<math><mi>x</mi><mo>+</mo><mn>1</mn></math>", "x+1"},
      {"<noscript>off</noscript>on", "on"},
      {"<frameset><frame src=\"a\"></frameset>f", "f"},
      {"a<!-- never closed b", "a"},
      {"a<!--x-->b<!---->c", "abc"},
      {std::string("a\0b", 3), "ab"},
      {"<table><tr><td>一</td><td>二</td></tr></table>", "一\t二"},
      {"  \r\n  ", ""},
  };
  for (const auto& [html, text] : cases) {
    std::string fragment = html;
    EXPECT_EQ(html_to_text_mshtml(fragment), text) << html;
  }
}

}  // namespace
