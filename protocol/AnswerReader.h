#pragma once

#include <optional>
#include <string>

#include "core/boot/Debug.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/WireRecord.h"

namespace pellumo {

// Reads an answer text as record T: nullopt, with an error line naming the command and the
// field, when the text is not JSON or a field does not fit (absent keys keep their defaults and
// extra keys are ignored, so only a wrong type or range fails).
template <wire::WireRecordType T>
std::optional<T> ReadAnswer(const std::string& text, wire::CmdEnum cmd) {
  wire::Json j = wire::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    Debug::LogError("http answer unreadable>>>>>>" + std::string(wire::MemberName(cmd)) + ": not a JSON object");
    return std::nullopt;
  }
  try {
    return wire::FromJson<T>(j);
  } catch (const wire::WireError& e) {
    Debug::LogError("http answer unreadable>>>>>>" + std::string(wire::MemberName(cmd)) + ": " + e.what());
    return std::nullopt;
  }
}

}  // namespace pellumo
