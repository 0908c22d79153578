/*
 * Checks how a server address is turned into what a connection needs: whether to use TLS, host,
 * port, request target and Host header. One table holds addresses with the values expected from
 * them, the other holds addresses that must be refused with a reason.
 */
#include "engine/net/SocketUrl.h"

#include <gtest/gtest.h>

namespace engine::net {
namespace {

TEST(SocketUrl, ParsesTheSchemesHostsPortsAndPaths) {
  struct Case {
    std::string url;
    bool secure;
    std::string host;
    int port;
    std::string target;
    std::string hostHeader;
  };
  // Without a port, 80 or 443 follows from the scheme, and a default port is left out of the Host
  // header. A missing path becomes /socket.io/. Other query parameters stay in front, but EIO is
  // replaced: room=7&EIO=3 turns into room=7&EIO=4. User info and fragment are dropped.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:3000", false, "127.0.0.1", 3000, "/socket.io/?EIO=4&transport=websocket", "127.0.0.1:3000"},
      {"ws://example.com/", false, "example.com", 80, "/socket.io/?EIO=4&transport=websocket", "example.com"},
      {"https://Battle.Example.com", true, "battle.example.com", 443, "/socket.io/?EIO=4&transport=websocket",
       "battle.example.com"},
      {"wss://h:8443/custom/path/?room=7&EIO=3", true, "h", 8443, "/custom/path/?room=7&EIO=4&transport=websocket",
       "h:8443"},
      {"http://[::1]:9000/socket.io/?a=1#frag", false, "::1", 9000, "/socket.io/?a=1&EIO=4&transport=websocket",
       "[::1]:9000"},
      {"https://user:pw@h?x=1", true, "h", 443, "/socket.io/?x=1&EIO=4&transport=websocket", "h"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto u = ParseSocketUrl(c.url, &error);
    ASSERT_TRUE(u) << c.url << ": " << error;
    EXPECT_EQ(u->secure, c.secure) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->Target(), c.target) << c.url;
    EXPECT_EQ(u->HostHeader(), c.hostHeader) << c.url;
  }
}

TEST(SocketUrl, RejectsWhatItCannotConnectTo) {
  // The ports 0 and 65536 lie just outside the valid range of 1 to 65535.
  for (const std::string url : {"", "127.0.0.1:3000", "ftp://h", "http://", "http://:80", "http://h:0",
                                "http://h:65536", "http://h:12x", "http://[::1"}) {
    std::string error;
    EXPECT_FALSE(ParseSocketUrl(url, &error)) << url;
    EXPECT_FALSE(error.empty()) << url;
  }
}

}  // namespace
}  // namespace engine::net
