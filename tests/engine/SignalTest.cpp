#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Connection.h"
#include "engine/base/Signal.h"

namespace {

TEST(Signal, CallsInOrderAndToleratesChangesDuringInvoke) {
  engine::Signal<int> signal;
  std::string log;
  engine::Connection b, late;
  signal.Add([&](int v) {
    log += "a" + std::to_string(v);
    b.Disconnect();  // b, later in this call, is skipped
    if (!late.connected()) late = signal.Add([&](int) { log += "L"; });
  });
  b = signal.Add([&](int) { log += "b"; });
  signal.Add([&](int) { log += "c"; });
  signal.Invoke(1);
  EXPECT_EQ(log, "a1c") << "a removed b mid-call; the callback added mid-call waits";
  log.clear();
  signal.Invoke(2);
  EXPECT_EQ(log, "a2cL");
  EXPECT_EQ(signal.size(), 3u);
  signal.RemoveAll();
  log.clear();
  signal.Invoke(3);
  EXPECT_EQ(log, "");
  EXPECT_TRUE(signal.empty());
  EXPECT_FALSE(late.connected());
}

// A dropped Connection keeps its callback; a ScopedConnection ends it when it goes, when another
// is moved into it, and not when it is released; a connection outlives its signal harmlessly.
TEST(Signal, ScopedConnectionsEndTheirCallbackWithTheirOwner) {
  engine::Signal<> signal;
  std::string log;
  signal.Add([&] { log += "kept "; });
  {
    engine::ScopedConnection scoped = signal.Add([&] { log += "scoped "; });
    signal.Invoke();
  }
  signal.Invoke();
  EXPECT_EQ(log, "kept scoped kept ") << "the scoped callback ended with its scope";

  log.clear();
  engine::ScopedConnection slot = signal.Add([&] { log += "first "; });
  slot = signal.Add([&] { log += "second "; });
  engine::Connection released = engine::ScopedConnection(signal.Add([&] { log += "released "; })).Release();
  signal.Invoke();
  EXPECT_EQ(log, "kept second released ") << "assigning replaced the first; a released one stays";
  EXPECT_TRUE(released.connected());

  auto shortLived = std::make_unique<engine::Signal<>>();
  engine::ScopedConnection outliving = shortLived->Add([] {});
  EXPECT_TRUE(outliving.connected());
  shortLived.reset();
  EXPECT_FALSE(outliving.connected());
  outliving.Disconnect();  // the signal is gone: nothing to do, nothing touched
}

}  // namespace
