// The reference Node.js client (ref_client.js) and raw WebSocket peers (raw_probe.js) against our
// server, in-process or forked (when the test kills, freezes or restarts it).
#include "engine/net/ConformanceServer.h"
#include "engine/net/SocketIoServer.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace interop {
namespace {

using engine::net::Namespace;
using engine::net::ServerSocket;
using engine::net::SocketIoServer;
using engine::net::SocketIoServerOptions;

// Disconnect reasons seen by the server, readable from the test thread.
struct ServerLog {
  // Guards `disconnects`, which the server's handlers extend while the test thread reads it.
  std::mutex mutex;
  std::vector<std::string> disconnects;
  void Add(const std::string& r) {
    std::lock_guard lock(mutex);
    disconnects.push_back(r);
  }
  // Returns a copy made under the lock, so the caller can compare it while more reasons come in.
  std::vector<std::string> Get() {
    std::lock_guard lock(mutex);
    return disconnects;
  }
};

// The interop behaviour: the same events as the reference test server of our client.
std::unique_ptr<SocketIoServer> TestServer(SocketIoServerOptions options, ServerLog* log = nullptr) {
  // `log` may be null; otherwise it must outlive the server, because the disconnect handlers keep
  // the bare pointer. The tests declare the log before the server, so it is destroyed after it.
  auto server = std::make_unique<SocketIoServer>(options);
  Namespace& nsp = server->Of("/");
  nsp.OnConnection([log](const std::shared_ptr<ServerSocket>& s) {
    // The socket's own handlers capture this raw pointer, since a shared_ptr held inside them
    // would keep the socket alive through itself.
    ServerSocket* raw = s.get();
    s->Emit("welcome", Json::array({Json{{"sid", s->Id()}, {"auth", s->Auth()}, {"recovered", s->Recovered()}}}));
    s->On("echo", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("echo-back", args); });
    s->On("echo-seq", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("echo-seq", args); });
    s->On("extra", [raw](const Json& args, const ServerSocket::Ack&) {
      raw->Emit("extra-back", Json::array({args.at(0), "second", 3}));
    });
    s->On("sum", [](const Json& args, const ServerSocket::Ack& ack) {
      // `ack` is empty when the client asked for no acknowledgement. With one, the arguments
      // [2,40] are answered by [42,"sum"].
      if (ack) ack(Json::array({args.at(0).get<int>() + args.at(1).get<int>(), "sum"}));
    });
    s->On("kick", [raw](const Json&, const ServerSocket::Ack&) { raw->Disconnect(true); });
    s->On("join", [raw](const Json& args, const ServerSocket::Ack& ack) {
      raw->Join(args.at(0).get<std::string>());
      if (ack) ack(Json::array());
    });
    // Events emitted while the client is away; with recovery on they are replayed.
    std::shared_ptr<std::string> missedCount = std::make_shared<std::string>();
    // The two handlers share the count as JSON text: arguments [3] store "3", and a string still
    // empty means the session was never armed.
    s->On("arm-missed", [missedCount](const Json& args, const ServerSocket::Ack& ack) {
      *missedCount = args.at(0).dump();
      if (ack) ack(Json::array());
    });
    // The reason is logged before the early return, so sessions that were never armed are logged
    // too. An armed count of 3 then emits i = 1, 2, 3 on the socket that has just disconnected.
    s->OnDisconnect([raw, log, missedCount](const std::string& reason) {
      if (log) log->Add(reason);
      if (missedCount->empty()) return;
      const int n = std::stoi(*missedCount);
      for (int i = 1; i <= n; ++i) raw->Emit("missed", Json::array({Json{{"i", i}}}));
    });
  });
  return server;
}

// Runs the test server in a forked child on `port` (0 picks one); the child prints its port.
PeerProcess ForkTestServer(SocketIoServerOptions options, int port) {
  // The options are captured by value, so the child works on its own copy.
  return PeerProcess::Fork([options, port](int out) {
    auto server = TestServer(options);
    auto bound = server->Listen("127.0.0.1", static_cast<std::uint16_t>(port));
    // A failed Listen is reported as port 0, which lets the parent see the failure in the printed
    // line instead of waiting for one.
    const std::string line = Json{{"port", bound ? *bound : 0}}.dump() + "\n";
    // _exit leaves the child without running the exit handlers and static destructors it inherited
    // from the test process.
    if (write(out, line.data(), line.size()) < 0) _exit(1);
    // pause() returns after a handled signal, hence the loop. The lambda never returns, so
    // `server` lives until the child is killed.
    for (;;) pause();
  });
}

