#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
}

namespace pellumo {

class RecyclingListView;

// The level list: a tile per level record, opening at the first level not completed yet
// (entry ConfigData.teaser_level, counting from 0). The hub's card ad hides while it shows.
//
// Template parts: "levelGroup/Scroll View/Viewport" (a RecyclingListView of TeaserLevelItem
// tiles), "closeBtn".
class TeaserChooseLevelPanel : public AppModule {
 public:
  RecyclingListView* list() const { return list_; }

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnCloseClick();

  RecyclingListView* list_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
};

}  // namespace pellumo
