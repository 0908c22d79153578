#pragma once

#include <vector>

#include "core/panels/AppModule.h"
#include "protocol/wire/AccountRecords.h"

namespace engine {
class Button;
}  // namespace engine

namespace pellumo {

class RecyclingListView;

// The mail list: the player's messages, newest first, one MailItem row each on a recycling list.
// Opened with a server request: MESSAGE for the first page of 12. With a list cached it shows at
// once from the cache and the request still goes out quietly to refresh the cache; a list on
// screen is not redrawn by the refresh. An empty list shows the empty-list picture. While open
// the mail card replaces the home card.
//
// Template fields: closeBtn (Button), list (RecyclingListView of ListItems/MailItem rows),
// empty (the node shown for an empty list).
class MailPanel : public AppModule {
 public:
  static constexpr int kPage = 1;
  static constexpr int kPageSize = 12;

  MailPanel();

  // The messages the list shows.
  const std::vector<wire::MessageItem>& shown() const { return shown_; }
  void OnBack();

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void AddEventListener() override;

 private:
  void OnInitializeItem(engine::Node* item, int index);

  engine::Button* closeBtn_ = nullptr;
  RecyclingListView* listView_ = nullptr;
  engine::Node* empty_ = nullptr;
  std::vector<wire::MessageItem> shown_;
};

}  // namespace pellumo
