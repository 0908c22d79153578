#include "core/boot/SingletonInstance.h"

#include <vector>

namespace pellumo {

namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void RegisterSingletonReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetSingletons() {
  // A destructor may touch another singleton and so register it again; drain until empty.
  while (!Resets().empty()) {
    std::vector<std::function<void()>> resets;
    resets.swap(Resets());
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
  }
}

}  // namespace pellumo
