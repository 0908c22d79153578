#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "modes/slot/SlotReelMotion.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo::wire {
struct SlotCoinConfig;
}

namespace pellumo {

// One reel of the slot machine: the symbol pictures of the reel template, moved every frame by
// SlotReelMotion until the server's stop symbol rests on the pay line (list position 2), then
// SLOT_ROTATE_OVER on the global bus.
//
// Template fields:
//   col         paths of the symbol pictures, top to bottom; each node's name is its symbol
//               number in decimal ("1" ... "8"), and the reel carries each number once;
//   len         how many symbols col lists (8);
//   rotateTime  seconds of the accelerate-and-brake part of a spin;
//   A_SPEED     speed change per frame, layout units per second;
//   IMAGE_SPACE height step between neighbouring symbols (negative);
//   coinText1, coinText2  the labels on the two coin symbols (1 and 2);
//   blurStreaks  an Image over the window (optional) that fades in with the reel's speed;
//   stripGroup   a CanvasGroup on the symbols' parent (optional) that fades them as they blur.
// While the reel turns fast its symbols stretch along the motion and give way to the streaks, so
// a spinning reel reads as spinning; at rest they stand sharp.
// A symbol at height h sits at anchored position (0, h) in its parent, so the parent's top-centre
// anchor is list position 0's slot and the pay line is 2 x IMAGE_SPACE below it.
//
// The game's reels, tuned for 60 frames per second (the peak speed scales with the frame rate):
// len 8, IMAGE_SPACE -104 (100-unit symbols with a 4-unit gap, three rows in the 320-unit
// window), and rotateTime / A_SPEED of 1.4 s / 34, 2.0 s / 24 and 2.6 s / 18 from left to
// right. rotateTime x A_SPEED is about 48 on every reel, so each peaks near 1,900 units per second
// (18 symbols a second, 32 units a frame: a blur, yet never a jump of a whole symbol) and leaves
// its braking at about 950, from where finding the target takes at most one turn (under 0.9 s)
// and the final creep at 120 units per second at most 0.83 s. The staggered times make the reels
// stop mostly from left to right (about four spins in five), the last one about 3.7 s after
// the answer on average.
class SlotRotateComponent : public engine::Component {
 public:
  // Shuffles the symbols into a random order and lays them out from the top.
  void ResetList();
  // Labels the coin symbols for gift box `boxIndex` (0 to 2) from the cached game settings
  // (slotConfig[boxIndex]); without that entry the labels stay as they are.
  void Init(int boxIndex);
  // Writes a gift box's coin amounts on the two coin symbols: "x" followed by number[0] and
  // number[1]. A missing amount leaves its label as it is.
  void SetCoinLabels(const wire::SlotCoinConfig& coins);
  // Starts a spin that stops with `rightNum` on the pay line.
  void SetInfo(int rightNum);

  bool isStop() const;
  int rightNum() const;
  float speed() const;
  float currentTime() const;
  // The symbol number on the pay line.
  int PayLineNumber() const;
  // The pictures in template order, and the motion that places them (for tests).
  const std::vector<engine::Node*>& col() const { return col_; }
  const SlotReelMotion* motion() const { return motion_ ? &*motion_ : nullptr; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  SlotReelMotion& Motion();
  // Moves each picture to its symbol's height, and blurs the reel by its speed.
  void Place();
  // 0 at rest or slow, 1 at full speed.
  float BlurAmount() const;

  std::vector<engine::Node*> col_;
  SlotReelSettings settings_;
  engine::Text* coinText1_ = nullptr;
  engine::Text* coinText2_ = nullptr;
  engine::Image* blurStreaks_ = nullptr;
  engine::CanvasGroup* stripGroup_ = nullptr;
  std::optional<SlotReelMotion> motion_;
};

}  // namespace pellumo
