#include "core/key_values.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(std::string_view text) {
  Pairs out;
  for (const KeyValue& p : parse_key_values(text)) out.emplace_back(p.key, p.value);
  return out;
}

TEST(KeyValues, PairsAreReadInTextOrder) {
  struct Case {
    std::string text;
    Pairs want;
  } cases[] = {
      {"version=\"2.3\"\r\nname=\"新版\"", {{"version", "2.3"}, {"name", "新版"}}},
      {"point=\"一\r\n二\" id=\"\"", {{"point", "一\r\n二"}, {"id", ""}}},
      // A key written inside a value is part of the value.
      {"log=\"见 server9=\" server1=\"主，http://a/p.zip\"",
       {{"log", "见 server9="}, {"server1", "主，http://a/p.zip"}}},
      // A two-byte character whose trail byte is "A" is not part of the key.
      {"\xB0\x41version=\"9\"", {{"version", "9"}}},
      {"a=\"1\" b=\"2", {{"a", "1"}}},  // no closing quote: no pair
      {"=\"x\" k = \"y\" k=y", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs_of(c.text), c.want) << c.text;
}

TEST(KeyValues, AValueIsTheFirstOfItsExactKey) {
  const auto pairs =
      parse_key_values("oversion=\"1.0\" version=\"2.0\" Version=\"3\" version=\"4\"");
  EXPECT_EQ(key_value(pairs, "version"), "2.0");
  EXPECT_EQ(key_value(pairs, "oversion"), "1.0");
  EXPECT_EQ(key_value(pairs, "Version"), "3");
  EXPECT_EQ(key_value(pairs, "packageurl"), std::nullopt);
}

}  // namespace
