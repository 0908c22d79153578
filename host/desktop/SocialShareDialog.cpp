/*
 * Shows a link with its title and reports the viewer's choice through FinishShare, true for Post
 * and false for Cancel. The text references must be set before Bind, which writes the texts once
 * and skips a widget that is null.
 */
#include "host/desktop/SocialShareDialog.h"

#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "host/desktop/DesktopSocialSdk.h"

namespace pellumo {

void SocialShareDialog::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("titleText", titleText_);
  reader.ReadRef("urlText", urlText_);
  reader.ReadRef("postButton", postButton_);
  reader.ReadRef("cancelButton", cancelButton_);
}

void SocialShareDialog::Bind(DesktopSocialSdk* sdk, const std::string& url, const std::string& title) {
  sdk_ = sdk;
  if (titleText_) titleText_->SetText(title);
  if (urlText_) urlText_->SetText(url);
}

void SocialShareDialog::Start() {
  if (postButton_) {
    postButton_->onClick.Add([this] {
      if (sdk_) sdk_->FinishShare(true);
    });
  }
  if (cancelButton_) {
    cancelButton_->onClick.Add([this] {
      if (sdk_) sdk_->FinishShare(false);
    });
  }
}

}  // namespace pellumo
