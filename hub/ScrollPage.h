#pragma once

#include <vector>

#include "engine/input/PointerHandlers.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
class Node;
class ScrollView;
}  // namespace engine

namespace pellumo {

// The hub's banner pager: a strip of full-width pages (free coins, offer wall, dollar draw)
// that glides to the next page every 5 s, follows the finger and snaps to a page on release,
// with one dot per page. Only the pages shown are laid out, each one viewport wide, so every
// resting place of the strip shows a page. Sits on the scroll view's node.
// Template fields: freeCoinsPage, offerWallPage, dollarDrawPage (node paths: the pages inside
// the scroll view's content), dots (the indicator dots' parent), dotFull, dotEmpty (sprites).
class ScrollPage : public engine::Component, public engine::BeginDragHandler, public engine::EndDragHandler {
 public:
  // Recounts the pages from the server configuration (and shows or hides them).
  void Refresh();

  int len() const { return len_; }
  int currentPageIndex() const { return currentPageIndex_; }
  float targethorizontal() const { return targethorizontal_; }
  float PagePosition(int page) const;

  void OnBeginDrag(const engine::PointerEventData& event) override;
  void OnEndDrag(const engine::PointerEventData& event) override;
  void Deserialize(engine::FieldReader& reader) override;

  // Moves on one page (what the automatic advance does every 5 s).
  void Advance();

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void StartAutoAdvance();
  void StopAutoAdvance();
  void LayOutPages();
  void RefreshDots();
  void SetTarget();

  engine::ScrollView* scroll_ = nullptr;
  engine::Node* freeCoinsPage_ = nullptr;
  engine::Node* offerWallPage_ = nullptr;
  engine::Node* dollarDrawPage_ = nullptr;
  engine::Node* dots_ = nullptr;
  std::string dotFull_ = "Texture/pager_dot_on";
  std::string dotEmpty_ = "Texture/pager_dot_off";

  int len_ = 0;
  int currentPageIndex_ = 0;
  float targethorizontal_ = 0;
  float smooting_ = 4;
  bool isDrag_ = false;
  float downPosX_ = 0;
};

}  // namespace pellumo
