/*
 * Measures a node's children and places them in a row or column, with one body of code for both
 * directions: `along` and `across` are axis indices chosen from the orientation. Children gathers
 * each participant's preferred size and weights, and PreferredSize sums them, recursing through
 * nested groups. Rebuild sizes across the axis, measures again, shares out spare room along it and
 * then positions. LateUpdate compares a fresh Signature with the one stored by the last Rebuild to
 * decide whether to run it.
 */
#include "engine/widgets/LayoutGroup.h"

#include <algorithm>

#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/widgets/LayoutElement.h"

namespace engine {

namespace {

// Axis 0 is x and 1 is y; this overload returns a reference so that callers can assign through it.
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

std::vector<LayoutGroup::Child> LayoutGroup::Children() const {
  std::vector<Child> out;
  for (auto& owned : node()->children()) {
    Node* n = owned.get();
    if (!n->activeSelf() || n->IsDestroying()) continue;
    auto* element = n->GetComponent<LayoutElement>();
    // A disabled element counts as absent, so its ignoreLayout has no effect either.
    if (element && !element->enabled()) element = nullptr;
    if (element && element->ignoreLayout) continue;
    Child c{n, n->size(), {}};
    if (auto* group = n->GetComponent<LayoutGroup>(); group && group->enabled()) {
      c.preferred = group->PreferredSize();
    } else if (auto* text = n->GetComponent<Text>(); text && text->enabled() && (controlChildWidth || controlChildHeight)) {
      Vec2 p = text->PreferredSize();
      if (controlChildWidth) c.preferred.x = p.x;
      if (controlChildHeight) c.preferred.y = p.y;
    }
    // Applied last, so a wish overrides a nested group or a text one dimension at a time: a text
    // preferring 80 by 20 with wishes 120 and -1 gives 120 by 20, if the group controls both.
    if (element) {
      if (element->preferredWidth >= 0) c.preferred.x = element->preferredWidth;
      if (element->preferredHeight >= 0) c.preferred.y = element->preferredHeight;
      c.flexible = {element->flexibleWidth, element->flexibleHeight};
    }
    out.push_back(c);
  }
  return out;
}

Vec2 LayoutGroup::PreferredSize() const {
  int along = vertical_ ? 1 : 0, across = 1 - along;
  bool controlAlong = vertical_ ? controlChildHeight : controlChildWidth;
  bool controlAcross = vertical_ ? controlChildWidth : controlChildHeight;
  auto children = Children();
  Vec2 size;
  for (const Child& c : children) {
    // Sums along the axis and takes the largest across it. Widths 50 and 30 in a row with spacing
    // 10 and 5 of padding on each side need 50 + 30 + 10 + 10 = 100.
    At(size, along) += controlAlong ? At(c.preferred, along) : At(c.node->size(), along);
    At(size, across) = std::max(At(size, across), controlAcross ? At(c.preferred, across) : At(c.node->size(), across));
  }
  if (!children.empty()) At(size, along) += spacing * static_cast<float>(children.size() - 1);
  return {size.x + padding.left + padding.right, size.y + padding.top + padding.bottom};
}

void LayoutGroup::Rebuild() {
  if (!node()) return;
  dirty_ = false;
  int along = vertical_ ? 1 : 0, across = 1 - along;
  bool controlAlong = vertical_ ? controlChildHeight : controlChildWidth;
  bool controlAcross = vertical_ ? controlChildWidth : controlChildHeight;
  bool expandAlong = vertical_ ? forceExpandHeight : forceExpandWidth;
  bool expandAcross = vertical_ ? forceExpandWidth : forceExpandHeight;

  // Fitting comes first because the inner size, and so the spare room, follows from the node's
  // final size.
  if (fitWidth || fitHeight) {
    Vec2 want = PreferredSize(), size = node()->size();
    node()->SetSize({fitWidth ? want.x : size.x, fitHeight ? want.y : size.y});
  }
  Vec2 inner = node()->size() - Vec2{padding.left + padding.right, padding.top + padding.bottom};
  inner = {std::max(0.0f, inner.x), std::max(0.0f, inner.y)};

  auto children = Children();
  std::vector<Vec2> sizes;
  // Across the axis first: a text's preferred height depends on the width it gets.
  for (const Child& c : children) {
    Vec2 s = c.node->size();
    if (controlAcross) At(s, across) = expandAcross ? At(inner, across) : At(c.preferred, across);
    c.node->SetSize(s);
    sizes.push_back(s);
  }
  // Measured again now that the widths are set. Sizes are matched to children by index, so both
  // calls must return the same children in the same order.
  children = Children();
  float used = 0, weights = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (controlAlong) At(sizes[i], along) = At(children[i].preferred, along);
    used += At(sizes[i], along);
    weights += expandAlong ? 1.0f : At(children[i].flexible, along);
  }
  if (!children.empty()) used += spacing * static_cast<float>(children.size() - 1);
  float spare = At(inner, along) - used;
  // Spare room is split by weight: 100 units over weights 1 and 3 add 25 and 75. The run then
  // fills the inner size, leaving nothing for the alignment to shift.
  if (controlAlong && spare > 0 && weights > 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      float w = expandAlong ? 1.0f : At(children[i].flexible, along);
      At(sizes[i], along) += spare * w / weights;
    }
    used = At(inner, along);
  }

