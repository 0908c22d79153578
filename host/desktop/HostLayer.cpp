/*
 * Finds or builds the nodes that host screens are drawn in. The accessors look nodes up by name on
 * each call instead of caching pointers, so a layer that went away with its scene is rebuilt on
 * the next call. Get resolves the layer, the slot accessors pass it to ChildOf, and Open
 * instantiates a template under the parent it is given.
 */
#include "host/desktop/HostLayer.h"

#include "core/boot/Main.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"

namespace pellumo {

namespace {

constexpr const char* kLayerName = "HostLayer";

// Anchors at opposite corners with a zero size delta make the node fill its parent and follow its
// resizing.
engine::Node* Stretched(engine::Node* node) {
  node->SetAnchors({0, 0}, {1, 1});
  node->SetPivot({0.5f, 0.5f});
  node->SetAnchoredPosition({0, 0});
  node->SetSizeDelta({0, 0});
  return node;
}

engine::Node* ChildOf(engine::Node* layer, const char* name) {
  if (!layer) return nullptr;
  if (engine::Node* existing = layer->Find(name)) return existing;
  return Stretched(layer->CreateChild(name));
}

}  // namespace

engine::Node* HostLayer::Get() {
  engine::Engine* engine = engine::Engine::TryGet();
  if (!engine) return nullptr;
  engine::Node* parent = Main::Instance() && Main::Instance()->node() ? Main::Instance()->node() : engine->scene().root();
  engine::Node* layer = parent->Find(kLayerName);
  if (!layer) {
    layer = Stretched(parent->CreateChild(kLayerName));
    // CardSlot is created first so that FullScreen, the later sibling, draws above it.
    ChildOf(layer, "CardSlot");
    ChildOf(layer, "FullScreen");
  }
  // Anything the game adds to the root later (a floating label) stays below the host's layer.
  layer->SetAsLastSibling();
  return layer;
}

engine::Node* HostLayer::CardSlot() { return ChildOf(Get(), "CardSlot"); }

engine::Node* HostLayer::FullScreen() { return ChildOf(Get(), "FullScreen"); }

engine::Result<engine::Node*> HostLayer::Open(std::string_view templatePath, engine::Node* parent) {
  engine::Engine* engine = engine::Engine::TryGet();
  if (!engine || !parent) return engine::Error{std::string(templatePath) + ": no scene to open it in"};
  return engine->templates().Instantiate(templatePath, parent);
}

}  // namespace pellumo
