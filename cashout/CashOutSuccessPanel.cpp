/*
 * Offers four share buttons that all run through OnShare, which reports the tap and then asks the
 * host to share. The answer comes back through a callback to OnShareCallback, which hides the
 * panel.
 */
#include "cashout/CashOutSuccessPanel.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

namespace pellumo {

void CashOutSuccessPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("facebookBtn", facebookBtn_);
  reader.ReadRef("messengerBtn", messengerBtn_);
  reader.ReadRef("whatsappBtn", whatsappBtn_);
  reader.ReadRef("twitterBtn", twitterBtn_);
  reader.ReadRef("closeBtn", closeBtn_);
}

void CashOutSuccessPanel::OnAwake() {
  AppModule::OnAwake();
  isDialog = true;
}

void CashOutSuccessPanel::OnShow() {
  AppModule::OnShow();
  NativeCallUtil::Instance().ReportEvent(Category::WithdrawSuccess, EventName::ga_pv, ReportEventType::pv);
  listeners.OnClick(facebookBtn_, [this] { OnFacebook(); });
  listeners.OnClick(messengerBtn_, [this] { OnMessenger(); });
  listeners.OnClick(whatsappBtn_, [this] { OnWhatsapp(); });
  listeners.OnClick(twitterBtn_, [this] { OnTwitter(); });
  listeners.OnClick(closeBtn_, [this] { Hide(); });
}

void CashOutSuccessPanel::OnShare(ShareChannel channel) {
  NativeCallUtil::Instance().ReportEvent(Category::WithdrawSuccess, EventName::ga_withdraw_success_share,
                                         ReportEventType::tab);
  // The answer may come after the node is gone. The lambda holds a handle and tests it before it
  // touches `this`.
  engine::Handle<engine::Node> self(node());
  NativeCallUtil::Instance().Share(channel, [this, self](bool shared) {
    if (self) OnShareCallback(shared);
  });
}

void CashOutSuccessPanel::OnShareCallback(bool) {
  // The player may have closed the panel while the share was pending, so it is hidden only if
  // still showing.
  if (!isHide) Hide();
}

}  // namespace pellumo
