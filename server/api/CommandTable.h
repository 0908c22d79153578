// The table of served commands: for each CmdEnum, who may send it and the typed handler that
// turns its request record into its answer record.
#pragma once

#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/WireRecord.h"
#include "server/api/Result.h"
#include "server/http/HttpTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pellumo::server {

// What a handler knows about the request besides its record.
struct RequestContext {
  int user_id = 0;         // the token's player (0 for commands without a token)
  std::string device_id;   // the player's registered device
  std::int64_t now = 0;    // server clock, Unix seconds
  std::int64_t now_ms = 0; // the same clock in milliseconds
  const HttpRequest* http = nullptr;
};

class CommandTable {
 public:
  enum class Auth {
    NONE,    // common configuration: anyone
    DEVICE,  // REGISTER: the handler checks "tk" against the device id in the body
    PLAYER,  // everything else: token, "tk" and user_id checked before the handler runs
  };

  using RawHandler = std::function<Result<wire::Json>(RequestContext&, const wire::Json& body)>;

  struct Entry {
    Auth auth = Auth::PLAYER;
    RawHandler handler;
  };

  // Registers `fn(RequestContext&, const Form&) -> Result<Answer>` for `cmd`. The body is read as
  // Form (a WireError from a field that does not fit becomes INVALID_FIELD) and the answer record
  // becomes the envelope's data.
  template <class Form, class Fn>
  void Add(wire::CmdEnum cmd, Auth auth, Fn fn) {
    entries_[static_cast<std::size_t>(cmd)] =
        Entry{auth, [fn = std::move(fn)](RequestContext& context, const wire::Json& body) -> Result<wire::Json> {
                const Form form = wire::FromJson<Form>(body);
                auto result = fn(context, form);
                if (!result.ok()) return result.failure();
                return wire::ToJson(result.value());
              }};
  }

  const Entry* Find(wire::CmdEnum cmd) const {
    const auto& entry = entries_[static_cast<std::size_t>(cmd)];
    return entry ? &*entry : nullptr;
  }

 private:
  std::array<std::optional<Entry>, wire::kCmdEnumCount> entries_;
};

}  // namespace pellumo::server
