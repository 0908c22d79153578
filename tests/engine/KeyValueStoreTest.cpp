/*
 * Exercises a persistent string and integer store against real SQLite files in temporary folders,
 * plus the choice of the user data folder. The common pattern is to write and flush in one store,
 * let its scope end, then open a second store on the same path, so that what the second reads can
 * only have come from disk. State tells how the open went, Problem explains a bad one, and Flush
 * returns nothing on success or an error text. Separate tests damage the file beforehand, block
 * its folder, or kill a writing process.
 */
#include "engine/services/KeyValueStore.h"

#include "engine/base/Log.h"
#include "engine/services/UserDataDir.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using testsupport::TempDir;
using namespace std::string_literals;

// The mask keeps the setuid, setgid and sticky bits along with the nine access bits, so a
// comparison with 0600 also fails on a stray special bit. A failed stat gives a value no masked
// mode can equal, so a missing file fails the comparison too.
mode_t PermissionsOf(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return static_cast<mode_t>(-1);
  return st.st_mode & 07777;
}

TEST(KeyValueStore, EveryValueSurvivesFlushAndReopen) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  // The s suffix keeps all three bytes of the NUL value; a plain literal would end at the zero
  // byte. The last entry makes the empty string a legal key.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"EMPTY", ""}, {"TOKEN", "3f9a-token"}, {"UTF8", "caf\xc3\xa9 \xe2\x9c\x93"},
      {"NUL", "a\0b"s}, {"LONG", std::string(100000, 'x')}, {"", "empty key"}};
  const std::vector<std::pair<std::string, std::int32_t>> ints = {
      {"ZERO", 0}, {"ONE", 1}, {"NEG", -1},
      {"MIN", std::numeric_limits<std::int32_t>::min()}, {"MAX", std::numeric_limits<std::int32_t>::max()}};
  {
    // The inner scope closes this store before the same file is opened again below.
    KeyValueStore store(file);
    EXPECT_EQ(store.State(), KeyValueStore::OpenState::Created);
    for (const auto& [k, v] : strings) store.SetString(k, v);
    for (const auto& [k, v] : ints) store.SetInt(k, v);
    EXPECT_EQ(store.Flush(), std::nullopt);
    EXPECT_EQ(store.PendingCount(), 0u);
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.State(), KeyValueStore::OpenState::Opened);
  EXPECT_TRUE(store.Problem().empty());
  for (const auto& [k, v] : strings) {
    EXPECT_TRUE(store.HasKey(k)) << k;
    EXPECT_EQ(store.GetString(k, "fallback"), v) << k;
    // 77 and "fallback" are not among the stored values, so getting them back proves that the type
    // mismatch was noticed and nothing was converted.
    EXPECT_EQ(store.GetInt(k, 77), 77) << "a string read as an int gives the fallback: " << k;
  }
  for (const auto& [k, v] : ints) {
    EXPECT_EQ(store.GetInt(k, 77), v) << k;
    EXPECT_EQ(store.GetString(k, "fallback"), "fallback") << "an int read as a string: " << k;
  }
  EXPECT_FALSE(store.HasKey("ABSENT"));
  EXPECT_EQ(store.GetString("ABSENT"), "");
  EXPECT_EQ(store.GetString("ABSENT", "dflt"), "dflt");
  EXPECT_EQ(store.GetInt("ABSENT"), 0);
  EXPECT_EQ(store.GetInt("ABSENT", 2), 2);
}

// KEPT is flushed as 1, flushed again as 2, then set to 3 without a flush. Reopening must give 2,
// which also shows that closing a store drops its pending writes.
TEST(KeyValueStore, OnlyFlushedWritesReachTheFile) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  {
    KeyValueStore store(file);
    store.SetInt("KEPT", 1);
    store.SetString("RETYPED", "text");
    ASSERT_EQ(store.Flush(), std::nullopt);
    store.SetInt("RETYPED", 5);  // A write replaces the type too.
    store.SetInt("KEPT", 2);
    ASSERT_EQ(store.Flush(), std::nullopt);
    store.SetInt("KEPT", 3);
    store.SetString("NEVER_FLUSHED", "lost");
    EXPECT_EQ(store.GetInt("KEPT"), 3) << "reads see unflushed writes";
    EXPECT_EQ(store.PendingCount(), 2u);
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.GetInt("KEPT"), 2);
  EXPECT_EQ(store.GetInt("RETYPED"), 5);
  EXPECT_EQ(store.GetString("RETYPED", "none"), "none");
  EXPECT_FALSE(store.HasKey("NEVER_FLUSHED"));
}

