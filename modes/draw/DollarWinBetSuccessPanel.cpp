/*
 * Confirms a placed bet by showing the coins staked, and reports a page view on each showing; both
 * buttons just hide the dialog.
 */
#include "modes/draw/DollarWinBetSuccessPanel.h"

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/render/Text.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void DollarWinBetSuccessPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  message_ = Part<engine::Text>("baseUI/Content/Message");
  okBtn_ = Part<engine::Button>("baseUI/Buttons/OkBtn");
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
}

void DollarWinBetSuccessPanel::OnShow() {
  AppModule::OnShow();
  // Opened without an int, the message falls back to 0; with 50 it reads "Betting successful 50
  // coins".
  const int* coins = DataAs<int>();
  if (message_) message_->SetText("Betting successful " + std::to_string(coins ? *coins : 0) + " coins");
  listeners.OnClick(okBtn_, [this] { Hide(); });
  listeners.OnClick(closeBtn_, [this] { Hide(); });
  NativeCallUtil::Instance().ReportEvent(Category::Balldetail, EventName::ga_game_detail_success_pop, ReportEventType::pv);
}

}  // namespace pellumo
