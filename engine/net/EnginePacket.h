#pragma once
// Engine.IO v4 packets as they travel in WebSocket frames: one packet per frame, a type digit
// followed by the data. A binary frame is always a message whose data is the raw bytes.

#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

enum class EnginePacketType : char {
  OPEN = '0',
  CLOSE = '1',
  PING = '2',
  PONG = '3',
  MESSAGE = '4',
  UPGRADE = '5',
  NOOP = '6',
};

struct EnginePacket {
  EnginePacketType type = EnginePacketType::MESSAGE;
  std::string data;
  // True for a binary message (sent as a binary WebSocket frame, without the type digit).
  bool binary = false;
};

// Decodes one WebSocket frame. `binaryFrame` says whether the frame was binary. Returns nothing for
// an empty text frame or an unknown type digit, which a peer must treat as a protocol error.
std::optional<EnginePacket> DecodeEnginePacket(std::string_view frame, bool binaryFrame);

// The frame text (or bytes, for a binary message) of a packet.
std::string EncodeEnginePacket(const EnginePacket& packet);

// The text of a packet of one type with optional data, e.g. EncodeEngineText(MESSAGE, "40").
std::string EncodeEngineText(EnginePacketType type, std::string_view data = {});

}  // namespace engine::net
