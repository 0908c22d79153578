#pragma once

#include "core/bus/ListenerSet.h"
#include "core/state/LevelConfig.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// One tile of the level list: the level number, and its state against the highest level
// completed `t` (ConfigData.teaser_level): locked beyond t + 1 (greyed, the lock shown, taps do
// nothing), the next one to play at t + 1 ("teaser_level_status_2"), completed at t or below
// ("teaser_level_status_1"). Tapping an open tile opens its level and closes the list.
//
// Template fields: levelText (Text), levelStatusBorder (node), levelStatusImg (Image), lockImg
// (node), button (a Button; default the item's own node).
class TeaserLevelItem : public engine::Component {
 public:
  static constexpr const char* kCompletedImage = "Texture/teaser_level_status_1";
  static constexpr const char* kNextImage = "Texture/teaser_level_status_2";

  engine::Text* levelText = nullptr;
  engine::Node* levelStatusBorder = nullptr;
  engine::Image* levelStatusImg = nullptr;
  engine::Node* lockImg = nullptr;
  int level = 0;
  bool allowEnter = false;

  void SetInfo(const LevelConfig& record);
  void OnTap();
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  engine::Node* button_ = nullptr;
  ListenerSet listeners_;
};

}  // namespace pellumo
