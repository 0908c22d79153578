// Our client and our server together: the client's lifecycle rules and the server's namespaces,
// rooms, limits and hand-over of state.
#include "engine/net/ConformanceServer.h"
#include "tests/net/LoopbackFixture.h"

#include <memory>
#include <thread>

namespace engine::net {
namespace {

// A refused namespace is final for the client: it reports one error, then one close, and makes no
// new attempt. The order matters, since the error carries the server's message while the close
// only says that connecting failed.
TEST(SocketIoLoopback, RefusedNamespaceEndsTheClientWithoutRetrying) {
  auto server = MakeConformanceServer();
  // Port 0 lets the system pick a free port, so a run does not depend on a fixed one being unused.
  // The chosen port comes back in a result that is empty on failure, hence the assertion before it
  // is dereferenced.
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port, "/random"), {});
  c.client.Connect();
  auto error = c.WaitFor("error", 5s);
  ASSERT_TRUE(error);
  EXPECT_EQ((*error)["message"], "Invalid namespace");
  auto close = c.WaitFor("close", 5s);
  ASSERT_TRUE(close);
  EXPECT_EQ((*close)["reason"], "connect error");
  // Keep polling after the close. A retry would show up here as a second "error" or an "open",
  // which the counts below would catch.
  c.PollDuring(600ms);  // six reconnection delays
  EXPECT_EQ(c.Count("error"), 1);
  EXPECT_EQ(c.Count("open"), 0);
  EXPECT_EQ(server->SessionCount(), 0u) << "the refused client left its connection open";
}

TEST(SocketIoLoopback, ClientOnACustomNamespaceGetsItsEvents) {
  auto server = MakeConformanceServer();
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  auto options = ClientTo(*port, "/custom");
  // The server sends the CONNECT payload back as an "auth" event, so comparing it with these
  // options proves that it crossed the wire unchanged.
  options.auth = Json{{"token", "abc"}};
  // The second argument names the extra events to record. "open", "error" and "close" are waited
  // for in other tests without being listed.
  RecordingClient c(options, {"auth", "message-back"});
  c.client.Connect();
  ASSERT_TRUE(c.WaitFor("open", 5s));
  auto auth = c.WaitFor("auth", 5s);
  ASSERT_TRUE(auth);
  EXPECT_EQ(*auth, options.auth);
  c.client.Emit("message", Json{{"x", 1}});
  auto back = c.WaitFor("message-back", 5s);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (Json{{"x", 1}}));
}

TEST(SocketIoLoopback, CloseSaysGoodbyeOnceAndStopsEverything) {
  // Declared before the server so that it is destroyed after it; the journal must still exist
  // while the server shuts down and may yet report disconnects.
  ServerJournal journal;
  auto server = JournalServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port), {});
  c.client.Connect();
  ASSERT_TRUE(c.WaitFor("open", 5s));
  EXPECT_TRUE(c.client.Connected());
  c.client.Close();
  // The second call must be harmless: the count further down still expects a single "close" event.
  c.client.Close();
  EXPECT_FALSE(c.client.Connected());
  EXPECT_TRUE(c.client.SessionId().empty());
  c.client.Emit("a", Json(1));  // dropped
  auto close = c.WaitFor("close", 2s);
  ASSERT_TRUE(close);
  EXPECT_EQ((*close)["reason"], "io client disconnect");
  // This reason stands for a DISCONNECT packet from the client. A connection that merely ended
  // would be journalled with a transport reason instead.
  EXPECT_TRUE(journal.WaitFor("disconnect client namespace disconnect", 5s)) << "no goodbye packet";
  c.PollDuring(300ms);
  EXPECT_EQ(c.Count("close"), 1);
  EXPECT_EQ(c.Count("open"), 1);
  // Searching backwards from position 0 can only match at the start of the line, so this is a
  // prefix test. The dropped emit would have been journalled as "a 1", giving 0.
  for (const auto& line : journal.Lines()) EXPECT_NE(line.rfind("a ", 0), 0u) << "an emit after Close went out";
}

