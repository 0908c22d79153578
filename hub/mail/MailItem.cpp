/*
 * Fills one mail row from a message record. SetData overwrites each text that the template
 * supplies and skips those it doesn't, so the same row can be filled again for another message.
 */
#include "hub/mail/MailItem.h"

#include "core/util/CommonUtil.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"

namespace pellumo {

void MailItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("subjectText", subjectText_);
  reader.ReadRef("contentText", contentText_);
  reader.ReadRef("dateText", dateText_);
}

void MailItem::SetData(const wire::MessageItem& item) {
  if (subjectText_) subjectText_->SetText(item.subject);
  if (contentText_) contentText_->SetText(item.content);
  if (dateText_) dateText_->SetText(CommonUtil::GetYMDTime(item.time_stamps));
}

}  // namespace pellumo
