#include "modes/slot/SlotReelMotion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/services/RandomSource.h"

namespace pellumo {

SlotReelMotion::SlotReelMotion(const SlotReelSettings& settings, std::vector<int> numbers) : settings_(settings) {
  assert(settings.IMAGE_SPACE < 0 && "SlotReelMotion: IMAGE_SPACE must be negative (symbols go downwards)");
  assert(settings.len == static_cast<int>(numbers.size()) &&
         "SlotReelMotion: len must equal the number of symbol pictures on the reel");
  // In a release build a mismatched len is replaced by the real count, so the wrap threshold
  // is the last symbol's slot and no gap opens in the strip.
  settings_.len = static_cast<int>(numbers.size());
  if (settings_.IMAGE_SPACE >= 0) settings_.IMAGE_SPACE = -1;
  col_.reserve(numbers.size());
  for (size_t k = 0; k < numbers.size(); ++k) col_.push_back({numbers[k], static_cast<int>(k), 0});
  LayOut();
}

void SlotReelMotion::Shuffle(engine::RandomSource& random) {
  // Fisher-Yates: each order equally likely. (Sorting with a comparison that answers at random
  // is not an ordering at all; std::sort may then read outside the list.)
  for (int i = static_cast<int>(col_.size()) - 1; i > 0; --i) std::swap(col_[i], col_[random.IntInclusive(0, i)]);
  LayOut();
}

void SlotReelMotion::LayOut() {
  for (size_t i = 0; i < col_.size(); ++i) col_[i].height = static_cast<float>(i) * settings_.IMAGE_SPACE;
}

void SlotReelMotion::SetInfo(int rightNum) {
  isStop_ = false;
  currentTime_ = 0;
  rightNum_ = rightNum;
  speed_ = 0;
}

void SlotReelMotion::MoveDown(float distance) {
  if (col_.empty() || !std::isfinite(distance)) return;
  for (Symbol& s : col_) s.height -= distance;
  const float space = static_cast<float>(settings_.IMAGE_SPACE);
  const float lastSlot = space * static_cast<float>(settings_.len - 1);
  // A symbol below the last slot goes to the top, one spacing above the topmost. At a low frame
  // rate one frame may carry more than one symbol past the bottom, hence the loop; it ends
  // because every pass lifts the whole strip's lowest point by one spacing.
  while (col_.back().height < lastSlot) {
    Symbol moved = col_.back();
    col_.pop_back();
    moved.height = col_.empty() ? moved.height - space : col_.front().height - space;
    col_.insert(col_.begin(), moved);
  }
}

void SlotReelMotion::Realign() {
  if (col_.empty()) return;
  const float top = col_.front().height;
  for (size_t i = 0; i < col_.size(); ++i) col_[i].height = top + static_cast<float>(i) * settings_.IMAGE_SPACE;
}

float SlotReelMotion::TargetDistance() const {
  for (const Symbol& s : col_)
    if (s.number == rightNum_) return s.height - kPayLine * static_cast<float>(settings_.IMAGE_SPACE);
  return 0;
}

int SlotReelMotion::PayLineNumber() const {
  return col_.size() > kPayLine ? col_[kPayLine].number : 0;
}

bool SlotReelMotion::Update(float deltaTime) {
  if (isStop_) return false;
  currentTime_ += deltaTime;
  MoveDown(speed_ * deltaTime);
  Realign();
  const float d = TargetDistance();

  // The new speed moves the reel from the next frame on.
  const float accelerateUntil = settings_.rotateTime * 2.0f / 3.0f;
  if (currentTime_ <= accelerateUntil) {
    speed_ += static_cast<float>(settings_.A_SPEED);
  } else if (currentTime_ <= settings_.rotateTime) {
    speed_ -= static_cast<float>(settings_.A_SPEED);
  } else if (d > 0 && d < -static_cast<float>(settings_.IMAGE_SPACE)) {
    speed_ = static_cast<float>(std::max(static_cast<int>(d), kSeekMinSpeed));
    if (d <= kSnapDistance && PayLineNumber() == rightNum_) {
      LayOut();
      isStop_ = true;
      return true;
    }
  }
  return false;
}

}  // namespace pellumo
