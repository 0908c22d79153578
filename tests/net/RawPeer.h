#pragma once
// A peer that writes HTTP/1.1 requests and WebSocket frames by hand on a blocking socket to
// 127.0.0.1, for wire behaviours our client never shows: long-polling, transport upgrades, frames
// no client of ours would send, and a peer that stops reading.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::net {

class RawPeer {
 public:
  // `receiveBuffer` > 0 sets SO_RCVBUF before connecting, so that a peer that stops reading
  // fills its side quickly.
  explicit RawPeer(std::uint16_t port, int receiveBuffer = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  struct Response {
    int status = 0;  // 0: the connection closed or nothing came in time
    std::string body;
  };
  // Writes one request (with Content-Length when there is a body) and returns without reading.
  bool SendRequest(std::string_view method, std::string_view target, std::string_view body = {});
  Response ReadResponse(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  Response Request(std::string_view method, std::string_view target, std::string_view body = {});

  // Sends the WebSocket upgrade request for `target`; true when the answer is 101.
  bool Upgrade(std::string_view target);
  // A masked text frame, as a client sends; false once the connection is gone.
  bool SendText(std::string_view text);
  // One masked frame; `first` is its first byte (final bit and opcode).
  bool SendFrame(unsigned char first, std::string_view payload);
  // Bytes as they are (frames cut anywhere, unmasked frames).
  bool SendBytes(std::string_view bytes) { return WriteAll(bytes); }

  struct Frame {
    int opcode = -1;  // -1: the connection closed or nothing came in time; 1 text, 2 binary, 8 close, 10 pong
    std::string payload;
  };
  // A close frame is answered with one.
  Frame ReadFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // The next text frame that is not an Engine.IO ping (pings are answered).
  Frame ReadMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Whether the connection ends (end of stream or reset) within `timeout`; what comes first is
  // skipped.
  bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  // Reads until buffer_ holds at least `n` bytes; false at the end of the stream or the deadline.
  bool Need(std::size_t n, std::chrono::steady_clock::time_point deadline);
  bool WriteAll(std::string_view bytes);

  int fd_ = -1;
  std::string buffer_;
};

// The Engine.IO sid in an open packet ("0{...}"), or "" when there is none.
std::string SidOf(std::string_view openPacket);

}  // namespace engine::net
