/*
 * Checks the two text layers of the protocol, the Engine.IO packet and the Socket.IO packet inside
 * it, without a network. Tables of frames are decoded, compared field by field and encoded again,
 * so the decoder and encoder are held to the same format. Further tests cover malformed input, the
 * limits on element count and nesting depth, and the swap between binary values and numbered
 * placeholders. Since the input comes from a peer, refusals must be reported as an empty result
 * with a reason, not by a crash.
 */
#include "engine/net/EnginePacket.h"
#include "engine/net/SocketPacket.h"

#include <gtest/gtest.h>

namespace engine::net {
namespace {

// The first character is the packet type from 0 to 6 and the rest is data, kept as it is. In
// 42["a"], the 4 means MESSAGE and the data 2["a"] is a Socket.IO packet with a type digit of its
// own.
TEST(EnginePacket, DecodesEveryTypeAndRejectsGarbage) {
  struct Case {
    std::string frame;
    bool ok;
    EnginePacketType type;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"0{\"sid\":\"x\"}", true, EnginePacketType::OPEN, "{\"sid\":\"x\"}"},
      {"1", true, EnginePacketType::CLOSE, ""},
      {"2", true, EnginePacketType::PING, ""},
      {"3probe", true, EnginePacketType::PONG, "probe"},
      {"42[\"a\"]", true, EnginePacketType::MESSAGE, "2[\"a\"]"},
      {"5", true, EnginePacketType::UPGRADE, ""},
      {"6", true, EnginePacketType::NOOP, ""},
      {"", false, {}, ""},
      {"7", false, {}, ""},
      {"x4", false, {}, ""},
  };
  for (const auto& c : cases) {
    auto p = DecodeEnginePacket(c.frame, false);
    // Comparing has_value with the expected outcome covers both directions: a good frame refused
    // and a bad one accepted.
    ASSERT_EQ(p.has_value(), c.ok) << c.frame;
    if (!p) continue;
    EXPECT_EQ(p->type, c.type) << c.frame;
    EXPECT_EQ(p->data, c.data) << c.frame;
    EXPECT_EQ(EncodeEnginePacket(*p), c.frame) << "round trip of " << c.frame;
  }
  // A binary frame has no type digit: all its bytes are the payload of a MESSAGE, and encoding
  // must not put a digit in front. The explicit length keeps the string's size independent of its
  // content.
  auto bin = DecodeEnginePacket(std::string("\x01\x02", 2), true);
  ASSERT_TRUE(bin);
  EXPECT_TRUE(bin->binary);
  EXPECT_EQ(bin->type, EnginePacketType::MESSAGE);
  EXPECT_EQ(EncodeEnginePacket(*bin), std::string("\x01\x02", 2));
}

// The parts come in a fixed order: type digit, attachment count with a dash, namespace with a
// comma, ack id, JSON. Thus 62-/admin,9[...] is a BINARY_ACK with 2 attachments for /admin with id
// 9, and 212["n"] is an event with id 12, because only the first digit is the type.
TEST(SocketPacket, DecodesTheFieldsOfValidPackets) {
  struct Case {
    std::string text;
    SocketPacketType type;
    std::string nsp;
    // An absent id or payload differs from a present one, such as id 0 or an empty array, so both
    // are optional.
    std::optional<std::uint64_t> id;
    std::optional<Json> data;
    int attachments;
  };
  const std::vector<Case> cases = {
      {"0", SocketPacketType::CONNECT, "/", {}, {}, 0},
      {"0{\"token\":\"t\"}", SocketPacketType::CONNECT, "/", {}, Json{{"token", "t"}}, 0},
      {"0/admin,", SocketPacketType::CONNECT, "/admin", {}, {}, 0},
      {"0/admin,{\"a\":1}", SocketPacketType::CONNECT, "/admin", {}, Json{{"a", 1}}, 0},
      {"1", SocketPacketType::DISCONNECT, "/", {}, {}, 0},
      {"1/admin,", SocketPacketType::DISCONNECT, "/admin", {}, {}, 0},
      {"2[\"hello\",1]", SocketPacketType::EVENT, "/", {}, Json::array({"hello", 1}), 0},
      {"2/admin,456[\"project:delete\",123]", SocketPacketType::EVENT, "/admin", 456,
       Json::array({"project:delete", 123}), 0},
      {"212[\"n\"]", SocketPacketType::EVENT, "/", 12, Json::array({"n"}), 0},
      {"2[7]", SocketPacketType::EVENT, "/", {}, Json::array({7}), 0},
      {"3/admin,456[]", SocketPacketType::ACK, "/admin", 456, Json::array(), 0},
      {"4{\"message\":\"Invalid namespace\"}", SocketPacketType::CONNECT_ERROR, "/", {},
       Json{{"message", "Invalid namespace"}}, 0},
      {"4\"just text\"", SocketPacketType::CONNECT_ERROR, "/", {}, Json("just text"), 0},
      {"51-[\"b\",{\"_placeholder\":true,\"num\":0}]", SocketPacketType::BINARY_EVENT, "/", {},
       Json::parse(R"(["b",{"_placeholder":true,"num":0}])"), 1},
      {"62-/admin,9[{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]",
       SocketPacketType::BINARY_ACK, "/admin", 9,
       Json::parse(R"([{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])"), 2},
  };
  for (const auto& c : cases) {
    std::string error;
    auto p = DecodeSocketPacket(c.text, &error);
    // Stop at a refused packet, since the lines below dereference it; the decoder's reason goes
    // into the failure message.
    ASSERT_TRUE(p) << c.text << ": " << error;
    EXPECT_EQ(p->type, c.type) << c.text;
    EXPECT_EQ(p->nsp, c.nsp) << c.text;
    EXPECT_EQ(p->id, c.id) << c.text;
    EXPECT_EQ(p->data, c.data) << c.text;
    EXPECT_EQ(p->attachments, c.attachments) << c.text;
    // Encoding gives back the same text, except that a bare namespace gains its comma.
    std::string expected = c.text;
    if (expected.back() != ',' && p->nsp != "/" && !p->data && !p->id) expected += ",";
    EXPECT_EQ(EncodeSocketPacket(*p), expected) << c.text;
  }
}

TEST(SocketPacket, RejectsMalformedPackets) {
  const std::vector<std::string> bad = {
      "",                           // empty
      "7",                          // unknown type
      "x",                          // not a digit
      "2",                          // event without arguments
      "2[]",                        // event without a name
      "2{\"a\":1}",                 // event arguments not an array
      "2[\"a\"",                    // truncated JSON
      "2[null]",                    // name neither string nor number
      "2[\"disconnect\"]",          // reserved name
      "2[\"connect\",1]",           // reserved name
      "0[1]",                       // CONNECT payload not an object
      "0\"s\"",                     // CONNECT payload not an object
      "1{}",                        // DISCONNECT with a payload
      "3/admin,1{\"a\":1}",         // ACK payload not an array
      "4",                          // CONNECT_ERROR without a payload
      "4[1]",                       // CONNECT_ERROR payload of the wrong kind
      "5[\"a\"]",                   // binary without an attachment count
      "50-[\"a\"]",                 // zero attachments
      "5x-[\"a\"]",                 // attachment count not a number
      "511-[\"a\"]",                // more attachments than the limit of 10
      "299999999999999999999999[\"a\"]",  // ack id out of range
  };
  for (const auto& text : bad) {
    // A refusal must also say why, so the reason starts empty for each packet and has to be filled
    // in.
    std::string error;
    EXPECT_FALSE(DecodeSocketPacket(text, &error)) << "accepted: " << text;
    EXPECT_FALSE(error.empty()) << "no reason for: " << text;
  }
  SocketPacketLimits tight;
  // The event name counts as an element: ["a",1] has two and just fits, ["a",1,2] has three. The
  // null error pointer shows that a caller may leave out the reason.
  tight.maxPayloadElements = 2;
  EXPECT_TRUE(DecodeSocketPacket("2[\"a\",1]", nullptr, tight));
  EXPECT_FALSE(DecodeSocketPacket("2[\"a\",1,2]", nullptr, tight));
}

// Nesting counts arrays and objects, the event's own array included; brackets in strings do not.
TEST(SocketPacket, RefusesJsonNestedPastTheDepthLimit) {
  // Builds only the brackets, so nested(2, '[', ']') gives [[]], which is two levels deep.
  const auto nested = [](int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); };
  std::string objects;
  // Each round opens one object as the value of the previous one's key. With the 1 inside and 64
  // closing braces, the result is exactly 64 levels deep.
  for (int i = 0; i < 64; ++i) objects += "{\"k\":";
  objects += "1" + std::string(64, '}');
  struct Case {
    std::string what;
    std::string text;
    bool accepted;
  };
  // The limit is 64. An event's own array is level 1, so 63 nested arrays reach 64 and pass, while
  // 64 reach 65 and fail. The objects alone are 64 levels and pass as a CONNECT payload, but fail
  // inside an event's array. In the last two rows the escapes decide whether the brackets lie
  // inside the string, where they are ignored, or after it, where they count.
  const std::vector<Case> cases = {
      {"event, 64 levels", "2[\"a\"," + nested(63, '[', ']') + "]", true},
      {"event, 65 levels", "2[\"a\"," + nested(64, '[', ']') + "]", false},
      {"event, 40,000 levels", "2[\"a\"," + nested(39999, '[', ']') + "]", false},
      {"objects, 65 levels", "2[\"a\"," + objects + "]", false},
      {"objects, 64 levels", "0" + objects, true},
      {"CONNECT payload, 65 levels", "0{\"a\":" + nested(64, '[', ']') + "}", false},
      {"acknowledgement, 65 levels", "31" + nested(65, '[', ']'), false},
      {"brackets in a string", "2[\"a\",\"" + nested(500, '[', ']') + "\"]", true},
      {"an escaped quote does not end the string", "2[\"a\",\"\\\"" + nested(500, '{', '}') + "\"]", true},
      {"an escaped backslash does", "2[\"a\",\"\\\\\"," + nested(64, '[', ']') + "]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto p = DecodeSocketPacket(c.text, &error);
    EXPECT_EQ(p.has_value(), c.accepted) << error;
    if (!c.accepted) {
      // The exact text matters: it shows that the depth check refused the packet, not some other
      // rule that would hide a broken limit.
      EXPECT_EQ(error, "nesting too deep");
    }
  }
  SocketPacketLimits shallow;
  shallow.maxDepth = 2;
  EXPECT_TRUE(DecodeSocketPacket("2[\"a\",[1]]", nullptr, shallow));
  EXPECT_FALSE(DecodeSocketPacket("2[\"a\",[[1]]]", nullptr, shallow));

  // The bare parser has the same limit of 64, here without an event's array around the value. Text
  // that is cut short gives an empty result too.
  EXPECT_EQ(ParsePeerJson(nested(64, '[', ']')), Json::parse(nested(64, '[', ']')));
  EXPECT_FALSE(ParsePeerJson(nested(65, '[', ']')));
  EXPECT_FALSE(ParsePeerJson("{\"a\":"));
}

TEST(SocketPacket, BinaryValuesBecomePlaceholdersAndBack) {
  Json data = Json::array({"file", Json{{"name", "a"}, {"bytes", Json::binary({1, 2, 3})}},
                           Json::binary({0xff})});
  // Kept as a copy, because DeconstructBinary changes the value in place.
  const Json original = data;
  std::vector<std::string> buffers;
  // Binary values move to the buffers in the order they are met, however deep they lie, and each
  // leaves a placeholder with its index. The bytes 1, 2, 3 become number 0 and the single 0xff
  // becomes number 1; the return value is how many were moved.
  ASSERT_EQ(DeconstructBinary(data, buffers), 2);
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[0], std::string("\x01\x02\x03", 3));
  EXPECT_EQ(buffers[1], std::string("\xff", 1));
  EXPECT_EQ(data[1]["bytes"], Json::parse(R"({"_placeholder":true,"num":0})"));
  EXPECT_EQ(data[2], Json::parse(R"({"_placeholder":true,"num":1})"));
  ASSERT_TRUE(ReconstructBinary(data, buffers));
  EXPECT_EQ(data, original);

