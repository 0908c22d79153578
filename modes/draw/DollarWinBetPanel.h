#pragma once

#include <vector>

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace pellumo {

// The stake dialog, opened with a ticket id: the ticket's three stakes (the middle one chosen
// on every opening), confirm (stakes the chosen one) and close (back to the ticket's detail).
// An entry's index is the digit at position 4 of its name ("Item0" to "Item2"); the chosen one
// shows "dollarwin_bet_choice" with white text, the others "dollarwin_bet_normal" in #619CFF.
//
// Template children: Card/Items/Item0 … Item2 (each a Button whose first child is the amount
// Text), Card/ConfirmBtn, Card/CloseBtn, Card/Coins (the player's coins).
class DollarWinBetPanel : public AppModule {
 public:
  int chooseIndex = 1;
  int ticketId() const { return id_; }

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void Choose(int index);

  std::vector<engine::Button*> items_;
  engine::Button* confirmBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
  engine::Text* coinsText_ = nullptr;
  int id_ = 0;
};

}  // namespace pellumo
