/*
 * Tests four small services one at a time, without an engine: a clock that can be pinned and
 * shifted, a seeded random source, a stored device identifier and an opener for web and mail
 * addresses. Expected results mostly come from tables of cases, each labelled so that a failure
 * names its row. Tests that touch disk work in a temporary directory, and the ones that depend on
 * TZ or PATH change it through a scoped object that puts the old value back.
 */
#include "engine/services/DeviceIdentity.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/RandomSource.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/WallClock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using namespace std::chrono_literals;
using testsupport::TempDir;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv replaces the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
    ::tzset();
  }
  // A variable that was unset before is removed again rather than left empty. tzset runs here too,
  // so that the C library's zone data follows the restored TZ.
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    ::tzset();
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

WallClock::TimePoint Utc(int year, unsigned month, unsigned day, int hour = 0) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{hour};
}

TEST(WallClock, CanBePinnedSteppedAndReleased) {
  WallClock clock;
  const auto t0 = Utc(2024, 1, 31, 23);
  clock.Pin(t0);
  EXPECT_EQ(clock.Now(), t0);
  EXPECT_EQ(clock.Now(), t0) << "a pinned clock stands still";
  clock.Advance(2h);
  EXPECT_EQ(clock.Now(), Utc(2024, 2, 1, 1));
  // From 01:00 on 1 February, 26 hours back crosses the month boundary to 23:00 on 30 January.
  clock.Advance(-26h);
  EXPECT_EQ(clock.Now(), Utc(2024, 1, 30, 23));

  clock.Reset();
  // The two clocks are read one after the other, so they are compared with a minute of tolerance
  // instead of for equality.
  const auto drift = clock.Now() - std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(drift), 1min) << "after Reset the clock reads system time";

  // An offset applies to the running clock too: a cool-down of two days is over at once.
  clock.Advance(48h);
  const auto ahead = clock.Now() - std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(ahead - 48h), 1min);
}

TEST(WallClock, ReportsTheLocalOffsetOrTheOneItWasGiven) {
  struct Case {
    const char* tz;
    WallClock::TimePoint at;
    // Seconds east of UTC. POSIX zone strings count the other way, so CST-8 is expected as +8h,
    // and EST5EDT as -5h in January but -4h in July, when its daylight rule applies.
    std::chrono::seconds offset;
  };
  // POSIX zone strings, so the table needs no time zone database.
  const Case cases[] = {
      {"UTC0", Utc(2024, 6, 1), 0s},
      {"CST-8", Utc(2024, 6, 1), 8h},
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 1, 15), -5h},
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 7, 15), -4h},
      {"IST-5:30", Utc(2024, 7, 15), 5h + 30min},
  };
  WallClock clock;
  for (const auto& c : cases) {
    // Built anew for each row and destroyed at the end of it, so every zone is set from the
    // original environment.
    ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(clock.UtcOffset(c.at), c.offset) << c.tz;
  }
  clock.SetUtcOffset(9h);
  EXPECT_EQ(clock.UtcOffset(Utc(2024, 1, 1)), 9h);
}

