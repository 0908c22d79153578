#pragma once
// Per-socket state that a namespace keeps. It outlives the socket's transport when state
// recovery is on, so a reconnecting client can get its missed events back.
//
// Locking: `rooms` is guarded by the namespace's mutex; `ring` by the record's own `mutex`; `link`,
// `live`, `removed` and `detachedAt` are written holding both and may be read holding either.
// The namespace's mutex is always taken first. Sending to one socket takes only its record's
// mutex, so sockets of different rooms never wait for each other.

#include "engine/net/detail/EventRing.h"
#include "engine/net/detail/SessionLink.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace engine::net::detail {

struct SessionRecord {
  std::mutex mutex;
  std::string sid;  // Socket.IO session id, as the client sees it
  std::string pid;  // private id for recovery (empty when recovery is off)
  std::set<std::string> rooms;
  // Last events sent (or meant) for this socket, oldest first, each with its offset.
  EventRing ring;
  std::weak_ptr<SessionLink> link;  // expired or reset while the transport is gone
  bool live = true;
  bool removed = false;  // forgotten by the namespace; emits go nowhere
  std::chrono::steady_clock::time_point detachedAt;
};

}  // namespace engine::net::detail
