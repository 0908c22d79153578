// Our client against the reference Node.js server (ref_server.js).
#include "tests/interop/ClientProbe.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace interop {
namespace {

using engine::net::SocketIoClientOptions;

// The default delay of 5000 ms is the one the restart test's timeline is built on. Tests that must
// see a retry, or its absence, inside a short wait pass a smaller one.
SocketIoClientOptions Options(int port, std::chrono::milliseconds delay = 5000ms) {
  SocketIoClientOptions o;
  o.url = "http://127.0.0.1:" + std::to_string(port);
  o.reconnectionDelay = delay;
  return o;
}

// Names of the server's events, handed to every probe. The tests also wait for "open", "error" and
// "close", which need no entry here.
const std::vector<std::string> kEvents = {"welcome", "echo-back", "extra-back", "missed"};

TEST(ClientInterop, EventsTravelBothWaysWithTheirJsonIntact) {
  auto server = PeerProcess::Node("ref_server.js", {});
  ClientProbe probe(Options(PortOf(server)), kEvents);
  auto open = probe.WaitFor("open", 5s);
  // WaitFor gives an empty result when the time runs out, so each result is asserted before it is
  // dereferenced.
  ASSERT_TRUE(open);
  EXPECT_FALSE((*open)["sid"].get<std::string>().empty());
  EXPECT_EQ(probe.client.SessionId(), (*open)["sid"].get<std::string>());

  auto welcome = probe.WaitFor("welcome", 5s);
  ASSERT_TRUE(welcome);
  EXPECT_EQ((*welcome)["sid"], (*open)["sid"]) << "server-sent payload: " << welcome->dump();
  EXPECT_EQ((*welcome)["nested"], Json::parse(R"({"list":[1,{"deep":true}]})"));

  // Values that a careless conversion would change: null inside an object and on its own, an empty
  // object beside an empty list, text outside ASCII, escapes. 9007199254740991 is 2^53 - 1, the
  // top of the range in which JavaScript, and so the Node.js peer, holds every integer exactly.
  const std::vector<Json> payloads = {
      Json::parse(R"({"a":{"b":{"c":[1,2,{"d":null}]}},"z":-1.5})"),
      Json::parse(R"({"nothing":null,"yes":true,"no":false})"),
      Json::parse(R"({"text":"héllo wörld ✓ 日本語 🎉","quote":"\"\\/\n"})"),
      Json::parse(R"({"big":9007199254740991,"empty":{},"list":[]})"),
      Json(nullptr),
      Json(true),
  };
  for (const auto& p : payloads) {
    // One payload is in flight at a time, so a mismatch belongs to the payload just sent.
    probe.client.Emit("echo", p);
    auto back = probe.WaitFor("echo-back", 5s);
    ASSERT_TRUE(back) << p.dump();
    EXPECT_EQ(*back, p);
  }

  // The server answers with two more arguments after the payload; only the first is delivered.
  probe.client.Emit("extra", Json{{"k", "v"}});
  auto extra = probe.WaitFor("extra-back", 5s);
  ASSERT_TRUE(extra);
  EXPECT_EQ(*extra, (Json{{"k", "v"}}));
}

TEST(ClientInterop, TenThousandEchoesArriveInOrder) {
  auto server = PeerProcess::Node("ref_server.js", {});
  ClientProbe probe(Options(PortOf(server)), kEvents);
  ASSERT_TRUE(probe.WaitFor("open", 5s));
  constexpr int kCount = 10000;
  // Everything is emitted before the first wait, so the echoes have to keep their order through a
  // long backlog.
  for (int i = 0; i < kCount; ++i) probe.client.Emit("echo", Json{{"i", i}});
  for (int i = 0; i < kCount; ++i) {
    // The 10 s limit applies to each echo, not to the whole run. The asserts stop at the first
    // gap: if echo 5 were lost, i = 5 would read 6 and every later comparison would fail too.
    auto back = probe.WaitFor("echo-back", 10s);
    ASSERT_TRUE(back) << "echo " << i << " never came back";
    ASSERT_EQ((*back)["i"], i);
  }
}

TEST(ClientInterop, ServerDisconnectEndsTheClientWithoutReconnection) {
  auto server = PeerProcess::Node("ref_server.js", {});
  // With 200 ms the 1000 ms window below spans five delays. With the default of 5000 ms no attempt
  // would be due in it, and the check would prove nothing.
  ClientProbe probe(Options(PortOf(server), 200ms), kEvents);
  ASSERT_TRUE(probe.WaitFor("open", 5s));
  probe.client.Emit("kick", Json::object());
  auto close = probe.WaitFor("close", 5s);
  ASSERT_TRUE(close);
  EXPECT_EQ((*close)["reason"], "io server disconnect");
  EXPECT_FALSE(probe.client.Connected());
  // Five reconnection delays pass without a new attempt.
  EXPECT_EQ(probe.CountDuring("open", 1000ms), 0);
  // A retry that failed would show as an error and not as an open, so both counts have to be zero.
  EXPECT_EQ(probe.CountDuring("error", 10ms), 0);
}

