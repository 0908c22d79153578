/*
 * Turns WebSocket frames into packets and back; the enum's values are the digit characters
 * themselves, so casts replace a lookup table.
 */
#include "engine/net/EnginePacket.h"

namespace engine::net {

std::optional<EnginePacket> DecodeEnginePacket(std::string_view frame, bool binaryFrame) {
  if (binaryFrame) {
    return EnginePacket{EnginePacketType::MESSAGE, std::string(frame), true};
  }
  if (frame.empty()) {
    return std::nullopt;
  }
  const char digit = frame.front();
  if (digit < '0' || digit > '6') {
    return std::nullopt;
  }
  // After the range check the cast yields a named type: "4hi" becomes MESSAGE with data "hi", and
  // a lone "2" becomes PING with empty data.
  return EnginePacket{static_cast<EnginePacketType>(digit), std::string(frame.substr(1)), false};
}

std::string EncodeEnginePacket(const EnginePacket& packet) {
  if (packet.binary) {
    return packet.data;
  }
  return EncodeEngineText(packet.type, packet.data);
}

std::string EncodeEngineText(EnginePacketType type, std::string_view data) {
  std::string text;
  text.reserve(data.size() + 1);
  text.push_back(static_cast<char>(type));
  text.append(data);
  return text;
}

}  // namespace engine::net