TEST(KeyValueStore, FilesAndNewFoldersAreOwnerOnlyWhateverTheUmask) {
  TempDir dir;
  const auto file = dir / "new" / "nested" / "store.sqlite";
  // The umask can only take permission bits away. With it at 0, the modes seen below are the ones
  // the store itself asked for. It belongs to the whole process, so the old one is put back
  // afterwards.
  const mode_t oldMask = ::umask(0);
  {
    KeyValueStore store(file);
    store.SetString("TOKEN", "secret");
    ASSERT_EQ(store.Flush(), std::nullopt);
    // While the store is open its write-ahead log and index files exist; they hold data too.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      // Appending with += gives "store.sqlite-wal" beside the file; the / operator would have
      // named an entry inside it.
      auto p = file;
      p += suffix;
      EXPECT_EQ(PermissionsOf(p), 0600u) << p;
    }
  }
  ::umask(oldMask);
  EXPECT_EQ(PermissionsOf(dir / "new"), 0700u);
  EXPECT_EQ(PermissionsOf(dir / "new" / "nested"), 0700u);
  EXPECT_EQ(PermissionsOf(file), 0600u);
}

// Writes a store with enough rows to span many pages, then damages the file with `damage`.
void WriteDamagedStore(const std::filesystem::path& file, const std::string& damage) {
  {
    KeyValueStore store(file);
    for (int i = 0; i < 300; ++i) store.SetString("KEY_" + std::to_string(i), std::string(900, 'a' + i % 26));
    ASSERT_EQ(store.Flush(), std::nullopt);
  }
  // The store is closed by now, so no open connection writes over the damage.
  const auto size = std::filesystem::file_size(file);
  if (damage == "garbage") {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The fixed seed yields the same 8192 bytes on each run.
    std::mt19937 rng(7);
    for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(rng()));
  } else if (damage == "torn") {
    // The first half stays as it was, header included, so the header alone does not give the
    // damage away.
    std::filesystem::resize_file(file, size / 2);
  } else if (damage == "scribbled pages") {
    // Opening for both reading and writing keeps the existing content. In a file of 300000 bytes,
    // the bytes from 100000 up to 112000 would be overwritten and the rest, header included, left
    // intact.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(size / 3));
    for (int i = 0; i < 12000; ++i) io.put(static_cast<char>(0xA5));
  } else if (damage == "foreign database") {
    // A whole SQLite file, but of some other program: the application id at offset 68 of
    // the header is not ours.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(68);
    io.write("\x12\x34\x56\x78", 4);
  }
}

// Collects the error lines logged while it exists.
class ErrorLog : public std::vector<std::string> {
 public:
  // The sink holds a pointer to this object and copies each error line into the vector base, which
  // is constructed before the sink is installed.
  ErrorLog()
      : previous_(Log::SetSink([this](LogLevel level, std::string_view line) {
          if (level == LogLevel::kError) emplace_back(line);
        })) {}
  // Putting the earlier sink back keeps later log lines from reaching a destroyed object.
  ~ErrorLog() { Log::SetSink(previous_); }

 private:
  Log::Sink previous_;
};

class DamagedStore : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedStore, IsReportedMovedAsideAndRecreated) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  WriteDamagedStore(file, GetParam());
  {
    // Must exist before the store, because the loss is logged while the constructor runs.
    ErrorLog logged;
    KeyValueStore store(file);
    ASSERT_EQ(logged.size(), 1u) << "the loss is logged once";
    EXPECT_NE(logged[0].find(file.string()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("lost"), std::string::npos) << logged[0];
    EXPECT_EQ(store.State(), KeyValueStore::OpenState::Recreated);
    EXPECT_FALSE(store.Problem().empty());
    EXPECT_FALSE(store.HasKey("KEY_1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "store.sqlite.corrupt")) << "the damaged file is kept";
    store.SetInt("AFTER", 42);
    ASSERT_EQ(store.Flush(), std::nullopt);
  }
  // A second open that reports Opened, not Recreated, shows that the replacement file is itself a
  // valid store.
  KeyValueStore reopened(file);
  EXPECT_EQ(reopened.State(), KeyValueStore::OpenState::Opened) << reopened.Problem();
  EXPECT_EQ(reopened.GetInt("AFTER"), 42);
  EXPECT_EQ(PermissionsOf(file), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedStore,
                         ::testing::Values("garbage", "torn", "scribbled pages", "foreign database"),
                         [](const auto& param) {
                           // Test names may hold only letters, digits and underscores, so
                           // "scribbled pages" becomes "scribbled_pages".
                           std::string name = param.param;
                           for (auto& c : name) if (c == ' ') c = '_';
                           return name;
                         });

TEST(KeyValueStore, LivesInTheUserDataFolder) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg/pellumo"},
      {nullptr, "/home/ann", "/home/ann/.local/share/pellumo"},
      {"", "/home/ann", "/home/ann/.local/share/pellumo"},
      {"relative/xdg", "/home/ann", "/home/ann/.local/share/pellumo"},  // XDG: relative paths are ignored
  };
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointers from getenv. After this the pointers serve
  // only to tell a variable that was unset from one that was empty.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  for (const auto& c : cases) {
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1); else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultUserDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(KeyValueStore::FileIn(DefaultUserDataDir()), c.expected / "store.sqlite");
  }
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
}