std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port); }
std::string WsUrl(int port, const std::string& path = "/socket.io/") {
  // The query asks for Engine.IO protocol 4 straight over WebSocket, with no long-polling session
  // before it.
  return "ws://127.0.0.1:" + std::to_string(port) + path + "?EIO=4&transport=websocket";
}

// A line without an "event" key compares as an empty string and does not match, so other kinds of
// report can be passed over.
bool HasEvent(const Json& j, const std::string& name) { return j.value("event", "") == name; }

TEST(ServerInterop, ReferenceClientExchangesEventsAndAcknowledgements) {
  auto server = TestServer({});
  // Port 0 lets the system pick a free port, so tests running side by side do not collide.
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  auto client = PeerProcess::Node("ref_client.js", {Url(*port)});
  auto connect = client.WaitForKey("connect", 10s);
  ASSERT_TRUE(connect);
  auto welcome = client.WaitFor([](const Json& j) { return HasEvent(j, "welcome"); }, 5s);
  ASSERT_TRUE(welcome);
  // The id the server gives its socket must be the one the client reports for its connection.
  EXPECT_EQ((*welcome)["args"][0]["sid"], (*connect)["connect"]);
  EXPECT_EQ((*welcome)["args"][0]["auth"], (Json{{"token", "interop"}}));

  // Deep nesting with a negative fraction, literals, multi-byte text with escapes, and a bare
  // null: values that a slip in encoding or decoding would change.
  const std::vector<Json> payloads = {
      Json::parse(R"({"a":{"b":{"c":[1,2,{"d":null}]}},"z":-1.5})"),
      Json::parse(R"({"nothing":null,"yes":true,"no":false})"),
      Json::parse(R"({"text":"héllo wörld ✓ 日本語 🎉","quote":"\"\\/\n"})"),
      Json(nullptr),
  };
  for (const auto& p : payloads) {
    client.Send(Json{{"emit", "echo"}, {"args", Json::array({p})}});
    auto back = client.WaitFor([](const Json& j) { return HasEvent(j, "echo-back"); }, 5s);
    ASSERT_TRUE(back) << p.dump();
    // The whole argument list is compared, so the null payload must come back as [null] and not as
    // an empty list.
    EXPECT_EQ((*back)["args"], Json::array({p}));
  }
  // The handler sends back only the first argument followed by two values of its own, so "ignored"
  // must not appear in the answer.
  client.Send(Json{{"emit", "extra"}, {"args", Json::array({Json{{"k", 1}}, "ignored"})}});
  auto extra = client.WaitFor([](const Json& j) { return HasEvent(j, "extra-back"); }, 5s);
  ASSERT_TRUE(extra);
  EXPECT_EQ((*extra)["args"], Json::parse(R"([{"k":1},"second",3])"));

  client.Send(Json{{"emitWithAck", "sum"}, {"args", Json::array({2, 40})}});
  auto ack = client.WaitForKey("ack", 5s);
  ASSERT_TRUE(ack);
  EXPECT_EQ((*ack)["args"], Json::parse(R"([42,"sum"])"));

  client.Send(Json{{"echoes", 10000}});
  // Accepting either outcome ends the wait at once when the order breaks, instead of after 20 s.
  auto done = client.WaitFor([](const Json& j) { return j.contains("echoes_done") || j.contains("echoes_out_of_order"); }, 20s);
  ASSERT_TRUE(done);
  // After an out-of-order report this key is absent and reads as null, so the comparison fails and
  // the dump shows what the client said.
  EXPECT_EQ((*done)["echoes_done"], 10000) << done->dump();
}

