#pragma once

#include "engine/scene/Component.h"
#include "protocol/wire/BattleRecords.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class DanComponent;

// One player's card before and during a battle: the avatar (the default icon until rendered),
// the name, the rank badge, and, for a robot, a "ROBOT" tag: an opponent played by the server
// always says so.
//
// Template fields: danComponent (DanComponent), avatar (Image), name (Text), robotTag (a node
// shown only for a robot; optional).
class BattleReadyPlayerComponent : public engine::Component {
 public:
  void RenderDisplay(const wire::Player& player);

  DanComponent* danComponent() const { return dan_; }
  engine::Image* avatar() const { return avatar_; }
  engine::Text* nameText() const { return name_; }
  engine::Node* robotTag() const { return robotTag_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  DanComponent* dan_ = nullptr;
  engine::Image* avatar_ = nullptr;
  engine::Text* name_ = nullptr;
  engine::Node* robotTag_ = nullptr;
};

}  // namespace pellumo
