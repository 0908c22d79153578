#pragma once

#include "core/bus/ListenerSet.h"
#include "engine/scene/Component.h"
#include "protocol/wire/DrawRecords.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// One ticket of the draw list: "Win $10", the countdown, the player's chance bar (shown while
// they have a stake in a period not drawn), the promotional tag, and a button by status: green
// "Get $10" (staking: opens the stake dialog), blue "Wait for drawing" and yellow "Reveal Now"
// (both open the period's detail). While enabled it redraws itself on RENDER_DOLLAR_ITEM for its
// ticket.
//
// Template fields: titleText, cdText, cdBg (Image), chanceText, chanceBar (the bar's node, shown
// or hidden), chanceFill (a filled Image), tag (node), tagImage, tagText, hotMark (node), button,
// buttonImage, buttonText.
class DollarWinItem : public engine::Component {
 public:
  void SetInfo(const wire::DollarWinItemData& ticket);
  int id = 0;
  int period = 0;
  int status = 0;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnClick();
  void OnRender(const BaseEvent& evt);

  engine::Text* titleText_ = nullptr;
  engine::Text* cdText_ = nullptr;
  engine::Image* cdBg_ = nullptr;
  engine::Text* chanceText_ = nullptr;
  engine::Node* chanceBar_ = nullptr;
  engine::Image* chanceFill_ = nullptr;
  engine::Node* tag_ = nullptr;
  engine::Image* tagImage_ = nullptr;
  engine::Text* tagText_ = nullptr;
  engine::Node* hotMark_ = nullptr;
  engine::Button* button_ = nullptr;
  engine::Image* buttonImage_ = nullptr;
  engine::Text* buttonText_ = nullptr;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
