/*
 * Deals five pieces onto shuffled places and judges each report by distances between pieces.
 * OnCreate fills the places, OnFirstFrame shuffles and deals them, and OnChooseAnswer looks for
 * the treat near the animal first and for a wrong food second. The shuffled list is kept, because
 * it also tells where a wrong food slides back to.
 */
#include "modes/teaser/levels/TeaserLevel_13.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/bus/BaseEvent.h"
#include "core/util/CommonUtil.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/blocks/TeaserDelayedRight.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

namespace {
float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void TeaserLevel_13::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRefs("images", images);
}

void TeaserLevel_13::OnCreate() {
  // The closest two of these places are about 274 apart, well beyond kNear, so no deal starts with
  // a piece already at the animal.
  vectors = {{-22.8f, 94.8f}, {-166, -160}, {168.2f, 304}, {147, -156}, {-179, 320}};
}

void TeaserLevel_13::OnFirstFrame() {
  // Returning here leaves both handles empty, and OnChooseAnswer then ignores every report.
  if (images.size() < vectors.size()) return;  // the template's load names what is missing
  meat_ = engine::Handle<engine::Node>(images[3]);
  texture_ = engine::Handle<engine::Node>(images[4]);
  // A uniform shuffle (Fisher-Yates on the game's random numbers): every order of the five
  // places is as likely as any other.
  for (int i = static_cast<int>(vectors.size()) - 1; i > 0; --i)
    std::swap(vectors[i], vectors[CommonUtil::GetRandomNum(0, i, true)]);
  // From here on vectors[i] is the home of images[i]; reordering either list later would send
  // foods to the wrong place.
  for (size_t i = 0; i < vectors.size(); ++i) images[i]->SetAnchoredPosition(vectors[i]);
}

void TeaserLevel_13::OnChooseAnswer(const BaseEvent& e) {
  const auto* data = e.Get<TeaserChooseResultEventData>();
  engine::Node* meat = meat_.Get();
  engine::Node* texture = texture_.Get();
  if (!data || !meat || !texture || status != TeaserStatus::READY) return;
  const engine::Vec2 animal = meat->anchoredPosition();
  // Positions are read at each report, so it does not matter which of the two was dragged.
  if (Distance(animal, texture->anchoredPosition()) < kNear) {
    if (auto* delayed = node()->GetComponent<TeaserDelayedRight>()) {
      delayed->Trigger(data->vector2, texture, {animal.x, animal.y + kMouthRise});
    } else {
      ChooseRight(data->vector2);
    }
    return;
  }
  if (!data->isRight) return;  // a tap only checks
  // Indices 0 to 2 are the foods. The first one found near the animal is judged and ends the
  // search, so one drop gives at most one wrong answer.
  for (size_t i = 0; i < 3 && i < images.size(); ++i) {
    engine::Node* food = images[i];
    if (Distance(animal, food->anchoredPosition()) >= kNear) continue;
    ChooseWrong(data->vector2);
    // Ends tweens still running on the food, which would otherwise pull against the slide home.
    engine::tween::KillAll(food);
    engine::tween::Move(food, vectors[i], 0.5f);
    return;
  }
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(13)
