#pragma once
// The frames a server session has yet to send, with their total size, so that the session can
// be held to a limit. Nothing is allocated until the first frame comes, and a queue that has
// emptied after a burst gives its storage back.

#include "engine/net/detail/SessionLink.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine::net::detail {

class SendQueue {
 public:
  void Push(OutFrame frame);
  bool Empty() const { return head_ == frames_.size(); }
  std::size_t Size() const { return frames_.size() - head_; }
  // The i-th frame from the oldest; i < Size().
  const OutFrame& At(std::size_t i) const { return frames_[head_ + i]; }
  // The oldest frame; the queue must not be empty.
  const OutFrame& Front() const { return frames_[head_]; }
  void PopFront();
  void Clear();
  std::size_t Bytes() const { return bytes_; }  // of the frames' data

  // Every frame as one long-polling payload: packets joined by the record separator, binary ones
  // as "b" and base64. Empties the queue.
  std::string TakePayload();

 private:
  std::vector<OutFrame> frames_;
  std::size_t head_ = 0;  // frames before it are sent
  std::size_t bytes_ = 0;
};

}  // namespace engine::net::detail