TEST(ClientInterop, ReconnectsWithinTheNextAttemptAfterTheServerRestarts) {
  auto server = PeerProcess::Node("ref_server.js", {});
  const int port = PortOf(server);
  ClientProbe probe(Options(port), kEvents);
  auto first = probe.WaitFor("open", 5s);
  ASSERT_TRUE(first);

  server.Kill();
  auto lost = probe.WaitFor("error", 5s);
  ASSERT_TRUE(lost);
  // The client's attempts are timed from the loss: the one at 5 s finds no server, the restart
  // comes at 7 s, and the one at 10 s connects.
  const auto lostAt = std::chrono::steady_clock::now();
  std::optional<PeerProcess> restarted;
  // Restart seven seconds after the loss, on the same port, while the client keeps polling.
  while (std::chrono::steady_clock::now() - lostAt < 7s) probe.client.PollFor(50ms);
  // The client keeps retrying the URL it was given, so the new process must take over the old
  // port.
  restarted.emplace(PeerProcess::Node("ref_server.js", {"--port", std::to_string(port)}));
  ASSERT_EQ(PortOf(*restarted), port);

  // Counted from the restart at about 7 s, 8 s reaches to about 15 s, which leaves some 5 s of
  // slack after the attempt at 10 s.
  auto again = probe.WaitFor("open", 8s);
  ASSERT_TRUE(again) << "no reconnection after the restart";
  EXPECT_NE((*again)["sid"], (*first)["sid"]) << "a reconnection is a new session";
  // One attempt failed while the server was down (at 5 s); the one at 10 s succeeded.
  int errors = 0;
  // The loss was already taken by WaitFor above and still counts here: the total of 2 relies on
  // "seen" keeping events that were waited for.
  for (const auto& [name, payload] : probe.seen) errors += name == "error";
  EXPECT_EQ(errors, 2) << "the loss and the single failed attempt at 5 s";
  EXPECT_TRUE(probe.WaitFor("welcome", 5s));
}

TEST(ClientInterop, FrozenServerIsDetectedByTheMissingPing) {
  auto server = PeerProcess::Node("ref_server.js", {"--ping-interval", "300", "--ping-timeout", "200"});
  ClientProbe probe(Options(PortOf(server)), kEvents);
  ASSERT_TRUE(probe.WaitFor("open", 5s));
  // A stopped process keeps its sockets open, so the client gets no close from the connection and
  // only the absent ping can reveal the loss.
  server.Signal(SIGSTOP);
  // pingInterval + pingTimeout is 500 ms; the limit here only bounds the test.
  auto lost = probe.WaitFor("error", 5s);
  // Resumed ahead of the assert, which leaves the test on failure and would otherwise leave the
  // server stopped.
  server.Signal(SIGCONT);
  ASSERT_TRUE(lost);
  EXPECT_EQ((*lost)["message"], "ping timeout");
}

TEST(ClientInterop, StateRecoveryReplaysEventsMissedDuringAShortDrop) {
  auto server = PeerProcess::Node("ref_server.js", {"--recovery"});
  // A 300 ms delay puts the reconnection well inside the 5 s wait for the second "open"; the
  // default delay would use up that whole wait.
  ClientProbe probe(Options(PortOf(server), 300ms), kEvents);
  auto first = probe.WaitFor("open", 5s);
  ASSERT_TRUE(first);
  EXPECT_FALSE((*first)["recovered"].get<bool>());
  ASSERT_TRUE(probe.WaitFor("welcome", 5s));  // carries an offset, so the client has one

  // The count matches the loop below, which expects the replayed events numbered 1 to 3 in that
  // order.
  probe.client.Emit("drop", Json{{"count", 3}});
  ASSERT_TRUE(probe.WaitFor("error", 5s));
  auto again = probe.WaitFor("open", 5s);
  ASSERT_TRUE(again);
  EXPECT_TRUE((*again)["recovered"].get<bool>());
  EXPECT_EQ((*again)["sid"], (*first)["sid"]) << "a recovered session keeps its id";
  for (int i = 1; i <= 3; ++i) {
    auto missed = probe.WaitFor("missed", 5s);
    ASSERT_TRUE(missed) << "missed event " << i << " was not replayed";
    EXPECT_EQ((*missed)["i"], i);
  }
}

// A server that sends what no proper server does: each case is a connection error (or a refused
// CONNECT), never a crash of the client's process.
TEST(ClientInterop, MalformedPacketsFromTheServerAreErrorsNotCrashes) {
  // A well-formed Engine.IO open packet (type 0), for the cases that must get past the handshake
  // before they go wrong.
  const std::string open = R"(0{"sid":"s","upgrades":[],"pingInterval":25000,"pingTimeout":20000})";
  struct Case {
    std::string what;
    std::vector<std::string> frames;
    std::string error;  // part of the first "error" message
  };
  // The cases fail at successive stages: the first two in the open packet itself, the next two in
  // the answer to CONNECT (40 accepts, 44 refuses), the last in an event after a valid connection.
  const std::vector<Case> cases = {
      {"open packet with a pingInterval in words", {R"(0{"sid":"s","pingInterval":"soon"})"}, "bad open packet"},
      {"open packet cut short", {R"(0{"sid":)"}, "bad open packet"},
      {"CONNECT answer without a sid", {open, "40{}"}, "older Socket.IO protocol"},
      {"refusal whose message is a number", {open, R"(44{"message":5})"}, "connect error"},
      {"event nested 40,000 deep", {open, R"(40{"sid":"x"})", "@nested:40000"}, "nesting too deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto server = PeerProcess::Node("raw_server.js", c.frames);
    SocketIoClientOptions o = Options(PortOf(server), 100ms);
    // Without retries the first error is final and "close" follows it; a retry would only meet the
    // same frames again.
    o.reconnection = false;
    ClientProbe probe(o, kEvents);
    auto error = probe.WaitFor("error", 5s);
    ASSERT_TRUE(error);
    EXPECT_NE((*error)["message"].get<std::string>().find(c.error), std::string::npos) << *error;
    EXPECT_TRUE(probe.WaitFor("close", 5s));
    for (const auto& [name, payload] : probe.seen) EXPECT_NE(name, "welcome");
  }
}

}  // namespace
}  // namespace interop
