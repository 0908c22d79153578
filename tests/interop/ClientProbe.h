#pragma once
// Our SocketIoClient under test, with every delivered event recorded so a test can wait for one.

#include "engine/net/SocketIoClient.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace interop {

using engine::net::Json;

class ClientProbe {
 public:
  // Subscribes to the connection events and to `events`, then connects.
  ClientProbe(engine::net::SocketIoClientOptions options, const std::vector<std::string>& events);

  // Polls until an event named `name` arrives (earlier ones stay recorded in `seen`).
  std::optional<Json> WaitFor(const std::string& name, std::chrono::milliseconds timeout);
  // Polls for `duration` and returns how many `name` events arrived meanwhile.
  int CountDuring(const std::string& name, std::chrono::milliseconds duration);

  engine::net::SocketIoClient client;
  std::deque<std::pair<std::string, Json>> unread;  // delivered, not yet taken by WaitFor
  std::vector<std::pair<std::string, Json>> seen;   // everything delivered, in order
};

}  // namespace interop
