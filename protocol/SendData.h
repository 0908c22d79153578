#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/wire/SendForm.h"

namespace pellumo {

// The request record of one send, whatever its type: the pipeline stamps its SendForm fields
// (version code, user id, time) at sending and serialises it to JSON with its keys in
// declaration order. Made from a record by value (a new record per send), from a record that
// the caller keeps and reuses (stamped in place; it must outlive the send's first frame), or
// from nothing (a bare SendForm).
class SendData {
 public:
  // A bare SendForm.
  SendData() : SendData(wire::SendForm{}) {}
  SendData(std::nullptr_t) : SendData() {}  // NOLINT: "no record" reads as null at call sites

  template <class Form>
    requires std::derived_from<Form, wire::SendForm> && wire::WireRecordType<Form>
  SendData(Form record)  // NOLINT: implicit, so records pass as they are
      : stamp_([r = std::make_shared<Form>(std::move(record))](int userId, std::int64_t time) {
          return StampAndWrite(*r, userId, time);
        }) {}

  // A record kept by its owner between sends; its SendForm fields are updated in place.
  template <class Form>
    requires std::derived_from<Form, wire::SendForm> && wire::WireRecordType<Form>
  static SendData Kept(Form* record) {
    SendData d;
    d.stamp_ = [record](int userId, std::int64_t time) { return StampAndWrite(*record, userId, time); };
    return d;
  }

  // Sets version_code 6, user_id and time, and returns the record's JSON text.
  std::string Stamp(int userId, std::int64_t time) const { return stamp_(userId, time); }

 private:
  template <class Form>
  static std::string StampAndWrite(Form& record, int userId, std::int64_t time) {
    record.version_code = wire::kVersionCode;
    record.user_id = userId;
    record.time = time;
    // Invalid UTF-8 (a social name, say) is replaced rather than thrown on.
    return wire::ToJson(record).dump(-1, ' ', false, wire::Json::error_handler_t::replace);
  }

  std::function<std::string(int, std::int64_t)> stamp_;
};

}  // namespace pellumo
