/*
 * Draws a rank as a badge with stars, either at once or as a move from the cached rank to a new
 * one. For a move, the two-argument RenderDisplay gets a plan from DanChange, sets the starting
 * picture and starts one of three routines. Each routine ends with the plain RenderDisplay of
 * `dan` and then AnnounceDone, so the final picture does not depend on where the tweens stopped.
 * `dan` holds the new rank from the start of the move, and animating_ tells OnDisable whether a
 * move was cut short.
 */
#include "modes/battle/DanComponent.h"

#include <string>

#include "core/bus/EventDispatcher.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/routine/Wait.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/LayoutGroup.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void DanComponent::Deserialize(engine::FieldReader& reader) {
  Component::Deserialize(reader);
  reader.ReadRef("danIcon", danIcon_);
  reader.ReadRefs("stars", starNodes_);
  reader.ReadRef("starText", starText_);
  reader.ReadRef("starGroup", starGroup_);
  reader.Read("showEmpty", showEmpty);
}

void DanComponent::Awake() {
  stars_.clear();
  // A missing node or Image is kept as null, so that an index in stars_ still equals the slot
  // number.
  for (engine::Node* n : starNodes_) stars_.push_back(n ? n->GetComponent<engine::Image>() : nullptr);
  node()->SetActive(false);
}

void DanComponent::OnDisable() {
  // A screen closed mid-animation: the badge is left at its new rank.
  if (!animating_) return;
  animating_ = false;
  // The tweens go first, otherwise they could write over the alpha and scale that RenderDisplay
  // sets below.
  for (engine::Image* s : stars_)
    if (s) engine::tween::KillAll(s->node());
  if (danIcon_) engine::tween::KillAll(danIcon_->node());
  RenderDisplay(dan);
}

engine::Image* DanComponent::star(int slot) const {
  return slot >= 0 && slot < static_cast<int>(stars_.size()) ? stars_[static_cast<size_t>(slot)] : nullptr;
}

void DanComponent::SetBadge(int tier) {
  if (!danIcon_) return;
  danIcon_->SetSprite(CommonUtil::LoadImage(kBadgePrefix + std::to_string(tier)));
  // TierChange fades and shrinks the badge to 0, so both values are restored with each new
  // picture.
  danIcon_->SetAlpha(1);
  danIcon_->node()->SetLocalScale({1, 1});
}

void DanComponent::ShowStars(int count) {
  for (int i = 0; i < static_cast<int>(stars_.size()); ++i) {
    engine::Image* s = stars_[static_cast<size_t>(i)];
    if (!s) continue;
    engine::tween::KillAll(s->node());
    s->SetAlpha(1);
    s->node()->SetLocalScale({1, 1});
    s->SetSprite(CommonUtil::LoadImage(i < count ? kFullStar : kEmptyStar));
    s->node()->SetActive(i < count || showEmpty);
  }
}

void DanComponent::RebuildLayout() {
  if (starGroup_) starGroup_->Rebuild();
}

void DanComponent::RenderDisplay(const wire::Dan& shown) {
  dan = shown;
  node()->SetActive(true);
  SetBadge(shown.dan);
  if (shown.star > 5) {
    if (starText_) {
      starText_->SetText("x" + std::to_string(shown.star));
      starText_->node()->SetActive(true);
    }
    ShowStars(1);
    // ShowStars(1) would leave the other slots visible as empty stars when showEmpty is set, so
    // they are hidden here. A rank of 7 stars shows one star and "x7".
    for (size_t i = 1; i < stars_.size(); ++i)
      if (stars_[i]) stars_[i]->node()->SetActive(false);
  } else {
    if (starText_) starText_->node()->SetActive(false);
    ShowStars(shown.star);
  }
  RebuildLayout();
}

