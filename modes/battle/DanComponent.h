#pragma once

#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "modes/battle/DanChange.h"
#include "protocol/wire/Shared.h"

namespace engine {
class Image;
class LayoutGroup;
class Text;
}  // namespace engine

namespace pellumo {

// A rank badge: the tier's picture ("dan_" + tier) over a row of star slots, or one star and
// "x" + count beyond five stars. Shown on the battle start screen, on both players' cards, in
// every leaderboard row, and animated on the result screen, whose buttons wait for
// SHOW_BATTLE_RESULT_BUTTON on the global bus at the end of the animation.
//
// The widget's root is hidden until its first render.
//
// Template fields: danIcon (Image), stars (paths of the star slot Images, in order), starText
// (Text), starGroup (the LayoutGroup holding the slots), showEmpty (false: unearned slots are
// hidden; true: they show the empty-star picture).
class DanComponent : public engine::Component {
 public:
  static constexpr const char* kBadgePrefix = "dan_";  // + the tier
  static constexpr const char* kFullStar = "dan_star_full";
  static constexpr const char* kEmptyStar = "dan_start_empty";

  // The rank as it is.
  void RenderDisplay(const wire::Dan& dan);
  // The result of a battle: from the cached player rank to `dan` (DanChange's plan), which then
  // becomes the cached rank. Ends with SHOW_BATTLE_RESULT_BUTTON, at once when nothing moves.
  void RenderDisplay(const wire::Dan& dan, bool win);

  // The rank being shown (the new rank during an animation).
  wire::Dan dan;
  bool showEmpty = false;

  // What the last result render planned, and whether its animation still runs.
  DanChange::Animation lastAnimation() const { return lastAnimation_; }
  bool animating() const { return animating_; }
  engine::Image* danIcon() const { return danIcon_; }
  engine::Image* star(int slot) const;
  engine::Text* starText() const { return starText_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void SetBadge(int tier);
  // Slots 0 to count - 1 full and shown, the rest empty (showEmpty) or hidden.
  void ShowStars(int count);
  void RebuildLayout();
  void AnnounceDone();
  engine::Routine StarUp(int slot);
  engine::Routine StarDown(int slot);
  engine::Routine TierChange(int stars);

  engine::Image* danIcon_ = nullptr;
  std::vector<engine::Node*> starNodes_;
  std::vector<engine::Image*> stars_;
  engine::Text* starText_ = nullptr;
  engine::LayoutGroup* starGroup_ = nullptr;
  DanChange::Animation lastAnimation_ = DanChange::Animation::kNone;
  bool animating_ = false;
};

}  // namespace pellumo
