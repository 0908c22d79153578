#pragma once

#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"

namespace engine {
class Node;
}

namespace pellumo {

// Toast styles: white text, or the warning colour #D4005C.
enum class POPTYPE { normal = 0, warning = 1 };

// Toasts: short messages that rise from the middle of the screen and leave after a while, the
// newest drawn on top. Idle toasts are parked off screen and reused.
class PopMessageUtil {
 public:
  static PopMessageUtil& Instance();

  void Setup();
  // Shows `str` for `time` seconds (every caller passes POPTYPE::normal and 1.5 s).
  void ShowSimpleItem(const std::string& str, POPTYPE type, float time);

  size_t showingCount() const { return showingList_.size(); }
  // The texts of the toasts on screen, oldest first.
  std::vector<std::string> showingTexts() const;
  size_t cachedCount() const { return cacheList_.size(); }
  static constexpr engine::Vec2 hidePos{-2000, -2000};

 private:
  void OnToastDone();

  engine::Handle<engine::Node> parent_;
  std::vector<engine::Handle<engine::Node>> showingList_;  // oldest first
  std::vector<engine::Handle<engine::Node>> cacheList_;
};

}  // namespace pellumo
