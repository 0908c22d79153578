#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "protocol/wire/DrawRecords.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// A participant of a period: avatar, name, "Bet N coins" and the time of the stake.
//
// Template fields: avatar (Image), nameText, amountText, timeText.
class DollarWinnerItem : public engine::Component {
 public:
  void SetInfo(const wire::DollarWinnerInfo& info);
  const wire::DollarWinnerInfo& info() const { return info_; }

  void Deserialize(engine::FieldReader& reader) override;

 private:
  engine::Image* avatar_ = nullptr;
  engine::Text* nameText_ = nullptr;
  engine::Text* amountText_ = nullptr;
  engine::Text* timeText_ = nullptr;
  engine::RoutineHandle avatarLoad_;
  wire::DollarWinnerInfo info_;
};

// Shows a player's avatar on `image`: the default picture first, then the picture the avatar
// names (a download for a URL). Stops `loading` first and keeps the new download in it.
void ShowDrawAvatar(const std::string& avatar, engine::Image* image, engine::RoutineHandle& loading);

}  // namespace pellumo
