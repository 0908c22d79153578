#pragma once

#include <string>
#include <string_view>

namespace engine {

class KeyValueStore;

// The identifier of this installation: made once, at the first call, as a random UUID
// (version 4, lowercase, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"), saved under kStoreKey and
// read back ever after. It changes only when the store is lost.
class DeviceIdentity {
 public:
  static constexpr std::string_view kStoreKey = "DEVICE_ID";

  // The identifier kept in `store`, creating and flushing it when the store has none.
  static std::string Get(KeyValueStore& store);
  // A new random identifier in the same form.
  static std::string Generate();
};

}  // namespace engine
