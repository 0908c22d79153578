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
  // Each message takes about a page of its own: 12,000 of them are twelve times the threshold.
  const std::string text(4000, 'x');
  std::uintmax_t largest = 0;
  for (int i = 0; i < 12000; ++i) {
    store.Write([&](StoreTx& tx) {
      MessageRow m;
      m.user_id = user;
      m.subject = "subject";
      m.content = text;
      m.time_stamps = i;
      tx.InsertMessage(m);
      return true;
    });
    if (i % 500 == 0) {
      // Give the checkpoint thread a moment, as the time between real requests does.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      largest = std::max(largest, std::filesystem::file_size(options.path + "-wal"));
    }
  }
  EXPECT_GE(store.Checkpoints(), 4);
  // Without checkpoints the log would hold every page written, about 48 MB; it starts again
  // from its beginning once it is past 4,000 pages.
  EXPECT_LT(largest, 24u << 20) << "the log grew to " << largest << " bytes";
  EXPECT_EQ(store.Begin(false)->ListMessages(user, 0, 20000).size(), 12000u);
}

}  // namespace
}  // namespace pellumo::server::test
