#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

constexpr float kMetersPerUnit = 1.0f / PhysicsWorld::kUnitsPerMeter;
// Box2D gives polygons a skin of b2_polygonRadius; the box is shrunk by it so that the skin's
// edge, where overlap is detected, lies on the node's rectangle.
constexpr float kSkin = b2_polygonRadius;
// Smallest half extent kept, so that a node of zero size still makes a valid polygon.
constexpr float kMinHalfExtent = 0.005f;

// The box a node's rectangle makes in the world, in Box2D units.
struct Geometry {
  b2Vec2 center{0, 0};
  float angle = 0;  // radians
  b2Vec2 half{0, 0};

  static Geometry Of(const Node& node) {
    const Rect r = node.rect();
    const Vec2 center = node.TransformPoint(r.center());
    const Vec2 scale = node.lossyScale();
    Geometry g;
    g.center = {center.x * kMetersPerUnit, center.y * kMetersPerUnit};
    g.angle = node.worldRotation() * std::numbers::pi_v<float> / 180.0f;
    g.half = {std::max(kMinHalfExtent, std::abs(r.width * scale.x) * 0.5f * kMetersPerUnit - kSkin),
              std::max(kMinHalfExtent, std::abs(r.height * scale.y) * 0.5f * kMetersPerUnit - kSkin)};
    return g;
  }
  bool SameShape(const Geometry& o) const { return half.x == o.half.x && half.y == o.half.y; }
  bool SamePlace(const Geometry& o) const {
    return center.x == o.center.x && center.y == o.center.y && angle == o.angle;
  }
};

struct ContactEvent {
  Handle<BoxCollider2D> receiver;
  std::uint64_t registration;
  Handle<Node> other;
  bool begin;
};

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
  // One collider's stay in the world. Its address is the fixture's user data, so it must not
  // move while the body exists: entries are held by unique_ptr.
  struct Entry {
    Handle<BoxCollider2D> collider;
    BoxCollider2D* raw = nullptr;  // the key; valid while the entry exists
    std::uint64_t registration = 0;
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    Geometry geometry;
  };

  b2World world{b2Vec2(0, 0)};
  std::unordered_map<BoxCollider2D*, std::unique_ptr<Entry>> entries;
  std::vector<Entry*> order;  // entries in the order colliders joined, for a stable step
  std::vector<ContactEvent> pending;
  std::uint64_t nextRegistration = 1;

  Impl() { world.SetContactListener(this); }

  static Entry* EntryOf(b2Fixture* f) { return reinterpret_cast<Entry*>(f->GetUserData().pointer); }

  void Queue(b2Contact* contact, bool begin) {
    Entry* a = EntryOf(contact->GetFixtureA());
    Entry* b = EntryOf(contact->GetFixtureB());
    if (!a || !b) return;
    Node* nodeA = a->raw->node();
    Node* nodeB = b->raw->node();
    pending.push_back({a->collider, a->registration, Handle<Node>(nodeB), begin});
    pending.push_back({b->collider, b->registration, Handle<Node>(nodeA), begin});
  }
  // Called inside Step and inside DestroyBody; only queues, the world may be locked.
  void BeginContact(b2Contact* contact) override { Queue(contact, true); }
  void EndContact(b2Contact* contact) override { Queue(contact, false); }

  b2Filter FilterOf(const BoxCollider2D& c) const {
    b2Filter filter;
    filter.categoryBits = static_cast<std::uint16_t>(1u << c.layer());
    filter.maskBits = c.mask();
    return filter;
  }

  void MakeFixture(Entry& e) {
    b2PolygonShape box;
    box.SetAsBox(e.geometry.half.x, e.geometry.half.y);
    b2FixtureDef def;
    def.shape = &box;
    def.isSensor = true;
    def.density = 1;
    def.filter = FilterOf(*e.raw);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    e.fixture = e.body->CreateFixture(&def);
  }

  void Sync(Entry& e) {
    const Geometry now = Geometry::Of(*e.raw->node());
    bool changed = false;
    if (!now.SameShape(e.geometry)) {
      // Resized in place: a new fixture would end and begin again every contact it has, and a
      // piece that grows while it touches another must not be heard letting go.
      static_cast<b2PolygonShape*>(e.fixture->GetShape())->SetAsBox(now.half.x, now.half.y);
      e.body->ResetMassData();
      e.geometry.half = now.half;
      changed = true;
    }
    if (e.raw->filterChanged_) {
      e.fixture->SetFilterData(FilterOf(*e.raw));
      e.raw->filterChanged_ = false;
      changed = true;
    }
    // SetTransform also refreshes the broad phase from the shape and makes the next step look
    // for new pairs, which a changed shape or filter needs as much as a move does (Box2D's own
    // refiltering does not ask for that search).
    if (changed || !now.SamePlace(e.geometry)) {
      e.geometry.center = now.center;
      e.geometry.angle = now.angle;
      e.body->SetTransform(now.center, now.angle);
    }
  }

  void Destroy(Entry& e) {
    world.DestroyBody(e.body);  // reports EndContact for every pair it was touching
    e.body = nullptr;
    e.fixture = nullptr;
    e.raw->world_ = nullptr;
    e.raw->registration_ = 0;
    std::erase(order, &e);
    entries.erase(e.raw);  // last: frees `e`
  }
};

