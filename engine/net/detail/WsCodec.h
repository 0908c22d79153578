#pragma once
// The server's side of the WebSocket wire (RFC 6455), without Beast: the opening handshake's
// answer, frames read from a client (masked, possibly fragmented, control frames between the
// fragments) and frame headers for what the server sends (unmasked). Keeping this small and
// in-house lets a session hold no buffer while it waits for data and send every queued frame in
// one gathered write. No extension is negotiated, so the reserved bits must be clear.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::net::detail {

enum class WsOpcode : std::uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

// Close codes the server sends.
inline constexpr std::uint16_t kWsCloseNormal = 1000;
inline constexpr std::uint16_t kWsCloseProtocolError = 1002;
inline constexpr std::uint16_t kWsCloseInvalidData = 1007;
inline constexpr std::uint16_t kWsCloseTooBig = 1009;

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string WsAcceptKey(std::string_view clientKey);
// Whether a Sec-WebSocket-Key is the base64 of 16 bytes, as a client must send.
bool WsValidClientKey(std::string_view clientKey);

// The header of a server frame (FIN set, no mask) carrying `payloadSize` bytes: at most 10
// bytes, written to `out`; returns how many.
std::size_t WsFrameHeader(std::uint8_t* out, WsOpcode opcode, std::size_t payloadSize);
inline constexpr std::size_t kWsMaxHeader = 10;

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view text);

// Reads a client's frames out of the bytes that arrive and assembles its messages. Feed() takes
// as many whole frames as the bytes hold and reports each message and control frame to the sink;
// the caller keeps the bytes after them (a frame not yet complete) and feeds them again with what
// follows. A failure reports the close code to send and stops the reader.
//
// Sink: OnMessage(std::string&& data, bool binary), OnPing(std::string_view payload),
//       OnClose(std::uint16_t code /* 0: none given */), OnFailure(std::uint16_t closeCode).
class WsReader {
 public:
  explicit WsReader(std::size_t maxMessage) : maxMessage_(maxMessage) {}

  // Unmasks in place. Returns the bytes consumed; after a failure or a close, 0 for ever.
  template <class Sink>
  std::size_t Feed(char* data, std::size_t size, Sink& sink);

  // Nothing more is read (the session is closing).
  void Stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  // Whether part of a fragmented message is held.
  bool midMessage() const { return inMessage_; }

 private:
  struct Header {
    bool fin = false;
    std::uint8_t opcode = 0;
    std::size_t headerSize = 0;
    std::uint64_t payloadSize = 0;
    std::uint8_t mask[4] = {};
  };
  enum class Parse { kFrame, kNeedMore, kProtocolError, kTooBig };
  Parse ParseHeader(const std::uint8_t* data, std::size_t size, Header& out) const;
  static void Unmask(char* data, std::size_t size, const std::uint8_t mask[4]);

  std::size_t maxMessage_;
  std::string message_;  // fragments so far
  bool inMessage_ = false;
  bool messageBinary_ = false;
  bool stopped_ = false;
};

template <class Sink>
std::size_t WsReader::Feed(char* data, std::size_t size, Sink& sink) {
  std::size_t at = 0;
  while (!stopped_ && at < size) {
    Header h;
    switch (ParseHeader(reinterpret_cast<const std::uint8_t*>(data + at), size - at, h)) {
      case Parse::kNeedMore: return at;
      case Parse::kProtocolError:
        stopped_ = true;
        sink.OnFailure(kWsCloseProtocolError);
        return at;
      case Parse::kTooBig:
        stopped_ = true;
        sink.OnFailure(kWsCloseTooBig);
        return at;
      case Parse::kFrame: break;
    }
    char* payload = data + at + h.headerSize;
    const auto length = static_cast<std::size_t>(h.payloadSize);
    at += h.headerSize + length;
    Unmask(payload, length, h.mask);
    const auto opcode = static_cast<WsOpcode>(h.opcode);
    if (opcode == WsOpcode::kPing) {
      sink.OnPing(std::string_view(payload, length));
      continue;
    }
    if (opcode == WsOpcode::kPong) continue;
    if (opcode == WsOpcode::kClose) {
      stopped_ = true;
      if (length == 1) {
        sink.OnFailure(kWsCloseProtocolError);
        return at;
      }
      std::uint16_t code = 0;
      if (length >= 2) {
        code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]));
        const bool known = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
        if (!known || !ValidUtf8(std::string_view(payload + 2, length - 2))) {
          sink.OnFailure(kWsCloseProtocolError);
          return at;
        }
      }
      sink.OnClose(code);
      return at;
    }
    // A data frame: the first of a message, or a continuation of the one in progress.
    if (opcode == WsOpcode::kContinuation) {
      if (!inMessage_) {
        stopped_ = true;
        sink.OnFailure(kWsCloseProtocolError);
        return at;
      }
    } else {
      if (inMessage_) {
        stopped_ = true;
        sink.OnFailure(kWsCloseProtocolError);
        return at;
      }
      inMessage_ = true;
      messageBinary_ = opcode == WsOpcode::kBinary;
      message_.clear();
    }
    if (message_.size() + length > maxMessage_) {
      stopped_ = true;
      sink.OnFailure(kWsCloseTooBig);
      return at;
    }
    if (!h.fin) {
      message_.append(payload, length);
      continue;
    }
    inMessage_ = false;
    std::string whole;
    if (message_.empty()) {
      whole.assign(payload, length);
    } else {
      message_.append(payload, length);
      whole = std::move(message_);
      message_ = std::string();  // a long message's storage goes with it
    }
    if (!messageBinary_ && !ValidUtf8(whole)) {
      stopped_ = true;
      sink.OnFailure(kWsCloseInvalidData);
      return at;
    }
    sink.OnMessage(std::move(whole), messageBinary_);
  }
  return at;
}

}  // namespace engine::net::detail
