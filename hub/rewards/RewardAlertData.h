#pragma once

#include <string>

#include "core/bus/Delegate.h"

namespace pellumo {

// The payload of RewardAlertPanel: a text, the coins it pays and what collecting does.
struct RewardAlertData {
  std::string content;
  int coinCount = 0;
  Action onClick;  // may be empty
};

}  // namespace pellumo