void DanComponent::RenderDisplay(const wire::Dan& next, bool win) {
  wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Copied by value, because the cached rank is overwritten just below. Without a config the
  // previous rank equals the new one, so the plan is kNone and the badge is drawn at once.
  const wire::Dan previous = config ? config->dan : next;
  const DanChange plan = DanChange::Plan(previous, next, win);
  // Stored before the animation starts, so the cache holds the new rank even if the screen closes
  // midway.
  if (config) config->dan = next;
  lastAnimation_ = plan.animation;
  if (plan.animation == DanChange::Animation::kNone) {
    RenderDisplay(next);
    AnnounceDone();
    return;
  }
  dan = next;
  node()->SetActive(true);
  if (starText_) starText_->node()->SetActive(false);
  SetBadge(plan.startTier);
  // Going from 2 stars to 3 on a win fills slots 0 to 2, and StarUp(2) then drops in the last.
  // Going from 3 to 2 on a loss fills slots 0 and 1, and StarDown(2) brings slot 2 back to fade
  // it.
  ShowStars(plan.startStars);
  RebuildLayout();
  animating_ = true;
  switch (plan.animation) {
    case DanChange::Animation::kStarUp:
      engine::StartRoutine(this, StarUp(next.star - 1));
      break;
    case DanChange::Animation::kStarDown:
      engine::StartRoutine(this, StarDown(next.star));
      break;
    default:
      engine::StartRoutine(this, TierChange(next.star));
      break;
  }
}

engine::Routine DanComponent::StarUp(int slot) {
  if (engine::Image* s = star(slot)) {
    engine::tween::KillAll(s->node());
    s->SetAlpha(0.2f);
    s->node()->SetLocalScale({7, 7});
    engine::tween::Fade(s, 1, 0.5f);
    engine::tween::Scale(s->node(), 1.0f, 0.5f).SetEase(engine::Ease::kOutBack);
  }
  // The wait outlasts the 0.5 s tweens, leaving a short pause before the buttons are announced.
  co_await engine::WaitForSeconds(1.0f);
  RenderDisplay(dan);
  AnnounceDone();
}

engine::Routine DanComponent::StarDown(int slot) {
  engine::Image* s = star(slot);
  if (s) {
    engine::tween::KillAll(s->node());
    // ShowStars has just left this slot hidden or empty, so it is made a full star again, and the
    // layout rebuilt around it, before it fades.
    s->SetSprite(CommonUtil::LoadImage(kFullStar));
    s->SetAlpha(1);
    s->node()->SetLocalScale({1, 1});
    s->node()->SetActive(true);
    RebuildLayout();
    engine::tween::Fade(s, 0, 0.5f);
    engine::tween::Scale(s->node(), 0.0f, 0.5f);
  }
  co_await engine::WaitForSeconds(1.0f);
  RenderDisplay(dan);
  AnnounceDone();
}

engine::Routine DanComponent::TierChange(int stars) {
  if (danIcon_) {
    engine::tween::KillAll(danIcon_->node());
    engine::tween::Fade(danIcon_, 0, 1.0f);
    engine::tween::Scale(danIcon_->node(), 0.0f, 1.0f);
  }
  co_await engine::WaitForSeconds(1.0f);
  if (danIcon_) {
    // The picture is swapped after the badge has had its 1 s to shrink to nothing, so the change
    // is not seen. dan.dan is already the new tier.
    danIcon_->SetSprite(CommonUtil::LoadImage(kBadgePrefix + std::to_string(dan.dan)));
    engine::tween::Fade(danIcon_, 1, 0.5f);
    engine::tween::Scale(danIcon_->node(), 1.0f, 0.5f).SetEase(engine::Ease::kOutBack);
  }
  // Limited by the slots there are. A win that opens a tier with 0 stars skips the loop.
  for (int i = 0; i < stars && i < static_cast<int>(stars_.size()); ++i) {
    engine::Image* s = stars_[static_cast<size_t>(i)];
    if (!s) continue;
    engine::tween::KillAll(s->node());
    s->SetSprite(CommonUtil::LoadImage(kFullStar));
    s->node()->SetActive(true);
    s->SetAlpha(0.2f);
    engine::tween::Fade(s, 1, 0.5f);
  }
  RebuildLayout();
  co_await engine::WaitForSeconds(1.0f);
  RenderDisplay(dan);
  AnnounceDone();
}

void DanComponent::AnnounceDone() {
  // Cleared before the event, so a listener that disables this badge does not make OnDisable treat
  // the move as unfinished.
  animating_ = false;
  GlobalDispatcher::Instance().DispatchEvent(EventType::SHOW_BATTLE_RESULT_BUTTON);
}

}  // namespace pellumo
