#pragma once

namespace engine {

class Node;

// Implemented by components that want to hear about their node's collider touching another
// (add it as a second base next to Component). Called during the fixed physics step, after the
// world has stepped, only on components that are enabled on an active node.
//
// A handler may move, switch off, add or destroy colliders and nodes; the effects show from
// the next step on. Begin comes once when two colliders start to overlap; End once when they
// part, or when the other collider is switched off or its node destroyed (then `other` may be
// null if the node is already gone).
class ContactReceiver {
 public:
  virtual ~ContactReceiver() = default;
  virtual void OnContactBegin(Node& other) = 0;
  virtual void OnContactEnd(Node* other) = 0;
};

}  // namespace engine
