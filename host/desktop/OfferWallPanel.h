#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "host/desktop/DesktopOfferWall.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// The desktop offer wall's panel (template "Host/OfferWall"): a header with a close button and
// one row per offer (template "Host/OfferWallRow": icon, title, detail, the coins it pays and a
// button that follows the offer: "Go", "Working…", "Crediting…", "Done", "Retry").
//
// Template fields: list (the node the rows go under), closeButton (Button). Row template
// children: Icon (Image), Title, Detail, Reward/Text (Text), Action (Button) with Label (Text).
class OfferWallPanel : public engine::Component {
 public:
  static constexpr float kRowHeight = 150;
  static constexpr float kRowGap = 14;

  void Bind(DesktopOfferWall* wall);
  // The action button's label for an offer in `state`.
  static std::string ActionText(DesktopOfferWall::OfferState state);

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Row {
    engine::Button* action = nullptr;
    engine::Text* label = nullptr;
    engine::Image* background = nullptr;
  };

  DesktopOfferWall* wall_ = nullptr;
  engine::Node* list_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  std::vector<Row> rows_;
};

}  // namespace pellumo