TEST(KeyValueStore, AnUnusableLocationKeepsValuesInMemoryAndSaysSo) {
  TempDir dir;
  // A regular file stands where a folder is needed, so the open fails whatever rights the user
  // running the test has.
  std::ofstream(dir / "a-file") << "not a folder";
  KeyValueStore store(dir / "a-file" / "store.sqlite");
  EXPECT_EQ(store.State(), KeyValueStore::OpenState::MemoryOnly);
  EXPECT_FALSE(store.Problem().empty());
  store.SetInt("N", 3);
  EXPECT_EQ(store.GetInt("N"), 3);
  const auto failure = store.Flush();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("not saved"), std::string::npos) << *failure;
  EXPECT_EQ(store.PendingCount(), 1u) << "a failed flush keeps the writes pending";
}

// A child process flushes a burst of writes, each flush setting three keys from one counter,
// and reports each counter value after its flush returned. It is killed with SIGKILL at a
// random moment; the store must then open cleanly with all three keys from one flush, either
// the last one reported or the one that was under way when the kill landed.
TEST(KeyValueStore, AKillDuringABurstOfFlushesLosesNothingFlushed) {
  // Far above the 400 reports waited for at most, so the child should still be writing when the
  // kill comes.
  constexpr int kBurst = 10000;
  std::mt19937 rng(20240611);
  for (int run = 0; run < 8; ++run) {
    TempDir dir;
    const auto file = dir / "store.sqlite";
    {
      // Closed before the fork, since an SQLite connection must not be carried into a child
      // process.
      KeyValueStore seed(file);
      seed.SetString("UNTOUCHED", "before the burst");
      ASSERT_EQ(seed.Flush(), std::nullopt);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      KeyValueStore store(file);
      for (std::int32_t i = 1; i <= kBurst; ++i) {
        store.SetInt("COUNTER", i);
        store.SetString("TEXT", "value-" + std::to_string(i));
        store.SetInt("DOUBLE", 2 * i);
        // Flush returns a value only on failure, so -1 tells the parent that a flush went wrong.
        const std::int32_t report = store.Flush() ? -1 : i;
        // Leaving through _exit skips the destructors and exit handlers of the test process that
        // the child was copied from.
        if (::write(fds[1], &report, sizeof report) != sizeof report || report < 0) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    const int killAfter = std::uniform_int_distribution<int>(1, 400)(rng);
    std::int32_t confirmed = 0;
    std::int32_t value = 0;
    // Each read blocks until the next report. With the parent's own write end closed, the loop
    // also ends if the child dies early.
    while (confirmed < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value) {
      ASSERT_GT(value, 0) << "the child's flush failed";
      confirmed = value;
    }
    // A random pause puts the kill at a random point of the flush under way.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting here ensures that the child is gone before the pipe is drained and the store
    // reopened.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Reports written before the kill landed are still in the pipe.
    while (::read(fds[0], &value, sizeof value) == sizeof value) confirmed = value;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the burst finished before the kill; run " << run;
    ASSERT_LT(confirmed, kBurst);

    KeyValueStore store(file);
    ASSERT_EQ(store.State(), KeyValueStore::OpenState::Opened) << store.Problem();
    const std::int32_t n = store.GetInt("COUNTER", -1);
    // If 57 was the last report, 57 and 58 are both right: flush 58 may have been saved just
    // before the kill stopped its report. 56 would mean a lost flush.
    EXPECT_TRUE(n == confirmed || n == confirmed + 1)
        << "run " << run << ": stored " << n << ", last confirmed flush " << confirmed;
    // TEXT and DOUBLE must match the same n, for example "value-58" and 116, or a flush was saved
    // only in part.
    EXPECT_EQ(store.GetString("TEXT"), "value-" + std::to_string(n)) << "run " << run;
    EXPECT_EQ(store.GetInt("DOUBLE", -1), 2 * n) << "run " << run;
    EXPECT_EQ(store.GetString("UNTOUCHED"), "before the burst");
  }
}

}  // namespace
}  // namespace engine
