#pragma once
// The Socket.IO conformance server (`pellumo-server --socketio-conformance --port N`): the
// behaviour protocol test suites expect of a server, on 127.0.0.1:
//  - pingInterval 300 ms, pingTimeout 200 ms, maxPayload 1,000,000, connectTimeout 1,000 ms;
//  - on a connection to "/" or "/custom", emits "auth" with the handshake's auth payload;
//  - "message" is answered with "message-back" and the same arguments, "message-with-ack" is
//    acknowledged with the same arguments; other namespaces are refused ("Invalid namespace");
//  - plain Engine.IO sessions on "/engine.io/" echo every message.

#include "engine/net/SocketIoServer.h"

#include <cstdint>
#include <memory>

namespace engine::net {

// Options and handlers of the conformance behaviour, for tests that run it in-process.
std::unique_ptr<SocketIoServer> MakeConformanceServer();

// Serves until the process is stopped (SIGINT or SIGTERM). Returns the exit code: 0 after a
// signal, 1 when the port cannot be bound.
int RunConformanceServer(std::uint16_t port);

}  // namespace engine::net