// The reference client with each transport choice: WebSocket only, long-polling only, and
// long-polling upgraded to WebSocket (its default).
TEST(ServerInterop, ReferenceClientWorksOverEveryTransport) {
  auto server = engine::net::MakeConformanceServer();
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  for (const std::string transports : {"websocket", "polling", "polling,websocket"}) {
    SCOPED_TRACE(transports);
    // Each transport gets a fresh client process, while the one server serves all three in turn.
    auto client = PeerProcess::Node("ref_client.js", {Url(*port), "--transports", transports});
    ASSERT_TRUE(client.WaitForKey("connect", 10s));
    auto auth = client.WaitFor([](const Json& j) { return HasEvent(j, "auth"); }, 5s);
    ASSERT_TRUE(auth);
    EXPECT_EQ((*auth)["args"], Json::parse(R"([{"token":"interop"}])"));
    const Json payload = Json::parse(R"([{"text":"日本語 🎉","n":null,"ok":true},2])");
    client.Send(Json{{"emitWithAck", "message-with-ack"}, {"args", payload}});
    auto ack = client.WaitForKey("ack", 5s);
    ASSERT_TRUE(ack);
    // The acknowledgement must carry both arguments back as sent, the object and the 2, without
    // wrapping them in a further list.
    EXPECT_EQ((*ack)["args"], payload);
    client.Send(Json{{"emitBinary", "message"}, {"base64", "AAEC/w=="}});
    auto back = client.WaitFor([](const Json& j) { return HasEvent(j, "message-back"); }, 5s);
    ASSERT_TRUE(back);
    // This is how Node.js writes a Buffer as JSON; 0, 1, 2, 255 are the bytes sent as base64
    // above. A payload that had turned into text would not have this shape.
    EXPECT_EQ((*back)["args"][0], Json::parse(R"({"type":"Buffer","data":[0,1,2,255]})"));
    // Several pings go by (300 ms apart) and the session stays up.
    EXPECT_FALSE(client.WaitForKey("disconnect", 1000ms));
    // The upgrade can be reported at any point among the other lines, so it is looked up in the
    // history afterwards instead of being waited for in a fixed place.
    const auto& h = client.History();
    const bool upgraded = std::any_of(h.begin(), h.end(), [](const Json& j) { return j.value("upgrade", "") == "websocket"; });
    // Both directions are checked: the upgrade must happen when both transports are offered, and
    // must not be reported when only one is.
    EXPECT_EQ(upgraded, transports == "polling,websocket");
  }
}

TEST(ServerInterop, ServerDisconnectIsNotFollowedByReconnection) {
  auto server = TestServer({});
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // The short delay makes the last check meaningful: a client that did try again would do so well
  // within the 1000 ms watched there.
  auto client = PeerProcess::Node("ref_client.js", {Url(*port), "--reconnection-delay", "200"});
  ASSERT_TRUE(client.WaitForKey("connect", 10s));
  client.Send(Json{{"emit", "kick"}});
  auto gone = client.WaitForKey("disconnect", 5s);
  ASSERT_TRUE(gone);
  EXPECT_EQ((*gone)["disconnect"], "io server disconnect");
  // An attempt counts as a failure even if it does not succeed, so both kinds of report are looked
  // for.
  EXPECT_FALSE(client.WaitFor([](const Json& j) { return j.contains("connect") || j.contains("reconnect_attempt"); }, 1000ms))
      << "the client came back after a server disconnect";
}

TEST(ServerInterop, ReferenceClientReconnectsWithinTheNextAttemptAfterARestart) {
  auto server = ForkTestServer({}, 0);
  // The system picks the first port; the restarted server must then take the same one, since the
  // client keeps trying its original URL.
  const int port = PortOf(server);
  auto client = PeerProcess::Node("ref_client.js", {Url(port)});
  auto first = client.WaitForKey("connect", 10s);
  ASSERT_TRUE(first);
  server.Kill();
  ASSERT_TRUE(client.WaitForKey("disconnect", 5s));
  // Seven seconds fall between the attempts at 5 s and 10 s, so the first finds no server and the
  // second finds the new one. The 8 s wait below leaves about five to spare.
  std::this_thread::sleep_for(7s);
  auto restarted = ForkTestServer({}, port);
  ASSERT_EQ(PortOf(restarted), port);
  // Attempt 1 at 5 s failed while the server was down; attempt 2 at 10 s connects.
  auto again = client.WaitForKey("connect", 8s);
  ASSERT_TRUE(again);
  // The new process knows nothing of the old sessions, so the client must be given a new id.
  EXPECT_NE((*again)["connect"], (*first)["connect"]);
}

TEST(ServerInterop, ReferenceClientDetectsAFrozenServer) {
  SocketIoServerOptions options;
  // A client hears a ping every 300 ms and allows 200 ms more, so it should give up about half a
  // second after the last one, far inside the 5 s wait.
  options.pingInterval = 300ms;
  options.pingTimeout = 200ms;
  auto server = ForkTestServer(options, 0);
  auto client = PeerProcess::Node("ref_client.js", {Url(PortOf(server))});
  ASSERT_TRUE(client.WaitForKey("connect", 10s));
  // A stopped process keeps its TCP connection open, so nothing but the missing pings can tell the
  // client that the server is gone.
  server.Signal(SIGSTOP);
  auto gone = client.WaitForKey("disconnect", 5s);
  // The server is resumed before the assertion, which would otherwise return from the test with
  // the child still stopped.
  server.Signal(SIGCONT);
  ASSERT_TRUE(gone);
  EXPECT_EQ((*gone)["disconnect"], "ping timeout");
}

