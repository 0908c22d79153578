/*
 * Builds a teaser level from JSON on the UI layer and records the events raised meanwhile, so a
 * test can act and then read plain counters and lists. SetUp registers the listeners that fill
 * those fields, and TearDown removes them before the base class shuts down. Find, Anchored and
 * Marks look the level up by path on each call, so they see the live scene. Level does not clear
 * the recorded fields; a test that builds several levels resets them itself.
 */
#include "TeaserLevelFixture.h"

#include "core/boot/Main.h"
#include "core/bus/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"
#include "modes/teaser/TeaserChooseResultEventData.h"
#include "modes/teaser/TeaserController.h"

namespace teasertest {

using pellumo::BaseEvent;
using pellumo::EventListener;
using pellumo::EventType;
using pellumo::GlobalDispatcher;

void TeaserLevelFixture::SetUp() {
  layers_ = pellumo::GameApp::Layers::kModes;
  CoreFixture::SetUp();
  if (HasFatalFailure()) return;
  pellumo::TeaserController::Instance().level = 7;
  auto& bus = GlobalDispatcher::Instance();
  bus.AddEventListener(EventType::TEASER_CHOOSE_ANSWER, EventListener::Keyed(this, [this](const BaseEvent& e) {
    if (const auto* d = e.Get<pellumo::TeaserChooseResultEventData>()) reports_.push_back({d->isRight, d->vector2});
  }, 1));
  bus.AddEventListener(EventType::TEASER_CHOOSE_WRONG, EventListener::Keyed(this, [this](const BaseEvent&) { ++wrongs_; }, 2));
  bus.AddEventListener(EventType::TEASER_COLLISION_ENTER, EventListener::Keyed(this, [this](const BaseEvent&) { ++enters_; }, 3));
  bus.AddEventListener(EventType::TEASER_COLLISION_EXIT, EventListener::Keyed(this, [this](const BaseEvent&) { ++exits_; }, 4));
  bus.AddEventListener(EventType::DRAGING, EventListener::Keyed(this, [this](const BaseEvent& e) {
    if (const bool* b = e.Get<bool>()) dragging_.push_back(*b);
  }, 5));
  bus.AddEventListener(EventType::ACCELERATION, EventListener::Keyed(this, [this](const BaseEvent&) { ++shakes_; }, 6));
}

void TeaserLevelFixture::TearDown() {
  auto& bus = GlobalDispatcher::Instance();
  // The callback passed here is empty, so removal relies on the owner and tag. Trying each tag
  // with each type covers the six pairs from SetUp; a seventh listener needs both this bound and
  // the type list extended.
  for (int tag = 1; tag <= 6; ++tag) {
    for (EventType type : {EventType::TEASER_CHOOSE_ANSWER, EventType::TEASER_CHOOSE_WRONG, EventType::TEASER_COLLISION_ENTER,
                           EventType::TEASER_COLLISION_EXIT, EventType::DRAGING, EventType::ACCELERATION})
      bus.RemoveEventListener(type, EventListener::Keyed(this, [](const BaseEvent&) {}, tag));
  }
  CoreFixture::TearDown();
}

pellumo::BaseTeaserTopic* TeaserLevelFixture::Level(const std::vector<Json>& children, std::vector<Json> components) {
  // Only the first component is looked at, and rfind at position 0 is a prefix test:
  // "TeaserLevel_12" counts as the topic, while a list starting with "TeaserWrongTaps" gets a
  // BaseTeaserTopic put before it.
  const bool hasTopic = !components.empty() && (components[0].value("type", "") == "BaseTeaserTopic" ||
                                                components[0].value("type", "").rfind("TeaserLevel_", 0) == 0);
  if (!hasTopic) components.insert(components.begin(), Json{{"type", "BaseTeaserTopic"}});
  Json tree = {{"name", "TestLevel"}, {"rect", {{"anchor", "stretch"}}}};
  tree["components"] = Json(components);
  tree["children"] = Json(children);
  auto built = engine_->templates().BuildFromJson(tree, "test level");
  EXPECT_TRUE(built) << (built ? "" : built.error().message);
  // The test goes on after a failed build, and topic_ keeps its earlier value, so callers check
  // the returned pointer.
  if (!built) return nullptr;
  engine::Node* root = pellumo::Main::Instance()->UILayer()->AddChild(std::move(built).value());
  RunFrames(2);
  topic_ = root->GetComponent<pellumo::BaseTeaserTopic>();
  return topic_;
}

Json TeaserLevelFixture::Piece(const std::string& name, engine::Vec2 pos, const Json& fields, float scale) {
  Json drag = {{"type", "TeaserDragUI"}};
  // A `{}` argument arrives as a null Json, on which update would throw; such a piece keeps just
  // its type.
  if (fields.is_object()) drag.update(fields);
  return {{"name", name},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {100, 100}}, {"scale", scale}}},
          {"components", {{{"type", "Image"}, {"sprite", "Texture/white"}}, drag, {{"type", "BoxCollider2D"}}}}};
}

engine::Node* TeaserLevelFixture::Find(const std::string& child) { return client_.driver().Find(Path(child)); }

engine::Vec2 TeaserLevelFixture::Anchored(const std::string& child) {
  engine::Node* n = Find(child);
  // A missing child gives a far-off position, so a comparison fails instead of dereferencing null.
  return n ? n->anchoredPosition() : engine::Vec2{-99999, -99999};
}

int TeaserLevelFixture::Marks(const std::string& name) {
  engine::Node* level = client_.driver().Find(kLevel);
  int count = 0;
  for (size_t i = 0; level && i < level->childCount(); ++i)
    if (level->child(i)->name() == name && !level->child(i)->IsDestroying()) ++count;
  return count;
}

int TeaserLevelFixture::Judgements(const std::string& way) const {
  int count = 0;
  // Callers pass the bare value, "1" rather than "way=1".
  for (const auto& r : host_->Reports())
    if (r.eventName == "ga_game_answers_click" && r.param.find("way=" + way) != std::string::npos) ++count;
  return count;
}

}  // namespace teasertest
