// What a hostile client can hold or fill: rate-limit buckets (only verified players and
// addresses get one), registrations per address, connections in all and per address (Socket.IO
// ones included), slow or silent headers, transfer codings, and the log (refusals are
// aggregated, counted exactly).
#include "BattleFixture.h"

#include "server/http/ClientAddress.h"
#include "server/ops/RateLimiter.h"

#include <cstdio>
#include <random>
#include <thread>

namespace pellumo::server::test {
namespace {

// The generator is static with a fixed seed, so a run draws a repeatable sequence, yet it moves on
// between calls: two calls give different strings, which the tests need for a new token each time.
// It has no lock, so call it from one thread.
std::string RandomHex(std::size_t length) {
  static std::mt19937_64 rng(11);
  static const char* digits = "0123456789abcdef";
  std::string out(length, '0');
  for (char& c : out) c = digits[rng() % 16];
  return out;
}

// A registration of a fresh device with extra headers; returns the answer code.
int RegisterWith(ServerFixture& fixture, LoopbackClient::Headers headers) {
  const std::string device = NewDeviceId();
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", fixture.now()}, {"device_id", device}, {"platform", 1}};
  // The tk signature covers the same device id that the encrypted form carries. The headers came
  // in by value, so the caller's list doesn't gain a tk entry and can be used again.
  headers.emplace_back("tk", fixture.signer().Sign(device));
  LoopbackClient client("127.0.0.1", fixture.port());
  const auto response = client.Send("POST", "/user/register", headers, fixture.cipher().Encrypt(form.dump()));
  // Parsing without exceptions turns a body that isn't JSON into a discarded value. That gives -1,
  // as does a missing code, so a broken answer fails the caller's comparison instead of throwing.
  const Json answer = Json::parse(response.body, nullptr, false);
  return answer.is_object() ? answer.value("code", -1) : -1;
}

// The status starts after the nine characters of "HTTP/1.1 ", and atoi stops at the space behind
// it: "HTTP/1.1 200 OK" gives 200. An empty or cut-off answer gives 0, which matches no expected
// status.
int Status(const std::string& answer) { return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0; }

// Whether `connections()` comes to `count` within a few seconds.
bool ConnectionsReach(ServerFixture& fixture, int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The count must equal the wanted one at the moment of a poll. True means it was reached, not
  // that it stays there, and a value held for less than the 10 ms between polls can be missed.
  while (fixture.server().connections() != count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(RateLimiter, KeepsAtMostItsBucketsAndForgetsTheLeastRecentlyUsed) {
  RateLimiter::Options options;
  options.per_second = 0.001;  // nothing refills during the test
  options.burst = 1;
  options.max_buckets = 3;
  options.max_key_bytes = 8;
  RateLimiter limiter(options);
  // Each new key starts with its whole burst of one, and this call spends it. From here on a true
  // answer means a new bucket and a false one means the old bucket was still remembered.
  for (const char* key : {"a", "b", "c"}) EXPECT_TRUE(limiter.Allow(key)) << key;
  EXPECT_FALSE(limiter.Allow("a"));  // used up, and now the most recently used
  EXPECT_TRUE(limiter.Allow("d"));   // a fourth key pushes out "b", the least recently used
  EXPECT_EQ(limiter.size(), 3u);
  // Before this call the order from oldest to newest is c, a, d, since the refused call for "a"
  // still counted as use. Bringing "b" back therefore pushes out "c", and "a" remains with nothing
  // left to spend.
  EXPECT_TRUE(limiter.Allow("b")) << "a forgotten bucket comes back full";
  EXPECT_FALSE(limiter.Allow("a")) << "the recently used bucket was kept";
  // Keys are cut to max_key_bytes: a long key cannot make a bucket of its own per variant.
  EXPECT_TRUE(limiter.Allow("12345678-one"));
  // Both keys are cut to "12345678", so the second meets the bucket that the first has just
  // emptied.
  EXPECT_FALSE(limiter.Allow("12345678-two"));
  // These keys have at most four characters, so none is cut and all 1000 are distinct. The size
  // must still end at 3.
  for (int i = 0; i < 1000; ++i) limiter.Allow("k" + std::to_string(i));
  EXPECT_EQ(limiter.size(), 3u);
}

TEST(ClientAddress, TheProxysEntryOrThePeerAndIpv6CountedByItsPrefix) {
  struct Case {
    bool from_forwarded_for;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* address;
  };
  const Case cases[] = {
      {false, {{"x-forwarded-for", "203.0.113.1"}}, "10.0.0.1"},
      {true, {}, "10.0.0.1"},
      {true, {{"x-forwarded-for", "198.51.100.1, 203.0.113.1"}}, "203.0.113.1"},
      {true, {{"x-forwarded-for", "198.51.100.1"}, {"x-forwarded-for", "192.0.2.4 , 203.0.113.2"}}, "203.0.113.2"},
      {true, {{"x-forwarded-for", "203.0.113.1, not-an-address"}}, "10.0.0.1"},
      {true, {{"x-forwarded-for", "2001:DB8::1"}}, "2001:db8::1"},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.remote_address = "10.0.0.1";
    request.headers = c.headers;
    EXPECT_EQ(ClientAddress(request, c.from_forwarded_for), c.address) << (c.headers.empty() ? "" : c.headers.back().second);
  }
  // An IPv4 address written in IPv6 form must share the group of the plain one, or a client would
  // count twice. Other IPv6 addresses keep their first four groups: the last two rows differ only
  // after 2001:db8:1:2 and fall into one /64.
  const std::pair<const char*, const char*> groups[] = {
      {"198.51.100.7", "198.51.100.7"},
      {"::ffff:198.51.100.7", "198.51.100.7"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff::9", "2001:db8:1:2::/64"},
  };
  for (const auto& [address, group] : groups) EXPECT_EQ(AddressGroup(address), group) << address;
}

TEST(RequestLimits, RandomTokensMakeNoBucketsAndAreLimitedByTheirAddressOnly) {
  GameConfig config = TestConfig();
  // At this rate one token takes 1000 seconds to return, so in practice only the burst of 5 is
  // available during the test.
  config.server.rate_limit_per_second = 0.001;
  config.server.rate_limit_burst = 5;
  ServerFixture fixture(config);
  Player player(fixture);  // registered before the flood, from the same address
  Player attacker(fixture, player);
  std::vector<int> codes;
  for (int i = 0; i < 200; ++i) {
    attacker.set_token(RandomHex(15000));
    codes.push_back(attacker.Call(CmdEnum::USERSTATUS).code());
  }
  // Each unknown token is charged to the address: five calls get as far as the token check and the
  // other 195 stop at the limit. An exact five also shows that registering the player took nothing
  // from this bucket.
  EXPECT_EQ(std::count(codes.begin(), codes.begin() + 5, 9001), 5) << "the address's burst answers 9001";
  EXPECT_EQ(std::count(codes.begin() + 5, codes.end(), 9006), 195) << "then the address is limited";
  // The two allowed are one for the address and one for the verified player.
  EXPECT_LE(fixture.server().rate_limit_buckets(), 2u) << "no bucket per token";
  // The verified player at the same address has a bucket of its own.
  EXPECT_EQ(player.Call(CmdEnum::USERSTATUS).code(), 0);
}

TEST(RequestLimits, RegistrationsHaveTheirOwnLimitPerClientAddress) {
  struct Case {
    const char* name;
    const char* address_source;
    const char* forwarded_a;  // X-Forwarded-For of the flood ("" = none)
    const char* forwarded_b;  // X-Forwarded-For of the next client
    bool b_limited_too;
  };
  const Case cases[] = {
      {"peer address: headers are not trusted", "peer", "203.0.113.7", "198.51.100.9", true},
      {"behind a proxy: its last entry is the client", "x-forwarded-for", "1.2.3.4, 203.0.113.7", "203.0.113.8", false},
      {"behind a proxy: what the client wrote before it is ignored", "x-forwarded-for", "203.0.113.9",
       "203.0.113.9, 203.0.113.10", false},
  };
  for (const Case& c : cases) {
    // Every case gets a server of its own, so buckets used up in one case can't limit the next.
    GameConfig config = TestConfig();
    config.server.register_per_minute = 0.001;
    config.server.register_burst = 3;
    config.server.client_address = c.address_source;
    ServerFixture fixture(config);
    // The order matters: the Authorization header is replaced below through index 1.
    LoopbackClient::Headers a{{"X-Forwarded-For", c.forwarded_a}, {"Authorization", RandomHex(64)}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RegisterWith(fixture, a), 0) << c.name;
    a[1].second = RandomHex(64);  // a fresh Authorization does not help
    EXPECT_EQ(RegisterWith(fixture, a), 9006) << c.name;
    EXPECT_EQ(RegisterWith(fixture, {{"X-Forwarded-For", c.forwarded_b}}), c.b_limited_too ? 9006 : 0) << c.name;
  }
}

TEST(Connections, APerAddressCapRefusesOnlyThatAddress) {
  GameConfig config = TestConfig();
  config.server.max_connections_per_address = 2;
  ServerFixture fixture(config);
  RawConnection first(fixture.port(), "127.0.0.2");
  RawConnection second(fixture.port(), "127.0.0.2");
  ASSERT_TRUE(first.connected() && second.connected());
  // The first connection must outlive the arrival of the second, which shows that two are within
  // the cap and that the refusal below is due to the third.
  EXPECT_FALSE(first.ClosedWithin(0.3));
  RawConnection third(fixture.port(), "127.0.0.2");
  EXPECT_TRUE(third.ClosedWithin(5)) << "a third connection from the address is closed at once";
  RawConnection other(fixture.port(), "127.0.0.3");
  other.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(Status(other.Read(5)), 200);
  EXPECT_GE(fixture.server().metrics().RefusedCount("address_cap"), 1u);
}

TEST(Connections, AtTheCapANewConnectionTakesThePlaceOfTheLongestIdle) {
  GameConfig config = TestConfig();
  config.server.max_connections = 4;
  // Zero turns the per-address cap off, so only the overall cap can act here.
  config.server.max_connections_per_address = 0;
  ServerFixture fixture(config);
  ASSERT_EQ(fixture.server().connection_cap(), 4);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<RawConnection>(fixture.port(), "127.0.0." + std::to_string(10 + i)));
    idle.back()->Send("GET /heal");  // half a request: waiting for the rest
    // The pause gives the connections clearly different idle times, so that idle[0] is the one to
    // go.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int check = 0; check < 3; ++check) {
    RawConnection health(fixture.port(), "127.0.0.50");
    // Connection: close makes the server end each check after its answer, so the checks don't pile
    // up as idle connections themselves.
    health.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Status(health.Read(5)), 200) << "check " << check;
  }
  EXPECT_TRUE(idle[0]->ClosedWithin(5)) << "the longest idle connection made room";
  // The evicted connection and the last check leave the count once their handlers have wound
  // down, a moment after the client sees them close.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fixture.server().connections() > 4 && std::chrono::steady_clock::now() < settle)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_LE(fixture.server().connections(), 4);
  // A check can arrive while the one before it is still counted, and may then evict another
  // connection, so the number isn't fixed at one.
  EXPECT_GE(fixture.server().metrics().RefusedCount("connection_evicted"), 1u);
}

// Connections handed over to the battle server (WebSockets, a long-poll waiting for packets)
// hold their place under the per-address cap until they close.
TEST(Connections, SocketIoConnectionsCountUnderThePerAddressCapWhileTheyLive) {
  GameConfig config = BattleConfig();
  config.battle.ping_interval_ms = 30000;  // the poll below waits for the test's length
  config.server.max_connections_per_address = 3;
  ServerFixture fixture(config);
  // Held by pointer so that the test can close this client midway and free its place.
  auto first = std::make_unique<BattleClient>(fixture.port(), "", false);
  BattleClient second(fixture.port(), "", false);
  ASSERT_TRUE(first->Next("open") && second.Next("open"));
  std::string sid;
  {
    RawConnection handshake(fixture.port());
    handshake.Send("GET /socket.io/?EIO=4&transport=polling HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string open = handshake.Read(5);
    // The body follows the blank line and starts with packet type 0 (open) and its JSON. The
    // offset of 5 skips the four line-end characters and that 0, so parsing begins at the brace.
    const auto at = open.find("\r\n\r\n0{");
    ASSERT_NE(at, std::string::npos) << open;
    sid = Json::parse(open.substr(at + 5))["sid"].get<std::string>();
    EXPECT_TRUE(handshake.ClosedWithin(5)) << "a handed-over connection serves one request";
  }
  // The handshake's connection leaves the count a moment after the client sees it close; the
  // poll must not meet the cap while it is still counted.
  ASSERT_TRUE(ConnectionsReach(fixture, 2));
  RawConnection poll(fixture.port());
  poll.Send("GET /socket.io/?EIO=4&transport=polling&sid=" + sid + " HTTP/1.1\r\nHost: x\r\n\r\n");
  // The two WebSockets and the waiting poll now fill the cap of 3. Without this wait the next
  // client might arrive before the poll is counted and be let in.
  ASSERT_TRUE(ConnectionsReach(fixture, 3));

  BattleClient late(fixture.port(), "", false);  // retries every 100 ms
  EXPECT_TRUE(late.Next("error")) << "a fourth connection from the address is refused";
  // At one retry every 100 ms, this covers about three more attempts, none of which may get in.
  EXPECT_EQ(late.CountAfter("open", 300ms), 0);
  RawConnection health(fixture.port());
  EXPECT_TRUE(health.ClosedWithin(5)) << "so is a health check from it";
  RawConnection elsewhere(fixture.port(), "127.0.0.2");
  elsewhere.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(Status(elsewhere.Read(5)), 200) << "another address is not held up";
  EXPECT_GE(fixture.server().metrics().RefusedCount("address_cap"), 2u);

  first.reset();  // its WebSocket closes and gives its place back
  EXPECT_TRUE(late.Next("open")) << "the next retry gets in";
}

// At the overall cap a Socket.IO connection is one more idle connection: the one heard from
// longest ago makes room for a health check, and is gone from the count once closed.
TEST(Connections, AtTheCapTheSocketIoConnectionHeardFromLongestAgoMakesRoom) {
  GameConfig config = BattleConfig();
  config.server.max_connections = 3;
  config.server.max_connections_per_address = 0;
  ServerFixture fixture(config);
  std::vector<std::unique_ptr<BattleClient>> sockets;
  for (int i = 0; i < 3; ++i) {
    // With a quick retry the evicted client would reconnect during the test, take another place
    // and upset the exact counts at the end.
    sockets.push_back(std::make_unique<BattleClient>(fixture.port(), "", false, 10s));  // no quick retry
    ASSERT_TRUE(sockets.back()->Next("open")) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ConnectionsReach(fixture, 3));
  // Heard from last now (a refused event leaves the socket open).
  sockets[0]->Emit("readyToGo", Json::object());
  // Waiting for the reply proves that the server has handled the event before the health check
  // connects. The order from longest ago is then 1, 2, 0, so sockets[1] must go, although
  // sockets[0] was opened first.
  ASSERT_TRUE(sockets[0]->Next("businessError"));

  RawConnection health(fixture.port(), "127.0.0.50");
  health.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Status(health.Read(5)), 200) << "a health check gets in at the cap";
  EXPECT_TRUE(sockets[1]->Next("error")) << "the socket heard from longest ago was closed";
  EXPECT_EQ(sockets[0]->CountAfter("error", 200ms) + sockets[2]->CountAfter("error", 0ms), 0);
  // Three sockets less the evicted one leave two, as the health check asked to be closed after its
  // answer.
  EXPECT_TRUE(ConnectionsReach(fixture, 2));
  EXPECT_EQ(fixture.server().metrics().RefusedCount("connection_evicted"), 1u);
}

TEST(Connections, HeadersHaveTheirOwnDeadlineApartFromKeepAlive) {
  GameConfig config = TestConfig();
  config.server.header_timeout_seconds = 1;
  config.server.idle_timeout_seconds = 60;
  ServerFixture fixture(config);
  RawConnection silent(fixture.port());
  RawConnection half(fixture.port());
  half.Send("GET /healthz HTTP/1.1\r\nHost:");
  RawConnection trickle(fixture.port());
  RawConnection kept(fixture.port());
  kept.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(Status(kept.Read(0.5)), 200);

  const auto start = std::chrono::steady_clock::now();
  bool trickleClosed = false;
  // The bytes never contain a line end, so the header block stays open while data keeps arriving.
  // A deadline that restarted with each byte would never fire, and the loop would give up after 5
  // seconds.
  while (!trickleClosed && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    trickle.Send("X");  // a byte every 100 ms never completes the headers
    trickleClosed = trickle.ClosedWithin(0.1);
  }
  EXPECT_TRUE(trickleClosed) << "headers trickling in are cut off at their deadline";
  EXPECT_TRUE(silent.ClosedWithin(5)) << "a connection that sends nothing";
  EXPECT_TRUE(half.ClosedWithin(5)) << "half a header";
  // The trickling connection was cut at the 1-second header deadline, so this one has been idle
  // for about as long and still lives: between requests the 60-second idle timeout applies.
  EXPECT_FALSE(kept.ClosedWithin(0.2)) << "an idle keep-alive connection waits for its next request";
  kept.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(Status(kept.Read(0.5)), 200);
  EXPECT_GE(fixture.server().metrics().RefusedCount("header_timeout"), 3u);
}

TEST(Transport, TransferCodingsOtherThanChunkedAreRefused) {
  ServerFixture fixture;
  const Json form = {{"version_code", 6}, {"user_id", 0}, {"time", fixture.now()}, {"pkg_ver", 6}, {"app_id", 5}};
  const std::string body = fixture.cipher().Encrypt(form.dump());
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  // One chunk holds the whole body: its length in hex, the data, then the zero-length chunk that
  // ends the message. A body of 255 bytes would start with "ff".
  const std::string chunked = std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
  struct Case {
    const char* coding;
    std::string payload;
    int status;
  };
  // The coding is matched without regard to case or trailing space, and it must be the only one:
  // "gzip, chunked" is refused even though chunked comes last.
  const Case cases[] = {
      {"chunked", chunked, 200},
      {"Chunked ", chunked, 200},
      {"gzip", body, 400},
      {"gzip, chunked", chunked, 400},
      {"identity", body, 400},
  };
  for (const Case& c : cases) {
    RawConnection raw(fixture.port());
    raw.Send(std::string("POST /app/common/config HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: ") + c.coding + "\r\n\r\n" +
             c.payload);
    const std::string answer = raw.Read(2);
    EXPECT_EQ(Status(answer), c.status) << c.coding << ": " << answer.substr(0, 200);
    if (c.status == 200) {
      EXPECT_NE(answer.find("\"code\":0"), std::string::npos) << c.coding;
    } else {
      // After a refusal the payload may still be unread, and on a reused connection its bytes
      // would be taken for the next request.
      EXPECT_TRUE(raw.ClosedWithin(2)) << c.coding << ": the connection is not reused after a refusal";
    }
  }
}

TEST(Transport, RefusedCommandsAnswerAnEmptyDataObject) {
  GameConfig config = TestConfig();
  config.server.max_body_bytes = 4096;
  ServerFixture fixture(config);
  Player player(fixture);
  struct Case {
    const char* method;
    std::string body;
    int status;
  };
  // The POST body is twice the 4096-byte limit and isn't encrypted at all, so a 413 shows that
  // size is judged before the content.
  const Case cases[] = {{"GET", "", 405}, {"PUT", "", 405}, {"POST", std::string(8192, 'A'), 413}};
  for (const Case& c : cases) {
    LoopbackClient client("127.0.0.1", fixture.port());
    const auto response = client.Send(c.method, "/game/config", player.Headers(), c.body);
    EXPECT_EQ(response.status, c.status) << c.method;
    const Json answer = Json::parse(response.body, nullptr, false);
    // This has to stop the test, because looking up "data" in a value that isn't an object would
    // throw.
    ASSERT_TRUE(answer.is_object()) << response.body;
    EXPECT_EQ(answer["data"], Json::object()) << c.method << ": " << response.body;
  }
}

TEST(Logs, RefusalsAreCountedExactlyAndLoggedInAggregate) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  {
    ServerFixture fixture(TestConfig(), log);
    Player player(fixture);
    Player stranger(fixture, player);
    for (int i = 0; i < 300; ++i) {
      stranger.set_token(RandomHex(64));
      ASSERT_EQ(stranger.Call(CmdEnum::CONFIG).code(), 9001);
    }
    EXPECT_EQ(player.Call(CmdEnum::CONFIG).code(), 0);
    // Refusals are gathered before they are logged, so the last group is written out here and not
    // left pending.
    fixture.server().FlushRefusals();
    LoopbackClient client("127.0.0.1", fixture.port());
    const std::string metrics = client.Send("GET", "/metrics", {}, "").body;
    EXPECT_NE(metrics.find("pellumo_refused_total{reason=\"unauthorized\"} 300\n"), std::string::npos) << metrics;
  }
  std::rewind(log);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;) text.append(buffer, n);
  std::fclose(log);
  int refusalLines = 0;
  int counted = 0;
  int requestLines = 0;
  std::size_t start = 0;
  // Only lines that end in a newline are examined; a remainder without one is ignored.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.find("msg=\"requests refused\"") != std::string::npos) {
      ++refusalLines;
      const auto at = line.find("unauthorized=");
      // The 13 skips "unauthorized=" to reach its number. The refusals may be spread over several
      // lines, so the numbers are added up and the sum must be exactly 300.
      if (at != std::string::npos) counted += std::atoi(line.c_str() + at + 13);
    } else if (line.find("msg=request ") != std::string::npos) {
      ++requestLines;
      EXPECT_EQ(line.find("code=9001"), std::string::npos) << "a refusal logged on its own: " << line;
    }
  }
  EXPECT_EQ(counted, 300) << text.substr(0, 2000);
  EXPECT_LE(refusalLines, 10) << "one line per second at most";
  // The player's registration and its successful CONFIG call make the two.
  EXPECT_GE(requestLines, 2) << "served requests are still logged one by one";
}

}  // namespace
}  // namespace pellumo::server::test