// The first reason wins: once the server's disconnect is queued in the client, a later Close must
// neither replace its reason nor add a second close event.
TEST(SocketIoLoopback, CloseAfterTheServersDisconnectKeepsItsReason) {
  auto server = std::make_unique<SocketIoServer>();
  server->Of("/").OnConnection([](const std::shared_ptr<ServerSocket>& s) { s->Disconnect(); });
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port), {});
  c.client.Connect();
  // Let the disconnect arrive and be queued (nothing is delivered without a poll), then close.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (server->SessionCount() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // The session count tells only about the server's side. This pause gives the client time to
  // receive the disconnect and queue it before Close is called.
  std::this_thread::sleep_for(500ms);
  c.client.Close();
  auto close = c.WaitFor("close", 2s);
  ASSERT_TRUE(close);
  EXPECT_EQ((*close)["reason"], "io server disconnect");
  c.PollDuring(100ms);
  EXPECT_EQ(c.Count("close"), 1);
}

TEST(SocketIoLoopback, CloseCancelsAPendingReconnection) {
  // The probe listens just long enough to learn a free port number. Leaving the block destroys it,
  // so connecting to that port is then refused.
  std::uint16_t port = 0;
  {
    SocketIoServer probe;  // a port that nobody listens on any more
    port = probe.Listen("127.0.0.1", 0).value_or(0);
  }
  auto options = ClientTo(port);
  // With a delay this long, a Close that waited for the backoff to run out could not meet the
  // two-second limit below.
  options.reconnectionDelay = std::chrono::hours(1);
  RecordingClient c(options, {});
  c.client.Connect();
  auto error = c.WaitFor("error", 5s);
  ASSERT_TRUE(error);
  EXPECT_NE((*error)["message"].get<std::string>().find("connect failed"), std::string::npos) << *error;
  c.client.Close();  // must not wait for the hour-long backoff
  auto close = c.WaitFor("close", 2s);
  ASSERT_TRUE(close);
  EXPECT_EQ((*close)["reason"], "io client disconnect");
}

TEST(SocketIoLoopback, EmitsBeforeOpenAreDroppedAndAfterOpenDelivered) {
  ServerJournal journal;
  auto server = JournalServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port), {});
  c.client.Connect();
  // Connect returns before the handshake is finished, and "open" is delivered only while polling,
  // so this emit comes too early and must be dropped, not kept for later.
  c.client.Emit("a", Json("early"));
  ASSERT_TRUE(c.WaitFor("open", 5s));
  c.client.Emit("b", Json("late"));
  ASSERT_TRUE(journal.WaitFor("b \"late\"", 5s));
  // Checking after "late" has arrived makes the absence meaningful: an "early" that had been sent
  // would have travelled ahead of it on the same connection.
  for (const auto& line : journal.Lines()) EXPECT_NE(line, "a \"early\"");
}

TEST(SocketIoLoopback, DestroyingTheClientInsideItsOwnCallbackIsSafe) {
  ServerJournal journal;
  auto server = JournalServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  // Owned directly instead of through RecordingClient, because the handler below has to destroy
  // the client itself.
  auto client = std::make_unique<SocketIoClient>(ClientTo(*port));
  bool opened = false;
  client->On("open", [&](const Json&) {
    opened = true;
    client.reset();
  });
  // Registered second for the same event, so it is next in line when the first handler destroys
  // the client. Dispatch has to stop there instead of walking on through handlers that are gone.
  client->On("open", [&](const Json&) { ADD_FAILURE() << "a handler ran after its client was destroyed"; });
  client->Connect();
  // The reset in the handler empties the pointer, which ends the loop. PollFor is then still
  // returning from an object that no longer exists, and that return is what the test exercises.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (client && std::chrono::steady_clock::now() < deadline) client->PollFor(20ms);
  EXPECT_TRUE(opened);
  // Destroying the client also says goodbye: the server sees a namespace disconnect, as after
  // Close.
  EXPECT_TRUE(journal.WaitFor("disconnect client namespace disconnect", 5s));
}