TEST(ServerInterop, StateRecoveryReplaysMissedEventsWhileTheBufferHoldsThem) {
  struct Case {
    std::string what;
    // How many events the server keeps for replay. Three missed events fit in 1000; with room for
    // 2 they push out the point where the client left off, and a new session starts instead.
    std::size_t bufferedEvents;
    bool recovered;
  };
  // The client's last offset is that of "welcome"; three events follow while it is away.
  const std::vector<Case> cases = {
      {"buffer large enough", 1000, true},
      {"buffer overflowed", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SocketIoServerOptions options;
    options.recovery.enabled = true;
    options.recovery.bufferedEvents = c.bufferedEvents;
    ServerLog log;
    auto server = TestServer(options, &log);
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    auto client = PeerProcess::Node("ref_client.js", {Url(*port), "--reconnection-delay", "300"});
    auto first = client.WaitForKey("connect", 10s);
    ASSERT_TRUE(first);
    EXPECT_FALSE((*first)["recovered"].get<bool>());
    // The client needs this event before the drop, because its offset is what the client resumes
    // from.
    ASSERT_TRUE(client.WaitFor([](const Json& j) { return HasEvent(j, "welcome"); }, 5s));
    client.Send(Json{{"emitWithAck", "arm-missed"}, {"args", Json::array({3})}});
    // The acknowledgement proves that the server has stored the count; dropping the transport
    // earlier could lose the request.
    ASSERT_TRUE(client.WaitForKey("ack", 5s));
    client.Send(Json{{"dropTransport", true}});
    auto again = client.WaitForKey("connect", 5s);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["recovered"].get<bool>(), c.recovered);
    // Compares two booleans: the ids must be equal when the session is recovered and must differ
    // when it is not.
    EXPECT_EQ((*again)["connect"] == (*first)["connect"], c.recovered) << "only a recovered session keeps its id";
    if (c.recovered) {
      for (int i = 1; i <= 3; ++i) {
        auto missed = client.WaitFor([](const Json& j) { return HasEvent(j, "missed"); }, 5s);
        ASSERT_TRUE(missed) << "missed event " << i;
        // Replay must keep the order of emission, so the first "missed" line carries 1, the next 2
        // and the last 3.
        EXPECT_EQ((*missed)["args"][0]["i"], i);
      }
    } else {
      // Waiting for either event lets a wrongly replayed one be caught here instead of being
      // skipped on the way to "welcome".
      auto welcome = client.WaitFor([](const Json& j) { return HasEvent(j, "welcome") || HasEvent(j, "missed"); }, 5s);
      ASSERT_TRUE(welcome);
      EXPECT_TRUE(HasEvent(*welcome, "welcome")) << "a new session got replayed events: " << welcome->dump();
    }
    // The client has connected again by now, so the first entry belongs to the dropped transport.
    // at(0) throws if nothing was logged.
    EXPECT_EQ(log.Get().at(0), "transport close");
  }
}

TEST(ServerInterop, AClientThatStopsAnsweringPingsIsDropped) {
  SocketIoServerOptions options;
  options.pingInterval = 300ms;
  options.pingTimeout = 200ms;
  ServerLog log;
  auto server = TestServer(options, &log);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // Answers no ping at all.
  auto probe = PeerProcess::Node("raw_probe.js", {WsUrl(*port), "40"});
  auto open = probe.Next(5s);
  ASSERT_TRUE(open);
  // The open packet is the digit 0 followed by JSON, so the first character is cut off before
  // parsing. A line without a frame gives an empty string, on which substr(1) throws.
  const Json handshake = Json::parse(open->value("frame", "").substr(1));
  EXPECT_EQ(handshake["pingInterval"], 300);
  EXPECT_EQ(handshake["pingTimeout"], 200);
  // The peer is already on WebSocket, so there is nothing left to upgrade to.
  EXPECT_EQ(handshake["upgrades"], Json::array());
  // "2" is the Engine.IO ping. Seeing it first shows that the later close follows a ping left
  // unanswered.
  ASSERT_TRUE(probe.WaitFor([](const Json& j) { return j.value("frame", "") == "2"; }, 5s));
  ASSERT_TRUE(probe.WaitForKey("close", 5s)) << "still connected without pongs";
  // Comparing the whole list also checks that the drop is logged exactly once.
  ASSERT_EQ(log.Get(), std::vector<std::string>{"ping timeout"});
}

