/*
 * Builds one row per offer and keeps each row's button in step with the wall's state. Bind creates
 * the rows from the static offer list and remembers the widgets that change; Update then polls the
 * wall for each row instead of waiting to be notified. Clicks go straight to the wall with the
 * row's index, so the panel holds no offer state of its own and a press shows up when the state is
 * next polled.
 */
#include "host/desktop/OfferWallPanel.h"

#include "core/boot/Debug.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/Button.h"
#include "host/desktop/HostLayer.h"

namespace pellumo {

namespace {

constexpr const char* kRowTemplate = "Host/OfferWallRow";
constexpr engine::Colorf kGreenInk{0x0F / 255.0f, 0x44 / 255.0f, 0x0A / 255.0f, 1};
constexpr engine::Colorf kYellowInk{0x7A / 255.0f, 0x43 / 255.0f, 0x00 / 255.0f, 1};
constexpr engine::Colorf kGreyInk{0x3E / 255.0f, 0x45 / 255.0f, 0x52 / 255.0f, 1};

}  // namespace

void OfferWallPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("list", list_);
  reader.ReadRef("closeButton", closeButton_);
}

std::string OfferWallPanel::ActionText(DesktopOfferWall::OfferState state) {
  switch (state) {
    case DesktopOfferWall::OfferState::kOpen: return "Go";
    case DesktopOfferWall::OfferState::kWorking: return "Working…";
    case DesktopOfferWall::OfferState::kCrediting: return "Crediting…";
    case DesktopOfferWall::OfferState::kCredited: return "Done";
    case DesktopOfferWall::OfferState::kFailed: return "Retry";
  }
  return "";
}

void OfferWallPanel::Bind(DesktopOfferWall* wall) {
  wall_ = wall;
  if (!list_) return;
  const auto offers = DesktopOfferWall::Offers();
  for (size_t i = 0; i < offers.size(); ++i) {
    auto made = HostLayer::Open(kRowTemplate, list_);
    // Stopping at the first failure, rather than skipping a row, keeps rows_[i] matched to offer
    // i, which Update relies on.
    if (!made) {
      Debug::LogError("OfferWallPanel>>>>>> " + made.error().message);
      return;
    }
    engine::Node* row = made.value();
    row->SetName("Offer" + std::to_string(i + 1));
    // Rows are stacked downwards at a step of 150 + 14 = 164, so the third one sits at y = -328.
    row->SetAnchoredPosition({0, -static_cast<float>(i) * (kRowHeight + kRowGap)});
    const DesktopOfferWall::Offer& offer = offers[i];
    if (auto* icon = row->FindComponent<engine::Image>("IconTile/Icon")) icon->SetSprite(std::string(offer.icon));
    if (auto* title = row->FindComponent<engine::Text>("Title")) title->SetText(std::string(offer.title));
    if (auto* detail = row->FindComponent<engine::Text>("Detail")) detail->SetText(std::string(offer.detail));
    if (auto* reward = row->FindComponent<engine::Text>("Reward/Text")) reward->SetText("+" + std::to_string(offer.amount));
    Row parts;
    parts.action = row->FindComponent<engine::Button>("Action");
    parts.label = row->FindComponent<engine::Text>("Action/Label");
    parts.background = row->FindComponent<engine::Image>("Action");
    if (parts.action) {
      // The index is captured by value because the handler outlives the loop.
      parts.action->onClick.Add([this, i] {
        if (wall_) wall_->CompleteOffer(i);
      });
    }
    rows_.push_back(parts);
  }
  // Fills in labels and colours now, so that the rows don't wait for the next frame with their
  // template's look.
  Update();
}

void OfferWallPanel::Start() {
  if (closeButton_) {
    closeButton_->onClick.Add([this] {
      if (wall_) wall_->Close();
    });
  }
}

void OfferWallPanel::Update() {
  if (!wall_) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto state = wall_->state(i);
    const Row& row = rows_[i];
    if (row.label) row.label->SetText(ActionText(state));
    // The button stays pressable (the wall ignores offers under way) so it keeps its colour.
    const bool actionable = state == DesktopOfferWall::OfferState::kOpen || state == DesktopOfferWall::OfferState::kFailed;
    if (row.background) {
      // Each button colour with its label's outline (the shades of resources/art/button_labels.tsv).
      const bool credited = state == DesktopOfferWall::OfferState::kCredited;
      // Green marks a credited offer and yellow one that can be started or retried; the remaining
      // states are grey.
      const char* sprite = credited ? "Texture/btn_green" : actionable ? "Texture/btn_yellow" : "Texture/btn_grey";
      const engine::Colorf ink = credited ? kGreenInk : actionable ? kYellowInk : kGreyInk;
      // This is reached every frame, so sprite, outline and shadow are set only when the sprite
      // changes; the sprite's name doubles as the record of the colours last applied.
      if (row.background->spriteName() != sprite) {
        row.background->SetSprite(std::string(sprite));
        if (row.label) {
          row.label->SetOutline(ink, row.label->outlineWidth());
          row.label->SetShadow({ink.r, ink.g, ink.b, 0.5f}, {0, -2}, 1);
        }
      }
    }
  }
}

}  // namespace pellumo
