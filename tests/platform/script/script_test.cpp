/*
 * Checks the JScript text helpers against fixed tables: decoding the body of a string literal,
 * undoing percent escapes, and turning text into decimal character references and back. The
 * functions are called directly, with no script run.
 */
#include "platform/script/script.h"

#include <gtest/gtest.h>

namespace {

using platform::jscript_string_literal;

// No value means the body cannot stand in a literal: a bare quote, a raw line end or a trailing
// backslash. Octal escapes stop at 255, so \477 is \47, an apostrophe, followed by 7. The length 6
// is spelled out because the expected text holds NULs.
TEST(JScriptLiteral, Escapes) {
  struct Case {
    std::u16string body;
    std::optional<std::u16string> want;
  } cases[] = {
      {u"plain", u"plain"},
      {u"a\\nb\\tc\\rd\\be\\ff", u"a\nb\tc\rd\be\ff"},
      {u"\\v", u"v"},
      {u"\\x41\\u4E2D", u"A中"},
      {u"\\xZZ", u"xZZ"},
      {u"\\101\\0\\08\\477", std::u16string(u"A\0\0"
                                            u"8"
                                            u"\x27"
                                            u"7",
                                            6)},
      {u"\\'\\\"\\\\", u"'\"\\"},
      {u"line\\\ncontinued", u"linecontinued"},
      {u"'", std::nullopt},
      {u"a\nb", std::nullopt},
      {u"a\rb", std::nullopt},
      {u"a\u2028b", std::nullopt},
      {u"end\\", std::nullopt},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(jscript_string_literal(c.body), c.want);
  // With the double quote as delimiter an apostrophe is an ordinary character.
  EXPECT_EQ(jscript_string_literal(u"it's", u'"'), u"it's");
}

TEST(JScriptUnescape, Table) {
  EXPECT_EQ(platform::jscript_unescape(u"%u4E2D%u6587"), u"中文");
  EXPECT_EQ(platform::jscript_unescape(u"%41%e9"), u"A\u00E9");
  EXPECT_EQ(platform::jscript_unescape(u"%u12%zz%"), u"%u12%zz%");
  // Exactly four digits are taken after %u, so the last 1 stays as text.
  EXPECT_EQ(platform::jscript_unescape(u"%u00411"), u"A1");
}

TEST(CharacterReferences, BothWays) {
  EXPECT_EQ(platform::script_ascii_to_unicode("A中"), "&#65;&#20013;");
  // Only complete references yield characters; the text between them, the empty one and the
  // unclosed one are dropped.
  EXPECT_EQ(platform::script_unicode_to_ascii("x&#65;y&#20013;z&#;&#12"), "A中");
  EXPECT_EQ(platform::script_unicode_to_ascii("none"), "");
}

}  // namespace
