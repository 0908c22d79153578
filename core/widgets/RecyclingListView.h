#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"

namespace engine {
class Node;
class ScrollView;
}  // namespace engine

namespace pellumo {

class RecyclingListItem;

enum class Arrangement { Horizontal = 0, Vertical = 1 };

// A long list shown with a handful of item objects: only the lines around the scroll position
// have live items (viewCount lines of maxPerLine items), and items that scroll out of that
// window are given the indices that scroll in. Items are laid out on a grid from the content's
// pivot: index i sits at GetLocalPositionByIndex(i), so the content and the item template are
// usually both pivoted at their top-left corner and the content anchored to the viewport's top
// (Vertical) or left (Horizontal) edge.
//
// Panels set onInitializeItem once and call Init with the number of data items whenever the data
// changes; the callback fills an item for a data index each time an item is given one.
//
// Template fields: arrangement (Horizontal, Vertical; default Vertical), maxPerLine (1),
// cellWidth, cellHeight (100), cellWidthSpace, cellHeightSpace (0), viewCount (lines kept alive,
// 6), scrollRect (path of the ScrollView), content (path of the scrolled node), itemTemplate
// (template path of an item, "ListItems/ShopItem").
class RecyclingListView : public engine::Component {
 public:
  std::function<void(engine::Node* item, int index)> onInitializeItem;

  Arrangement arrangement = Arrangement::Vertical;
  int maxPerLine = 1;
  float cellWidth = 100;
  float cellHeight = 100;
  float cellWidthSpace = 0;
  float cellHeightSpace = 0;
  int viewCount = 6;
  engine::ScrollView* scrollRect = nullptr;
  engine::Node* content = nullptr;
  std::string itemTemplate;

  int dataCount = 0;
  int curScrollPerLineIndex = -1;
  std::vector<RecyclingListItem*> listItem;   // live items
  std::deque<RecyclingListItem*> unUseItem;   // recycled, reused first in first out

  // Shows `count` data items from the first line. A count below 1 changes nothing, so the items
  // of the previous data stay (use Clear for an empty list).
  void Init(int count);
  // Scrolls a vertical list so that the line of data index `index` is at the top (as far as the
  // content allows) and fills the window from there.
  void SetCurrentIndex(int index);
  // Where item `index` sits in the content (integer division and remainder by maxPerLine, so
  // -1 is one cell before the first).
  engine::Vec2 GetLocalPositionByIndex(int index) const;
  // Removes every item and empties the content, for a list that has no data any more.
  void Clear();

  void Deserialize(engine::FieldReader& reader) override;

 protected:

 private:
  void OnScroll(engine::Vec2 normalizedPosition);
  void RefreshFromLine(int line);
  void SetItemIndex(RecyclingListItem* item, int index);
  RecyclingListItem* CreateItem();
  void ResizeContent();
  void DestroyAllItems();

  // The list's listening to its scroll view, which ends when the list goes.
  engine::ScopedConnection scrollListener_;
};

}  // namespace pellumo
