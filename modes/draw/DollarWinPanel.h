#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
}

namespace pellumo {

class RecyclingListView;

// The draw list: one DollarWinItem per ticket of the controller's list, filled as it comes into
// view. The back button closes it through the controller (which stops the countdown). While it
// shows the hub's card ad is hidden.
//
// Template children: Header/BackBtn, List (the RecyclingListView of ListItems/DollarWinItem).
class DollarWinPanel : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void OnInitializeItem(engine::Node* item, int index);

  engine::Button* backBtn_ = nullptr;
  RecyclingListView* list_ = nullptr;
};

}  // namespace pellumo
