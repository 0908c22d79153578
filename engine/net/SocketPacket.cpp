/*
 * Converts Socket.IO packets between their text form and SocketPacket, and moves binary values
 * between a packet's JSON and separate byte buffers. Decoding reads the text once from left to
 * right, bounds nesting before parsing the JSON, and checks the payload against the packet type
 * last. For binary packets the two directions mirror each other: DeconstructBinary fills the
 * buffers and leaves numbered placeholders before encoding, and ReconstructBinary puts the bytes
 * back after decoding, once the buffers are there. The functions share no mutable state, and
 * rejected input is reported through return values.
 */
#include "engine/net/SocketPacket.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>

namespace engine::net {
namespace {

// An event from a peer may not carry one of these names; PayloadValid compares them exactly, so
// case matters.
constexpr std::array<std::string_view, 6> kReservedEvents = {
    "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Always returns false, so a check can be written as `condition || Fail(...)` and sets the message
// only when the condition does not hold.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Applies the payload rule of each packet type, with a missing payload (no JSON part) as a case of
// its own: CONNECT allows it, DISCONNECT requires it, the others refuse it.
bool PayloadValid(const SocketPacket& p, const SocketPacketLimits& limits, std::string* error) {
  const std::optional<Json>& d = p.data;
  switch (p.type) {
    case SocketPacketType::CONNECT:
      return (!d || d->is_object()) || Fail(error, "invalid payload");
    case SocketPacketType::DISCONNECT:
      return !d || Fail(error, "invalid payload");
    case SocketPacketType::CONNECT_ERROR:
      return (d && (d->is_string() || d->is_object())) || Fail(error, "invalid payload");
    case SocketPacketType::EVENT:
    case SocketPacketType::BINARY_EVENT: {
      // The event name counts as an element, so with a limit of 100 an event carries at most 99
      // arguments. The emptiness test must come before front() below.
      if (!d || !d->is_array() || d->empty() || d->size() > limits.maxPayloadElements) {
        return Fail(error, "invalid payload");
      }
      const Json& name = d->front();
      if (name.is_number()) return true;
      if (!name.is_string()) return Fail(error, "invalid payload");
      const auto& text = name.get_ref<const std::string&>();
      const bool reserved =
          std::find(kReservedEvents.begin(), kReservedEvents.end(), text) != kReservedEvents.end();
      return !reserved || Fail(error, "invalid payload");
    }
    case SocketPacketType::ACK:
    case SocketPacketType::BINARY_ACK:
      // Unlike an event, an acknowledgement may be an empty array.
      return (d && d->is_array() && d->size() <= limits.maxPayloadElements) ||
             Fail(error, "invalid payload");
  }
  return Fail(error, "unknown packet type");
}

// Whether arrays and objects in `text` nest at most `maxDepth` levels. Brackets inside strings do
// not count; text that is not JSON may pass, the parser refuses it afterwards.
bool DepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // In "a\"[" the backslash skips the quote, so the bracket after it still counts as string
        // content.
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Matches exactly two members, a true flag and a non-negative integer; an object with an extra key
// stays ordinary data.
bool IsPlaceholder(const Json& j) {
  if (!j.is_object() || j.size() != 2) return false;
  auto flag = j.find("_placeholder");
  auto num = j.find("num");
  return flag != j.end() && flag->is_boolean() && flag->get<bool>() && num != j.end() &&
         num->is_number_unsigned();
}

}  // namespace

std::optional<SocketPacket> DecodeSocketPacket(std::string_view text, std::string* error,
                                               const SocketPacketLimits& limits) {
  // Bounding the first character to '0'..'6' is what makes the cast to SocketPacketType below
  // yield a declared value.
  if (text.empty() || text[0] < '0' || text[0] > '6') {
    Fail(error, "unknown packet type");
    return std::nullopt;
  }
  // For `51-/admin,7["a",{"_placeholder":true,"num":0}]` the steps below read type 5, attachments
  // 1, namespace "/admin", id 7, and leave the array as JSON. Each step moves `i` past what it
  // consumed.
  SocketPacket p;
  p.type = static_cast<SocketPacketType>(text[0] - '0');
  std::size_t i = 1;

  if (p.type == SocketPacketType::BINARY_EVENT || p.type == SocketPacketType::BINARY_ACK) {
    const std::size_t dash = text.find('-', i);
    int n = 0;
    const char* first = text.data() + i;
    // Without a dash the range is empty, which keeps the pointers valid; the test below then
    // rejects the packet.
    const char* last = text.data() + (dash == std::string_view::npos ? i : dash);
    auto [ptr, ec] = std::from_chars(first, last, n);
    // The count must fill the whole stretch up to the dash and be at least 1, so "5-", "50-" and
    // "51x-" all fail.
    if (dash == std::string_view::npos || dash == i || ec != std::errc() || ptr != last || n < 1) {
      Fail(error, "illegal attachments");
      return std::nullopt;
    }
    if (n > limits.maxAttachments) {
      Fail(error, "too many attachments");
      return std::nullopt;
    }
    p.attachments = n;
    i = dash + 1;
  }

  // A namespace is recognised by its leading slash; otherwise the default "/" stays. With no comma
  // it runs to the end of the text, so "0/admin" is a CONNECT to "/admin" without data.
  if (i < text.size() && text[i] == '/') {
    const std::size_t comma = text.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    p.nsp = std::string(text.substr(i, end - i));
    i = comma == std::string_view::npos ? text.size() : comma + 1;
  }

  if (i < text.size() && IsDigit(text[i])) {
    std::size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    std::uint64_t id = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + j, id);
    // The range holds only digits, so the error left to catch is a number too large for 64 bits.
    if (ec != std::errc()) {
      Fail(error, "invalid ack id");
      return std::nullopt;
    }
    p.id = id;
    i = j;
  }

