#pragma once

#include <string>
#include <vector>

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Node;
}

namespace pellumo {

// Tap them in order: every tap on one of `listeners` is recorded by its name; the tap on the
// one named "5" judges the whole order at (0, 0): "1,2,3,4,5" or "2,1,3,4,5" (the first two are
// the same size) is right, anything else is wrong and starts the order afresh.
//
// Template fields: listeners (paths of the tappable objects, named "1" to "5").
class TeaserLevel_18 : public BaseTeaserTopic {
 public:
  std::vector<engine::Node*> listenerNodes;
  std::vector<std::string> containsList;

  // The order the taps so far make, joined with ",".
  std::string Order() const;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;

 private:
  void OnTap(engine::Node* tapped);
};

}  // namespace pellumo
