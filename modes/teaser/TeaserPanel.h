#pragma once

#include "core/panels/AppModule.h"
#include "engine/base/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// The level screen: the lantern count and close button at the top, the level number, the level
// area holding the current level object ("Teaser/TeaserLevel_<N>", its data is N), the tip and
// skip buttons, and the pointing finger that starts after a wrong try and points at the tip
// button until the tip is asked for or another level loads. Opening it closes the level list;
// closing it destroys the level object and opens the list.
//
// Template parts: buttonGroup/finger, topMenuGroup/closeBtn, levelPanel,
// topMenuGroup/lanternGroup/lanternTextGroup/lanternText, buttonGroup/lanternBtn,
// buttonGroup/passBtn, lvlGroup/levelIndexText.
class TeaserPanel : public AppModule {
 public:
  // The finger's resting place and the two ends of its loop (anchored positions).
  static constexpr engine::Vec2 kFingerRest{-90, -40};
  static constexpr engine::Vec2 kFingerOut{-30, 25};

  // The level object on screen, or null (between levels, or when its template is missing).
  engine::Node* teaserGO() const { return teaserGO_.Get(); }
  int shownLevel() const { return shownLevel_; }
  bool isShowFinger = false;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void LoadLevel(int level);
  void DestroyLevel();
  void ShowLanterns();
  void OnTipClick();
  void OnPassClick();
  void OnCloseClick();
  void OnChooseLevel(const BaseEvent& evt);
  void OnChooseWrong(const BaseEvent& evt);
  void OnUpdateLantern(const BaseEvent& evt);
  void StartFinger();
  void StopFinger();
  engine::Routine FingerLoop();

  engine::Node* finger_ = nullptr;
  engine::Node* levelPanel_ = nullptr;
  engine::Text* lanternText_ = nullptr;
  engine::Text* levelIndexText_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Button* lanternBtn_ = nullptr;
  engine::Button* passBtn_ = nullptr;
  engine::Handle<engine::Node> teaserGO_;
  engine::RoutineHandle fingerLoop_;
  int shownLevel_ = 0;
};

}  // namespace pellumo
