/*
 * Shows the player's messages from the list HttpManager holds. Opening the panel sends the
 * request, OnShow copies the held list into shown_, and the recycling list then calls back to
 * OnInitializeItem to fill its rows from that copy. The ad cards are swapped in OnShow and swapped
 * back in OnBack.
 */
#include "hub/mail/MailPanel.h"

#include "core/boot/Debug.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/widgets/RecyclingListView.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "hub/mail/MailItem.h"
#include "protocol/HttpManager.h"

namespace pellumo {

MailPanel::MailPanel() { cmdEnum = CmdEnum::MESSAGE; }

void MailPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("list", listView_);
  reader.ReadRef("empty", empty_);
}

void MailPanel::OnAwake() {
  AppModule::OnAwake();
  if (!closeBtn_ || !listView_ || !empty_) {
    Debug::LogError("MailPanel on " + node()->Path() + ": closeBtn, list and empty are required");
    return;
  }
  listView_->onInitializeItem = [this](engine::Node* item, int index) { OnInitializeItem(item, index); };
}

// A cached list answers SERVER_RETURN at once (the panel shows) and is refreshed by the same call.
void MailPanel::AddEventListener() {
  // The base call comes first because a cached list is answered during the request itself, when
  // the listeners must already be in place.
  AppModule::AddEventListener();
  HttpManager::Instance().RequestMessage(kPage, kPageSize);
}

void MailPanel::OnShow() {
  AppModule::OnShow();
  if (!listView_) return;
  listeners.OnClick(closeBtn_, [this] { OnBack(); });
  const std::vector<wire::MessageItem>* list = HttpManager::Instance().MessageItemList();
  // A copy keeps row indexes valid while the cache is refreshed behind the open panel. It must be
  // filled before Init, which is given its size; a missing list counts as empty.
  shown_ = list ? *list : std::vector<wire::MessageItem>{};
  empty_->SetActive(shown_.empty());
  if (shown_.empty())
    listView_->Clear();
  else
    listView_->Init(static_cast<int>(shown_.size()));
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  ads.ShowAd(AdName::PellumoGame_Mail, AdType::common_card, false, false);
}

void MailPanel::OnInitializeItem(engine::Node* item, int index) {
  auto* row = item->GetComponent<MailItem>();
  // An index outside the copy leaves the row as it was.
  if (!row || index < 0 || index >= static_cast<int>(shown_.size())) return;
  row->SetData(shown_[static_cast<size_t>(index)]);
}

void MailPanel::OnBack() {
  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Mail, AdType::common_card);
  ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  Hide();
}

}  // namespace pellumo
