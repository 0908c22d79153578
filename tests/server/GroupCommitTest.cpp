// Writes queued while a batch runs are committed together, each in a savepoint of its own: one
// request's failure takes back only its own part, and every caller returns once its batch settled.
#include "ServerFixture.h"

#include "server/store/SqliteStore.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>

namespace pellumo::server::test {
namespace {

constexpr std::int64_t kDay = 20000;

class GroupCommit : public ::testing::Test {
 protected:
  GroupCommit() {
    SqliteStore::Options options;
    options.path = dir_.path() + "/batch.db";
    store_ = std::make_unique<SqliteStore>(options);
    auto tx = store_->Begin(true);
    for (int i = 0; i < 5; ++i) {
      PlayerRow p;
      p.device_id = "device-" + std::to_string(i);
      p.coin = 100;
      users_.push_back(tx->CreateUser(p, "token-" + std::to_string(i)));
    }
    tx->Commit();
  }

  int Coins(int user) { return store_->Begin(false)->LoadPlayer(user)->coin; }

  // A write that sets `user`'s coins, then ends as `end` says.
  enum class End { COMMIT, REFUSE, THROW };
  std::function<bool(StoreTx&)> SetCoins(int user, int coins, End end) {
    return [user, coins, end](StoreTx& tx) {
      PlayerRow p = *tx.LoadPlayer(user);
      p.coin = coins;
      tx.SavePlayer(p);
      if (end == End::THROW) throw std::runtime_error("the request's own failure");
      return end == End::COMMIT;
    };
  }

  TempDir dir_;
  std::unique_ptr<SqliteStore> store_;
  std::vector<int> users_;
};

TEST_F(GroupCommit, AFailingRequestOfABatchLeavesTheOthersCommittedAndItsOwnPartAbsent) {
  // The first write holds the batch open until the others are queued behind it, so that they
  // run as one batch of their own.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto before = store_->Batches();
  std::atomic<bool> running{false};
  std::thread first([&] {
    const LedgerScope scope("first", kDay);
    store_->Write([&](StoreTx& tx) {
      running = true;
      released.wait();
      return SetCoins(users_[0], 110, End::COMMIT)(tx);
    });
  });
  while (!running) std::this_thread::yield();

  struct Case {
    const char* source;
    int user;
    int coins;
    End end;
  };
  const Case cases[] = {
      {"kept", users_[1], 120, End::COMMIT},
      {"thrown", users_[2], 130, End::THROW},
      {"refused", users_[3], 140, End::REFUSE},
      {"kept_after", users_[4], 150, End::COMMIT},
  };
  std::vector<std::thread> others;
  std::atomic<int> threw{0};
  for (const Case& c : cases)
    others.emplace_back([&, c] {
      const LedgerScope scope(c.source, kDay);
      try {
        store_->Write(SetCoins(c.user, c.coins, c.end));
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the request's own failure") << c.source;
        ++threw;
      }
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (store_->WritesQueued() < std::size(cases) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(store_->WritesQueued(), std::size(cases));
  release.set_value();
  first.join();
  for (auto& t : others) t.join();

  EXPECT_EQ(threw.load(), 1) << "only the throwing request's caller sees its exception";
  const auto after = store_->Batches();
  EXPECT_EQ(after.batches - before.batches, 2u) << "the four queued writes went into one transaction";
  EXPECT_EQ(after.requests - before.requests, 3u);
  EXPECT_EQ(Coins(users_[0]), 110);
  EXPECT_EQ(Coins(users_[1]), 120);
  EXPECT_EQ(Coins(users_[2]), 100) << "a request that threw keeps nothing";
  EXPECT_EQ(Coins(users_[3]), 100) << "a refused request keeps nothing";
  EXPECT_EQ(Coins(users_[4]), 150) << "the batch goes on after a failed request";

  // Each request's coin changes are counted under its own caller's ledger source, whichever
  // thread ran it; the failed ones count nothing.
  std::map<std::string, long long> paid;
  for (const CoinFlowRow& row : store_->Begin(false)->CoinFlows(kDay)) paid[row.source] += row.paid;
  const std::map<std::string, long long> expected = {{"first", 10}, {"kept", 20}, {"kept_after", 50}};
  EXPECT_EQ(paid, expected);
}

TEST_F(GroupCommit, ATokenReplacedInABatchIsNotAcceptedOnceItsCallerReturns) {
  ASSERT_TRUE(store_->FindUserByToken("token-1"));  // now verified and kept in memory
  store_->Write([&](StoreTx& tx) {
    tx.SetTokenHash(users_[1], "token-1b");
    return true;
  });
  EXPECT_FALSE(store_->FindUserByToken("token-1"));
  ASSERT_TRUE(store_->FindUserByToken("token-1b"));
  EXPECT_EQ(store_->FindUserByToken("token-1b")->user_id, users_[1]);
}

TEST_F(GroupCommit, ManyWritersEachSeeTheirOwnWriteCommittedOnReturn) {
  // Concurrent read-modify-write of one balance: every increment survives, and each caller finds
  // its write in the database as soon as it returns.
  constexpr int kThreads = 8, kEach = 50;
  std::vector<std::thread> threads;
  std::atomic<int> missing{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        int seen = 0;
        store_->Write([&](StoreTx& tx) {
          PlayerRow p = *tx.LoadPlayer(users_[0]);
          seen = ++p.coin;
          tx.SavePlayer(p);
          return true;
        });
        if (Coins(users_[0]) < seen) ++missing;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(missing.load(), 0);
  EXPECT_EQ(Coins(users_[0]), 100 + kThreads * kEach);
}

}  // namespace
}  // namespace pellumo::server::test
