#pragma once

#include "core/bus/EventDispatcher.h"

namespace pellumo {

// The global game state: carries NETWORK_ERROR, and the hidden log switch.
class GamesManager : public EventDispatcher {
 public:
  static GamesManager& Instance();
  bool IsOpenLog = false;
};

}  // namespace pellumo
