/*
 * Builds a SocketIoServer with short timers and echo handlers, then runs it until a signal
 * arrives. MakeConformanceServer attaches the same handlers to both namespaces before it returns,
 * so they are in place when RunConformanceServer calls Listen. The calling thread then only waits,
 * and Stop ends the server once sigwait returns.
 */
#include "engine/net/ConformanceServer.h"

#include <csignal>
#include <iostream>

namespace engine::net {
namespace {

void Attach(Namespace& nsp) {
  nsp.OnConnection([](const std::shared_ptr<ServerSocket>& socket) {
    socket->Emit("auth", Json::array({socket->Auth().is_null() ? Json::object() : socket->Auth()}));
    ServerSocket* raw = socket.get();  // handlers are dropped when the socket goes
    socket->On("message", [raw](const Json& args, const ServerSocket::Ack&) { raw->Emit("message-back", args); });
    socket->On("message-with-ack", [](const Json& args, const ServerSocket::Ack& ack) {
      if (ack) ack(args);
    });
  });
}

}  // namespace

std::unique_ptr<SocketIoServer> MakeConformanceServer() {
  SocketIoServerOptions options;
  options.pingInterval = std::chrono::milliseconds(300);
  options.pingTimeout = std::chrono::milliseconds(200);
  options.maxPayload = 1000000;
  options.connectTimeout = std::chrono::milliseconds(1000);
  options.enginePath = "/engine.io/";
  auto server = std::make_unique<SocketIoServer>(options);
  Attach(server->Of("/"));
  Attach(server->Of("/custom"));
  server->OnEngineMessage([](const std::string& data, bool binary, const SocketIoServer::EngineReply& reply) {
    reply(data, binary);
  });
  return server;
}

int RunConformanceServer(std::uint16_t port) {
  // sigwait needs the signals blocked beforehand; left unblocked, their default action would end
  // the process before Stop runs.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the pool's threads inherit the mask

  auto server = MakeConformanceServer();
  std::string error;
  const auto bound = server->Listen("127.0.0.1", port, &error);
  if (!bound) {
    std::cerr << "socketio-conformance: cannot listen on 127.0.0.1:" << port << ": " << error << "\n";
    return 1;
  }
  // Prints the port Listen reports, and std::endl flushes it so a process reading a pipe sees the
  // line before sigwait blocks.
  std::cout << "socketio-conformance listening on 127.0.0.1:" << *bound << std::endl;
  int received = 0;
  sigwait(&signals, &received);
  server->Stop();
  return 0;
}

}  // namespace engine::net
