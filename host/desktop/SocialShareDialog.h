#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

class DesktopSocialSdk;

// The desktop social share (template "Host/SocialShare"): a preview of the link with its title,
// Post and Cancel.
//
// Template fields: titleText, urlText (Text), postButton, cancelButton (Button).
class SocialShareDialog : public engine::Component {
 public:
  void Bind(DesktopSocialSdk* sdk, const std::string& url, const std::string& title);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;

 private:
  DesktopSocialSdk* sdk_ = nullptr;
  engine::Text* titleText_ = nullptr;
  engine::Text* urlText_ = nullptr;
  engine::Button* postButton_ = nullptr;
  engine::Button* cancelButton_ = nullptr;
};

}  // namespace pellumo
