// What a hostile or broken peer cannot do: nest JSON deep enough to exhaust the stack, make the
// server queue without bound for a peer that does not read, or send events faster than allowed.
#include "tests/net/LoopbackFixture.h"
#include "tests/net/RawPeer.h"

namespace engine::net {
namespace {

const std::string kWebSocket = "/socket.io/?EIO=4&transport=websocket";
const std::string kPolling = "/socket.io/?EIO=4&transport=polling";

// `depth` nested arrays.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A Socket.IO connection to "/" made by hand, over WebSocket or long-polling.
class HandClient {
 public:
  HandClient(std::uint16_t port, bool websocket, int receiveBuffer = 0)
      : websocket_(websocket), port_(port), peer_(port, receiveBuffer), poster_(port) {}

  // The Engine.IO handshake and the CONNECT; true once the CONNECT answer came.
  bool Connect() {
    if (websocket_) {
      if (!peer_.Upgrade(kWebSocket) || SidOf(peer_.ReadFrame().payload).empty()) return false;
      return peer_.SendText("40") && peer_.ReadMessage().payload.rfind("40{", 0) == 0;
    }
    sid_ = SidOf(peer_.Request("GET", kPolling).body);
    return !sid_.empty() && Send("40") && Receive().rfind("40{", 0) == 0;
  }
  // One packet; false once the server refuses it or the connection is gone.
  bool Send(const std::string& packet) {
    if (websocket_) return peer_.SendText(packet);
    return poster_.Request("POST", Target(), packet).status == 200;
  }
  // The next packet (or, polling, the next payload) other than a ping; "" when none came.
  std::string Receive() {
    if (websocket_) return peer_.ReadMessage().payload;
    const auto r = peer_.Request("GET", Target());
    return r.status == 200 ? r.body : "";
  }
  // Whether the session is gone: the WebSocket closes, or a poll is refused.
  bool Gone() {
    if (websocket_) return peer_.WaitClosed();
    RawPeer late(port_);  // the server may have ended the other connections
    return late.Request("GET", Target()).status == 400;
  }

 private:
  std::string Target() const { return kPolling + "&sid=" + sid_; }
  bool websocket_;
  std::uint16_t port_ = 0;
  RawPeer peer_;
  RawPeer poster_;  // long-polling: POSTs go on their own connection
  std::string sid_;
};

// Echoes "echo" (copying its arguments, which is what blew the stack) and journals disconnects.
std::unique_ptr<SocketIoServer> EchoServer(ServerJournal& journal, SocketIoServerOptions options = {}) {
  auto server = std::make_unique<SocketIoServer>(options);
  server->Of("/").OnConnection([&journal](const std::shared_ptr<ServerSocket>& s) {
    ServerSocket* raw = s.get();
    s->On("echo", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("echo-back", args); });
    s->OnDisconnect([&journal](const std::string& reason) { journal.Add("disconnect " + reason); });
  });
  return server;
}

TEST(PeerLimits, ArgumentsNestedPastSixtyFourLevelsCloseTheSessionAndTheServerGoesOn) {
  struct Case {
    std::string what;
    int depth;  // of the first argument; the event's own array is one level more
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"64 levels in all", 63, true},
      {"65 levels", 64, false},
      {"40,000 levels (80 KB)", 39999, false},
  };
  for (const bool websocket : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(websocket ? "WebSocket, " : "polling, ") + c.what);
      ServerJournal journal;
      auto server = EchoServer(journal);
      const auto port = server->Listen("127.0.0.1", 0);
      ASSERT_TRUE(port);
      HandClient peer(*port, websocket);
      ASSERT_TRUE(peer.Connect());
      ASSERT_TRUE(peer.Send("42[\"echo\"," + Nested(c.depth) + "]"));
      if (c.accepted) {
        EXPECT_EQ(peer.Receive(), "42[\"echo-back\"," + Nested(c.depth) + "]");
      } else {
        EXPECT_TRUE(journal.WaitFor("disconnect parse error", 5s));
        EXPECT_TRUE(peer.Gone());
      }
      // The server still serves everybody else.
      RecordingClient other(ClientTo(*port), {});
      other.client.Connect();
      EXPECT_TRUE(other.WaitFor("open", 5s));
    }
  }
}

