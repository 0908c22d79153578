/*
 * Builds small scenes and checks child order, path lookup and the moments at which component hooks
 * run. HookLog components append to a vector owned by the test; the test changes the tree or calls
 * RunUpdate and FlushDestroyed, then compares the vector with the expected sequence. Clearing it
 * between steps limits a comparison to what the last step caused. Update and destruction are
 * separate calls, so a test can look at the scene between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Component;
using engine::Node;
using engine::Scene;

namespace {

// Records every lifecycle hook as "<node>.<hook>" into a shared log.
class HookLog : public Component {
 public:
  explicit HookLog(std::vector<std::string>* log) : log_(log) {}
  // Runs after the hook is logged, so whatever it triggers appears later in the log than this
  // component's own update.
  std::function<void(HookLog&)> onUpdate;
  std::function<void(HookLog&)> onDisable;

 protected:
  void Awake() override { Write("awake"); }
  void OnEnable() override { Write("enable"); }
  void Start() override { Write("start"); }
  void Update() override {
    Write("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override {
    Write("disable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override { Write("destroy"); }

 private:
  // Reads the node's name at the time of the hook, so the node has to be attached and alive even
  // during OnDestroy.
  void Write(const char* hook) { log_->push_back(node()->name() + "." + hook); }
  std::vector<std::string>* log_;
};

std::unique_ptr<Node> MakeNode(const std::string& name) { return std::make_unique<Node>(name); }

TEST(SceneGraph, SiblingOrderFollowsInsertionAndMoves) {
  Scene scene;
  Node* root = scene.root();
  Node* a = root->CreateChild("a");
  Node* b = root->CreateChild("b");
  Node* c = root->AddChild(MakeNode("c"), 0);
  auto names = [&] {
    std::string s;
    for (auto& ch : root->children()) s += ch->name();
    return s;
  };
  EXPECT_EQ(names(), "cab");
  a->SetAsLastSibling();
  EXPECT_EQ(names(), "cba");
  // The index counts positions after c has been taken out: c, b, a becomes b, a, and inserting at
  // 1 gives b, c, a.
  c->SetSiblingIndex(1);
  EXPECT_EQ(names(), "bca");
  b->SetSiblingIndex(99);  // clamped to the end
  EXPECT_EQ(names(), "cab");
  EXPECT_EQ(a->siblingIndex(), 1);
}

TEST(SceneGraph, FindByPath) {
  Scene scene;
  Node* panel = scene.root()->CreateChild("Panel");
  Node* body = panel->CreateChild("Body");
  Node* title = body->CreateChild("Title");
  body->CreateChild("Title");  // a second node of the same name: the first one wins
  struct Case {
    const char* path;
    Node* expected;
  } cases[] = {
      {"Body/Title", title}, {"Body", body}, {"", panel}, {".", panel}, {"Body/./Title", title},
      {"Body/Title/..", body}, {"Missing", nullptr}, {"Body/Missing/Title", nullptr}, {"Body/Title/", title},
  };
  // Paths start at panel, not at the root: an empty path or a dot is panel itself, two dots climb
  // to the parent, and a trailing slash changes nothing. A missing step gives null even when a
  // node with the last name exists elsewhere.
  for (const auto& c : cases) EXPECT_EQ(panel->Find(c.path), c.expected) << "path \"" << c.path << "\"";
  EXPECT_EQ(title->Path(), "Canvas/Panel/Body/Title");
}

TEST(SceneGraph, ActiveInHierarchyRunsEnableAndDisableHooks) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* parent = scene.root()->CreateChild("p");
  Node* child = parent->CreateChild("c");
  parent->AddComponent<HookLog>(&log);
  child->AddComponent<HookLog>(&log);
  // Adding a component to an active node in a scene runs Awake and OnEnable at once; Start is
  // absent because no update has run.
  EXPECT_EQ(log, (std::vector<std::string>{"p.awake", "p.enable", "c.awake", "c.enable"}));

  log.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  // The child's own flag is untouched, yet its component is disabled because activity depends on
  // the parents as well.
  EXPECT_EQ(log, (std::vector<std::string>{"p.disable", "c.disable"}));

  log.clear();
  child->SetActive(false);  // no change in hierarchy: already inactive through the parent
  parent->SetActive(true);
  // c stays silent since its own flag is now off, and p gets no second Awake.
  EXPECT_EQ(log, (std::vector<std::string>{"p.enable"}));
  EXPECT_FALSE(child->activeInHierarchy());

  log.clear();
  child->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.enable"}));
}

TEST(SceneGraph, AwakeWaitsForFirstActivationAndStartForFirstUpdate) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  auto detached = MakeNode("d");
  detached->SetActive(false);
  detached->AddComponent<HookLog>(&log);
  EXPECT_TRUE(log.empty()) << "nothing runs outside a scene";
  Node* d = scene.root()->AddChild(std::move(detached));
  EXPECT_TRUE(log.empty()) << "an inactive node does not awake";
  d->SetActive(true);
  scene.RunUpdate();
  scene.RunUpdate();
  // Two updates, one Start: it runs once, ahead of the first Update.
  EXPECT_EQ(log, (std::vector<std::string>{"d.awake", "d.enable", "d.start", "d.update", "d.update"}));
}

TEST(SceneGraph, DisabledComponentSkipsUpdateButAwakes) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* n = scene.root()->CreateChild("n");
  auto* c = n->AddComponent<HookLog>(&log);
  c->SetEnabled(false);
  log.clear();
  scene.RunUpdate();
  EXPECT_TRUE(log.empty());
  c->SetEnabled(true);
  scene.RunUpdate();
  // Start was still pending, as no update had run while the component was enabled.
  EXPECT_EQ(log, (std::vector<std::string>{"n.enable", "n.start", "n.update"}));
}

TEST(SceneGraph, DestroyInsideAHookIsDeferredToTheEndOfTheFrame) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* a = scene.root()->CreateChild("a");
  Node* b = scene.root()->CreateChild("b");
  Node* bChild = b->CreateChild("bc");
  auto* ca = a->AddComponent<HookLog>(&log);
  b->AddComponent<HookLog>(&log);
  bChild->AddComponent<HookLog>(&log);
  // The handle turns false once the node is gone, which lets the test ask about b without touching
  // a dangling pointer.
  engine::Handle<Node> bHandle(b);
  scene.RunUpdate();  // everything starts
  // a destroys b (which updates after it) and itself during the update pass.
  ca->onUpdate = [&](HookLog& self) {
    b->Destroy();
    self.node()->Destroy();
  };
  log.clear();
  scene.RunUpdate();
  EXPECT_TRUE(bHandle) << "still alive until the frame ends";
  EXPECT_EQ(scene.root()->childCount(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update"})) << "b, marked for destruction, no longer updates";
  log.clear();
  // The order follows the Destroy calls, b before a, and not the order of the siblings.
  scene.FlushDestroyed();
  EXPECT_FALSE(bHandle);
  EXPECT_EQ(scene.root()->childCount(), 0u);
  // Each destroyed subtree hears every OnDisable, parent first, then every OnDestroy.
  EXPECT_EQ(log, (std::vector<std::string>{"b.disable", "bc.disable", "b.destroy", "bc.destroy", "a.disable",
                                           "a.destroy"}));
}

TEST(SceneGraph, DestructionRequestedByADestroyHookAlsoCompletes) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* a = scene.root()->CreateChild("a");
  Node* b = scene.root()->CreateChild("b");
  auto* ca = a->AddComponent<HookLog>(&log);
  b->AddComponent<HookLog>(&log);
  // Marks b while the flush is already working on a, so one FlushDestroyed has to pick up requests
  // that arrive during its own run.
  ca->onDisable = [&](HookLog&) { b->Destroy(); };
  engine::Handle<Node> bHandle(b);
  a->Destroy();
  scene.FlushDestroyed();
  EXPECT_FALSE(bHandle);
  EXPECT_EQ(scene.root()->childCount(), 0u);
}

TEST(SceneGraph, ComponentsAddedDuringUpdateStartNextFrame) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* a = scene.root()->CreateChild("a");
  auto* ca = a->AddComponent<HookLog>(&log);
  bool added = false;
  ca->onUpdate = [&](HookLog& self) {
    if (added) return;
    added = true;
    self.node()->CreateChild("late")->AddComponent<HookLog>(&log);
  };
  log.clear();
  scene.RunUpdate();
  // Awake and OnEnable run inside a's Update call, right after its entry; Start is left for the
  // next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "late.awake", "late.enable"}));
  log.clear();
  scene.RunUpdate();
  // Pending Starts come before the frame's updates, so late.start precedes a.update although late
  // updates after a.
  EXPECT_EQ(log, (std::vector<std::string>{"late.start", "a.update", "late.update"}));
}

TEST(SceneGraph, GetOrAddComponentAddsOnce) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  Scene scene;
  Node* n = scene.root()->CreateChild("n");
  struct Marker : Component {};
  auto* first = n->GetOrAddComponent<Marker>();
  auto* second = n->GetOrAddComponent<Marker>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(n->components().size(), 1u);
  first->Destroy();
  EXPECT_EQ(n->GetComponent<Marker>(), nullptr) << "a component being destroyed is not found";
  scene.FlushDestroyed();
  EXPECT_EQ(n->components().size(), 0u);
}

TEST(SceneGraph, SceneTeardownRunsDestroyHooks) {
  std::vector<std::string> log;
  {
    Scene scene;
    scene.root()->CreateChild("n")->AddComponent<HookLog>(&log);
    // Leaves just the hooks run by the scene's destructor at the closing brace.
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"n.disable", "n.destroy"}));
}

}  // namespace
