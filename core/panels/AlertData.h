#pragma once

#include <string>

#include "core/bus/Delegate.h"

namespace pellumo {

// What the alert dialog shows, and what its two buttons do after closing it.
struct AlertData {
  std::string title = "Tips";
  std::string msg;
  Action onClose;
  Action onOK;
};

}  // namespace pellumo
