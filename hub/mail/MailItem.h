#pragma once

#include "engine/scene/Component.h"
#include "protocol/wire/AccountRecords.h"

namespace engine {
class Text;
}  // namespace engine

namespace pellumo {

// One row of the mail list: subject, content, and the date of the stamp as "yyyy.MM.dd" on the
// game's clock (UTC+8).
//
// Template fields: subjectText, contentText, dateText (Text).
class MailItem : public engine::Component {
 public:
  void SetData(const wire::MessageItem& item);

  void Deserialize(engine::FieldReader& reader) override;

 private:
  engine::Text* subjectText_ = nullptr;
  engine::Text* contentText_ = nullptr;
  engine::Text* dateText_ = nullptr;
};

}  // namespace pellumo
