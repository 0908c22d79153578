// The store's own thread copies the write-ahead log back into the database, so the log stays
// bounded under a steady stream of writes even though no commit checkpoints it any more.
#include "ServerFixture.h"

#include "server/store/SqliteStore.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace pellumo::server::test {
namespace {

TEST(WalCheckpointer, KeepsTheLogBoundedUnderSteadyWrites) {
  TempDir dir;
  SqliteStore::Options options;
  options.path = dir.path() + "/wal.db";
  SqliteStore store(options);
  int user = 0;
  store.Write([&](StoreTx& tx) {
    PlayerRow p;
    p.device_id = "wal";
    user = tx.CreateUser(p, "wal-token");
    return true;
  });
  // Rounds of 500 messages, about 1,200 pages of log each; after each round the test waits for
  // the checkpoint thread (which may be slow on a busy disk) to have run once.
  const std::string text(4000, 'x');
  std::uintmax_t largest = 0;
  constexpr int kRounds = 16, kPerRound = 500;
  for (int round = 0; round < kRounds; ++round) {
    const int before = store.Checkpoints();
    for (int i = 0; i < kPerRound; ++i)
      store.Write([&](StoreTx& tx) {
        MessageRow m;
        m.user_id = user;
        m.subject = "subject";
        m.content = text;
        m.time_stamps = round * kPerRound + i;
        tx.InsertMessage(m);
        return true;
      });
    largest = std::max(largest, std::filesystem::file_size(options.path + "-wal"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (store.Checkpoints() == before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(store.Checkpoints(), before) << "no checkpoint after round " << round;
  }
  // Without the log starting again it would hold every page written, over 100 MB; it starts
  // again once it is past 4,000 pages (16 MB), and a commit that finds it past 6,000 pages
  // (25 MB) checkpoints it itself.
  EXPECT_LT(largest, 32u << 20) << "the log grew to " << largest << " bytes";
  EXPECT_EQ(store.Begin(false)->ListMessages(user, 0, 20000).size(), static_cast<std::size_t>(kRounds * kPerRound));
}

}  // namespace
}  // namespace pellumo::server::test
