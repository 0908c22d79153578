#include "core/widgets/RecyclingListView.h"

#include <algorithm>
#include <cmath>

#include "core/boot/Debug.h"
#include "core/widgets/RecyclingListItem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"
#include "engine/template/Templates.h"
#include "engine/widgets/ScrollView.h"

namespace pellumo {

void RecyclingListView::Deserialize(engine::FieldReader& reader) {
  reader.ReadEnum("arrangement", arrangement,
                  {{"Horizontal", Arrangement::Horizontal}, {"Vertical", Arrangement::Vertical}});
  reader.Read("maxPerLine", maxPerLine);
  reader.Read("cellWidth", cellWidth);
  reader.Read("cellHeight", cellHeight);
  reader.Read("cellWidthSpace", cellWidthSpace);
  reader.Read("cellHeightSpace", cellHeightSpace);
  reader.Read("viewCount", viewCount);
  reader.ReadRef("scrollRect", scrollRect);
  reader.ReadRef("content", content);
  reader.Read("itemTemplate", itemTemplate);
  if (maxPerLine < 1) reader.Fail("maxPerLine", "at least one item per line");
  if (viewCount < 1) reader.Fail("viewCount", "at least one line");
}

engine::Vec2 RecyclingListView::GetLocalPositionByIndex(int index) const {
  // C++ division truncates towards zero, so -1 lands one cell before the first line's start.
  const float column = static_cast<float>(index % maxPerLine);
  // With maxPerLine 3, index 7 gives column 1 and row 2: in a vertical list that is one cell to
  // the right and two lines down, y being negative downwards.
  const float row = static_cast<float>(index / maxPerLine);
  if (arrangement == Arrangement::Horizontal)
    return {(cellWidth + cellWidthSpace) * row, -(cellHeight + cellHeightSpace) * column};
  return {(cellWidth + cellWidthSpace) * column, -(cellHeight + cellHeightSpace) * row};
}

void RecyclingListView::Init(int count) {
  if (!scrollRect || !content || itemTemplate.empty() || !engine::Engine::Get().templates().Exists(itemTemplate)) {
    Debug::LogError("RecyclingListView on " + node()->Path() +
                    ": the scroll view, the content or the item template is missing");
    return;
  }
  if (count < 1) return;
  if (count != dataCount) {
    dataCount = count;
    ResizeContent();
  }
  // Clearing the signal first keeps a repeated Init from leaving two OnScroll handlers.
  scrollRect->onValueChanged.RemoveAll();
  scrollListener_ = scrollRect->onValueChanged.Add([this](engine::Vec2 position) { OnScroll(position); });
  content->SetAnchoredPosition({0, 0});
  // RefreshFromLine leaves live indices alone, so without this a second Init with the same count
  // would not pass the changed data to onInitializeItem.
  DestroyAllItems();
  curScrollPerLineIndex = -1;
  RefreshFromLine(0);
}

void RecyclingListView::Clear() {
  if (!content) return;
  DestroyAllItems();
  // Init resizes the content only when the count differs, so the zero makes a later Init with the
  // old count restore the size cleared below.
  dataCount = 0;
  curScrollPerLineIndex = -1;
  content->SetAnchoredPosition({0, 0});
  if (arrangement == Arrangement::Horizontal) {
    content->SetWidth(0);
  } else {
    content->SetHeight(0);
  }
}

void RecyclingListView::ResizeContent() {
  // Rounds up so that a partly filled last line counts: 10 items at 3 per line give (10 + 2) / 3 =
  // 4 lines.
  const int lines = (dataCount + maxPerLine - 1) / maxPerLine;
  const float n = static_cast<float>(lines);
  if (arrangement == Arrangement::Horizontal) {
    content->SetWidth(cellWidth * n + cellWidthSpace * (n - 1));
  } else {
    // Spacing lies between lines only, hence n - 1: 4 lines of height 100 with spacing 10 take
    // 430.
    content->SetHeight(cellHeight * n + cellHeightSpace * (n - 1));
  }
}

void RecyclingListView::DestroyAllItems() {
  // Every child of the content goes, whoever put it there, so the content node should hold nothing
  // but list items.
  for (const auto& child : content->children()) child->Destroy();
  unUseItem.clear();
  listItem.clear();
}

// The normalized position only tells whether the scroll is strictly between the ends; the line
// itself comes from the content's offset.
void RecyclingListView::OnScroll(engine::Vec2 position) {
  float offset = 0;
  float pitch = 0;
  if (arrangement == Arrangement::Horizontal) {
    // At or past either end (an elastic pull) the content offset says nothing about the line.
    if (position.x <= 0 || position.x >= 1) return;
    offset = content->anchoredPosition().x;
    pitch = cellWidth + cellWidthSpace;
  } else {
    if (position.y <= 0 || position.y >= 1) return;
    offset = content->anchoredPosition().y;
    pitch = cellHeight + cellHeightSpace;
  }
  if (pitch <= 0) return;
  const int line = static_cast<int>(std::floor(std::fabs(offset) / pitch));
  if (line != curScrollPerLineIndex) RefreshFromLine(line);
}

void RecyclingListView::RefreshFromLine(int line) {
  if (line < 0) return;
  curScrollPerLineIndex = line;
  const int first = line * maxPerLine;
  const int end = (line + viewCount) * maxPerLine;
  // Runs backwards because erase shifts the later entries down.
  for (int i = static_cast<int>(listItem.size()) - 1; i >= 0; --i) {
    RecyclingListItem* item = listItem[static_cast<size_t>(i)];
    if (item->index < first || item->index >= end) {
      // Index -1 moves the item out of the grid's cells and does not reach onInitializeItem.
      SetItemIndex(item, -1);
      listItem.erase(listItem.begin() + i);
      unUseItem.push_back(item);
    }
  }
  for (int index = first; index < end && index < dataCount; ++index) {
    const bool live = std::any_of(listItem.begin(), listItem.end(), [index](auto* it) { return it->index == index; });
    if (live) continue;
    RecyclingListItem* item = nullptr;
    if (!unUseItem.empty()) {
      item = unUseItem.front();
      unUseItem.pop_front();
    } else {
      item = CreateItem();
      if (!item) return;
    }
    SetItemIndex(item, index);
    listItem.push_back(item);
  }
}

RecyclingListItem* RecyclingListView::CreateItem() {
  auto made = engine::Engine::Get().templates().Instantiate(itemTemplate, content);
  if (!made) {
    Debug::LogError("RecyclingListView on " + node()->Path() + ": " + made.error().message);
    return nullptr;
  }
  auto* item = made.value()->GetOrAddComponent<RecyclingListItem>();
  item->warpContent = this;
  return item;
}

// The callback comes last, when the node already has its index, position and name.
void RecyclingListView::SetItemIndex(RecyclingListItem* item, int index) {
  item->index = index;
  engine::Node* obj = item->node();
  obj->SetLocalPosition(GetLocalPositionByIndex(index));
  obj->SetName(std::to_string(index));
  if (index >= 0 && onInitializeItem) onInitializeItem(obj, index);
}

void RecyclingListView::SetCurrentIndex(int index) {
  if (!scrollRect || !content) return;
  const float contentHeight = content->size().y;
  const float viewHeight = scrollRect->viewRect().height;
  const float top = -GetLocalPositionByIndex(index).y;
  const float y = std::min(top, contentHeight - viewHeight);
  content->SetAnchoredPosition({0, y});
  if (contentHeight <= 0) return;
  const float normalized = std::min(std::max(top / contentHeight, 0.0f), (contentHeight - viewHeight) / contentHeight);
  OnScroll({0, normalized});
  // The handler ignores positions at either end of the range, so a jump back to the first line
  // (or to the end) would leave the window where it was: fill it from the content's offset.
  const float pitch = cellHeight + cellHeightSpace;
  if ((normalized <= 0 || normalized >= 1) && pitch > 0) {
    const int line = static_cast<int>(std::floor(std::max(y, 0.0f) / pitch));
    if (line != curScrollPerLineIndex) RefreshFromLine(line);
  }
}

}  // namespace pellumo
