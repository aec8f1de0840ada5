#include "mainwindow/text_functions.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFunctionsTest, CharactersBecomeReferencesAndBack) {
  EXPECT_EQ(ascii_to_unicode("A中"), "&#65;&#20013;");
  EXPECT_EQ(ascii_to_unicode(""), "");
  EXPECT_EQ(unicode_to_ascii("&#65;&#20013;"), "A中");
  // Only the references count, joined; text around them and broken ones are dropped.
  EXPECT_EQ(unicode_to_ascii("价格&#20013;元&#x41;&#;&#66"), "中");
  EXPECT_EQ(unicode_to_ascii("no references"), "");
  EXPECT_EQ(unicode_to_ascii(ascii_to_unicode("淘宝 shop")), "淘宝 shop");
}

}  // namespace
