#pragma once

#include "modes/teaser/BaseTeaserTopic.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace pellumo {

// The piggy bank: three coins to drop into the pig (their end-of-drag rule, coin deposit,
// destroys a coin dropped while touching the pig and reports right); once all three are in,
// the pig can be tapped, and on the third tap it breaks open and shows what it held. The
// answer, the number of coins inside, is typed into the level's number entry (15).
//
// Only a deposit counts as a coin in: a tapped coin also reports (wrong, its flag), and that
// must not open the pig with coins still outside.
//
// Template fields: pigBtn (path of the pig's Button), pigImg (path of the pig's Image).
class TeaserLevel_14 : public BaseTeaserTopic {
 public:
  static constexpr int kCoins = 3;
  static constexpr int kPigTaps = 3;

  engine::Button* pigBtn = nullptr;
  engine::Image* pigImg = nullptr;
  int leftCoinCount = kCoins;
  int leftClickPigCount = kPigTaps;

  void OnChooseAnswer(const BaseEvent& e) override;
  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnPigTap();
};

}  // namespace pellumo
