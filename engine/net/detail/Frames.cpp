/*
 * Builds frame lists from Socket.IO packets or ready text, and draws random ids. Each frame's
 * bytes sit in a shared immutable string, so copying a frame shares its bytes instead of
 * duplicating them.
 */
#include "engine/net/detail/Frames.h"

#include "engine/net/EnginePacket.h"

#include <mutex>
#include <random>

namespace engine::net::detail {

OutFrames EncodeFrames(SocketPacket packet) {
  std::vector<std::string> buffers;
  if (packet.data && DeconstructBinary(*packet.data, buffers) > 0) {
    packet.type = packet.type == SocketPacketType::ACK ? SocketPacketType::BINARY_ACK
                                                       : SocketPacketType::BINARY_EVENT;
    packet.attachments = static_cast<int>(buffers.size());
  }
  OutFrames frames;
  frames.reserve(1 + buffers.size());
  // Encoded only now, since the type and attachment count set above belong to the packet; two
  // buffers give a count of 2 and three frames, text first.
  frames.push_back({std::make_shared<const std::string>(
                        EncodeEngineText(EnginePacketType::MESSAGE, EncodeSocketPacket(packet))),
                    false});
  for (auto& b : buffers) frames.push_back({std::make_shared<const std::string>(std::move(b)), true});
  return frames;
}

OutFrames TextFrame(std::string text) {
  return {OutFrame{std::make_shared<const std::string>(std::move(text)), false}};
}

std::string RandomId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Fresh entropy on every call: a pseudo-random state would be copied into forked processes,
  // which would then hand out the same ids.
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  std::string id(20, 'A');
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // Each 64-bit draw serves five characters at 6 bits each, so an id uses four draws and carries
    // 120 random bits.
    if (i % 5 == 0) bits = (std::uint64_t{device()} << 32) | device();
    id[i] = kAlphabet[bits & 63];
    bits >>= 6;
  }
  return id;
}

}  // namespace engine::net::detail
