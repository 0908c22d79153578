#pragma once

#include "engine/scene/Component.h"

namespace pellumo {

class RecyclingListView;

// Marks an item object of a RecyclingListView with the data index it shows. The list view adds
// it to every item it makes; item templates need not carry it.
class RecyclingListItem : public engine::Component {
 public:
  // The data index shown, or -1 while the item waits for reuse.
  int index = -1;
  RecyclingListView* warpContent = nullptr;
};

}  // namespace pellumo
