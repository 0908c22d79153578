/*
 * Drives a horizontal pager by easing the scroll position towards targethorizontal_ on each
 * Update. Refresh turns the server configuration into visible pages and their count, len_, then
 * lays out the strip and redraws the dots. The timer and the end of a drag change
 * currentPageIndex_, and SetTarget turns that index into a scroll position. A drag suspends both
 * the timer and the easing, so neither pulls against the finger.
 */
#include "hub/ScrollPage.h"

#include <algorithm>

#include "core/boot/SetTimeout.h"
#include "engine/runtime/Engine.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/ScrollView.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
constexpr float kAdvanceSeconds = 5.0f;
}

void ScrollPage::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("freeCoinsPage", freeCoinsPage_);
  reader.ReadRef("offerWallPage", offerWallPage_);
  reader.ReadRef("dollarDrawPage", dollarDrawPage_);
  reader.ReadRef("dots", dots_);
  reader.Read("dotFull", dotFull_);
  reader.Read("dotEmpty", dotEmpty_);
}

void ScrollPage::Start() {
  scroll_ = node()->GetComponent<engine::ScrollView>();
  Refresh();
  StartAutoAdvance();
}

// Without a configuration no page is shown, len_ becomes 0 and the strip stands still. The page
// index survives a refresh: index 2 with two pages left wraps to page 0.
void ScrollPage::Refresh() {
  auto& http = HttpManager::Instance();
  const wire::AdBannerConfig* ad = http.AdBannerConfig();
  int showAdBanner = ad ? ad->showAdBanner : 0;
  int showOfferWall = ad ? ad->showFyberOfferWall : 0;
  len_ = showAdBanner + showOfferWall;
  if (freeCoinsPage_) freeCoinsPage_->SetActive(showAdBanner == 1);
  if (offerWallPage_) offerWallPage_->SetActive(showOfferWall == 1);
  bool dollar = http.IsDollarWinStatus() && ad && ad->showDollarWin == 1;
  if (dollarDrawPage_) dollarDrawPage_->SetActive(dollar);
  if (dollar) len_ += 1;
  if (dots_) {
    for (size_t i = 0; i < dots_->childCount(); ++i) dots_->child(i)->SetActive(static_cast<int>(i) < len_);
  }
  // Has to follow the SetActive calls above, because the layout gives a place only to active
  // pages.
  LayOutPages();
  RefreshDots();
  SetTarget();
}

void ScrollPage::LayOutPages() {
  // Only the pages shown take a place in the strip, side by side from its left edge, and the
  // strip is exactly as wide as they are: page i then rests at i / (len - 1), as the dots say.
  engine::Node* content = scroll_ ? scroll_->content() : nullptr;
  engine::Node* viewport = scroll_ ? scroll_->viewport() : nullptr;
  if (!content || !viewport) return;
  float pageWidth = viewport->rect().width;
  int placed = 0;
  for (engine::Node* page : {freeCoinsPage_, offerWallPage_, dollarDrawPage_}) {
    if (!page || !page->activeSelf()) continue;
    page->SetAnchoredPosition({pageWidth * static_cast<float>(placed), page->anchoredPosition().y});
    ++placed;
  }
  // The content's width adds to its stretch (none across a left-anchored strip): set it whole.
  float stretch = content->rect().width - content->sizeDelta().x;
  // At least one page width is kept even with nothing placed. With a viewport 1000 wide, three
  // pages and a stretch of 1000, the size delta becomes 3000 - 1000 = 2000.
  content->SetSizeDelta({pageWidth * static_cast<float>(std::max(1, placed)) - stretch, content->sizeDelta().y});
}

// Three pages rest at 0, 0.5 and 1. A single page rests at 0, which also avoids dividing by zero.
float ScrollPage::PagePosition(int page) const {
  if (len_ <= 1) return 0;
  return static_cast<float>(page) / static_cast<float>(len_ - 1);
}

void ScrollPage::RefreshDots() {
  if (!dots_ || len_ <= 0) return;
  int shown = currentPageIndex_ % len_;
  for (size_t i = 0; i < dots_->childCount(); ++i) {
    if (auto* image = dots_->child(i)->GetComponent<engine::Image>())
      image->SetSprite(static_cast<int>(i) == shown ? dotFull_ : dotEmpty_);
  }
}

void ScrollPage::SetTarget() {
  if (len_ <= 0) return;
  targethorizontal_ = PagePosition(currentPageIndex_ % len_);
}

// The index is not wrapped here; its readers take it modulo len_. With three pages, index 3
// targets page 0 again, so the strip glides back to its start.
void ScrollPage::Advance() {
  currentPageIndex_ += 1;
  SetTarget();
  RefreshDots();
}

void ScrollPage::StartAutoAdvance() { SetInterval::Start(Action::Of(this, &ScrollPage::Advance), kAdvanceSeconds, true); }

// The timer is found again through an Action built from the same object and method as in
// StartAutoAdvance, so the two must stay in step.
void ScrollPage::StopAutoAdvance() { SetInterval::Clear(Action::Of(this, &ScrollPage::Advance)); }

void ScrollPage::OnDisable() { StopAutoAdvance(); }

void ScrollPage::Update() {
  if (isDrag_ || len_ <= 0 || !scroll_) return;
  float dt = engine::Engine::Get().time().deltaTime;
  float position = scroll_->horizontalNormalizedPosition();
  // Covers a share of the remaining distance each frame, so the glide slows as it nears the page:
  // at 0.02 s and a smoothing of 4, that is 8%.
  position = position + (targethorizontal_ - position) * dt * smooting_;
  scroll_->SetHorizontalNormalizedPosition(position);
}

void ScrollPage::OnBeginDrag(const engine::PointerEventData& event) {
  isDrag_ = true;
  downPosX_ = event.pressPosition.x;
  StopAutoAdvance();
}

void ScrollPage::OnEndDrag(const engine::PointerEventData& event) {
  isDrag_ = false;
  StartAutoAdvance();
  if (len_ <= 0) return;
  int before = currentPageIndex_;
  if (event.position.x < downPosX_) {
    // Released left of the press: on to the next page, unless this is the last one.
    if (currentPageIndex_ != len_ - 1) currentPageIndex_ += 1;
    else currentPageIndex_ %= len_;
  } else {
    if (currentPageIndex_ != 0) currentPageIndex_ -= 1;
    else currentPageIndex_ %= len_;
  }
  if (currentPageIndex_ != before) RefreshDots();
  SetTarget();
}

}  // namespace pellumo
