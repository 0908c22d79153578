/*
 * Gives a dialog with two buttons a single way out: either click runs Close, which hides the
 * dialog and reports the same close event. OnAwake looks the buttons up, and OnShow then registers
 * their clicks and reports the impression.
 */
#include "modes/draw/DollarWinCoinNotEnoughPanel.h"

#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void DollarWinCoinNotEnoughPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
  closeBtn_ = Part<engine::Button>("baseUI/CloseBtn");
  okBtn_ = Part<engine::Button>("baseUI/Buttons/OkBtn");
}

void DollarWinCoinNotEnoughPanel::OnShow() {
  AppModule::OnShow();
  listeners.OnClick(closeBtn_, [this] { Close(); });
  listeners.OnClick(okBtn_, [this] { Close(); });
  NativeCallUtil::Instance().ReportEvent(Category::Balldetail, EventName::ga_game_detail_little_pop, ReportEventType::pv);
}

void DollarWinCoinNotEnoughPanel::Close() {
  Hide();
  NativeCallUtil::Instance().ReportEvent(Category::Balldetail, EventName::ga_game_detail_little_pop_close,
                                         ReportEventType::tab);
}

}  // namespace pellumo
