#pragma once

#include "protocol/wire/CmdEnum.h"

namespace pellumo {

using wire::CmdEnum;

// The payload of SERVER_RETURN: which command answered, and whether it succeeded.
struct ServerReturn {
  CmdEnum cmdEnum = CmdEnum::COMMON_CONFIG;
  bool isSuccess = false;
};

}  // namespace pellumo
