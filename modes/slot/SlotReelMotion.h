#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class RandomSource;
}

namespace pellumo {

// The reel values that a reel template sets (see SlotRotateComponent for the values the game's
// reels use and why).
struct SlotReelSettings {
  int len = 8;             // symbols on the reel
  float rotateTime = 2.0f; // seconds of the accelerate-and-brake part of a spin
  int A_SPEED = 24;        // speed change per frame, in layout units per second
  int IMAGE_SPACE = -104;  // height step between neighbouring symbols; negative (downwards)
};

// The motion of one slot reel, without any picture: a list of symbols from the top (list
// position 0) down, each at a height below the reel's top, moved frame by frame until the
// target symbol rests on the pay line (list position 2).
//
// A spin (Start) runs in three phases on the game's frame time:
//   - for the first two thirds of rotateTime the speed grows by A_SPEED every frame,
//   - for the last third it drops by A_SPEED every frame,
//   - then the reel turns on at the speed it had until the target is less than one spacing
//     above the pay line; there the speed is the distance left (whole units, at least 120 per
//     second), and once the target is 5 units or less above the line every symbol snaps to its
//     slot and the reel stops.
// Because the speed changes per frame rather than per second, the peak speed grows with the
// frame rate (the distance moved per frame does not). A target that a long frame carries past
// the pay line is found again one full turn later, at the speed the reel had; a number that no
// symbol bears keeps the reel turning for good.
class SlotReelMotion {
 public:
  struct Symbol {
    int number = 0;      // the symbol number the server names stops by
    int image = 0;       // index of the symbol's picture in the reel's template order
    float height = 0;    // layout units from the reel's top; negative below it
  };

  static constexpr int kPayLine = 2;          // list position of the pay line
  static constexpr float kIdleSpeed = 500;    // speed before the first spin
  static constexpr int kSeekMinSpeed = 120;   // slowest approach to the pay line, units per second
  static constexpr float kSnapDistance = 5;   // stop when the target is this close above the line

  // `numbers` in template order: numbers[k] is the symbol of picture k. Laid out at once.
  SlotReelMotion(const SlotReelSettings& settings, std::vector<int> numbers);

  // A random order of the symbols (every order equally likely), then laid out.
  void Shuffle(engine::RandomSource& random);
  // Puts the symbol at list position i at height i x IMAGE_SPACE.
  void LayOut();

  // Starts a spin that must end with `rightNum` on the pay line.
  void SetInfo(int rightNum);
  // Advances the reel by one frame of `deltaTime` seconds. Returns true in the frame the reel
  // comes to rest (at most once per spin). Does nothing while the reel stands still.
  bool Update(float deltaTime);

  const std::vector<Symbol>& col() const { return col_; }
  const SlotReelSettings& settings() const { return settings_; }
  bool isStop() const { return isStop_; }
  float currentTime() const { return currentTime_; }
  float speed() const { return speed_; }
  int rightNum() const { return rightNum_; }
  // The number on the pay line (0 for an empty reel).
  int PayLineNumber() const;
  // How far the target is above the pay line in this frame (0 when no symbol bears it).
  float TargetDistance() const;

 private:
  void MoveDown(float distance);
  void Realign();

  SlotReelSettings settings_;
  std::vector<Symbol> col_;  // list order: position 0 at the top
  bool isStop_ = true;
  float currentTime_ = 0;
  int rightNum_ = 0;
  float speed_ = kIdleSpeed;
};

}  // namespace pellumo