  // The buffers still hold two entries, so only the numbers 0 and 1 are valid. Number 3 must be
  // refused and not read past the end.
  Json dangling = Json::parse(R"(["x",{"_placeholder":true,"num":3}])");
  EXPECT_FALSE(ReconstructBinary(dangling, buffers)) << "a placeholder past the buffers";

  // Placeholders are looked for 64 levels deep and no deeper.
  const auto buried = [](int levels) {
    Json j = Json::parse(R"({"_placeholder":true,"num":0})");
    // Each round wraps the value in one more array. The placeholder object itself is a level as
    // well, so 63 wraps put it on level 64 and 64 wraps on level 65.
    for (int i = 0; i < levels; ++i) j = Json::array({std::move(j)});
    return j;
  };
  Json within = buried(63);
  ASSERT_TRUE(ReconstructBinary(within, buffers));
  // Walk down through the first elements to the innermost value, which must now be the binary data
  // and no longer the placeholder object.
  const Json* leaf = &within;
  while (leaf->is_array()) leaf = &leaf->front();
  EXPECT_TRUE(leaf->is_binary());
  Json past = buried(64);
  EXPECT_FALSE(ReconstructBinary(past, buffers));
}

TEST(SocketPacket, EventPacketsEncodeWithNamespaceAndAckId) {
  // The event name becomes the first element, ahead of the arguments. The default namespace "/" is
  // left out of the text; any other is written with a comma, followed by the ack id when there is
  // one.
  EXPECT_EQ(EncodeSocketPacket(MakeEventPacket("/", "matching", Json::array({Json{{"session_id", "s"}, {"version_code", 6}}}))),
            R"(2["matching",{"session_id":"s","version_code":6}])");
  EXPECT_EQ(EncodeSocketPacket(MakeEventPacket("/admin", "e", Json::array({1, nullptr}), 7)),
            R"(2/admin,7["e",1,null])");
  // Key order is kept as inserted.
  Json ordered;
  // Inserted in reverse alphabetical order on purpose: a JSON type that sorts its keys would write
  // "a" first and fail here.
  ordered["z"] = 1;
  ordered["a"] = 2;
  EXPECT_EQ(EncodeSocketPacket(MakeEventPacket("/", "o", Json::array({ordered}))), R"(2["o",{"z":1,"a":2}])");
}

}  // namespace
}  // namespace engine::net
