#pragma once
// The frames a server session has yet to send, with their total size, so that the session can
// be held to a limit.

#include "engine/net/detail/SessionLink.h"

#include <cstddef>
#include <deque>
#include <string>

namespace engine::net::detail {

class SendQueue {
 public:
  void Push(OutFrame frame);
  bool Empty() const { return frames_.empty(); }
  // The oldest frame; the queue must not be empty.
  const OutFrame& Front() const { return frames_.front(); }
  void PopFront();
  void Clear();
  std::size_t Bytes() const { return bytes_; }  // of the frames' data

  // Every frame as one long-polling payload: packets joined by the record separator, binary ones
  // as "b" and base64. Empties the queue.
  std::string TakePayload();

 private:
  std::deque<OutFrame> frames_;
  std::size_t bytes_ = 0;
};

}  // namespace engine::net::detail
