#pragma once

#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace pellumo {

// The component T on the node at `path` below a panel's root. A template without that node or
// component is a packaging fault: the error names the panel and the path, and null comes back
// (callers skip what is missing rather than crash).
template <typename T>
T* FindPart(engine::Node* root, std::string_view path, std::string_view panel) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  T* part = n ? n->template GetComponent<T>() : nullptr;
  if (!part) engine::Log::Error(std::string(panel) + ": the template has no " + std::string(path));
  return part;
}

// The node at `path` below a panel's root, with the same error when it is missing.
inline engine::Node* FindNode(engine::Node* root, std::string_view path, std::string_view panel) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  if (!n) engine::Log::Error(std::string(panel) + ": the template has no " + std::string(path));
  return n;
}

}  // namespace pellumo
