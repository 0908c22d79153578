#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Component.h"

namespace engine {

class Node;

// Places the active children of its node one after another along an axis (left to right, or
// top to bottom), `spacing` apart inside the node's rectangle less `padding`. The run of
// children sits in the rectangle by `childAlignment`; each child across the axis likewise.
//
// Sizes: a child keeps its own size unless the group controls that dimension. Controlled, a
// child takes its preferred size (a LayoutElement's wish, else a Text's preferred size, else
// its current size); along the axis the room left over goes to children by their flexible
// weights, or evenly with forceExpand; across the axis forceExpand stretches them to the
// inner size. With fitWidth/fitHeight the group's own node is resized to hold its children.
//
// Children are re-anchored to the group's top-left corner (their pivots are kept). The layout
// is rebuilt in LateUpdate when a child was added, removed, shown, hidden or resized, or the
// group's own size changed, and at once by Rebuild().
//
// Template fields (both groups): spacing (0), padding ([left, right, top, bottom], 0),
// childAlignment (upper-left ... lower-right), controlChildWidth, controlChildHeight,
// forceExpandWidth, forceExpandHeight, fitWidth, fitHeight (all false).
class LayoutGroup : public Component {
 public:
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };

  float spacing = 0;
  Padding padding;
  TextAlign childAlignment = TextAlign::kUpperLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  bool forceExpandWidth = false;
  bool forceExpandHeight = false;
  bool fitWidth = false;
  bool fitHeight = false;

  // Lays the children out now.
  void Rebuild();
  // Asks for a rebuild at the end of this frame's updates (after changing the fields above).
  void SetDirty() { dirty_ = true; }
  // The size the children need, padding included.
  Vec2 PreferredSize() const;

  void Deserialize(FieldReader& reader) override;

 protected:
  explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override;

 private:
  struct Child {
    Node* node;
    Vec2 preferred;
    Vec2 flexible;
  };
  std::vector<Child> Children() const;
  // What the children look like now, to notice changes cheaply.
  std::vector<float> Signature() const;

  bool vertical_;
  bool dirty_ = true;
  std::vector<float> signature_;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(true) {}
};

}  // namespace engine
