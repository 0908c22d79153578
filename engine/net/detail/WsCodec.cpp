/*
 * Converts between raw bytes and WebSocket frames: answers the handshake key, writes server
 * headers, checks UTF-8, and supplies the two steps WsReader::Feed builds on. For each frame Feed
 * calls ParseHeader, which only reads, and on kFrame calls Unmask over the payload in place. A
 * frame is therefore unmasked once, after it has arrived whole; bytes of a partial frame stay
 * masked until they are fed again.
 */
#include "engine/net/detail/WsCodec.h"

#include "engine/net/detail/HttpText.h"

#include <openssl/evp.h>

#include <cstring>

namespace engine::net::detail {

std::string WsAcceptKey(std::string_view clientKey) {
  static constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::string input(clientKey);
  input.append(kGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha1(), nullptr);
  // SHA-1 gives 20 bytes, so the answer is 28 characters long.
  return Base64Encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

bool WsValidClientKey(std::string_view clientKey) {
  if (clientKey.size() != 24) return false;
  const auto bytes = Base64Decode(clientKey);
  // 24 characters without padding would decode to 18 bytes, so the length alone is not enough.
  return bytes && bytes->size() == 16;
}

std::size_t WsFrameHeader(std::uint8_t* out, WsOpcode opcode, std::size_t payloadSize) {
  out[0] = static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(opcode));
  if (payloadSize < 126) {
    out[1] = static_cast<std::uint8_t>(payloadSize);
    return 2;
  }
  // A 300-byte payload gives 126, 1, 44: the marker, then the length with its high byte first.
  if (payloadSize <= 0xffff) {
    out[1] = 126;
    out[2] = static_cast<std::uint8_t>(payloadSize >> 8);
    out[3] = static_cast<std::uint8_t>(payloadSize);
    return 4;
  }
  out[1] = 127;
  const auto size = static_cast<std::uint64_t>(payloadSize);
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<std::uint8_t>(size >> (56 - 8 * i));
  return 10;
}

bool ValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    // Runs of ASCII, eight at a time where they line up.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // A set top bit in any of the eight bytes means non-ASCII; the byte-wise code below takes
      // over.
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // no overlong forms
      if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    // Checked before p[1] is read, so a sequence cut off at the end of the text fails without
    // reading past it.
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += length;
  }
  return true;
}

WsReader::Parse WsReader::ParseHeader(const std::uint8_t* data, std::size_t size, Header& out) const {
  if (size < 2) return Parse::kNeedMore;
  out.fin = (data[0] & 0x80) != 0;
  if (data[0] & 0x70) return Parse::kProtocolError;  // no extension gives the reserved bits a meaning
  out.opcode = data[0] & 0x0f;
  const bool control = out.opcode >= 0x8;
  switch (out.opcode) {
    case 0x0: case 0x1: case 0x2: case 0x8: case 0x9: case 0xA: break;
    default: return Parse::kProtocolError;
  }
  if ((data[1] & 0x80) == 0) return Parse::kProtocolError;  // a client masks every frame
  std::uint64_t length = data[1] & 0x7f;
  std::size_t header = 2;
  if (length == 126) {
    if (size < 4) return Parse::kNeedMore;
    length = (std::uint64_t{data[2]} << 8) | data[3];
    header = 4;
    if (length < 126) return Parse::kProtocolError;  // not the shortest form
  } else if (length == 127) {
    if (size < 10) return Parse::kNeedMore;
    length = 0;
    for (int i = 2; i < 10; ++i) length = (length << 8) | data[i];
    header = 10;
    if (length >> 63) return Parse::kProtocolError;
    if (length <= 0xffff) return Parse::kProtocolError;  // not the shortest form
  }
  if (control && (!out.fin || length > 125)) return Parse::kProtocolError;
  // Known to be too large before it has all arrived: no need to hold it.
  if (!control && length > maxMessage_) return Parse::kTooBig;
  // The four mask bytes follow the length, and the sizes in `out` are not set until they are here.
  if (size < header + 4) return Parse::kNeedMore;
  std::memcpy(out.mask, data + header, 4);
  header += 4;
  out.headerSize = header;
  out.payloadSize = length;
  // `size` is at least `header` after the check above, so the subtraction cannot wrap.
  if (size - header < length) return Parse::kNeedMore;
  return Parse::kFrame;
}

void WsReader::Unmask(char* data, std::size_t size, const std::uint8_t mask[4]) {
  if ((mask[0] | mask[1] | mask[2] | mask[3]) == 0) return;
  std::uint32_t key;
  std::memcpy(&key, mask, 4);
  // Both halves hold the same four bytes in memory order, so the XOR works on either byte order.
  const std::uint64_t key8 = (std::uint64_t{key} << 32) | key;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    word ^= key8;
    std::memcpy(data + i, &word, 8);
  }
  // `i` is a multiple of 8 here, so `i & 3` resumes at mask[0]; 13 bytes take one word and then
  // mask bytes 0, 1, 2, 3, 0.
  for (; i < size; ++i) data[i] = static_cast<char>(data[i] ^ mask[i & 3]);
}

}  // namespace engine::net::detail
