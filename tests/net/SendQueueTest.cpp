/*
 * Pushes text and binary frames and checks the byte count after taking the payload, popping and
 * clearing.
 */
#include "engine/net/detail/SendQueue.h"

#include <gtest/gtest.h>

namespace engine::net::detail {
namespace {

OutFrame Frame(std::string data, bool binary = false) { return {std::make_shared<const std::string>(std::move(data)), binary}; }

TEST(SendQueue, CountsTheBytesItHoldsAndJoinsThemIntoAPollingPayload) {
  SendQueue q;
  EXPECT_TRUE(q.Empty());
  q.Push(Frame("451-[\"f\",{\"_placeholder\":true,\"num\":0}]"));
  q.Push(Frame(std::string("\x01\x02\xff", 3), true));
  q.Push(Frame("2"));
  // The binary frame counts as its 3 raw bytes, not as its Base64 text.
  EXPECT_EQ(q.Bytes(), 39u + 3u + 1u);
  // The literal is split after \x1e because the following "b" would be read as another hex digit.
  EXPECT_EQ(q.TakePayload(), "451-[\"f\",{\"_placeholder\":true,\"num\":0}]\x1e" "bAQL/\x1e" "2");
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.Bytes(), 0u);

  q.Push(Frame("40"));
  q.Push(Frame("42[\"a\"]"));
  q.PopFront();
  EXPECT_EQ(q.Bytes(), 7u);
  EXPECT_EQ(*q.Front().data, "42[\"a\"]");
  q.Clear();
  EXPECT_EQ(q.Bytes(), 0u);
  EXPECT_EQ(q.TakePayload(), "");
}

}  // namespace
}  // namespace engine::net::detail
