/*
 * Setters only store a collider's filter and raise `filterChanged_`; PhysicsWorld's Sync passes it
 * to Box2D before the next step and clears the flag. Enabling and disabling add the collider to
 * that world and remove it.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cassert>

#include "engine/context/EngineContext.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void BoxCollider2D::SetLayer(int layer) {
  assert(layer >= 0 && layer < 16 && "BoxCollider2D::SetLayer: layers are 0 to 15");
  if (layer < 0 || layer >= 16 || layer == layer_) return;
  layer_ = layer;
  filterChanged_ = true;
}

void BoxCollider2D::SetMask(std::uint16_t mask) {
  if (mask == mask_) return;
  mask_ = mask;
  filterChanged_ = true;
}

void BoxCollider2D::Deserialize(FieldReader& reader) {
  bool on = enabled();
  reader.Read("enabled", on);
  int layer = layer_;
  reader.Read("layer", layer);
  if (layer < 0 || layer >= 16) {
    reader.Fail("layer", "expected a layer from 0 to 15");
  } else {
    layer_ = layer;
  }
  int mask = mask_;
  reader.Read("mask", mask);
  // Read as an int so that 70000 or -1 is rejected here instead of wrapping in 16 bits.
  if (mask < 0 || mask > kAllLayers) {
    reader.Fail("mask", "expected a bit mask from 0 to 65535");
  } else {
    mask_ = static_cast<std::uint16_t>(mask);
  }
  // Last, so a collider that joins the world now gets the layer and mask just read.
  SetEnabled(on);
}

void BoxCollider2D::OnEnable() {
  EngineContext* engine = EngineContext::TryGet();
  assert(engine && "BoxCollider2D needs a running Engine: its world is an engine system");
  if (engine) engine->System<PhysicsWorld>().Add(*this);
}

void BoxCollider2D::OnDisable() {
  // Null if it never joined, or if the world was destroyed first.
  if (world_) world_->Remove(*this);
}

}  // namespace engine
