/*
 * Turns the JSON arguments of a battle event into a BattleEvent or a refusal that names the first
 * bad key. Small readers check presence, type and range of one key each, and Read calls them in a
 * fixed order chosen by the event's kind. Keys it does not ask for are ignored.
 */
#include "server/battle/BattleEvent.h"

#include <charconv>

namespace pellumo::server {
namespace {

using wire::ErrorCode;
using wire::Json;

constexpr std::size_t kMaxIdLength = 128;

BattleRefusal Invalid(const char* key) { return {ErrorCode::INVALID_FIELD, std::string("Invalid field: ") + key + "."}; }

bool ReadString(const Json& o, const char* key, std::string& out) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return false;
  const auto& text = it->get_ref<const std::string&>();
  // The limit counts bytes, not characters; 128 passes and 129 does not.
  if (text.empty() || text.size() > kMaxIdLength) return false;
  out = text;
  return true;
}

bool ReadInt(const Json& o, const char* key, int& out) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return false;
  // Unsigned values are compared as unsigned: read as int64, one above the signed range would turn
  // negative and could pass the check below.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > 0x7fffffffULL) return false;
    out = static_cast<int>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  // The range is symmetric, so -2147483648 is refused although an int could hold it.
  if (v < -0x7fffffffLL || v > 0x7fffffffLL) return false;
  out = static_cast<int>(v);
  return true;
}

// An integer written as decimal text: an optional '-' and one to nine digits.
bool ReadDecimal(const Json& o, const char* key, int& out) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return false;
  const auto& text = it->get_ref<const std::string&>();
  // "-12" counts two digits and a lone "-" counts none. Nine digits at most means 999999999, which
  // fits an int.
  const std::size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits < 1 || digits > 9) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars stops at the first character it cannot use, so "12a" parses 12 but leaves `ptr`
  // short of the end and is refused.
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Fields are written as they are read, so after a refusal `out` may be partly filled and should
// not be used.
BattleVerdict BattleEvent::Read(Kind kind, const Json& args, BattleEvent& out) {
  if (!args.is_array() || args.empty() || !args[0].is_object())
    return BattleRefusal{ErrorCode::INVALID_FIELD, "The event needs one JSON object."};
  const Json& o = args[0];
  out.kind = kind;
  if (!ReadString(o, "session_id", out.session_id)) return Invalid("session_id");
  if (kind == Kind::MATCHING) {
    if (!ReadInt(o, "version_code", out.version_code)) return Invalid("version_code");
    return std::nullopt;
  }
  if (!ReadString(o, "room_id", out.room_id)) return Invalid("room_id");
  switch (kind) {
    case Kind::READY:
      if (!ReadInt(o, "current_topic_index", out.current_topic_index)) return Invalid("current_topic_index");
      break;
    case Kind::ANSWER:
      if (!ReadInt(o, "question_id", out.question_id)) return Invalid("question_id");
      if (!ReadInt(o, "choice_type", out.choice_type)) return Invalid("choice_type");
      if (!ReadDecimal(o, "choice_value", out.choice_value)) return Invalid("choice_value");
      break;
    // ABANDON carries nothing beyond the two ids.
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace pellumo::server
