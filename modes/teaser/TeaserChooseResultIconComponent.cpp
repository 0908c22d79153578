/*
 * Animates a judgement mark through unscaled tweens chained by completion callbacks, ending with
 * the mark's own destruction.
 */
#include "modes/teaser/TeaserChooseResultIconComponent.h"

#include "engine/base/Handle.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"

namespace pellumo {

void TeaserChooseResultIconComponent::Deserialize(engine::FieldReader& reader) { reader.Read("narrow", narrow); }

void TeaserChooseResultIconComponent::Awake() {
  engine::Node* mark = node();
  mark->SetLocalScale({0, 0});
  engine::tween::Scale(mark, {1, 1}, kGrowSeconds).SetUnscaled().OnComplete([this, mark] {
    if (narrow) engine::tween::Scale(mark, {0, 0}, kStaySeconds).SetUnscaled();
    // An empty tween serves as the timer, so the mark is destroyed after the same wait whether or
    // not it shrinks.
    engine::tween::Value(mark, 0, 1, kStaySeconds, [](float) {}).SetUnscaled().OnComplete([mark] { mark->Destroy(); });
  });
}

}  // namespace pellumo