  // Reads the alignment as row * 3 + column, so the order of TextAlign's values matters. Value 5
  // is row 1, column 2: half way down and fully right.
  int column = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
  float alignAlong = (vertical_ ? row : column) / 2.0f;
  float alignAcross = (vertical_ ? column : row) / 2.0f;
  // A run longer than the inner size starts at the padding and overflows only at the far end.
  float startAlong = (vertical_ ? padding.top : padding.left) + std::max(0.0f, At(inner, along) - used) * alignAlong;
  float startAcross = vertical_ ? padding.left : padding.top;
  float cursor = startAlong;
  for (size_t i = 0; i < children.size(); ++i) {
    Node* n = children[i].node;
    Vec2 s = sizes[i];
    float offsetAcross = startAcross + (At(inner, across) - At(s, across)) * alignAcross;
    // Distances from the group's top-left corner, rightwards and downwards.
    float left = vertical_ ? offsetAcross : cursor;
    float down = vertical_ ? cursor : offsetAcross;
    // With both anchors on the top-left corner the size delta is the size itself. Positions refer
    // to the pivot and y points up: a 40 by 20 child with a centred pivot, 10 from the left and 5
    // down, goes to (30, -15).
    n->SetAnchors({0, 1}, {0, 1});
    n->SetSizeDelta(s);
    Vec2 pivot = n->pivot();
    n->SetAnchoredPosition({left + pivot.x * s.x, -(down + (1 - pivot.y) * s.y)});
    cursor += At(s, along) + spacing;
  }
  // Taken after placing, or the next LateUpdate would take this rebuild's own resizing for a
  // change and rebuild again.
  signature_ = Signature();
}

// Adding or removing a child changes the list's length, which also counts as a difference.
// Spacing, padding and the wishes of the children's own LayoutElements are not in it, so changing
// those needs SetDirty or Rebuild.
std::vector<float> LayoutGroup::Signature() const {
  std::vector<float> sig;
  Vec2 own = node()->size();
  sig.push_back(own.x);
  sig.push_back(own.y);
  for (auto& owned : node()->children()) {
    Node* n = owned.get();
    sig.push_back(n->activeSelf() ? 1.0f : 0.0f);
    sig.push_back(n->sizeDelta().x);
    sig.push_back(n->sizeDelta().y);
    if (auto* text = n->GetComponent<Text>(); text && (controlChildWidth || controlChildHeight)) {
      Vec2 p = text->PreferredSize();
      sig.push_back(p.x);
      sig.push_back(p.y);
    }
    if (auto* group = n->GetComponent<LayoutGroup>()) {
      Vec2 p = group->PreferredSize();
      sig.push_back(p.x);
      sig.push_back(p.y);
    }
  }
  return sig;
}

void LayoutGroup::LateUpdate() {
  if (dirty_ || Signature() != signature_) Rebuild();
}

void LayoutGroup::Deserialize(FieldReader& reader) {
  reader.Read("spacing", spacing);
  if (reader.Has("padding")) {
    std::vector<float> p;
    reader.Read("padding", p);
    // The order matches Padding's members; any other count leaves the padding as it was.
    if (p.size() == 4) padding = {p[0], p[1], p[2], p[3]};
    else reader.Fail("padding", "expected [left, right, top, bottom]");
  }
  ReadTextAlign(reader, "childAlignment", childAlignment);
  reader.Read("controlChildWidth", controlChildWidth);
  reader.Read("controlChildHeight", controlChildHeight);
  reader.Read("forceExpandWidth", forceExpandWidth);
  reader.Read("forceExpandHeight", forceExpandHeight);
  reader.Read("fitWidth", fitWidth);
  reader.Read("fitHeight", fitHeight);
}

}  // namespace engine
