/*
 * Reads from the template which reward kind a marked counter stands for; an unset kind keeps the
 * default, COIN.
 */
#include "hub/rewards/RewardFlightTarget.h"

#include "engine/scene/FieldReader.h"
#include "protocol/RewardTypes.h"

namespace pellumo {

void RewardFlightTarget::Deserialize(engine::FieldReader& reader) {
  reader.ReadEnum("kind", kind_,
                  {{"coin", RewardAnimationType::COIN},
                   {"lantern", RewardAnimationType::LANTERN},
                   {"energy", RewardAnimationType::ENERGY}});
}

}  // namespace pellumo
