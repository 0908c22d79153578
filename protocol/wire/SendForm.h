// The common request fields and the answer envelope.
#pragma once

#include "protocol/wire/WireRecord.h"

namespace pellumo::wire {

inline constexpr int kVersionCode = 6;

// The base of every request record; a command without fields of its own sends a bare SendForm.
struct SendForm {
  int version_code = kVersionCode;
  int user_id = 0;           // 0 before registration
  std::int64_t time = 0;     // seconds of the sender's clock at sending
  bool operator==(const SendForm&) const = default;
};
PELLUMO_WIRE_RECORD(SendForm, version_code, user_id, time);

// The envelope every answer is first read as. The server writes {"code", "error", "data"}.
struct Data {
  int code = 0;  // 0 = success; see ErrorCode.h
  std::string error;
  bool operator==(const Data&) const = default;
};
PELLUMO_WIRE_RECORD(Data, code, error);

// An answer payload without fields.
struct EmptyData {
  bool operator==(const EmptyData&) const = default;
};
PELLUMO_WIRE_RECORD_EMPTY(EmptyData);

}  // namespace pellumo::wire
