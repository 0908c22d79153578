/*
 * Speaks HTTP and WebSocket over one blocking TCP socket, building and parsing the bytes itself.
 * Writes go through WriteAll, while reads go through Need, which appends to buffer_ until the
 * parser has enough. Each parser removes only the message it returns, so bytes that arrived with
 * it stay for the next read, even across the switch from HTTP to frames. An fd_ of -1 means there
 * is no connection, and reads and writes then fail instead of blocking.
 */
#include "tests/net/RawPeer.h"

#include "engine/net/Json.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace engine::net {

RawPeer::RawPeer(std::uint16_t port, int receiveBuffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    // A failed connect is not reported here; it shows as a failure of the first write or read.
    fd_ = -1;
  }
}

RawPeer::~RawPeer() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawPeer::WriteAll(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // test process. send may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fd_ >= 0;
}

bool RawPeer::Need(std::size_t n, std::chrono::steady_clock::time_point deadline) {
  char chunk[16384];
  // `n` counts what buffer_ holds in total, not what is still to come. One recv may bring more
  // than that, and the surplus is kept.
  while (buffer_.size() < n) {
    if (fd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the check of the time left ends the
    // loop.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

bool RawPeer::SendRequest(std::string_view method, std::string_view target, std::string_view body) {
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // A POST with an empty body still states a length of 0.
  if (!body.empty() || method == "POST") request += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n";
  request += body;
  return WriteAll(request);
}

RawPeer::Response RawPeer::ReadResponse(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    // Asking for one byte more than is held waits for any new data, since the length of the head
    // is unknown until its blank line arrives.
    if (!Need(buffer_.size() + 1, deadline)) return {};
  }
  const std::string head = buffer_.substr(0, end);
  Response r;
  if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) return {};
  // In "HTTP/1.1 101" the status starts at offset 9 and ends at 12, hence the minimum size checked
  // above.
  r.status = std::atoi(head.c_str() + 9);
  std::size_t length = 0;
  // Each CRLF found starts a header line, so the status line is passed over. Without a
  // Content-Length the body counts as empty.
  for (std::size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 2)) {
    static constexpr char kLength[] = "content-length:";
    if (strncasecmp(head.c_str() + line + 2, kLength, sizeof kLength - 1) == 0) {
      length = std::strtoul(head.c_str() + line + 2 + sizeof kLength - 1, nullptr, 10);
    }
  }
  // Nothing is erased before the whole body is there, so after a timeout a later call can still
  // read this response.
  if (!Need(end + 4 + length, deadline)) return {};
  r.body = buffer_.substr(end + 4, length);
  buffer_.erase(0, end + 4 + length);
  return r;
}

RawPeer::Response RawPeer::Request(std::string_view method, std::string_view target, std::string_view body) {
  if (!SendRequest(method, target, body)) return {};
  return ReadResponse();
}

bool RawPeer::Upgrade(std::string_view target) {
  const std::string request = "GET " + std::string(target) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // Frames sent right behind the 101 answer stay in buffer_ for ReadFrame.
  return WriteAll(request) && ReadResponse().status == 101;
}

bool RawPeer::SendText(std::string_view text) { return SendFrame(0x81, text); }

bool RawPeer::SendFrame(unsigned char first, std::string_view text) {
  static constexpr unsigned char kMask[4] = {0x5a, 0x13, 0xc7, 0x2e};
  std::string frame;
  frame.push_back(static_cast<char>(first));
  const std::uint64_t n = text.size();
  // Lengths below 126 fit in the second byte beside the mask bit; 126 and 127 there announce a 2-
  // or 8-byte length, high byte first. A text of 300 bytes gives 0xfe, 0x01, 0x2c.
  if (n < 126) {
    frame.push_back(static_cast<char>(0x80 | n));
  } else if (n < 65536) {
    frame.push_back(static_cast<char>(0x80 | 126));
    for (int shift = 8; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xff));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xff));
  }
  frame.append(reinterpret_cast<const char*>(kMask), 4);
  for (std::size_t i = 0; i < text.size(); ++i) frame.push_back(static_cast<char>(text[i] ^ kMask[i % 4]));
  return WriteAll(frame);
}

RawPeer::Frame RawPeer::ReadFrame(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!Need(2, deadline)) return {};
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
  std::uint64_t length = byte(1) & 0x7f;
  std::size_t header = 2;
  if (length >= 126) {
    const std::size_t extra = length == 126 ? 2 : 8;
    if (!Need(2 + extra, deadline)) return {};
    length = 0;
    // Rebuilds the length from its high byte down: 0x01, 0x2c gives 1 * 256 + 44 = 300.
    for (std::size_t i = 0; i < extra; ++i) length = (length << 8) | byte(2 + i);
    header += extra;
  }
  const bool masked = (byte(1) & 0x80) != 0;
  if (masked) header += 4;
  if (!Need(header + length, deadline)) return {};
  Frame f;
  f.opcode = byte(0) & 0x0f;
  f.payload = buffer_.substr(header, length);
  if (masked) {
    // The mask key is the last four bytes of the header, just before the payload.
    for (std::size_t i = 0; i < f.payload.size(); ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ buffer_[header - 4 + i % 4]);
  }
  buffer_.erase(0, header + length);
  // The first two payload bytes are the close code; an empty close is answered with an empty one.
  if (f.opcode == 8) SendFrame(0x88, f.payload.substr(0, 2));  // a close is answered, as a client must
  return f;
}

RawPeer::Frame RawPeer::ReadMessage(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    Frame f = ReadFrame(left);
    // A close or a failed read (opcode -1) is returned too, which ends the loop. Pings do not
    // extend the wait, as the deadline is fixed at the start.
    if (f.opcode != 1 || f.payload != "2") return f;
    SendText("3");
  }
}

bool RawPeer::WaitClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (fd_ >= 0) {
    // Leftover bytes would satisfy Need at once, and the loop would spin without ever reading the
    // socket.
    buffer_.clear();
    if (!Need(1, deadline) && fd_ >= 0) return false;  // the deadline passed first
  }
  return true;
}

std::string SidOf(std::string_view openPacket) {
  if (openPacket.empty() || openPacket.front() != '0') return "";
  // With exceptions off, malformed JSON gives a discarded value, which is not an object, so the
  // result is "".
  const Json open = Json::parse(openPacket.substr(1), nullptr, false);
  return open.is_object() && open.contains("sid") && open["sid"].is_string() ? open["sid"].get<std::string>() : "";
}

}  // namespace engine::net
