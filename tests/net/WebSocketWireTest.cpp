// Our server's WebSocket wire as a hand-written peer sees it: the handshake's checks, frames cut
// anywhere, fragments with control frames between them, breaches of the protocol, and many
// frames sent at once.
#include "tests/net/LoopbackFixture.h"
#include "tests/net/RawPeer.h"

namespace engine::net {
namespace {

const std::string kWebSocket = "/socket.io/?EIO=4&transport=websocket";

// "burst" [N, P] answers with N events numbered 0..N-1, each with P bytes of padding when P is
// given; disconnects are journalled.
std::unique_ptr<SocketIoServer> BurstServer(ServerJournal& journal, SocketIoServerOptions options = {}) {
  auto server = std::make_unique<SocketIoServer>(options);
  server->Of("/").OnConnection([&journal](const std::shared_ptr<ServerSocket>& s) {
    // The handler is stored in the socket it uses. Capturing the shared pointer would make the
    // socket own itself and never be freed, so a raw pointer is captured instead.
    ServerSocket* raw = s.get();
    s->On("burst", [raw](const Json& args, const ServerSocket::Ack&) {
      // With only N given, the padding is empty and the events carry just their number.
      const std::string pad(args.size() > 1 ? args[1].get<std::size_t>() : 0, 'p');
      for (int i = 0; i < args.at(0).get<int>(); ++i) raw->Emit("n", pad.empty() ? Json::array({i}) : Json::array({i, pad}));
    });
    s->OnDisconnect([&journal](const std::string& reason) { journal.Add("disconnect " + reason); });
  });
  return server;
}

// Upgraded and connected to "/".
bool Connected(RawPeer& peer) {
  // The order is part of the handshake: the server's open packet with the session id must be read
  // first, or it would be taken for the answer to "40". That is a MESSAGE (4) holding a CONNECT
  // (0), and the answer starts with the same two digits. The chain stops at the first step that
  // fails.
  return peer.Upgrade(kWebSocket) && !SidOf(peer.ReadFrame().payload).empty() && peer.SendText("40") &&
         peer.ReadMessage().payload.rfind("40{", 0) == 0;
}

TEST(WebSocketWire, TheHandshakeIsCheckedBeforeAnythingIsAnswered) {
  ServerJournal journal;
  auto server = BurstServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // Each call uses a new connection, since a request is answered once. The given headers end with
  // their own line break, so the one added here forms the empty line that ends the request.
  const auto request = [&](const std::string& headers) {
    RawPeer peer(*port);
    peer.SendBytes("GET " + kWebSocket + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    return peer.ReadResponse().status;
  };
  const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  EXPECT_EQ(request(upgrade + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"), 101);
  // An unsupported version has a status of its own, 426, while a missing or malformed header gets
  // 400.
  EXPECT_EQ(request(upgrade + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n"), 426);
  EXPECT_EQ(request(upgrade + "Sec-WebSocket-Version: 13\r\n"), 400) << "no key";
  EXPECT_EQ(request(upgrade + "Sec-WebSocket-Key: c2hvcnQ=\r\nSec-WebSocket-Version: 13\r\n"), 400) << "a key of 5 bytes";
  EXPECT_EQ(request("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"), 400) << "no upgrade";
}

TEST(WebSocketWire, FramesCutAnywhereAndFragmentsWithAPingBetweenArriveWhole) {
  ServerJournal journal;
  auto server = BurstServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RawPeer peer(*port);
  ASSERT_TRUE(peer.Upgrade(kWebSocket));
  ASSERT_FALSE(SidOf(peer.ReadFrame().payload).empty());
  // "40" in two fragments, a ping between them.
  ASSERT_TRUE(peer.SendFrame(0x01, "4"));
  // 0x01 starts a text message without the final bit, 0x89 is a complete ping, and 0x80 is the
  // final continuation. Control frames may come between fragments and must not disturb the message
  // being assembled.
  ASSERT_TRUE(peer.SendFrame(0x89, "are you there"));
  ASSERT_TRUE(peer.SendFrame(0x80, "0"));
  // The pong comes before the CONNECT's answer, because the ping is complete before the last
  // fragment is sent. It has to return the ping's payload unchanged.
  const auto pong = peer.ReadFrame();
  EXPECT_EQ(pong.opcode, 10);
  EXPECT_EQ(pong.payload, "are you there");
  ASSERT_EQ(peer.ReadMessage().payload.rfind("40{", 0), 0u);
  // An event written one byte at a time.
  const std::string event = "42[\"burst\",3]";
  std::string bytes;
  bytes.push_back(static_cast<char>(0x81));
  // The high bit says that the frame is masked and the low seven bits hold the length. The event
  // has 13 bytes, so this is 0x8d and needs no extended length.
  bytes.push_back(static_cast<char>(0x80 | event.size()));
  // All four mask bytes are equal, so the same XOR fits each position of the payload.
  bytes.append(4, '\x11');
  for (char c : event) bytes.push_back(static_cast<char>(c ^ 0x11));
  // Sending single bytes lets the server see cuts inside the header and the mask as well as inside
  // the payload.
  for (char b : bytes) ASSERT_TRUE(peer.SendBytes(std::string(1, b)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(peer.ReadMessage().payload, "42[\"n\"," + std::to_string(i) + "]");
}

TEST(WebSocketWire, ManyEmitsAtOnceArriveInOrder) {
  ServerJournal journal;
  SocketIoServerOptions options;
  // A frame is at most about 320 bytes here, so 20000 of them need roughly 6.4 MB, well below
  // these 16 MiB. A smaller limit could be exceeded before the peer has read anything.
  options.maxSendQueueBytes = 16 << 20;  // all of the burst is queued at once
  auto server = BurstServer(journal, options);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // More than the connection's buffers hold: the server's writes stop part-way and go on later.
  RawPeer peer(*port, 4096);
  ASSERT_TRUE(Connected(peer));
  constexpr int kCount = 20000;
  ASSERT_TRUE(peer.SendText("42[\"burst\"," + std::to_string(kCount) + ",300]"));
  const std::string pad(300, 'p');
  for (int i = 0; i < kCount; ++i) {
    const auto m = peer.ReadMessage();
    // The number shows a lost, repeated or reordered frame, and the padding shows bytes damaged
    // where a write was resumed. The assertion stops at the first mismatch, as later frames would
    // only repeat it.
    ASSERT_EQ(m.payload, "42[\"n\"," + std::to_string(i) + ",\"" + pad + "\"]") << "frame " << i;
  }
}

TEST(WebSocketWire, BreachesOfTheProtocolCloseWithTheirCode) {
  struct Case {
    const char* what;
    std::string bytes;  // sent after the CONNECT
    int code;
  };
  // 0xe9 announces a three-byte UTF-8 sequence, but a quote follows, so the text is invalid.
  const std::string bad = "42[\"caf\xe9\"]";
  // A mask of four zero bytes leaves the payload as it is, which lets the frame be written by hand
  // and still count as masked.
  std::string invalidText = "\x81" + std::string(1, static_cast<char>(0x80 | bad.size())) + std::string(4, '\0') + bad;
  // The lengths are given because some frames contain zero bytes, which would otherwise end the
  // string. The literals are split before "40" so that its digits are not read as part of the
  // escape. In the last row 0x04 0x00 is the length 1024, above the limit of 1000.
  const std::vector<Case> cases = {
      {"an unmasked frame", std::string("\x81\x02" "40", 4), 1002},
      {"a reserved bit", std::string("\xc1\x82\0\0\0\0" "40", 8), 1002},
      {"text that is not UTF-8", invalidText, 1007},
      {"a message over maxPayload", std::string("\x81\xfe\x04\x00", 4) + std::string(4, '\0') + std::string(1024, 'x'), 1009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServerJournal journal;
    SocketIoServerOptions options;
    options.maxPayload = 1000;
    auto server = BurstServer(journal, options);
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    RawPeer peer(*port);
    ASSERT_TRUE(Connected(peer));
    ASSERT_TRUE(peer.SendBytes(c.bytes));
    const auto close = peer.ReadMessage();
    ASSERT_EQ(close.opcode, 8);
    // Nothing but the code is expected, and the size must be known before the two bytes are read.
    ASSERT_EQ(close.payload.size(), 2u);
    // The code is sent high byte first: 0x03 and 0xea give 3 * 256 + 234 = 1002. The casts keep
    // bytes above 0x7f from turning negative.
    EXPECT_EQ((static_cast<unsigned char>(close.payload[0]) << 8) | static_cast<unsigned char>(close.payload[1]), c.code);
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_TRUE(journal.WaitFor("disconnect transport error", 5s));
  }
}

TEST(WebSocketWire, APeersCloseIsAnsweredAndEndsTheSession) {
  ServerJournal journal;
  auto server = BurstServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RawPeer peer(*port);
  ASSERT_TRUE(Connected(peer));
  // 0x03e8 is 1000, a normal closure. The server has to return the same code before it ends the
  // connection.
  ASSERT_TRUE(peer.SendFrame(0x88, "\x03\xe8"));
  const auto answer = peer.ReadMessage();
  EXPECT_EQ(answer.opcode, 8);
  EXPECT_EQ(answer.payload, "\x03\xe8");
  EXPECT_TRUE(peer.WaitClosed());
  // An orderly close is journalled as "transport close", unlike the breaches above, which end as
  // "transport error".
  EXPECT_TRUE(journal.WaitFor("disconnect transport close", 5s));
}

}  // namespace
}  // namespace engine::net