// The client's side: a server whose events nest too deep loses the connection, and the client
// (and its process) go on. The server here is a plain Engine.IO endpoint that writes the
// Socket.IO packets itself.
TEST(PeerLimits, TheClientDropsAConnectionWhoseEventsNestTooDeep) {
  struct Case {
    std::string what;
    int depth;
    bool delivered;
  };
  const std::vector<Case> cases = {
      {"64 levels in all", 63, true},
      {"65 levels", 64, false},
      {"40,000 levels", 39999, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SocketIoServerOptions options;
    options.enginePath = "/engine.io/";
    SocketIoServer server(options);
    const std::string event = "2[\"deep\"," + Nested(c.depth) + "]";
    server.OnEngineMessage([event](const std::string& data, bool, const SocketIoServer::EngineReply& reply) {
      if (data.rfind("0", 0) != 0) return;
      reply("0{\"sid\":\"by-hand\"}", false);
      reply(event, false);
    });
    const auto port = server.Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    auto clientOptions = ClientTo(*port);
    clientOptions.url += "/engine.io/";
    RecordingClient client(clientOptions, {"deep"});
    client.client.Connect();
    ASSERT_TRUE(client.WaitFor("open", 5s));
    if (c.delivered) {
      auto deep = client.WaitFor("deep", 5s);
      ASSERT_TRUE(deep);
      EXPECT_EQ(*deep, Json::parse(Nested(c.depth)));
    } else {
      auto error = client.WaitFor("error", 5s);
      ASSERT_TRUE(error);
      EXPECT_NE((*error)["message"].get<std::string>().find("nesting too deep"), std::string::npos) << *error;
      EXPECT_EQ(client.Count("deep"), 0);
      EXPECT_TRUE(client.WaitFor("open", 5s, 2)) << "the client reconnects after the bad packet";
    }
  }
}

// "more" is answered with 32 KB; the send queue holds four of those at most.
TEST(PeerLimits, APeerThatStopsReadingIsClosedOnceItsSendQueueIsFull) {
  struct Case {
    std::string what;
    bool websocket;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"WebSocket, reading", true, true},
      {"WebSocket, not reading", true, false},
      {"polling, reading", false, true},
      {"polling, not polling", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServerJournal journal;
    SocketIoServerOptions options;
    options.maxSendQueueBytes = 128 * 1024;
    SocketIoServer server(options);
    server.Of("/").OnConnection([&journal](const std::shared_ptr<ServerSocket>& s) {
      ServerSocket* raw = s.get();
      s->On("more", [raw](const Json&, const ServerSocket::Ack&) {
        raw->Emit("bulk", Json::array({std::string(32 * 1024, 'x')}));
      });
      s->OnDisconnect([&journal](const std::string& reason) { journal.Add("disconnect " + reason); });
    });
    const auto port = server.Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    HandClient peer(*port, c.websocket, 4096);
    ASSERT_TRUE(peer.Connect());
    // 600 answers of 32 KB: far more than the socket buffers on both sides can take.
    for (int i = 0; i < 600; ++i) {
      if (!peer.Send("42[\"more\"]")) break;
      if (c.reads) {
        ASSERT_EQ(peer.Receive().rfind("42[\"bulk\",\"xxx", 0), 0u) << "answer " << i;
      }
    }
    if (c.reads) {
      EXPECT_TRUE(journal.Lines().empty()) << journal.Lines().front();
      EXPECT_EQ(server.SessionCount(), 1u);
    } else {
      // Generous: under a sanitizer on a loaded machine the server takes its time to read 600 events.
      EXPECT_TRUE(journal.WaitFor("disconnect send queue full", 30s));
      EXPECT_TRUE(peer.Gone());
    }
  }
}

TEST(PeerLimits, EventsFasterThanTheRateLimitCloseTheSession) {
  struct Case {
    int events;  // sent at once; the first 20 are the burst the limit allows
    bool closed;
  };
  for (const auto& c : {Case{20, false}, Case{60, true}}) {
    SCOPED_TRACE(c.events);
    ServerJournal journal;
    SocketIoServerOptions options;
    options.maxEventsPerSecond = 20;
    auto server = JournalServer(journal, options);
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    HandClient peer(*port, true);
    ASSERT_TRUE(peer.Connect());
    for (int i = 1; i <= c.events; ++i) ASSERT_TRUE(peer.Send("42[\"a\"," + std::to_string(i) + "]"));
    if (c.closed) {
      EXPECT_TRUE(journal.WaitFor("disconnect event rate exceeded", 5s));
      // The limit refills at 20 a second, so at most a token or two came back while they arrived.
      EXPECT_FALSE(journal.WaitFor("a 60", 100ms)) << "every event was delivered";
      EXPECT_TRUE(peer.Gone());
    } else {
      EXPECT_TRUE(journal.WaitFor("a 20", 5s));
      EXPECT_FALSE(journal.WaitFor("disconnect event rate exceeded", 200ms));
    }
  }
}

}  // namespace
}  // namespace engine::net
