#pragma once
// The JSON type of engine/net: insertion-ordered, so payload keys go out in the order they were
// added (battle payloads list their keys in a fixed order).

#include <nlohmann/json.hpp>

namespace engine::net {

using Json = nlohmann::ordered_json;

}  // namespace engine::net
