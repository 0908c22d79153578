#pragma once
// Socket.IO v5 packets, carried as the data of Engine.IO message packets:
//   <type>[<attachments>-][<namespace>,][<ack id>][JSON]
// Binary packets (BINARY_EVENT, BINARY_ACK) carry placeholders {"_placeholder":true,"num":k} in
// their JSON; the k-th binary frame that follows replaces the k-th placeholder.

#include "engine/net/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

enum class SocketPacketType : int {
  CONNECT = 0,
  DISCONNECT = 1,
  EVENT = 2,
  ACK = 3,
  CONNECT_ERROR = 4,
  BINARY_EVENT = 5,
  BINARY_ACK = 6,
};

struct SocketPacket {
  SocketPacketType type = SocketPacketType::EVENT;
  std::string nsp = "/";
  std::optional<std::uint64_t> id;  // acknowledgement id, when the sender wants an answer
  std::optional<Json> data;         // absent when the packet has no JSON part
  int attachments = 0;              // binary frames that follow (binary types only)
};

// How deeply arrays and objects may nest in JSON from a peer (the outermost one is level 1).
// Copying, printing and comparing JSON recurse once per level, so an unbounded depth lets a small
// frame exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;

// Limits a decoder applies to what a peer sends; the element and attachment defaults are those of
// the reference parser.
struct SocketPacketLimits {
  std::size_t maxPayloadElements = 100;  // arguments of one event or acknowledgement
  int maxAttachments = 10;               // binary frames of one packet
  int maxDepth = kMaxJsonDepth;          // nesting of the JSON part
};

// Parses JSON text from a peer. Returns nothing when it is not valid JSON or nests deeper than
// `maxDepth`; the depth is checked before anything is built.
std::optional<Json> ParsePeerJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// Decodes the text part of a packet. On failure returns nothing and, when `error` is given, says
// why ("invalid payload", "nesting too deep", "unknown packet type", ...). A valid event has a
// non-empty argument array whose first element is a string (not one of the reserved names) or a
// number.
std::optional<SocketPacket> DecodeSocketPacket(std::string_view text, std::string* error = nullptr,
                                               const SocketPacketLimits& limits = {});

// The text part of a packet; for binary types `attachments` must already be set.
std::string EncodeSocketPacket(const SocketPacket& packet);

// Replaces every binary value in `data` by a placeholder, appending the bytes to `buffers` in
// placeholder order. Returns the number of binary values found.
int DeconstructBinary(Json& data, std::vector<std::string>& buffers);

// Replaces every placeholder in `data` by the binary value it names. Returns false when a
// placeholder names a buffer that does not exist, or when `data` nests deeper than `maxDepth`
// (it is then left partly rebuilt).
bool ReconstructBinary(Json& data, const std::vector<std::string>& buffers, int maxDepth = kMaxJsonDepth);

// An event packet of the default or another namespace: ["name", args...].
SocketPacket MakeEventPacket(std::string_view nsp, std::string_view event, Json args,
                             std::optional<std::uint64_t> ackId = std::nullopt);

}  // namespace engine::net