// What a protocol test suite checks of the conformance server, over raw WebSocket frames.
TEST(ServerInterop, ConformanceServerAnswersAsProtocolSuitesExpect) {
  auto server = engine::net::MakeConformanceServer();
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  struct Case {
    std::string what;
    std::string path;
    // Passed to raw_probe.js as they stand, after the URL.
    std::vector<std::string> steps;
    // Each entry is only the start of a frame, so 40{"sid": matches whatever id the server makes
    // up.
    std::vector<std::string> expectFrames;  // in order, after the open packet
    bool expectClose;
  };
  // In the packets, 4 marks a message and the next digit its kind: 0 connect, 2 event, 3
  // acknowledgement, 4 connect error, 5 binary event. An acknowledgement repeats the event's id,
  // so 42456[...] is answered by 43456[...], and 451- announces one binary attachment in a frame
  // of its own.
  const std::vector<Case> cases = {
      {"auth on /", "/socket.io/", {"@pong", "40{\"token\":\"123\"}"}, {"40{\"sid\":", "42[\"auth\",{\"token\":\"123\"}]"}, false},
      {"auth on /custom", "/socket.io/", {"@pong", "40/custom,"}, {"40/custom,{\"sid\":", "42/custom,[\"auth\",{}]"}, false},
      {"message-back", "/socket.io/", {"@pong", "40", "42[\"message\",1,\"2\",{\"3\":[true]}]"},
       {"40{\"sid\":", "42[\"auth\",{}]", "42[\"message-back\",1,\"2\",{\"3\":[true]}]"}, false},
      {"ack", "/socket.io/", {"@pong", "40", "42456[\"message-with-ack\",1,\"2\",{\"3\":[false]}]"},
       {"40{\"sid\":", "42[\"auth\",{}]", "43456[1,\"2\",{\"3\":[false]}]"}, false},
      {"binary message-back", "/socket.io/", {"@pong", "40", "451-[\"message\",{\"_placeholder\":true,\"num\":0}]", "@bin:AQID"},
       {"40{\"sid\":", "42[\"auth\",{}]", "451-[\"message-back\",{\"_placeholder\":true,\"num\":0}]", "AQID"}, false},
      {"invalid namespace", "/socket.io/", {"@pong", "40/random,"}, {"44/random,{\"message\":\"Invalid namespace\"}"}, false},
      {"engine.io echo", "/engine.io/", {"@pong", "4hello", "4wörld"}, {"4hello", "4wörld"}, false},
      {"no CONNECT in time", "/socket.io/", {"@pong"}, {}, true},
      {"event before CONNECT", "/socket.io/", {"@pong", "42[\"message\"]"}, {}, true},
      {"malformed packet", "/socket.io/", {"@pong", "40", "@wait:100", "42[\"message\""}, {"40{\"sid\":", "42[\"auth\",{}]"}, true},
      {"client ping", "/socket.io/", {"@pong", "40", "@wait:100", "2"}, {"40{\"sid\":", "42[\"auth\",{}]"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {WsUrl(*port, c.path)};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    auto probe = PeerProcess::Node("raw_probe.js", args);
    auto open = probe.Next(5s);
    ASSERT_TRUE(open && open->contains("frame"));
    const std::string openFrame = (*open)["frame"];
    ASSERT_EQ(openFrame[0], '0');
    const Json handshake = Json::parse(openFrame.substr(1));
    EXPECT_EQ(handshake["pingInterval"], 300);
    EXPECT_EQ(handshake["pingTimeout"], 200);
    EXPECT_EQ(handshake["maxPayload"], 1000000);
    for (const auto& expected : c.expectFrames) {
      // Pings come every 300 ms and may fall between any two frames, so "2" is skipped. A close
      // ends the wait and fails the next assertion, as no more frames can follow.
      auto frame = probe.WaitFor([](const Json& j) { return j.contains("close") || (j.contains("frame") && j["frame"] != "2"); }, 3s);
      ASSERT_TRUE(frame && frame->contains("frame")) << "waiting for " << expected;
      // rfind with position 0 can match only at the very start, so this is a starts-with test.
      EXPECT_EQ((*frame)["frame"].get<std::string>().rfind(expected, 0), 0u)
          << "got " << (*frame)["frame"] << ", expected it to start with " << expected;
    }
    // Once the expected frames are used up, any frame but a ping is one too many. Cases that stay
    // open are watched for 700 ms; those that must close get 3 s.
    auto end = probe.WaitFor([](const Json& j) { return j.contains("close") || j.contains("timeout") || (j.contains("frame") && j["frame"] != "2"); },
                             c.expectClose ? 3s : 700ms);
    if (c.expectClose) {
      ASSERT_TRUE(end && end->contains("close")) << (end ? end->dump() : "nothing");
    } else {
      // Both no line at all and a reported timeout mean silence, which passes. The dump is
      // evaluated only on failure, when `end` holds a line.
      EXPECT_FALSE(end && !end->contains("timeout")) << "unexpected: " << end->dump();
    }
  }
}

// Long-polling exchanges that the reference client relies on, written out by polling_probe.js:
// the reference server and ours give the same answers.
TEST(ServerInterop, LongPollingAnswersAsTheReferenceServerDoes) {
  auto reference = PeerProcess::Node("ref_server.js", {"--transports", "polling,websocket"});
  const int referencePort = PortOf(reference);
  auto ours = TestServer({});
  const auto port = ours->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // Gathers all that one scenario prints, up to its "done" or "timeout" line, or until 12 s pass
  // without a new one. Each run starts its own probe, so scenarios share no session.
  const auto run = [](int at, const std::string& scenario) {
    auto probe = PeerProcess::Node("polling_probe.js", {Url(at), scenario});
    std::vector<Json> lines;
    while (auto line = probe.Next(12s)) {
      lines.push_back(*line);
      if (line->contains("done") || line->contains("timeout")) break;
    }
    return lines;
  };
  const Json probed = Json{{"probe", "3probe"}};
  // Body "6" is the Engine.IO noop packet, with which a server releases a waiting poll when it has
  // nothing to deliver.
  const Json noop = Json{{"status", 200}, {"body", "6"}};
  const Json connected = Json{{"connect", "40{"}};
  const Json done = Json{{"done", true}};
  // The lines must match in number, order and content. In the first case the closed session is
  // forgotten, so the poll after it gets 400.
  const std::vector<std::pair<std::string, std::vector<Json>>> cases = {
      {"close-while-polling", {Json{{"post", 200}}, Json{{"waiting", noop}}, Json{{"after", 400}}, done}},
      {"poll-waits-at-probe", {probed, Json{{"waiting", noop}}, connected, done}},
      {"poll-after-probe", {probed, Json{{"poll", noop}}, connected, done}},
      {"second-websocket", {probed, Json{{"second", {{"opened", true}, {"code", 1005}}}}, connected, done}},
  };
  for (const auto& [scenario, expected] : cases) {
    SCOPED_TRACE(scenario);
    // Checking the table against the reference first shows, on a failure, whether the expectation
    // or our server is off.
    EXPECT_EQ(Json(run(referencePort, scenario)), Json(expected)) << "the reference server answers otherwise";
    EXPECT_EQ(Json(run(*port, scenario)), Json(expected));
  }
}

TEST(ServerInterop, HttpRequestsOutsideTheWebSocketHandshakeAreRefused) {
  auto server = engine::net::MakeConformanceServer();
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  const std::string base = "ws://127.0.0.1:" + std::to_string(*port);
  // The ws package reports the HTTP status of a refused handshake as its error message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {base + "/socket.io/?EIO=3&transport=websocket", "400"},
      {base + "/socket.io/?EIO=4&transport=flash", "400"},
      {base + "/socket.io/?EIO=4&transport=polling&sid=nope", "400"},
      {base + "/socket.io/?EIO=4&transport=websocket&sid=nope", "400"},
      {base + "/elsewhere/?EIO=4&transport=websocket", "404"},
  };
  for (const auto& [url, status] : cases) {
    auto probe = PeerProcess::Node("raw_probe.js", {url});
    auto result = probe.Next(5s);
    ASSERT_TRUE(result) << url;
    ASSERT_TRUE(result->contains("error")) << url << ": " << result->dump();
    // The status is searched for inside the message, since the package puts words around the
    // number.
    EXPECT_NE((*result)["error"].get<std::string>().find(status), std::string::npos) << url << ": " << result->dump();
  }
}

}  // namespace
}  // namespace interop
