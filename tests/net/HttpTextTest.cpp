/*
 * Checks the HTTP text helpers on plain strings, with no server or socket: Base64 in both
 * directions, lookup in a query string and splitting a request target.
 */
#include "engine/net/detail/HttpText.h"

#include <gtest/gtest.h>

namespace engine::net::detail {
namespace {

TEST(HttpText, Base64MatchesTheStandardVectorsBothWays) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\x01\x02\xff", 4), "AAEC/w=="},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes) << text;
  }
  // The explicit length keeps the NUL inside the string; built from the literal alone it would end
  // at "Zm".
  for (const std::string& bad : {std::string("Zm9v!"), std::string("Zm 9v"), std::string("Zm\0v", 4)}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
}

TEST(HttpText, FindsQueryValuesAndSplitsTargets) {
  const std::string_view q = "EIO=4&transport=polling&sid=abc&flag&t=";
  EXPECT_EQ(QueryValue(q, "EIO"), "4");
  EXPECT_EQ(QueryValue(q, "transport"), "polling");
  EXPECT_EQ(QueryValue(q, "sid"), "abc");
  // A name without "=" gives an empty value, as "t=" does; a name that is absent gives no value.
  EXPECT_EQ(QueryValue(q, "flag"), "");
  EXPECT_EQ(QueryValue(q, "t"), "");
  // "si" is only a prefix of "sid", so names must match whole.
  EXPECT_FALSE(QueryValue(q, "si"));
  EXPECT_FALSE(QueryValue("", "EIO"));
  EXPECT_EQ(SplitTarget("/socket.io/?EIO=4"), (std::pair<std::string_view, std::string_view>("/socket.io/", "EIO=4")));
  EXPECT_EQ(SplitTarget("/healthz"), (std::pair<std::string_view, std::string_view>("/healthz", "")));
}

}  // namespace
}  // namespace engine::net::detail
