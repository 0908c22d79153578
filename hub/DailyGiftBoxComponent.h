#pragma once

#include <string>
#include <vector>

#include "core/bus/BaseEvent.h"
#include "engine/scene/Component.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Node;
class Slider;
class Text;
}  // namespace engine

namespace pellumo {

class GiftComponent;

// The hub's daily gift bar: a progress bar of right answers toward the day's three gift boxes,
// each box anchored along the bar at its threshold (giftConfig, ascending; the third is the full
// bar, at its end). When a box's threshold is reached while it is NORMAL it becomes READY (also
// in the cached ConfigData.gift_status), and each box is drawn for its status. Redrawn when first
// started and on every UPDATE_GIFT of the global bus while enabled; without the player and game
// configurations it changes nothing. A threshold list without a positive third value is ignored
// (it cannot place the boxes nor fill the bar).
//
// Template fields: gifts (paths of the three nodes with a GiftComponent, boxes 1 to 3), anchors
// (paths of their three anchors, placed from the bar's left edge), progressBar (the Slider),
// progressText (optional Text: the right answers toward the next box, "3/5").
class DailyGiftBoxComponent : public engine::Component {
 public:
  // Box i sits at x = giftConfig[i] / giftConfig[2] × kBarLength + kBarStart, y = 0.
  static constexpr float kBarLength = 584;
  static constexpr float kBarStart = 20;

  // "progress/goal" toward the first threshold not yet reached (the last one once all are).
  static std::string ProgressText(int progress, const std::vector<int>& thresholds);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGiftEvent(const BaseEvent& evt);
  // Places the anchors from the thresholds; false while there are none to use.
  bool PlaceGifts();
  void Render();

  std::vector<engine::Node*> giftNodes_;
  std::vector<GiftComponent*> gifts_;
  std::vector<engine::Node*> anchors_;
  engine::Slider* progressBar_ = nullptr;
  engine::Text* progressText_ = nullptr;
  bool placed_ = false;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
