#pragma once
// Turning Socket.IO packets into WebSocket frames, and random ids.

#include "engine/net/SocketPacket.h"
#include "engine/net/detail/SessionLink.h"

namespace engine::net::detail {

// The Engine.IO message frame of `packet`, followed by one binary frame per attachment when its
// data holds binary values (the packet then becomes BINARY_EVENT or BINARY_ACK).
OutFrames EncodeFrames(SocketPacket packet);

// One text frame.
OutFrames TextFrame(std::string text);

}  // namespace engine::net::detail
