// The request nonces that several processes share: a nonce is kept once until it expires, and
// pruning removes only expired ones, a bounded batch at a time, on both backends.
#include "ServerFixture.h"

namespace pellumo::server::test {
namespace {

class RequestNonces : public BackendTest {};

TEST_P(RequestNonces, AreKeptOnceUntilTheyExpireAndPrunedInBatches) {
  ServerFixture fixture;
  auto store = fixture.OpenStore();
  const auto write = [&](const std::function<void(StoreTx&)>& body) {
    auto tx = store->Begin(true);
    body(*tx);
    tx->Commit();
  };
  write([](StoreTx& tx) {
    EXPECT_TRUE(tx.InsertRequestNonce("aa", 100));
    EXPECT_FALSE(tx.InsertRequestNonce("aa", 500)) << "the same nonce again is a replay";
    EXPECT_TRUE(tx.InsertRequestNonce("bb", 100));
    EXPECT_TRUE(tx.InsertRequestNonce("cc", 101));
    EXPECT_TRUE(tx.InsertRequestNonce("dd", 200));
  });
  // Nothing has expired at its own expiry second; after it, the oldest go first, `limit` at a time.
  const struct {
    std::int64_t now;
    int limit;
    int pruned;
  } steps[] = {{100, 10, 0}, {102, 1, 1}, {102, 10, 2}, {102, 10, 0}, {201, 10, 1}};
  for (const auto& step : steps) {
    write([&](StoreTx& tx) { EXPECT_EQ(tx.PruneRequestNonces(step.now, step.limit), step.pruned) << step.now; });
  }
  // A pruned nonce can be kept again (by then the request window refuses its body anyway).
  write([](StoreTx& tx) { EXPECT_TRUE(tx.InsertRequestNonce("aa", 400)); });

  // What the request gate calls: keep in a transaction of its own, pruning first when asked.
  EXPECT_TRUE(store->RememberRequestNonce("ee", 300, 0));
  EXPECT_FALSE(store->RememberRequestNonce("ee", 300, 0));
  EXPECT_TRUE(store->RememberRequestNonce("ee", 900, 401)) << "pruned (expired at 300), then kept again";
  EXPECT_TRUE(store->RememberRequestNonce("aa", 900, 0)) << "pruned by the call before";
  EXPECT_FALSE(store->RememberRequestNonce("aa", 900, 402));
  EXPECT_TRUE(store->SharedByProcesses() == (fixture.backend() == Backend::Postgres));
}

INSTANTIATE_BACKENDS(RequestNonces);

}  // namespace
}  // namespace pellumo::server::test
