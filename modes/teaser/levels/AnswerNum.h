#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace pellumo {

// A number label of level 83: its own number (`num`, the label's text) and the badge ("tipNum",
// with the text "selectIndex" inside) that shows where in the tapping order it was last tapped.
class AnswerNum : public engine::Component {
 public:
  std::string num;
  engine::Node* tipNum = nullptr;
  engine::Text* selectIndex = nullptr;

  // The badge shows `place` (the badge is shown) or is hidden showing "-1" (place < 0).
  void ShowPlace(int place);
  // The place the badge shows now ("-1" when hidden).
  std::string Place() const;

 protected:
  void Awake() override;
};

}  // namespace pellumo
