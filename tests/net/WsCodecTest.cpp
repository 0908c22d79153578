/*
 * Tests the WebSocket codec on plain byte strings, with no sockets involved. Hand-built client
 * frames are fed to the reader whole and in small pieces, and what it reports to its handler is
 * written down as lines and compared. The other tests cover the header that precedes outgoing
 * frames, the handshake's keys and the UTF-8 check that text messages must pass.
 */
#include "engine/net/detail/WsCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::net::detail {
namespace {

// A client frame: `first` is the final bit and opcode; masked with a key unless `masked` is false.
std::string Frame(unsigned char first, std::string_view payload, bool masked = true) {
  static constexpr unsigned char kMask[4] = {0x37, 0xfa, 0x21, 0x3d};
  std::string f(1, static_cast<char>(first));
  const std::uint64_t n = payload.size();
  // The mask flag shares its byte with the length, so it is combined with whichever length form is
  // chosen below.
  const char maskBit = masked ? static_cast<char>(0x80) : 0;
  // Lengths below 126 stand in the byte itself; 126 and 127 announce 2 or 8 more bytes, high byte
  // first. For example, 300 is written as 126, 0x01, 0x2c.
  if (n < 126) {
    f.push_back(static_cast<char>(maskBit | static_cast<char>(n)));
  } else if (n < 65536) {
    f.push_back(static_cast<char>(maskBit | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xff));
  } else {
    f.push_back(static_cast<char>(maskBit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<char>((n >> shift) & 0xff));
  }
  if (masked) f.append(reinterpret_cast<const char*>(kMask), 4);
  // Masking XORs each byte with the key byte at its position modulo 4. Doing it twice restores the
  // original, which is how the reader undoes it.
  for (std::size_t i = 0; i < payload.size(); ++i) f.push_back(static_cast<char>(masked ? payload[i] ^ kMask[i % 4] : payload[i]));
  return f;
}

// The handler that Feed reports to. Putting all the callbacks into one list keeps their order, so
// a test can see that a ping was reported before the message around it. "close" is the peer's own
// close, "fail" a breach found by the reader.
struct Log {
  std::vector<std::string> lines;
  void OnMessage(std::string&& data, bool binary) { lines.push_back((binary ? "binary " : "text ") + data); }
  void OnPing(std::string_view payload) { lines.push_back("ping " + std::string(payload)); }
  void OnClose(std::uint16_t code) { lines.push_back("close " + std::to_string(code)); }
  void OnFailure(std::uint16_t code) { lines.push_back("fail " + std::to_string(code)); }
};

// Feeds `bytes` in pieces of `step` bytes (0: all at once), keeping what the reader leaves, as a
// session does with what the network delivers.
std::vector<std::string> Read(const std::string& bytes, std::size_t step, std::size_t maxMessage = 1000) {
  WsReader reader(maxMessage);
  Log log;
  std::string held;
  std::size_t at = 0;
  // Once the reader has stopped, after a close or a failure, nothing more may be fed to it.
  while (at < bytes.size() && !reader.stopped()) {
    const std::size_t n = step == 0 ? bytes.size() : std::min(step, bytes.size() - at);
    held.append(bytes, at, n);
    at += n;
    // Feed returns how many bytes it has used. The rest, such as half a header, stays at the front
    // and is offered again together with the next piece.
    held.erase(0, reader.Feed(held.data(), held.size(), log));
  }
  return log.lines;
}

TEST(WsReader, AssemblesMessagesAndRefusesWhatTheProtocolForbids) {
  const std::string hello = Frame(0x81, "hello");
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> expected;
  };
  // The limit is 1000 bytes for a whole message, so two fragments of 600 fail together though each
  // would fit. The pong leaves no line, and after the close the following "hello" is not reported.
  // A close without a code gives 0; 0x03ed is 1005, which is reserved and may not appear in a
  // frame. Writing the length 5 in the 16-bit form is refused, because the shortest form is
  // required.
  const std::vector<Case> cases = {
      {"two text messages", hello + Frame(0x81, "again"), {"text hello", "text again"}},
      {"a binary message", Frame(0x82, std::string("\x00\xff", 2)), {"binary " + std::string("\x00\xff", 2)}},
      {"fragments with a ping and a pong between",
       Frame(0x01, "hel") + Frame(0x89, "p") + Frame(0x8A, "") + Frame(0x00, "lo ") + Frame(0x80, "world"),
       {"ping p", "text hello world"}},
      {"a 16-bit length", Frame(0x81, std::string(300, 'a')), {"text " + std::string(300, 'a')}},
      {"an empty message", Frame(0x81, ""), {"text "}},
      {"close with a code ends the reading", Frame(0x88, "\x03\xe9") + hello, {"close 1001"}},
      {"close without a code", Frame(0x88, ""), {"close 0"}},
      {"a close reason in UTF-8", Frame(0x88, "\x03\xe8" "bye \xc3\xa9"), {"close 1000"}},
      {"an unmasked frame", Frame(0x81, "hello", false), {"fail 1002"}},
      {"a reserved bit", Frame(0xC1, "hello"), {"fail 1002"}},
      {"an unknown opcode", Frame(0x83, "hello"), {"fail 1002"}},
      {"a continuation with nothing to continue", Frame(0x80, "lo"), {"fail 1002"}},
      {"a new message inside a fragmented one", Frame(0x01, "hel") + Frame(0x81, "x"), {"fail 1002"}},
      {"a fragmented control frame", Frame(0x09, "p"), {"fail 1002"}},
      {"a control frame over 125 bytes", Frame(0x89, std::string(126, 'p')), {"fail 1002"}},
      {"a length not in its shortest form", std::string("\x81\xfe\x00\x05", 4) + std::string(4, '\0') + "hello", {"fail 1002"}},
      {"a message over the limit", Frame(0x81, std::string(1001, 'a')), {"fail 1009"}},
      {"fragments that add up past the limit", Frame(0x01, std::string(600, 'a')) + Frame(0x80, std::string(600, 'a')), {"fail 1009"}},
      {"text that is not UTF-8", hello + Frame(0x81, "caf\xe9"), {"text hello", "fail 1007"}},
      {"binary need not be UTF-8", Frame(0x82, "caf\xe9"), {"binary caf\xe9"}},
      {"a close with one byte", Frame(0x88, "\x03"), {"fail 1002"}},
      {"a close with a code no peer may send", Frame(0x88, "\x03\xed"), {"fail 1002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.bytes, 0), c.expected);
    // How the network cuts the stream must not change the result, so the same lines are expected
    // for each step size.
    EXPECT_EQ(Read(c.bytes, 1), c.expected) << "fed one byte at a time";
    EXPECT_EQ(Read(c.bytes, 7), c.expected) << "fed seven bytes at a time";
  }
}

TEST(WsReader, AFrameKnownTooLargeIsRefusedBeforeItArrives) {
  WsReader reader(1000);
  Log log;
  // A length of 70000 needs the 8-byte form, so the header takes 2 + 8 + 4 = 14 bytes and only 2
  // bytes of payload follow. The reader must refuse on the announced length and not wait for or
  // store the rest.
  std::string start = Frame(0x81, std::string(70000, 'a')).substr(0, 16);  // the header and a little
  reader.Feed(start.data(), start.size(), log);
  EXPECT_EQ(log.lines, std::vector<std::string>{"fail 1009"});
}

TEST(WsFrameHeader, UsesTheShortestLengthForm) {
  std::uint8_t h[kWsMaxHeader];
  // The return value is the number of header bytes written. Server frames are not masked, so the
  // second byte is the bare length.
  EXPECT_EQ(WsFrameHeader(h, WsOpcode::kText, 0), 2u);
  EXPECT_EQ(h[0], 0x81);
  EXPECT_EQ(h[1], 0);
  EXPECT_EQ(WsFrameHeader(h, WsOpcode::kBinary, 125), 2u);
  EXPECT_EQ(h[0], 0x82);
  EXPECT_EQ(h[1], 125);
  EXPECT_EQ(WsFrameHeader(h, WsOpcode::kText, 126), 4u);
  EXPECT_EQ(h[1], 126);
  EXPECT_EQ((h[2] << 8) | h[3], 126);
  // The largest length that fits into two bytes; one more needs the 8-byte form and a header of 10
  // bytes.
  EXPECT_EQ(WsFrameHeader(h, WsOpcode::kText, 65535), 4u);
  EXPECT_EQ(WsFrameHeader(h, WsOpcode::kClose, 65536), 10u);
  EXPECT_EQ(h[0], 0x88);
  EXPECT_EQ(h[1], 127);
  // The eight length bytes are h[2] to h[9], high byte first, so the third from the end holds the
  // 1.
  EXPECT_EQ(h[7], 1);  // 65536 = 0x10000
  EXPECT_EQ(h[8], 0);
}

TEST(WsHandshake, AcceptKeyAndClientKeys) {
  // The example of RFC 6455, section 1.3.
  EXPECT_EQ(WsAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // A valid key is the base64 form of exactly 16 bytes, which takes 24 characters with the
  // padding. Length alone is not enough: the last key below also has 24 characters but decodes to
  // 18 bytes.
  EXPECT_TRUE(WsValidClientKey("dGhlIHNhbXBsZSBub25jZQ=="));
  EXPECT_FALSE(WsValidClientKey(""));
  EXPECT_FALSE(WsValidClientKey("dGhlIHNhbXBsZSBub25jZQ"));      // cut short
  EXPECT_FALSE(WsValidClientKey("dGhlIHNhbXBsZSBub25jZQ?="));    // not base64
  EXPECT_FALSE(WsValidClientKey("dGhlIHNhbXBsZSBub25jZSBu"));    // 18 bytes
}

TEST(ValidUtf8, AcceptsWellFormedTextOnly) {
  // The bad rows each break a different rule: a longer form than needed, a surrogate, a value past
  // the last code point, a missing or stray continuation byte. In "abcdefgh\x80" the error comes
  // right after eight ASCII bytes, where a check that takes eight at a time must go back to single
  // bytes.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain ASCII, long enough to take the eight-byte path", true},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},  // é, €, an emoji
      {"\xf4\x8f\xbf\xbf", true},                                 // U+10FFFF
      {"\xc0\xaf", false},                                        // overlong '/'
      {"\xe0\x80\xaf", false},                                    // overlong, three bytes
      {"\xed\xa0\x80", false},                                    // a surrogate
      {"\xf4\x90\x80\x80", false},                                // past U+10FFFF
      {"\xe2\x82", false},                                        // cut short
      {"abcdefgh\x80", false},                                    // a lone continuation byte
      {"\xff", false},
  };
  // PrintToString escapes the bytes that are not printable, so a failure shows which row it was.
  for (const auto& [text, valid] : cases) EXPECT_EQ(ValidUtf8(text), valid) << testing::PrintToString(text);
}

}  // namespace
}  // namespace engine::net::detail