  if (i < text.size()) {
    const std::string_view json = text.substr(i);
    // Must precede the parse, so that deeply nested text is refused before a JSON tree is built
    // from it.
    if (!DepthWithin(json, limits.maxDepth)) {
      Fail(error, "nesting too deep");
      return std::nullopt;
    }
    Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      Fail(error, "invalid payload");
      return std::nullopt;
    }
    p.data = std::move(parsed);
  }

  // Runs even when no JSON was present, so a bare "2" is refused for lacking an event array.
  if (!PayloadValid(p, limits, error)) {
    return std::nullopt;
  }
  return p;
}

std::string EncodeSocketPacket(const SocketPacket& packet) {
  std::string out;
  out.push_back(static_cast<char>('0' + static_cast<int>(packet.type)));
  if (packet.type == SocketPacketType::BINARY_EVENT ||
      packet.type == SocketPacketType::BINARY_ACK) {
    assert(packet.attachments > 0 && "a binary packet needs its attachment count");
    out += std::to_string(packet.attachments);
    out.push_back('-');
  }
  // The default namespace is left out, matching the decoder, which assumes "/" when none is given.
  if (!packet.nsp.empty() && packet.nsp != "/") {
    out += packet.nsp;
    out.push_back(',');
  }
  if (packet.id) {
    out += std::to_string(*packet.id);
  }
  if (packet.data) {
    // Prints compactly; invalid UTF-8 in a string is replaced instead of making dump throw.
    out += packet.data->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return out;
}

int DeconstructBinary(Json& data, std::vector<std::string>& buffers) {
  if (data.is_binary()) {
    const auto& bin = data.get_binary();
    // The bytes are copied out first because `bin` refers into `data`, which the next statement
    // overwrites. The placeholder number is the index in `buffers`, so entries already there shift
    // it, while the return value counts only this call's finds.
    buffers.emplace_back(bin.begin(), bin.end());
    data = Json{{"_placeholder", true}, {"num", buffers.size() - 1}};
    return 1;
  }
  int found = 0;
  if (data.is_array() || data.is_object()) {
    for (auto& child : data) found += DeconstructBinary(child, buffers);
  }
  return found;
}

namespace {

// `depth` is the level of `data` itself when it is an array or an object.
bool ReconstructAt(Json& data, const std::vector<std::string>& buffers, int depth, int maxDepth) {
  // A placeholder is an object and counts as a level: with maxDepth 1, one inside the outermost
  // array is refused.
  if ((data.is_array() || data.is_object()) && depth > maxDepth) return false;
  if (IsPlaceholder(data)) {
    // Read before `data` is replaced. Two placeholders may name the same buffer; each gets its own
    // copy.
    const auto num = data["num"].get<std::size_t>();
    if (num >= buffers.size()) return false;
    const std::string& bytes = buffers[num];
    data = Json::binary(Json::binary_t::container_type(bytes.begin(), bytes.end()));
    return true;
  }
  if (data.is_array() || data.is_object()) {
    for (auto& child : data) {
      if (!ReconstructAt(child, buffers, depth + 1, maxDepth)) return false;
    }
  }
  return true;
}

}  // namespace

bool ReconstructBinary(Json& data, const std::vector<std::string>& buffers, int maxDepth) {
  return ReconstructAt(data, buffers, 1, maxDepth);
}

std::optional<Json> ParsePeerJson(std::string_view text, int maxDepth) {
  if (!DepthWithin(text, maxDepth)) return std::nullopt;
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

SocketPacket MakeEventPacket(std::string_view nsp, std::string_view event, Json args,
                             std::optional<std::uint64_t> ackId) {
  assert(args.is_array() && "event arguments are a JSON array");
  SocketPacket p;
  p.type = SocketPacketType::EVENT;
  p.nsp = std::string(nsp);
  p.id = ackId;
  Json data = Json::array();
  data.push_back(std::string(event));
  // The name goes in first, where PayloadValid expects it, and the arguments are moved out of the
  // by-value `args`. Binary values among them stay in place, with the type still EVENT and
  // attachments 0.
  for (auto& a : args) data.push_back(std::move(a));
  p.data = std::move(data);
  return p;
}

}  // namespace engine::net
