#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace pellumo {

// Level 97: the title is a column of sums whose first three are wrong on purpose; the player
// types the true answer of the last one (the template's TeaserTextEntry, "13", marked at the
// middle). The title is written here, four lines.
class TeaserLevel_97 : public BaseTeaserTopic {
 public:
  static constexpr const char* TITLE = "1 + 1 = 3\n1 + 3 = 6\n1 + 6 = 12\n1 + 12 = ?";

 protected:
  void OnCreate() override;
};

}  // namespace pellumo
