// WebSocket frames from a client, as the Socket.IO server reads them: the bytes arrive in pieces
// of any size; whatever they hold, the reader reports messages, pings and closes or one failure,
// never consumes more than it was given, never reports a message over its limit, and reads
// nothing once stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/detail/WsCodec.h"

namespace {

constexpr std::size_t kMaxMessage = 4096;

struct Sink {
  bool failed = false, closed = false;
  void OnMessage(std::string&& data, bool) {
    if (data.size() > kMaxMessage || failed || closed) std::abort();
  }
  void OnPing(std::string_view) {
    if (failed || closed) std::abort();
  }
  void OnClose(std::uint16_t) { closed = true; }
  void OnFailure(std::uint16_t) { failed = true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine::net::detail;
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the bytes arrive in.
  const std::size_t piece = 1 + data[0] % 64;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  WsReader reader(kMaxMessage);
  Sink sink;
  std::string held;  // bytes after the last whole frame, fed again with what follows
  for (std::size_t at = 0; at < bytes.size() && !reader.stopped(); at += piece) {
    held += bytes.substr(at, piece);
    const std::size_t used = reader.Feed(held.data(), held.size(), sink);
    if (used > held.size()) std::abort();
    held.erase(0, used);
  }
  if (reader.stopped() && !(sink.failed || sink.closed)) std::abort();
  (void)ValidUtf8(bytes);
  (void)WsValidClientKey(bytes);
  return 0;
}