PhysicsWorld::PhysicsWorld(EngineContext& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  hook_ = engine_.loop().Add(FrameStage::kFixedUpdate, [this] { Step(engine_.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
  engine_.loop().Remove(hook_);
  // Colliders still here belong to nodes kept outside the scene; they must not reach back.
  for (auto& [collider, entry] : impl_->entries) {
    if (BoxCollider2D* c = entry->collider.Get()) {
      c->world_ = nullptr;
      c->registration_ = 0;
    }
  }
}

void PhysicsWorld::Add(BoxCollider2D& collider) {
  if (collider.world_) return;
  auto entry = std::make_unique<Impl::Entry>();
  entry->collider = Handle<BoxCollider2D>(&collider);
  entry->raw = &collider;
  entry->registration = impl_->nextRegistration++;
  entry->geometry = Geometry::Of(*collider.node());
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.gravityScale = 0;
  // A resting body would fall asleep, and two sleeping bodies are never re-tested: a piece
  // moved by SetTransform would then neither begin nor end its contacts.
  def.allowSleep = false;
  def.position = entry->geometry.center;
  def.angle = entry->geometry.angle;
  entry->body = impl_->world.CreateBody(&def);
  impl_->MakeFixture(*entry);
  collider.filterChanged_ = false;
  collider.world_ = this;
  collider.registration_ = entry->registration;
  impl_->order.push_back(entry.get());
  impl_->entries.emplace(&collider, std::move(entry));
}

void PhysicsWorld::Remove(BoxCollider2D& collider) {
  auto it = impl_->entries.find(&collider);
  if (it != impl_->entries.end()) impl_->Destroy(*it->second);
}

void PhysicsWorld::Step(float seconds) {
  // A node waiting for end-of-frame destruction leaves the world now, so it neither starts
  // contacts in the steps left in this frame nor hears of any.
  std::vector<Impl::Entry*> leaving;
  for (Impl::Entry* e : impl_->order) {
    Node* node = e->raw->node();
    if (node == nullptr || node->IsDestroying() || e->raw->IsDestroying()) leaving.push_back(e);
  }
  for (Impl::Entry* e : leaving) impl_->Destroy(*e);
  for (Impl::Entry* e : impl_->order) impl_->Sync(*e);

  impl_->world.Step(seconds, 8, 3);

  // Handlers may change colliders, which queues more events: those wait for the next step.
  std::vector<ContactEvent> events;
  events.swap(impl_->pending);
  std::vector<Handle<Component>> receivers;
  for (const ContactEvent& ev : events) {
    BoxCollider2D* self = ev.receiver.Get();
    if (!self || self->registration_ != ev.registration || !self->IsActiveAndEnabled()) continue;
    Node* other = ev.other.Get();
    if (ev.begin && (!other || other->IsDestroying())) continue;
    receivers.clear();
    for (const auto& c : self->node()->components()) receivers.emplace_back(c.get());
    for (const auto& handle : receivers) {
      Component* c = handle.Get();
      auto* receiver = dynamic_cast<ContactReceiver*>(c);
      if (!receiver || !c->IsActiveAndEnabled()) continue;
      if (ev.begin) {
        receiver->OnContactBegin(*other);
      } else {
        receiver->OnContactEnd(ev.other.Get());
      }
    }
  }
}

std::size_t PhysicsWorld::ColliderCount() const { return impl_->entries.size(); }

std::size_t PhysicsWorld::TouchingPairCount() const {
  std::size_t n = 0;
  for (b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext()) {
    if (c->IsTouching()) ++n;
  }
  return n;
}

}  // namespace engine
