/*
 * Draws the cached gift progress as a bar, a text and three boxes. Awake collects the gift
 * components and tries to place the anchors; Start and UPDATE_GIFT lead to Render, which reads
 * HttpManager's records afresh and retries the placing until it has succeeded once.
 */
#include "hub/DailyGiftBoxComponent.h"

#include <algorithm>
#include <string>

#include "core/boot/Debug.h"
#include "core/bus/EventDispatcher.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Slider.h"
#include "modes/slot/GiftComponent.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/WireEnums.h"

namespace pellumo {

namespace {
constexpr size_t kGiftCount = 3;

// The thresholds when they can place the boxes: three, the last above 0.
const std::vector<int>* Thresholds() {
  const wire::AdBannerConfig* ad = HttpManager::Instance().AdBannerConfig();
  // The size is tested before the index is used. The third value must be positive because
  // PlaceGifts and Render divide by it.
  if (!ad || ad->giftConfig.size() < kGiftCount || ad->giftConfig[kGiftCount - 1] <= 0) return nullptr;
  return &ad->giftConfig;
}
}  // namespace

void DailyGiftBoxComponent::Deserialize(engine::FieldReader& reader) {
  reader.ReadRefs("gifts", giftNodes_);
  reader.ReadRefs("anchors", anchors_);
  reader.ReadRef("progressBar", progressBar_);
  reader.ReadRef("progressText", progressText_);
}

std::string DailyGiftBoxComponent::ProgressText(int progress, const std::vector<int>& thresholds) {
  // Toward the first box not yet reached; past the last, the full bar.
  int goal = thresholds.empty() ? 0 : thresholds.back();
  for (int threshold : thresholds) {
    // With thresholds 5, 10 and 20, a progress of 7 gives "7/10", exactly 5 counts as reached and
    // gives "5/10", and 25 is cut to "20/20".
    if (progress < threshold) {
      goal = threshold;
      break;
    }
  }
  return std::to_string(std::min(progress, goal)) + "/" + std::to_string(goal);
}

void DailyGiftBoxComponent::Awake() {
  for (engine::Node* n : giftNodes_) {
    // Nodes without a GiftComponent are dropped, which leaves gifts_ short; the check below
    // reports that and Render then draws nothing.
    if (auto* gift = n ? n->GetComponent<GiftComponent>() : nullptr) gifts_.push_back(gift);
  }
  if (gifts_.size() != kGiftCount || anchors_.size() != kGiftCount || !progressBar_)
    Debug::LogError("DailyGiftBoxComponent on " + node()->Path() +
                    ": three gifts with a GiftComponent, three anchors and a progressBar are required");
  placed_ = PlaceGifts();
}

bool DailyGiftBoxComponent::PlaceGifts() {
  const std::vector<int>* thresholds = Thresholds();
  if (!thresholds || anchors_.size() != kGiftCount) return false;
  // Thresholds 5, 10 and 20 put the anchors at x = 166, 312 and 604: 5 / 20 × 584 + 20 is 166.
  const float full = static_cast<float>((*thresholds)[kGiftCount - 1]);
  for (size_t i = 0; i < kGiftCount; ++i)
    anchors_[i]->SetAnchoredPosition({static_cast<float>((*thresholds)[i]) / full * kBarLength + kBarStart, 0});
  return true;
}

void DailyGiftBoxComponent::OnEnable() {
  listeners_.Listen(GlobalDispatcher::Instance(), EventType::UPDATE_GIFT,
                                                EventListener::Of(this, &DailyGiftBoxComponent::OnGiftEvent));
}

void DailyGiftBoxComponent::OnDisable() { listeners_.Release(); }

void DailyGiftBoxComponent::Start() { Render(); }

void DailyGiftBoxComponent::OnGiftEvent(const BaseEvent&) { Render(); }

void DailyGiftBoxComponent::Render() {
  wire::ConfigData* config = HttpManager::Instance().ConfigData();
  const std::vector<int>* thresholds = Thresholds();
  if (!config || !thresholds || gifts_.size() != kGiftCount || !progressBar_) return;
  // The game configuration may have arrived after the bar was made.
  if (!placed_) placed_ = PlaceGifts();
  progressBar_->SetValue(static_cast<float>(config->gift_progress) / static_cast<float>((*thresholds)[kGiftCount - 1]));
  if (progressText_) progressText_->SetText(ProgressText(config->gift_progress, *thresholds));
  // A short status list counts its missing boxes as NORMAL.
  if (config->gift_status.size() < kGiftCount)
    config->gift_status.resize(kGiftCount, static_cast<int>(wire::GiftStatus::NORMAL));
  for (size_t i = 0; i < kGiftCount; ++i) {
    // A reference, so the change to READY stays in the cached record. A status other than NORMAL
    // is kept, so a box that has moved on is not made READY again.
    int& status = config->gift_status[i];
    if (status == static_cast<int>(wire::GiftStatus::NORMAL) && config->gift_progress >= (*thresholds)[i])
      status = static_cast<int>(wire::GiftStatus::READY);
    gifts_[i]->Init(status);
  }
}

}  // namespace pellumo
