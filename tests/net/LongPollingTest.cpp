// Long-polling and its upgrade to WebSocket, driven request by request as the reference client
// drives them.
#include "tests/net/LoopbackFixture.h"
#include "tests/net/RawPeer.h"

#include <thread>

namespace engine::net {
namespace {

const std::string kPolling = "/socket.io/?EIO=4&transport=polling";

std::string Poll(const std::string& sid) { return kPolling + "&sid=" + sid; }
std::string WebSocketOf(const std::string& sid) { return "/socket.io/?EIO=4&transport=websocket&sid=" + sid; }

// Opens a polling session on `peer` and returns its sid ("" on failure).
std::string OpenPolling(RawPeer& peer) { return SidOf(peer.Request("GET", kPolling).body); }

// Opens a WebSocket on `ws` for the session and sends the probe; true when "3probe" came back.
bool Probe(RawPeer& ws, const std::string& sid) {
  return ws.Upgrade(WebSocketOf(sid)) && ws.SendText("2probe") && ws.ReadFrame().payload == "3probe";
}

bool IsConnectAnswer(const std::string& packet) { return packet.rfind("40{\"sid\":", 0) == 0; }

TEST(LongPolling, AClosePacketAnswersTheWaitingPollWithANoopAndEndsTheSession) {
  ServerJournal journal;
  auto server = JournalServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RawPeer poller(*port);
  RawPeer poster(*port);
  const std::string sid = OpenPolling(poller);
  ASSERT_FALSE(sid.empty());
  EXPECT_EQ(poster.Request("POST", Poll(sid), "40").body, "ok");
  EXPECT_TRUE(IsConnectAnswer(poller.Request("GET", Poll(sid)).body));

  ASSERT_TRUE(poller.SendRequest("GET", Poll(sid)));
  std::this_thread::sleep_for(200ms);  // the poll reaches the server and waits there
  EXPECT_EQ(poster.Request("POST", Poll(sid), "1").body, "ok");
  const auto released = poller.ReadResponse();
  EXPECT_EQ(released.status, 200);
  EXPECT_EQ(released.body, "6");
  EXPECT_TRUE(journal.WaitFor("disconnect transport close", 5s));
  RawPeer late(*port);
  EXPECT_EQ(late.Request("GET", Poll(sid)).status, 400) << "the session outlived the client's close";
  EXPECT_EQ(server->SessionCount(), 0u);
}

// Packets queued during the upgrade (here the CONNECT answer) wait for the WebSocket; polls in
// the meantime only end the polling cycle.
TEST(LongPolling, OnceTheProbeIsAnsweredPollsGetOnlyANoopUntilTheUpgrade) {
  for (const bool pollWaits : {true, false}) {
    SCOPED_TRACE(pollWaits ? "a poll waits when the probe comes" : "the poll comes after the probe");
    ServerJournal journal;
    auto server = JournalServer(journal);
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    RawPeer poller(*port);
    RawPeer poster(*port);
    RawPeer ws(*port);
    const std::string sid = OpenPolling(poller);
    ASSERT_FALSE(sid.empty());
    if (pollWaits) {
      ASSERT_TRUE(poller.SendRequest("GET", Poll(sid)));
      std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(Probe(ws, sid));
    if (pollWaits) {
      EXPECT_EQ(poller.ReadResponse().body, "6");
    }

    EXPECT_EQ(poster.Request("POST", Poll(sid), "40").body, "ok");
    ASSERT_TRUE(journal.WaitFor("connection", 5s));
    const auto during = poller.Request("GET", Poll(sid));
    EXPECT_EQ(during.status, 200);
    EXPECT_EQ(during.body, "6") << "a poll during the upgrade carried packets";

    ASSERT_TRUE(ws.SendText("5"));
    const auto connected = ws.ReadMessage();
    EXPECT_TRUE(IsConnectAnswer(connected.payload)) << connected.payload;
    ASSERT_TRUE(ws.SendText("42[\"a\",1]"));
    EXPECT_TRUE(journal.WaitFor("a 1", 5s));
    EXPECT_EQ(poller.Request("GET", Poll(sid)).status, 400) << "polling goes on after the upgrade";
  }
}

TEST(LongPolling, ASecondWebSocketForTheSessionCompletesItsHandshakeAndIsClosed) {
  for (const bool upgraded : {true, false}) {
    SCOPED_TRACE(upgraded ? "after the upgrade" : "during the upgrade");
    auto server = std::make_unique<SocketIoServer>();
    server->Of("/");
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    RawPeer poller(*port);
    RawPeer first(*port);
    const std::string sid = OpenPolling(poller);
    ASSERT_FALSE(sid.empty());
    ASSERT_TRUE(Probe(first, sid));
    if (upgraded) {
      ASSERT_TRUE(first.SendText("5"));
    }

    RawPeer second(*port);
    ASSERT_TRUE(second.Upgrade(WebSocketOf(sid))) << "refused without a WebSocket handshake";
    EXPECT_EQ(second.ReadFrame().opcode, 8) << "no close frame";
    EXPECT_TRUE(second.WaitClosed());

    // The first WebSocket still carries the session.
    if (!upgraded) {
      ASSERT_TRUE(first.SendText("5"));
    }
    ASSERT_TRUE(first.SendText("40"));
    const auto connected = first.ReadMessage();
    EXPECT_TRUE(IsConnectAnswer(connected.payload)) << connected.payload;
    EXPECT_EQ(server->SessionCount(), 1u);
  }
}

}  // namespace
}  // namespace engine::net
