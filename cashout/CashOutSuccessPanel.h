#pragma once

#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/AppModule.h"

namespace engine {
class Button;
}  // namespace engine

namespace pellumo {

// The sharing invitation after a paid withdrawal: four channels (Facebook, Messenger,
// WhatsApp, Twitter). Each reports the share and asks the host to share the game on its
// channel; when the share's answer comes, whatever it is, the invitation hides. Close only
// hides it.
//
// Template fields: facebookBtn, messengerBtn, whatsappBtn, twitterBtn, closeBtn (Button).
class CashOutSuccessPanel : public AppModule {
 public:
  void OnFacebook() { OnShare(ShareChannel::Facebook); }
  void OnMessenger() { OnShare(ShareChannel::Messenger); }
  void OnWhatsapp() { OnShare(ShareChannel::Whatsapp); }
  void OnTwitter() { OnShare(ShareChannel::Twitter); }
  void OnShareCallback(bool shared);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;

 private:
  void OnShare(ShareChannel channel);

  engine::Button* facebookBtn_ = nullptr;
  engine::Button* messengerBtn_ = nullptr;
  engine::Button* whatsappBtn_ = nullptr;
  engine::Button* twitterBtn_ = nullptr;
  engine::Button* closeBtn_ = nullptr;
};

}  // namespace pellumo
