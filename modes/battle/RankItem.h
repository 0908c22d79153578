#pragma once

#include <array>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "protocol/wire/RankRecords.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

class DanComponent;

// One leaderboard row: the medal of places 1 to 3 (else the place as a number), the avatar, the
// name and the rank badge. The player's own row in the list is green; the own row pinned under
// the list keeps the normal background and shows its place in every case, "10000+" when the
// player is not ranked.
//
// Template fields: bg (Image), iconImg (Image), nameText, rankText (Text), danComponent; the
// medals are found under the row as "rankImg1" to "rankImg3".
class RankItem : public engine::Component {
 public:
  static constexpr engine::Colorf normalColor = engine::Colorf::White();
  static constexpr engine::Colorf selfColor{47 / 255.0f, 216 / 255.0f, 59 / 255.0f, 1};  // #2FD83B
  static constexpr const char* kUnranked = "10000+";

  // `isRankList` is true for rows of the list, false for the own row under it.
  void SetInfo(const wire::RankItemData& data, bool isRankList);

  engine::Image* bg() const { return bg_; }
  engine::Text* rankText() const { return rankText_; }
  engine::Text* nameText() const { return nameText_; }
  engine::Node* medal(int place) const;
  DanComponent* danComponent() const { return dan_; }

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;

 private:
  engine::Image* bg_ = nullptr;
  engine::Image* iconImg_ = nullptr;
  engine::Text* nameText_ = nullptr;
  engine::Text* rankText_ = nullptr;
  DanComponent* dan_ = nullptr;
  std::array<engine::Node*, 3> rankImgList_{};
};

}  // namespace pellumo