// With one pool thread and with several (sockets then run concurrently).
TEST(SocketIoLoopback, RoomsAndNamespaceBroadcastsReachTheirMembersOnly) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ServerJournal journal;
    SocketIoServerOptions options;
    options.threads = threads;
    auto server = JournalServer(journal, options);
    const auto port = server->Listen("127.0.0.1", 0);
    ASSERT_TRUE(port);
    std::vector<std::unique_ptr<RecordingClient>> clients;
    for (int i = 0; i < 3; ++i) {
      clients.push_back(std::make_unique<RecordingClient>(ClientTo(*port), std::vector<std::string>{"room", "all"}));
      clients.back()->client.Connect();
      ASSERT_TRUE(clients.back()->WaitFor("open", 5s));
    }
    clients[0]->client.Emit("join", Json{{"room", "duel-1"}});
    clients[1]->client.Emit("join", Json{{"room", "duel-1"}});
    clients[2]->client.Emit("join", Json{{"room", "duel-2"}});
    for (const char* line : {"joined duel-1", "joined duel-2"}) ASSERT_TRUE(journal.WaitFor(line, 5s));
    // Two sockets join duel-1 and both journal the same line, so seeing it once does not show that
    // the second one is in. The room's size is polled until it does.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server->Of("/").RoomSize("duel-1") < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(server->Of("/").RoomSize("duel-1"), 2u);
    EXPECT_EQ(server->Of("/").ConnectedCount(), 3u);

    server->Of("/").EmitToRoom("duel-1", "room", Json::array({Json{{"q", 1}}}));
    // Sent after the room emit, the broadcast works as a fence: once a client has "all", a "room"
    // event meant for it must have arrived before. Only then does a count of 0 for the third
    // client prove anything.
    server->Of("/").Emit("all", Json::array({Json{{"bye", true}}}));
    for (auto& c : clients) ASSERT_TRUE(c->WaitFor("all", 5s));
    EXPECT_EQ(clients[0]->Count("room"), 1);
    EXPECT_EQ(clients[1]->Count("room"), 1);
    EXPECT_EQ(clients[2]->Count("room"), 0) << "a room emit reached a socket of another room";

    // A socket that leaves is no longer a member.
    clients[1]->client.Close();
    // Wait for the server to handle the goodbye before asking for the size; Close returns on the
    // client's side first.
    ASSERT_TRUE(journal.WaitFor("disconnect client namespace disconnect", 5s));
    EXPECT_EQ(server->Of("/").RoomSize("duel-1"), 1u);
  }
}

TEST(SocketIoLoopback, AMessageOverMaxPayloadClosesTheConnection) {
  ServerJournal journal;
  SocketIoServerOptions options;
  // The limit applies to the whole message, not only the string. With its "42" prefix, event name
  // and quotes, the 900-letter emit is 912 bytes and passes, while the 1100-letter one is 1112 and
  // does not.
  options.maxPayload = 1000;
  auto server = JournalServer(journal, options);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port), {});
  c.client.Connect();
  ASSERT_TRUE(c.WaitFor("open", 5s));
  c.client.Emit("big", Json(std::string(900, 'x')));  // fits
  ASSERT_TRUE(journal.WaitFor("big \"" + std::string(39, 'x'), 5s));
  c.client.Emit("big", Json(std::string(1100, 'y')));  // does not
  ASSERT_TRUE(journal.WaitFor("disconnect transport error", 5s));
  ASSERT_TRUE(c.WaitFor("error", 5s));
  // The 2 asks for the second "open", the one that follows the reconnection.
  EXPECT_TRUE(c.WaitFor("open", 5s, 2)) << "the client reconnects after the lost connection";
}

TEST(SocketIoLoopback, ServerStopClosesEverySessionAndTheClientRetries) {
  ServerJournal journal;
  auto server = JournalServer(journal);
  const auto port = server->Listen("127.0.0.1", 0);
  ASSERT_TRUE(port);
  RecordingClient c(ClientTo(*port), {});
  c.client.Connect();
  ASSERT_TRUE(c.WaitFor("open", 5s));
  server->Stop();
  EXPECT_TRUE(journal.WaitFor("disconnect server shutting down", 1s));
  EXPECT_EQ(server->SessionCount(), 0u);
  ASSERT_TRUE(c.WaitFor("error", 5s));
  // The first error comes from losing the connection, the second from a retry that found nobody
  // listening.
  ASSERT_TRUE(c.WaitFor("error", 5s, 2)) << "retries while the server is gone";
  // "close" marks the end of the client's life, so none may appear while it is still retrying.
  EXPECT_EQ(c.Count("close"), 0);
}

}  // namespace
}  // namespace engine::net
