#pragma once
// The last events meant for one socket, each with its recovery offset, oldest first, up to a
// fixed number: a ring over a vector that is allocated with the first event kept, so a socket
// that never gets one (state recovery off) costs nothing.

#include "engine/net/detail/SessionLink.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine::net::detail {

class EventRing {
 public:
  struct Entry {
    std::string offset;
    OutFrames frames;
  };

  // Keeps `entry`, dropping the oldest when `capacity` are held.
  void Push(Entry entry, std::size_t capacity) {
    if (capacity == 0) return;
    if (entries_.size() < capacity) {
      entries_.push_back(std::move(entry));
      if (entries_.size() == capacity) entries_.shrink_to_fit();  // full: it grows no further
      return;
    }
    entries_[start_] = std::move(entry);
    start_ = (start_ + 1) % entries_.size();
  }
  std::size_t Size() const { return entries_.size(); }
  // The i-th oldest; i < Size().
  const Entry& At(std::size_t i) const { return entries_[(start_ + i) % entries_.size()]; }
  void Clear() {
    std::vector<Entry>().swap(entries_);
    start_ = 0;
  }

 private:
  std::vector<Entry> entries_;
  std::size_t start_ = 0;  // of the oldest, once the ring is full
};

}  // namespace engine::net::detail
