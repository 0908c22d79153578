#include "engine/net/detail/SendQueue.h"

#include "engine/net/detail/HttpText.h"

namespace engine::net::detail {

void SendQueue::Push(OutFrame frame) {
  bytes_ += frame.data->size();
  frames_.push_back(std::move(frame));
}

void SendQueue::PopFront() {
  bytes_ -= frames_.front().data->size();
  frames_.pop_front();
}

void SendQueue::Clear() {
  frames_.clear();
  bytes_ = 0;
}

std::string SendQueue::TakePayload() {
  constexpr char kRecordSeparator = '\x1e';
  std::string body;
  for (const auto& f : frames_) {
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
