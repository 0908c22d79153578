#pragma once

#include <string>

#include "core/panels/AppModule.h"
#include "engine/base/Signal.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

// What the lantern and the energy top-up dialogs share: a pack picture with its size, a watch
// button (a free pack for a rewarded ad, shown only while the server allows more ads of that
// kind) and a buy button (a pack for coins), and the dialog's close button.
//
// Template (the dialog frame): baseUI/CloseBtn and, in baseUI/Content, PackText and
// Buttons/WatchBtn and Buttons/BuyBtn (each with a Label).
class TopUpDialog : public AppModule {
 protected:
  void OnAwake() override;
  void OnShow() override;

  // The pack label ("+" and the pack size), the watch button's visibility and the buy button's
  // price (the shop's coin price of `productId` when the catalogue is loaded, else "Buy").
  void SetPack(int size);
  void ShowWatch(bool visible);
  void ShowPrice(const std::string& productId, bool isLantern);

  virtual void OnWatchClick() = 0;
  virtual void OnBuyClick() = 0;
  virtual void OnCloseClick() { Hide(); }

 private:
  engine::Text* packText_ = nullptr;
  engine::Text* buyText_ = nullptr;
  engine::Button* watchBtn_ = nullptr;
  engine::Button* buyBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
};

}  // namespace pellumo
