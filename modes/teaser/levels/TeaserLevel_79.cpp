/*
 * A one-second Spawn chain fills a pool of up to CACHE_COUNT apple copies, then relaunches
 * inactive ones. Launch gives each a random direction and a callback into OnPick, which moves
 * pickNum by that direction and rewrites the title. At 0, OnPick destroys the pool, kills the
 * chain and reports right.
 */
#include "modes/teaser/levels/TeaserLevel_79.h"

#include "core/boot/Debug.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "modes/teaser/levels/Apple.h"
#include "modes/teaser/levels/TeaserLevelScript.h"

namespace pellumo {

std::string TeaserLevel_79::TitleFor(int count) {
  std::string title = TITLE;
  // TITLE must contain "{0}", three characters long; without it find returns npos and replace
  // throws. A count of 3 gives "Catch 3 Falling Apples!".
  title.replace(title.find("{0}"), 3, std::to_string(count));
  return title;
}

void TeaserLevel_79::Deserialize(engine::FieldReader& reader) {
  BaseTeaserTopic::Deserialize(reader);
  reader.ReadRef("titleText", titleText);
  reader.ReadRef("apple", apple);
  int s = 0;
  reader.Read("seed", s);
  seed = static_cast<std::uint64_t>(s);
}

void TeaserLevel_79::OnCreate() {
  random_.Seed(seed ? seed : static_cast<std::uint64_t>(engine::RandomSource::Default().Int(1, 1 << 30)));
  if (!titleText) titleText = teaserTitle;
  apples.clear();
  pickNum = TOTAL_APPLE;
  if (titleText) titleText->SetText(TitleFor(pickNum));
  if (apple) apple->SetActive(false);
  spawner_ = Delay(1, [this] { Spawn(); });
}

void TeaserLevel_79::Spawn() {
  if (!apple || status != TeaserStatus::READY) return;
  // The next call is booked before looking for a free apple, so the chain goes on even when all
  // six are in use and nothing is launched.
  spawner_ = Delay(1, [this] { Spawn(); });
  if (static_cast<int>(apples.size()) < CACHE_COUNT) {
    engine::Node* copy = node()->CreateChild("apple_" + std::to_string(apples.size()));
    copy->SetAnchors(apple->anchorMin(), apple->anchorMax());
    copy->SetPivot(apple->pivot());
    copy->SetSizeDelta(apple->sizeDelta());
    copy->SetLocalScale(apple->localScale());
    auto* image = copy->AddComponent<engine::Image>();
    if (const auto* source = apple->GetComponent<engine::Image>()) {
      image->SetSprite(source->sprite());
      image->SetPreserveAspect(source->preserveAspect());
    }
    Apple* one = copy->AddComponent<Apple>();
    apples.emplace_back(one);
    Launch(*one);
    return;
  }
  for (auto& handle : apples) {
    Apple* one = handle.Get();
    // An empty handle is skipped, though it still counts towards CACHE_COUNT.
    if (one && !one->node()->activeSelf()) {
      Launch(*one);
      return;
    }
  }
}

void TeaserLevel_79::Launch(Apple& one) {
  const int dir = random_.Float(0, 1) >= 0.5f ? 1 : -1;
  engine::Node* where = one.node();
  one.Init([this, where](int d) { OnPick(d, where->anchoredPosition()); }, dir, random_.IntInclusive(-300, 299));
}

void TeaserLevel_79::OnPick(int dir, engine::Vec2 where) {
  if (status != TeaserStatus::READY) return;
  // From 3, a pick with dir 1 gives 2 and one with dir -1 gives 4, so the count can pass
  // TOTAL_APPLE.
  pickNum -= dir;
  if (titleText) titleText->SetText(TitleFor(pickNum));
  if (dir < 0) ChooseWrong(where);
  if (pickNum != 0) return;
  for (auto& handle : apples)
    if (Apple* one = handle.Get()) one->node()->Destroy();
  apples.clear();
  spawner_.Kill();
  ChooseRight({});
}

}  // namespace pellumo

PELLUMO_TEASER_LEVEL(79)
