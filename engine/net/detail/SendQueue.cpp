#include "engine/net/detail/SendQueue.h"

#include "engine/net/detail/HttpText.h"

namespace engine::net::detail {
namespace {

// A queue that held more than this gives its storage back once it is empty.
constexpr std::size_t kKeptCapacity = 8;

}  // namespace

void SendQueue::Push(OutFrame frame) {
  // Sent frames make room before the storage grows: a queue that never quite empties stays small.
  if (head_ > 0 && frames_.size() == frames_.capacity()) {
    frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  bytes_ += frame.data->size();
  frames_.push_back(std::move(frame));
}

void SendQueue::PopFront() {
  bytes_ -= frames_[head_].data->size();
  frames_[head_].data.reset();
  if (++head_ == frames_.size()) Clear();
}

void SendQueue::Clear() {
  if (frames_.capacity() > kKeptCapacity) {
    std::vector<OutFrame>().swap(frames_);
  } else {
    frames_.clear();
  }
  head_ = 0;
  bytes_ = 0;
}

std::string SendQueue::TakePayload() {
  constexpr char kRecordSeparator = '\x1e';
  std::string body;
  for (std::size_t i = head_; i < frames_.size(); ++i) {
    const auto& f = frames_[i];
    if (!body.empty()) body.push_back(kRecordSeparator);
    if (f.binary) {
      body.push_back('b');
      body += Base64Encode(*f.data);
    } else {
      body += *f.data;
    }
  }
  Clear();
  return body;
}

}  // namespace engine::net::detail
