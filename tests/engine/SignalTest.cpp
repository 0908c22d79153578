#include <gtest/gtest.h>

#include <string>

#include "engine/base/Signal.h"

namespace {

TEST(Signal, CallsInOrderAndToleratesChangesDuringInvoke) {
  engine::Signal<int> signal;
  std::string log;
  engine::Signal<int>::Id b = 0, late = 0;
  signal.Add([&](int v) {
    log += "a" + std::to_string(v);
    signal.Remove(b);  // b, later in this call, is skipped
    if (!late) late = signal.Add([&](int) { log += "L"; });
  });
  b = signal.Add([&](int) { log += "b"; });
  signal.Add([&](int) { log += "c"; });
  signal.Invoke(1);
  EXPECT_EQ(log, "a1c") << "a removed b mid-call; the callback added mid-call waits";
  log.clear();
  signal.Invoke(2);
  EXPECT_EQ(log, "a2cL");
  signal.RemoveAll();
  log.clear();
  signal.Invoke(3);
  EXPECT_EQ(log, "");
  EXPECT_TRUE(signal.empty());
}

}  // namespace
