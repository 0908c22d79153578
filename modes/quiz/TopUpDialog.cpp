/*
 * Finds the dialog's labels and buttons once on awake and binds the three buttons on each show,
 * leaving what a watch or buy tap does to the derived dialog. The setters write straight to those
 * parts, so a call made before OnAwake has no effect.
 */
#include "modes/quiz/TopUpDialog.h"

#include <vector>

#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void TopUpDialog::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  packText_ = Part<engine::Text>("baseUI/Content/PackText");
  watchBtn_ = Part<engine::Button>("baseUI/Content/Buttons/WatchBtn");
  buyBtn_ = Part<engine::Button>("baseUI/Content/Buttons/BuyBtn");
  buyText_ = Part<engine::Text>("baseUI/Content/Buttons/BuyBtn/Label");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
}

void TopUpDialog::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(watchBtn_, [this] { OnWatchClick(); });
  listeners.OnClick(buyBtn_, [this] { OnBuyClick(); });
  listeners.OnClick(closeBtn_, [this] { OnCloseClick(); });
}

void TopUpDialog::SetPack(int size) {
  if (packText_) packText_->SetText("+" + std::to_string(size));
}

void TopUpDialog::ShowWatch(bool visible) {
  if (watchBtn_) watchBtn_->node()->SetActive(visible);
}

void TopUpDialog::ShowPrice(const std::string& productId, bool isLantern) {
  if (!buyText_) return;
  HttpManager& http = HttpManager::Instance();
  const std::vector<wire::ShopItemData>* items = isLantern ? http.LanternDataList() : http.EnergyDataList();
  // A null list and an id missing from a loaded list both end at the "Buy" label below. Only the
  // list chosen by isLantern is searched, and the first matching product wins, so the label from
  // an earlier call never stays behind.
  if (items) {
    for (const wire::ShopItemData& item : *items) {
      if (item.product_id == productId) {
        buyText_->SetText(item.cost);
        return;
      }
    }
  }
  buyText_->SetText("Buy");
}

}  // namespace pellumo
