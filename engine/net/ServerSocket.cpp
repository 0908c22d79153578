/*
 * Ties one client's place in a namespace to its handlers. Outgoing calls pass to the Namespace
 * together with the session record; incoming packets reach HandlePacket, which finds the handler
 * by event name and builds the acknowledgement sender. Gone is the common ending, also for
 * Disconnect, and its body runs once.
 */
#include "engine/net/ServerSocket.h"

#include "engine/net/Namespace.h"
#include "engine/net/SocketPacket.h"
#include "engine/net/detail/Frames.h"
#include "engine/net/detail/SessionRecord.h"

namespace engine::net {

ServerSocket::ServerSocket(Namespace& nsp, std::shared_ptr<detail::SessionRecord> record,
                           std::weak_ptr<detail::SessionLink> link, Json auth, bool recovered)
    : nsp_(nsp), record_(std::move(record)), link_(std::move(link)), auth_(std::move(auth)),
      recovered_(recovered) {}

const std::string& ServerSocket::Id() const { return record_->sid; }
const std::string& ServerSocket::NamespaceName() const { return nsp_.Name(); }

// A second handler for the same event replaces the first.
void ServerSocket::On(std::string event, EventHandler handler) {
  handlers_[std::move(event)] = std::move(handler);
}

void ServerSocket::OnDisconnect(DisconnectHandler handler) { onDisconnect_ = std::move(handler); }

void ServerSocket::Emit(std::string_view event, Json args) { nsp_.Deliver(record_, event, std::move(args)); }

void ServerSocket::Join(const std::string& room) { nsp_.Join(record_, room); }

void ServerSocket::Leave(const std::string& room) { nsp_.Leave(record_, room); }

void ServerSocket::Disconnect(bool closeTransport) {
  auto link = link_.lock();
  if (!link) return;
  // Posted to the session, with the lambda owning the socket until it runs. The link and the
  // connected state are checked again there, as either may have ended meanwhile.
  link->Post([self = shared_from_this(), closeTransport] {
    auto l = self->link_.lock();
    if (!l || !self->Connected()) return;
    SocketPacket bye;
    bye.type = SocketPacketType::DISCONNECT;
    bye.nsp = self->nsp_.Name();
    l->Send(detail::EncodeFrames(std::move(bye)));
    self->Gone("server namespace disconnect", false);
    l->SocketLeft(self->nsp_.Name());
    if (closeTransport) l->CloseTransport("forced server close");
  });
}

void ServerSocket::HandlePacket(SocketPacket packet) {
  if (packet.type != SocketPacketType::EVENT || !packet.data) return;  // acks: none requested
  Json& data = *packet.data;
  const std::string name = data.front().is_string() ? data.front().get<std::string>() : data.front().dump();
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return;
  Json args = Json::array();
  for (std::size_t i = 1; i < data.size(); ++i) args.push_back(std::move(data[i]));
  Ack ack;
  if (packet.id) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // Holds copies and a weak link instead of the socket, so it may be called after the socket is
    // gone. The shared flag covers every copy of the function.
    ack = [link = link_, nsp = nsp_.Name(), id = *packet.id, answered](Json ackArgs) {
      if (answered->exchange(true)) return;
      auto l = link.lock();
      if (!l) return;
      SocketPacket answer;
      answer.type = SocketPacketType::ACK;
      answer.nsp = nsp;
      answer.id = id;
      // A bare value is wrapped: "ok" is sent as ["ok"].
      answer.data = ackArgs.is_array() ? std::move(ackArgs) : Json::array({std::move(ackArgs)});
      l->Send(detail::EncodeFrames(std::move(answer)));
    };
  }
  // Copy: the handler may replace itself.
  const EventHandler handler = it->second;
  handler(args, ack);
}

void ServerSocket::Gone(const std::string& reason, bool recoverable) {
  if (!connected_.exchange(false)) return;
  // Detached before the handler runs, so ConnectedCount no longer includes this socket there.
  nsp_.Detach(record_, recoverable);
  DisconnectHandler handler = std::move(onDisconnect_);
  onDisconnect_ = nullptr;
  if (handler) handler(reason);
  // Handlers often hold the socket itself; dropping them breaks that cycle.
  handlers_.clear();
}

}  // namespace engine::net
