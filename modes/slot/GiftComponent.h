#pragma once

#include "core/bus/Delegate.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "core/bus/ListenerSet.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// One daily gift box of the hub's gift bar: its picture by status, the threshold label, the
// ready and done marks, a shake every 2 seconds while its free spin waits (a repeating timer
// started to ignore the time scale; like every timer it stands still while the game is
// paused), and a tap that opens the slot machine for the box when it is READY.
//
// Template fields: index (1, 2 or 3), selfBtn (the box's button), giftIcon (its picture),
// readyIcon, doneIcon (the marks), needCountText (the threshold label), anim (the node the
// shake turns; default the picture's node).
// Pictures: "Texture/gift_<index>_normal" for NORMAL, "Texture/gift_<index>_open" for READY and
// OPEN. Label colours: #6FADEC before the threshold, #FD5A44 from it.
class GiftComponent : public engine::Component {
 public:
  static constexpr float kShakeInterval = 2.0f;  // seconds between shakes

  // Draws the box for `status` (a GiftStatus value): the label shows giftConfig[index - 1];
  // a running shake stops and starts again only for READY. Another value only updates the
  // label and stops the shake.
  void Init(int status);
  // Opens the slot machine with this box (data index - 1) when the box is READY.
  void OnClickSelf();

  int index() const { return index_; }
  int status() const { return status_; }
  // True while the shake repeats.
  bool IsShaking() const;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlayShake();
  void StopShake();
  Action ShakeAction() { return Action::Of(this, &GiftComponent::PlayShake); }

  int index_ = 1;
  int status_ = 0;
  engine::Button* selfBtn_ = nullptr;
  engine::Image* giftIcon_ = nullptr;
  engine::Node* readyIcon_ = nullptr;
  engine::Text* needCountText_ = nullptr;
  engine::Node* doneIcon_ = nullptr;
  engine::Node* anim_ = nullptr;
  ListenerSet listeners_;  // while enabled
};

}  // namespace pellumo
