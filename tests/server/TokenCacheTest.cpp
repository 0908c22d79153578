// The verified-token memory: what it keeps, and what it must not keep when a lookup races with
// the replacement of a token.
#include "server/store/TokenCache.h"

#include <gtest/gtest.h>

namespace pellumo::server {
namespace {

AuthRow Row(int user) { return AuthRow{user, "device-" + std::to_string(user)}; }

TEST(TokenCache, KeepsOneTokenPerPlayerAndForgetsItWhenReplaced) {
  TokenCache cache;
  cache.Offer("old", Row(7), cache.Generation());
  ASSERT_TRUE(cache.Find("old"));
  EXPECT_EQ(cache.Find("old")->device_id, "device-7");
  cache.Offer("newer", Row(7), cache.Generation());
  EXPECT_FALSE(cache.Find("old")) << "a player's earlier token goes when another is offered";
  EXPECT_TRUE(cache.Find("newer"));
  cache.Offer("other", Row(8), cache.Generation());
  cache.Forget(7);
  EXPECT_FALSE(cache.Find("newer"));
  EXPECT_TRUE(cache.Find("other")) << "only that player's token is forgotten";
}

TEST(TokenCache, ALookupThatRacedWithAReplacementIsNotKept) {
  struct Case {
    const char* name;
    bool forgetBeforeOffer;  // the replacement committed between the lookup's start and its offer
    bool forgetAfterOffer;   // ... or committed before, and forgot after the offer landed
    bool kept;
  };
  const Case cases[] = {
      {"no replacement", false, false, true},
      {"replaced while the lookup ran", true, false, false},
      {"offer landed before the replacement's forget", false, true, false},
  };
  for (const auto& c : cases) {
    TokenCache cache;
    const auto generation = cache.Generation();  // the lookup starts
    if (c.forgetBeforeOffer) cache.Forget(5);
    cache.Offer("stale", Row(5), generation);
    if (c.forgetAfterOffer) cache.Forget(5);
    EXPECT_EQ(cache.Find("stale").has_value(), c.kept) << c.name;
  }
}

TEST(TokenCache, AFullCacheStartsAgainInsteadOfGrowing) {
  TokenCache cache(3);
  for (int user = 1; user <= 3; ++user) cache.Offer("t" + std::to_string(user), Row(user), cache.Generation());
  EXPECT_EQ(cache.Size(), 3u);
  cache.Offer("t4", Row(4), cache.Generation());
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_TRUE(cache.Find("t4"));
  EXPECT_FALSE(cache.Find("t1"));
}

}  // namespace
}  // namespace pellumo::server
