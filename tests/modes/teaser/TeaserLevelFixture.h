// A level object of a test's own on the game's scene, with what it reports recorded: the pieces'
// reports (TEASER_CHOOSE_ANSWER), contacts, drags, wrong judgements, the marks shown and the
// analytics. No game server: the level is judged on the client.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"
#include "engine/testing/TestDriver.h"
#include "modes/teaser/BaseTeaserTopic.h"
#include "tests/support/CoreFixture.h"

namespace teasertest {

using Json = nlohmann::json;

class TeaserLevelFixture : public coretest::CoreFixture {
 protected:
  static constexpr const char* kLevel = "Main/UICanvas/TestLevel";

  void SetUp() override;
  void TearDown() override;

  // Builds a level object named TestLevel: `components` on its root (a BaseTeaserTopic is put
  // first unless the list starts with one, or with a level script) and `children` below it.
  pellumo::BaseTeaserTopic* Level(const std::vector<Json>& children, std::vector<Json> components = {});
  // A piece: a 100 x 100 image at `pos` with a TeaserDragUI of `fields` and a box collider.
  static Json Piece(const std::string& name, engine::Vec2 pos, const Json& fields, float scale = 1);

  std::string Path(const std::string& child) const { return std::string(kLevel) + "/" + child; }
  engine::Node* Find(const std::string& child);
  engine::Vec2 Anchored(const std::string& child);
  engine::TestDriver& driver() { return client_.driver(); }

  struct Reported {
    bool isRight;
    engine::Vec2 at;
  };
  std::vector<Reported> reports_;     // TEASER_CHOOSE_ANSWER
  int wrongs_ = 0;                    // TEASER_CHOOSE_WRONG
  int enters_ = 0, exits_ = 0;        // TEASER_COLLISION_ENTER / EXIT
  std::vector<bool> dragging_;        // DRAGING payloads
  int shakes_ = 0;                    // ACCELERATION
  // Marks on the level now, by template name ("TeaserRight", "TeaserWrong").
  int Marks(const std::string& name);
  // Analytics reports of the level's judgements ("way=1" right, "way=2" wrong).
  int Judgements(const std::string& way) const;

  pellumo::BaseTeaserTopic* topic_ = nullptr;
};

}  // namespace teasertest
