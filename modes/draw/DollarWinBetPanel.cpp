/*
 * Lets the player pick one of a ticket's stakes and confirm it. OnShow takes the ticket id, fills
 * in the amounts and wires the clicks; Choose records the picked index and repaints the entries.
 * Both ways out go through DollarWinController's Bet, which gets the index or -1.
 */
#include "modes/draw/DollarWinBetPanel.h"

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/draw/DollarWinController.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

constexpr const char* kChosen = "Texture/dollarwin_bet_choice";
constexpr const char* kNormal = "Texture/dollarwin_bet_normal";

// The amount label: the entry's first child.
engine::Text* AmountOf(engine::Button* item) {
  if (!item || item->node()->childCount() == 0) return nullptr;
  return item->node()->child(0)->GetComponent<engine::Text>();
}

}  // namespace

void DollarWinBetPanel::OnAwake() {
  AppModule::OnAwake();
  // A missing entry still takes its slot as null, so a position in items_ stays equal to the stake
  // index.
  for (int i = 0; i < 3; ++i) items_.push_back(Part<engine::Button>("Card/Items/Item" + std::to_string(i)));
  confirmBtn_ = Part<engine::Button>("Card/ConfirmBtn");
  closeBtn_ = Part<engine::Button>("Card/CloseBtn");
  coinsText_ = Part<engine::Text>("Card/Coins/Value");
}

void DollarWinBetPanel::OnShow() {
  AppModule::OnShow();
  const int* id = DataAs<int>();
  id_ = id ? *id : 0;
  const std::vector<int> stakes = DollarWinController::Instance().GetBetList(id_);
  for (size_t i = 0; i < items_.size(); ++i) {
    engine::Button* item = items_[i];
    if (!item) continue;
    // With fewer stakes than entries, the remaining labels keep the text they had.
    if (engine::Text* amount = AmountOf(item); amount && i < stakes.size()) amount->SetText(std::to_string(stakes[i]));
    listeners.OnClick(item, [this, item] {
      // The entry's index is the digit at position 4 of its name.
      const std::string& name = item->node()->name();
      if (name.size() > 4 && name[4] >= '0' && name[4] <= '9') Choose(name[4] - '0');
    });
  }
  if (const wire::ConfigData* config = HttpManager::Instance().ConfigData(); config && coinsText_)
    coinsText_->SetText(std::to_string(config->coin));
  // Resets the choice left from an earlier opening and paints the entries to match.
  Choose(1);
  // chooseIndex is read at the click, so the latest choice is the one staked.
  listeners.OnClick(confirmBtn_, [this] { DollarWinController::Instance().Bet(id_, chooseIndex); });
  listeners.OnClick(closeBtn_, [this] { DollarWinController::Instance().Bet(id_, -1); });
}

// Repaints each entry, not just the new one, so the earlier choice loses its highlight.
void DollarWinBetPanel::Choose(int index) {
  chooseIndex = index;
  for (size_t i = 0; i < items_.size(); ++i) {
    engine::Button* item = items_[i];
    if (!item) continue;
    const bool chosen = static_cast<int>(i) == index;
    if (auto* image = item->node()->GetComponent<engine::Image>()) image->SetSprite(std::string(chosen ? kChosen : kNormal));
    if (engine::Text* amount = AmountOf(item)) {
      engine::Colorf colour = engine::Colorf::White();
      if (!chosen) engine::ParseHexColor("#619CFF", colour);
      amount->SetColor(colour);
    }
  }
}

}  // namespace pellumo
