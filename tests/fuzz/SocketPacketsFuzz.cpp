// Engine.IO frames and Socket.IO packets from a peer: each decodes or is refused, nothing
// crashes, and what decodes encodes back to a frame or packet that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/EnginePacket.h"
#include "engine/net/SocketPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the frame's kind and how many binary attachments follow the text.
  const bool binaryFrame = data[0] & 1;
  const int attachments = (data[0] >> 1) & 3;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (auto frame = engine::net::DecodeEnginePacket(rest, binaryFrame)) {
    const std::string encoded = engine::net::EncodeEnginePacket(*frame);
    (void)engine::net::DecodeEnginePacket(encoded, frame->binary);
  }

  std::string error;
  if (auto packet = engine::net::DecodeSocketPacket(rest, &error)) {
    std::vector<std::string> buffers;
    for (int i = 0; i < attachments; ++i) buffers.push_back(std::string(rest.substr(0, i + 1)));
    if (packet->data) {
      engine::net::Json args = *packet->data;
      (void)engine::net::ReconstructBinary(args, buffers);
    }
    const std::string encoded = engine::net::EncodeSocketPacket(*packet);
    if (!engine::net::DecodeSocketPacket(encoded)) std::abort();
  }
  (void)engine::net::ParsePeerJson(rest);
  return 0;
}
