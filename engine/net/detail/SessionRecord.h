#pragma once
// Per-socket state that a namespace keeps, guarded by the namespace's mutex. It outlives the
// socket's transport when state recovery is on, so a reconnecting client can get its missed
// events back.

#include "engine/net/detail/SessionLink.h"

#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace engine::net::detail {

struct SessionRecord {
  std::string sid;  // Socket.IO session id, as the client sees it
  std::string pid;  // private id for recovery (empty when recovery is off)
  std::set<std::string> rooms;
  // Last events sent (or meant) for this socket, oldest first, each with its offset.
  std::deque<std::pair<std::string, OutFrames>> ring;
  std::weak_ptr<SessionLink> link;  // expired or reset while the transport is gone
  bool live = true;
  bool removed = false;  // forgotten by the namespace; emits go nowhere
  std::chrono::steady_clock::time_point detachedAt;
};

}  // namespace engine::net::detail
