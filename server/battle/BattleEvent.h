// The payloads of the client's battle events, read strictly: one JSON object whose keys have
// the kinds the client sends (session_id, room_id and choice_value strings, the rest integers).
// A payload that does not fit is refused with INVALID_FIELD and has no effect.
#pragma once

#include "protocol/wire/WireRecord.h"
#include "server/battle/BattleRoom.h"

#include <string>

namespace pellumo::server {

struct BattleEvent {
  enum class Kind { MATCHING, READY, ANSWER, ABANDON };
  Kind kind = Kind::MATCHING;
  std::string session_id;
  std::string room_id;           // all but "matching"
  int version_code = 0;          // "matching"
  int current_topic_index = 0;   // "readyToGo"
  int question_id = 0;           // "answerQuestion"
  int choice_type = 0;
  int choice_value = 0;          // decimal text on the wire

  // Reads the event's argument array (the payload is its first element).
  static BattleVerdict Read(Kind kind, const wire::Json& args, BattleEvent& out);
};

}  // namespace pellumo::server