TEST(RandomSource, ASeedRepeatsItsSequence) {
  RandomSource a(42), b(42), c(43);
  std::vector<int> fromA, fromB, fromC;
  for (int i = 0; i < 64; ++i) {
    fromA.push_back(a.Int(0, 1000000));
    fromB.push_back(b.Int(0, 1000000));
    fromC.push_back(c.Int(0, 1000000));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  // Seeding again restarts the sequence, so the next draw equals the first of the 64 and not the
  // 65th.
  a.Seed(42);
  EXPECT_EQ(a.Int(0, 1000000), fromA[0]);
}

TEST(RandomSource, StaysInsideItsRangesAndReachesBothEnds) {
  RandomSource r(7);
  struct Case {
    const char* name;
    int min, max;
    bool inclusive;
    std::set<int> expected;  // every value the range can give
  };
  const Case cases[] = {
      {"exclusive", 0, 3, false, {0, 1, 2}},
      {"inclusive", 0, 3, true, {0, 1, 2, 3}},
      {"negative", -2, 0, false, {-2, -1}},
      {"single inclusive", 5, 5, true, {5}},
      {"empty exclusive gives min", 5, 5, false, {5}},
      {"reversed gives min", 9, 2, true, {9}},
  };
  for (const auto& c : cases) {
    std::set<int> seen;
    // With at most four values in a range, 400 draws make a missed value vanishingly unlikely, and
    // the fixed seed keeps the outcome the same from run to run.
    for (int i = 0; i < 400; ++i) seen.insert(c.inclusive ? r.IntInclusive(c.min, c.max) : r.Int(c.min, c.max));
    EXPECT_EQ(seen, c.expected) << c.name;
  }
  // The start values lie outside 0.25 to 0.75 on the wrong sides, so the first draw in range
  // replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const float v = r.Float(0.25f, 0.75f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 0.25f);
  EXPECT_LE(hi, 0.75f);
  // The outer 0.01 is 2% of the range's width of 0.5, so about 40 of 2000 even draws should land
  // there at each end.
  EXPECT_LT(lo, 0.26f);
  EXPECT_GT(hi, 0.74f);
  EXPECT_EQ(r.Float(2.0f, 2.0f), 2.0f);
}

TEST(DeviceIdentity, IsMadeOnceAndKeptAcrossRuns) {
  TempDir dir;
  // The shape of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string first;
  {
    // This store lives in an inner scope so that it is destroyed before the same file is opened
    // again below, as a second run would do.
    KeyValueStore store(dir / "a.sqlite");
    first = DeviceIdentity::Get(store);
    EXPECT_TRUE(std::regex_match(first, uuid)) << first;
    EXPECT_EQ(DeviceIdentity::Get(store), first);
    EXPECT_EQ(store.PendingCount(), 0u) << "the new identifier is flushed at once";
  }
  KeyValueStore again(dir / "a.sqlite");
  EXPECT_EQ(DeviceIdentity::Get(again), first);
  KeyValueStore other(dir / "b.sqlite");
  EXPECT_NE(DeviceIdentity::Get(other), first) << "another installation gets another identifier";
}

TEST(UrlOpener, RecordsOnlyWebAndMailAddresses) {
  UrlOpener opener(UrlOpener::Mode::Record);
  // Refusal covers more than the scheme: an address with no host, an empty one and one with a line
  // break are turned down as well, while an upper-case scheme passes.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/terms", true},
      {"HTTP://example.org/privacy", true},
      {"mailto:help@example.org?subject=user%2042", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://", false},
      {"", false},
      {"https://example.org/\nsecond line", false},
  };
  std::vector<std::string> accepted;
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(opener.Open(url), allowed) << url;
    if (allowed) accepted.emplace_back(url);
  }
  EXPECT_EQ(opener.Opened(), accepted);
}

TEST(UrlOpener, LaunchesTheDesktopOpenerWithTheAddressAsOneArgument) {
  TempDir dir;
  // A stand-in xdg-open that writes its argument count and arguments to a file.
  const auto script = dir / "xdg-open";
  // The script writes to a .tmp file and renames it, so once args.txt exists it is complete and
  // the waiting loop can't read half of it.
  const auto out = dir / "args.txt";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp'\n"
                        << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  ::chmod(script.c_str(), 0700);
  const char* path = std::getenv("PATH");
  ScopedEnv env("PATH", dir.Path().string() + ":" + (path ? path : "/usr/bin:/bin"));

  // Full of characters a shell would act on: an unquoted & would cut the address short, and
  // $(touch ...) would create the file pwned.
  const std::string url = "https://example.org/share?a=1&b=$(touch " + (dir / "pwned").string() + ")';x #y";
  UrlOpener opener(UrlOpener::Mode::Launch);
  ASSERT_TRUE(opener.Open(url));
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(2ms);
  }
  std::ifstream in(out);
  std::stringstream content;
  content << in.rdbuf();
  // The first line is the script's argument count, so an address split at its space would already
  // show up as a number other than 1.
  EXPECT_EQ(content.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

}  // namespace
}  // namespace engine
