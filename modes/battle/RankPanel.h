#pragma once

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Node;
}

namespace pellumo {

class RankItem;
class RecyclingListView;

// The leaderboard: the top players on a recycling list, and the player's own place pinned under
// it. Opened with the panel manager's request-first flag: its command is RANK, which the
// request pipeline answers from its one-hour cache (kept across launches) when it can.
//
// Template (UI/RankPanel): Header/CloseBtn, Card/List (RecyclingListView of ListItems/RankItem),
// Card/Self (RankItem), Card/Hint (a word to the player, shown while the board has only a few
// rows).
class RankPanel : public AppModule {
 public:
  RankPanel();

  RecyclingListView* list() const { return list_; }
  RankItem* selfRow() const { return self_; }
  engine::Node* hint() const { return hint_; }

  // Below this many rows the board is young and the hint fills the empty card.
  static constexpr int kHintBelowRows = 4;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void AddEventListener() override;

 private:
  void OnInitializeItem(engine::Node* item, int index);

  engine::Button* closeBtn_ = nullptr;
  RecyclingListView* list_ = nullptr;
  RankItem* self_ = nullptr;
  engine::Node* hint_ = nullptr;
};

}  // namespace pellumo
