#include "core/escapes.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/codepage/codepage.h"

namespace {

TEST(Conversions, UpToTheFirstZero) {
  EXPECT_EQ(utf8_to_ansi("\xE4\xB8\x8B\xE4\xB8\x80\xE9\xA1\xB5"), "下一页");
  EXPECT_EQ(utf8_to_ansi(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(utf8_to_ansi(""), "");
  EXPECT_EQ(utf16_to_ansi(std::u16string(u"中\0x", 3)), "中");
  EXPECT_EQ(text_to_utf16("中", 936, true), u"中");
  EXPECT_EQ(text_to_utf16("\xE4\xB8\xAD", 936, false), u"中");  // flag clear: UTF-8
  EXPECT_EQ(utf16_to_codepage_text(u"中", 65001, true), "\xE4\xB8\xAD");
  EXPECT_EQ(utf16_to_codepage_text(u"中", 65001, false), "中");  // flag clear: GBK
  EXPECT_EQ(utf8_to_gbk("\xE4\xB8\xAD\xE6\x96\x87"), "中文");
  EXPECT_EQ(gbk_to_utf8_text("中文"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(utf8_to_ansi("\xF0\x9F\x98\x80!"), "?!");  // missing in GBK: the default character
}

// The two conversions that the system describes through UTF-16 give what that way gives,
// for any bytes: broken sequences, characters GBK lacks, cut characters, zeros.
TEST(Conversions, StraightConversionsMatchTheWayThroughUtf16) {
  const std::string pieces[] = {"a",        "中",       "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                "\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\x80",
                                "\xFF",     "\xA1",     "\x81\x30",     std::string(1, '\0'),
                                "\xB0\x41", "\r\n"};
  std::mt19937 gen(3);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = static_cast<int>(gen() % 10); k > 0; --k)
      text += pieces[gen() % std::size(pieces)];
    ASSERT_EQ(utf8_to_gbk(text),
              utf16_to_codepage_text(text_to_utf16(text, 65001, false), 936, true))
        << text;
    ASSERT_EQ(gbk_to_utf8_text(text),
              utf16_to_codepage_text(text_to_utf16(text, 936, true), 65001, true))
        << text;
  }
}

TEST(DecodeUnicodeEscapes, Table) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"\\u4e2d\\u6587", "中文"},
      {"a\\/b", "a/b"},
      {"line1\r\nline2", "line1\r\nline2"},
      {"it's", "it's"},
      {"it’s", "it's"},  // a full-width quote comes back as an ASCII one
      {"\rA\rB", "AB"},  // a text starting with a lone CR loses every lone CR
      {"%u4E2D%41", "中A"},
      {"\\\\u4e2d", "中"},  // the second backslash and "u" become "%u"; "\\%" is "%"
      {"tab\\tend", "tab\tend"},
      {"100%", "100%"},
      // Not a valid literal: a lone LF, or a trailing backslash. The fallback decodes the
      // escapes and keeps everything else.
      {"\\u4e2d\nx", "中\nx"},
      {"\\u4e2d\\", "中\\"},
      {"a\\nb\n", "a\\nb\n"},
      // Markup or script in the text is only text.
      {"');alert(1);('", "');alert(1);('"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_unicode_escapes(c.in), c.want) << c.in;
}

TEST(UnescapeViaScriptControl, Table) {
  struct Case {
    std::string in, prefix, want;
  } cases[] = {
      {"%u4E2D%u6587", "%u", "中文"},
      {"\\u4e2d", "\\u", "中"},
      {"a%20b%zz", "%u", "a b%zz"},
      // Only the escapes are decoded: a backslash, a line break or a quote is only text,
      // never the end of a literal or code.
      {"x\\", "%u", "x\\"},
      {"a\nb%u4E2D", "%u", "a\nb中"},
      {"Let's go %u4E2D", "%u", "Let's go 中"},
      {"');alert(1);('", "%u", "');alert(1);('"},
      {"a\\u4e2d\\n", "%u", "a\\u4e2d\\n"},
      {"", "%u", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unescape_via_script_control(c.in, c.prefix), c.want) << c.in;
}

TEST(Label4Feedback, DecodesOnlyForOne) {
  std::string text = "%u4E2D\\u6587";
  label4_feedback(0, text);
  EXPECT_EQ(text, "%u4E2D\\u6587");
  label4_feedback(1, text);
  EXPECT_EQ(text, "中文");
  std::string broken = "it's %u4E2D";
  label4_feedback(1, broken);  // the script would fail: the text is kept as it was
  EXPECT_EQ(broken, "it's %u4E2D");
}

// A zero the text holds, or one an escape decodes to, is a blank in every decoder, as a
// page's zero byte is: nothing after it is lost.
TEST(Decoders, AZeroIsABlank) {
  EXPECT_EQ(decode_unicode_escapes("{\"t\":\"a\\u0000b\",\"u\":\"c\"}"),
            "{\"t\":\"a b\",\"u\":\"c\"}");
  EXPECT_EQ(decode_unicode_escapes(std::string("a\0b\\u4e2d", 9)), "a b中");
  EXPECT_EQ(decode_unicode_escapes("a%00b\nc"), "a b\nc");  // the fallback too
  EXPECT_EQ(unescape_via_script_control("<li>%u0000x</li><li>%u4E2D</li>", "%u"),
            "<li> x</li><li>中</li>");
  EXPECT_EQ(unescape_via_script_control(std::string("a\0%u4E2D", 8), "%u"), "a 中");
  std::string text = "a%u0000b\\x00c%u4E2D";
  label4_feedback(1, text);
  EXPECT_EQ(text, "a b c中");
}

}  // namespace
