// What the PostgreSQL backend does of its own: its schema steps, lost connections, the write lock
// shared by several stores (as several server processes hold them) and its log-safe URL. The
// game's behaviour on it is covered by the server suites' PostgreSQL runs.
#include "server/store/PgMigrations.h"
#include "server/store/PgStore.h"
#include "tests/support/PgInstance.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <chrono>
#include <thread>
#include <vector>

namespace pellumo::server {
namespace {

class PgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    pg_ = testsupport::PgInstance::Shared(&why);
    if (!pg_) GTEST_SKIP() << "no PostgreSQL server for this test: " << why;
    database_ = pg_->CreateDatabase();
  }
  void TearDown() override {
    if (pg_) pg_->DropDatabase(database_);
  }

  std::unique_ptr<PgStore> Open(int connections = 1, int lock_timeout_ms = 10000) {
    PgStore::Options options;
    options.url = pg_->Url(database_);
    options.connections = connections;
    options.lock_timeout_ms = lock_timeout_ms;
    return std::make_unique<PgStore>(options);
  }
  pqxx::result Admin(const std::string& sql) {
    pqxx::connection c(pg_->Url(database_));
    return pqxx::nontransaction(c).exec(sql);
  }
  // Ends every other session on the test's database, as a restarted or failed-over server would.
  void DropConnections() {
    Admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
          "pid <> pg_backend_pid()");
  }
  static int NewUser(Store& store, const std::string& device) {
    auto tx = store.Begin(true);
    PlayerRow p;
    p.device_id = device;
    const int id = tx->CreateUser(p, "hash-" + device);
    tx->Commit();
    return id;
  }

  testsupport::PgInstance* pg_ = nullptr;
  std::string database_;
};

TEST_F(PgStoreTest, SchemaStepsAreRecordedOnceAndAReopenAppliesNothingAgain) {
  // The template the test database copies was migrated already; a fresh database from nothing is
  // what an operator's first start sees.
  Admin("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
  const int steps = static_cast<int>(kPgMigrations.size());
  EXPECT_EQ(Open()->SchemaVersion(), steps);
  EXPECT_EQ(Open()->SchemaVersion(), steps);
  const auto recorded = Admin("SELECT COUNT(*), MIN(version), MAX(version) FROM schema_migrations");
  EXPECT_EQ(recorded[0][0].as<int>(), steps);
  EXPECT_EQ(recorded[0][1].as<int>(), 1);
  EXPECT_EQ(recorded[0][2].as<int>(), steps);

  // A database a newer server wrote is refused rather than written with an older schema.
  Admin("INSERT INTO schema_migrations (version) VALUES (" + std::to_string(steps + 1) + ")");
  EXPECT_THROW(Open(), StoreError);
}

TEST_F(PgStoreTest, ALostConnectionFailsItsTransactionAndTheNextOneWorksOnANewConnection) {
  auto store = Open(1);
  const int user = NewUser(*store, "lost");
  {
    auto tx = store->Begin(false);
    ASSERT_TRUE(tx->LoadPlayer(user));
    DropConnections();
    EXPECT_THROW(tx->LoadPlayer(user), StoreError);
  }
  EXPECT_TRUE(store->Begin(false)->LoadPlayer(user));
  {
    auto tx = store->Begin(true);
    tx->SetCounter(user, "n", 1, 1);
    DropConnections();
    EXPECT_THROW(
        {
          tx->SetCounter(user, "n", 1, 2);
          tx->Commit();
        },
        StoreError);
  }
  EXPECT_TRUE(store->WritesFailing());
  EXPECT_EQ(store->Begin(false)->GetCounter(user, "n", 1), 0);  // nothing of it was kept

  // Connections that died while idle are replaced as a transaction begins on them.
  DropConnections();
  {
    auto tx = store->Begin(true);
    tx->SetCounter(user, "n", 1, 3);
    tx->Commit();
  }
  EXPECT_FALSE(store->WritesFailing());
  EXPECT_EQ(store->Begin(false)->GetCounter(user, "n", 1), 3);
}

TEST_F(PgStoreTest, WritersOfTwoStoresTakeTurnsSoNeitherReadsWhatTheOtherIsAboutToChange) {
  // Two stores on one database stand for two server processes.
  auto first = Open();
  auto second = Open();
  const int user = NewUser(*first, "shared");

  auto held = first->Begin(true);
  const int seen = held->GetCounter(user, "n", 1);
  std::thread other([&] {
    auto tx = second->Begin(true);  // waits for `held` to end
    tx->SetCounter(user, "n", 1, tx->GetCounter(user, "n", 1) + 1);
    tx->Commit();
  });
  // Time for the other writer to reach the lock; without it, it would read the old value.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  held->SetCounter(user, "n", 1, seen + 1);
  held->Commit();
  held.reset();
  other.join();
  EXPECT_EQ(first->Begin(false)->GetCounter(user, "n", 1), 2);
}

TEST_F(PgStoreTest, AWriterThatCannotHaveTheWriteLockInTimeFailsAndTheNextOneGetsIt) {
  auto first = Open();
  auto impatient = Open(1, 100);
  const int user = NewUser(*first, "waits");
  {
    auto held = first->Begin(true);
    EXPECT_THROW(impatient->Begin(true), StoreError);
    held->Commit();
  }
  auto tx = impatient->Begin(true);
  tx->SetCounter(user, "n", 1, 1);
  tx->Commit();
  EXPECT_EQ(first->Begin(false)->GetCounter(user, "n", 1), 1);
  EXPECT_FALSE(impatient->WritesFailing());  // a busy database is not a failing one
}

TEST_F(PgStoreTest, AClaimTakenTwiceByTwoStoresPaysOnce) {
  auto first = Open();
  auto second = Open();
  const int user = NewUser(*first, "claims");
  {
    auto tx = first->Begin(true);
    tx->InsertSlotPrize({"prize", user, 0, 0, 1, 10, 1, 0});
    tx->Commit();
  }
  // Each single-use claim of the game, taken from one store, then again from the other.
  const auto claim = [&](Store& store) {
    auto tx = store.Begin(true);
    std::vector<bool> taken{tx->MarkSlotPrizeClaimed("prize", 5), tx->InsertSignClaim(user, 7, 1, 5),
                            tx->InsertPurchase(user, "pack", 1, "order-1", 5), tx->InsertTeaserPaid(user, 3, 9, 5),
                            tx->InsertOfferTask({1, "tx-1", user, 10, 5, 0}),
                            tx->MarkOfferTaskClaimed(1, "tx-1", user, 6)};
    tx->Commit();
    return taken;
  };
  EXPECT_EQ(claim(*first), std::vector<bool>(6, true));
  EXPECT_EQ(claim(*second), std::vector<bool>(6, false));
}

TEST(PgStoreUrl, ThePasswordIsBlankedForTheLog) {
  const std::pair<std::string, std::string> cases[] = {
      {"postgresql://game:s3cret@db.example:5432/pellumo", "postgresql://game:***@db.example:5432/pellumo"},
      {"postgresql://game@db.example/pellumo", "postgresql://game@db.example/pellumo"},
      {"postgresql://db.example/pellumo?user=game&password=s3cret", "postgresql://db.example/pellumo?user=game&password=***"},
      {"postgresql://game:p@ss@db.example/pellumo", "postgresql://game:***@db.example/pellumo"},
      {"host=db.example password='a b' dbname=pellumo", "host=db.example password=*** dbname=pellumo"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(PgStore::Redacted(url), shown) << url;
}

}  // namespace
}  // namespace pellumo::server
