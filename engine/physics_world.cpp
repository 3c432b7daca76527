// Physics on Bullet: the world, its bodies and colliders, the step, contact events and queries.
//
// Sections:
//   1. Native records (what each component keeps on the Bullet side) and conversions
//   2. Shapes
//   3. The world: pair filter, registration, pending changes
//   4. The step: poses in, drag, Bullet, poses out
//   5. Contacts: one record per collider pair, enter / stay / exit, delivery
//   6. Queries: ray casts, layers, gravity
//   7. Component methods (Rigidbody, Collider and shapes)
//   8. Native access for the vehicle package
//
// Every Bullet object carries a typed pointer back to its owner: the user pointer of a collider's own
// object and of each compound child shape is its Collider*; a compound body's user pointer is its
// first child's Collider* (user index kCompoundBody tells the two apart).
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_native.h"

namespace ks {

// =============================================================================================
// 1. Native records and conversions
// =============================================================================================

namespace {

// Stored as the Bullet object's user index. A body without colliders also carries this value,
// together with a null user pointer, so a reader has to test the pointer as well as the index.
constexpr int kSingleCollider = 0;
constexpr int kCompoundBody = 1;
// A contact counts as touching up to this gap: resting contacts hover around zero and must not
// flicker out and in again. Triggers want a real overlap.
constexpr float kContactSlop = 0.01f;
// Bullet keeps manifold points while there is still a small positive gap. With zero here a trigger
// point at distance 0.005 is ignored, while the same gap between two solids counts as touching.
constexpr float kTriggerSlop = 0.0f;
// Ray lengths are clamped to this, so a caller may pass infinity as the distance and the end point
// of the segment stays finite.
constexpr float kMaxRayLength = 1.0e5f;

inline btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 to_vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
// The two libraries order quaternions differently: Bullet's constructor takes x, y, z, w and glm's
// takes w first. Convert through this pair of helpers, because passing components straight across
// gives a valid but wrong rotation.
inline btQuaternion to_bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
// Normalizes the rotation first. Bullet turns the quaternion into a rotation matrix and expects
// that matrix to be free of scale.
inline btTransform make_transform(Vec3 p, Quat q) { return btTransform(to_bt(glm::normalize(q)), to_bt(p)); }

// Used on scales and box sizes, so a mirrored object with scale (-1, 2, 1) gets the same collision
// shape as one with (1, 2, 1).
inline Vec3 abs3(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

}  // namespace

namespace detail {

// The Bullet side of one collider. `mode` says how it is in the world now: with its own `object`
// (Static, Trigger), as a child shape in the compound of `body` (Child), or not at all (None).
// reconcile compares this with what the component asks for and changes it when they differ; detach
// brings it back to None.
struct ColliderNative {
  enum class Mode : uint8_t { None, Static, Trigger, Child };
  Mode mode = Mode::None;
  // Given out once per registration, counting up from 1. Pair records are ordered and keyed by it,
  // so a collider that is forgotten and registered again cannot be matched with its old contacts.
  uint32_t serial = 0;
  // The Bullet object or compound holds a plain pointer to this shape. A replaced shape therefore
  // goes to retired_shapes and is not freed on the spot.
  std::unique_ptr<btCollisionShape> shape;
  // The triangles behind a non-convex mesh shape. Bullet's triangle mesh shape refers to this data
  // without copying it, so both have to be kept and retired together.
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionObject> object;  // Static: a btRigidBody of mass 0; Trigger: a btCollisionObject
  Rigidbody* body = nullptr;                  // the rigid body that moves it (Child, or Trigger on a body)
  // Position in the body's compound, written by rebuild_body and used by bounds to find the child
  // transform. It is -1 when the collider is not a child.
  int child_index = -1;
  // The object's placement version when this collider was last placed. UINT32_MAX serves as "not
  // placed yet" and makes sync_in place the collider again.
  uint32_t seen_version = UINT32_MAX;
  Vec3 built_scale{0.0f};
  // Whether a mesh was built as a hull (for a dynamic body) or as triangles. When a body changes
  // between kinematic and dynamic this no longer matches, which makes reconcile build the shape
  // again.
  bool built_convex = false;
  bool shape_dirty = true;
  bool listed = false;  // in the world's dirty list
  bool registered = false;
};

// The Bullet side of one rigid body. `body` is created at registration and outlives removals from
// the world, so velocities set before the first step, or held while the component is disabled, are
// kept. The compound is rebuilt from `children` each time rebuild_body runs.
struct BodyNative {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  // A small sphere that stands in as the shape while the body has no colliders, since a Bullet
  // body needs one. With no children the user pointer is null, and should_pair then refuses every
  // pair, so the sphere touches nothing.
  std::unique_ptr<btSphereShape> placeholder;
  std::vector<Collider*> children;
  std::vector<btActionInterface*> actions;  // in the Bullet world with the body
  // Placement version of the object at the last exchange of poses. A different value means the
  // game moved the object in the meantime. Code here that writes the object's pose must store the
  // new version afterwards, or the next step takes its own write for a teleport.
  uint32_t seen_version = UINT32_MAX;
  bool in_world = false;
  bool rebuild = true;  // compound or body kind changed: remove, rebuild, add again
  bool listed = false;
  bool registered = false;
  // Set by move_position and move_rotation and used up by the next step: sync_in clears both flags
  // for a dynamic body, write_back for a kinematic one. Position and rotation are separate, so one
  // can be asked for while the other keeps its current value.
  bool has_move_position = false;
  bool has_move_rotation = false;
  Vec3 move_position{0.0f};
  Quat move_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One touching pair of colliders in one step. The two sides are in serial order, so a pair gets
// the same key whichever way round Bullet reports it: serials 7 and 3 give a = 3, b = 7 and the
// key (3 << 32) | 7.
struct PairRecord {
  uint64_t key;
  Collider* a;  // lower serial
  Collider* b;
  bool trigger;
  // Set when a collider is forgotten during dispatch. The pointers in the record must not be
  // followed after that, which is why dispatch tests it again between the two deliveries of a
  // pair.
  bool dead;
  Vec3 point;
  Vec3 normal;  // towards a
  float impulse;
  Vec3 relative_velocity;  // a minus b
};

struct WorldNative;

// What the pair rules need to know about one side.
struct SideInfo {
  Rigidbody* rb = nullptr;
  int layer = 0;
  bool trigger = false;
  bool dynamic = false;
};

// Once installed, this callback replaces Bullet's own group and mask test, so should_pair alone
// decides which broadphase pairs exist. Bullet asks when a pair forms and not again later, so a
// change of the rules needs refilter.
struct PairFilter : btOverlapFilterCallback {
  WorldNative* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldNative {
  explicit WorldNative(PhysicsWorld& o);
  ~WorldNative();

  PhysicsWorld& owner;
  // Order matters for these members: the dispatcher takes a pointer to the config, and the world
  // takes pointers to the dispatcher, broadphase, solver and config. Each must be declared after
  // what it uses, so that it is built later and destroyed earlier.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  // Bit b of layer_masks[a] is set when layers a and b collide. set_layer_collision writes both
  // directions, so a lookup gives the same answer in either order.
  uint32_t layer_masks[kLayerCount];

  std::vector<Collider*> colliders;   // registered with this world
  std::vector<Rigidbody*> bodies;     // registered with this world
  std::vector<Collider*> following;   // colliders with their own Bullet object (static, trigger)
  std::vector<Rigidbody*> live_bodies;  // bodies in the Bullet world
  // The queues of pending changes. The `listed` flag of a native record keeps a component from
  // being queued twice, and forget writes nullptr over an entry instead of erasing it, so indices
  // stay valid for a loop that is walking the list.
  std::vector<Collider*> dirty_colliders;
  std::vector<Rigidbody*> dirty_bodies;
  // A shared buffer for short walks. mark_subtree_colliders and forget(Rigidbody&) both overwrite
  // it, so its contents must not be relied on across a call to either.
  std::vector<Collider*> scratch;
  // Sorted by key. pairs_prev holds the pairs of the last finished step and pairs_cur those being
  // collected; dispatch compares the two and then swaps them.
  std::vector<PairRecord> pairs_prev, pairs_cur, exits;
  // Shapes replaced while a compound or a pair may still point at them; dropped after the changes.
  std::vector<std::unique_ptr<btCollisionShape>> retired_shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> retired_meshes;
  uint32_t next_serial = 1;
  // True while callbacks run. apply_pending then does nothing and purge_pairs marks records
  // instead of erasing them, because the lists and the native objects are in use.
  bool dispatching = false;
  bool stepping = false;
  // Set when the layer rules change and taken by the next apply_pending. Several rule changes in a
  // row then cost one refilter.
  bool refilter_all = false;
  bool warned_dispatch_flush = false;

  // registration
  void register_collider(Collider& c);
  void register_body(Rigidbody& rb);
  void mark(Collider& c);
  void mark(Rigidbody& rb);
  void mark_subtree_colliders(GameObject& root);
  void forget(Collider& c);
  void forget(Rigidbody& rb);

  // pending changes
  void apply_pending();
  void reconcile(Collider& c);
  void rebuild_body(Rigidbody& rb);
  void remove_body(Rigidbody& rb);
  void detach(Collider& c);
  void purge_pairs(const Collider& c);
  Rigidbody* find_body_for(const Collider& c) const;
  void refilter();

  // the step
  void step(float dt);
  void sync_in(float dt);
  void write_back();
  void collect();
  void dispatch();
  void wake_region(const btVector3& mn, const btVector3& mx);

  // helpers (the static ones reach the components' private parts for code outside this struct)
  static ColliderNative* nat(const Collider& c) { return c.m_native.get(); }
  static BodyNative* nat(const Rigidbody& rb) { return rb.m_native.get(); }
  static PhysicsWorld* world_of(const Rigidbody& rb) { return rb.m_world; }
  static Rigidbody* body_of(const Collider& c) { return c.m_native ? c.m_native->body : nullptr; }
  static SideInfo side_of(const btCollisionObject& o, const Collider& c);
  bool should_pair(const btCollisionObject& o0, const btCollisionObject& o1) const;
  bool layers_collide(int a, int b) const {
    // A layer outside the table collides with everything. This test also keeps the array index and
    // the shift below within range.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (layer_masks[a] >> b) & 1u;
  }
  btTransform collider_world_transform(const Collider& c) const;
  bool build_shape(Collider& c, bool convex);
  void apply_body_props(Rigidbody& rb);
};

}  // namespace detail

using detail::BodyNative;
using detail::ColliderNative;
using detail::PairRecord;
using detail::WorldNative;

namespace {

// In order of creation, with the newest last, which is the one PhysicsWorld::current returns. As a
// function-local static the list is built on first use, so it exists even for a world made during
// static initialization.
std::vector<PhysicsWorld*>& live_worlds() {
  static std::vector<PhysicsWorld*> worlds;
  return worlds;
}

// Turns a Bullet object and a child index into a collider. Contact points may give an index that
// is not a child of this compound, so the index is checked against the range and the first child
// is the fallback. The result is nullptr for a body that has no colliders.
Collider* collider_from(const btCollisionObject& o, int child_index) {
  auto* first = static_cast<Collider*>(o.getUserPointer());
  if (o.getUserIndex() != kCompoundBody || !first) return first;
  const auto* cs = static_cast<const btCompoundShape*>(o.getCollisionShape());
  if (child_index >= 0 && child_index < cs->getNumChildShapes())
    if (auto* c = static_cast<Collider*>(cs->getChildShape(child_index)->getUserPointer())) return c;
  return first;
}

}  // namespace

// =============================================================================================
// 2. Shapes
// =============================================================================================

namespace detail {

// Builds a shape from the component's settings and the object's world scale, then swaps it in. The
// scale is baked into the dimensions, so a later change of scale needs a new shape. On failure it
// returns false and leaves the old shape and flags as they were. `convex` matters for meshes
// alone.
bool WorldNative::build_shape(Collider& c, bool convex) {
  ColliderNative& n = *c.m_native;
  const Vec3 scale = abs3(c.object().lossy_scale());
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  switch (c.kind()) {
    case ShapeKind::Box: {
      // Half extents are kept at 1e-4 or more so that a flat box still has volume. A size of (2,
      // 0.02, 4) at scale 1 gives (1, 0.01, 2), and the margin below becomes min(0.04, 0.005) =
      // 0.005.
      const Vec3 half = glm::max(abs3(static_cast<BoxCollider&>(c).size()) * scale * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin box (a stop line) needs a thin margin.
      const float min_half = std::min(half.x, std::min(half.y, half.z));
      box->setMargin(std::min(0.04f, 0.5f * min_half));
      shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
      // becomes 1, which encloses the scaled object.
      const float s = std::max(scale.x, std::max(scale.y, scale.z));
      shape = std::make_unique<btSphereShape>(std::max(1e-4f, static_cast<SphereCollider&>(c).radius() * s));
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = std::clamp(cap.axis(), 0, 2);
      // The radius follows the larger scale of the two axes across the capsule, and the height
      // follows the scale along it.
      const float across = axis == 0 ? std::max(scale.y, scale.z)
                                     : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
      const float r = std::max(1e-4f, cap.radius() * across);
      // The component's height includes both round ends, while Bullet wants the length of the
      // straight part. Height 2 with radius 0.5 gives 2 - 1 = 1; a height below twice the radius
      // gives 0, which is a sphere.
      const float cyl = std::max(0.0f, cap.height() * scale[axis] - 2.0f * r);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1)
        shape = std::make_unique<btCapsuleShape>(r, cyl);
      else
        shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
    case ShapeKind::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      const auto& v = m.vertices();
      const auto& idx = m.indices();
      // A mesh on a dynamic body becomes the convex hull of its vertices, because Bullet's
      // triangle mesh shape is meant for things that are not simulated. Holes and hollows are
      // filled in that case, and the indices are not used.
      if (convex) {
        if (v.empty()) break;
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update that would otherwise run for each point; the
        // single recalcLocalAabb after the loop makes up for it and must stay.
        for (const Vec3& p : v) hull->addPoint(to_bt(p * scale), false);
        hull->recalcLocalAabb();
        shape = std::move(hull);
      } else {
        mesh = std::make_unique<btTriangleMesh>(true, false);
        const int nv = int(v.size());
        // Indices are read in threes and an incomplete last group is dropped. A triangle that
        // names a vertex outside the list is skipped, and the rest of the mesh is still used.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          const int i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
          if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;
          mesh->addTriangle(to_bt(v[size_t(i0)] * scale), to_bt(v[size_t(i1)] * scale),
                            to_bt(v[size_t(i2)] * scale), false);
        }
        // Checked before the shape is made, since there is nothing to build its tree from without
        // triangles. Leaving `shape` empty leads to the warning and the false return below.
        if (mesh->getNumTriangles() == 0) {
          mesh.reset();
          break;
        }
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      }
      break;
    }
  }
  if (!shape) {
    log_warning("collider on '{}' has no usable shape (a mesh without triangles?): it is left out",
                c.object().name());
    return false;
  }
  // Set on the shape itself so that collider_from can go from a compound child back to its own
  // collider.
  shape->setUserPointer(&c);
  // The old shape may still be referenced by a compound that is rebuilt later in apply_pending, or
  // by the Bullet object until it is given the new one. It is parked here until the end of the
  // next apply_pending.
  if (n.shape) retired_shapes.push_back(std::move(n.shape));
  if (n.mesh) retired_meshes.push_back(std::move(n.mesh));
  n.shape = std::move(shape);
  n.mesh = std::move(mesh);
  n.built_scale = scale;
  n.built_convex = convex;
  n.shape_dirty = false;
  return true;
}

// The pose of a collider that has its own Bullet object. The centre is scaled and rotated with the
// object: centre (0, 1, 0) at scale 2 lies 2 units along the object's own up axis. Scale is left
// out of the transform because the shape already contains it.
btTransform WorldNative::collider_world_transform(const Collider& c) const {
  const GameObject& o = c.object();
  const Quat r = o.rotation();
  const Vec3 p = o.position() + r * (c.center() * o.lossy_scale());
  return make_transform(p, r);
}

// =============================================================================================
// 3. The world: pair filter, registration, pending changes
// =============================================================================================

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  return world->should_pair(*o0, *o1);
}

// Collects one side's facts for should_pair. A compound is judged by the layer of the body's
// object, not by the layers of its children, because the broadphase sees the whole body as one
// object. `dynamic` stays false for static colliders and triggers.
SideInfo WorldNative::side_of(const btCollisionObject& o, const Collider& c) {
  SideInfo s;
  if (o.getUserIndex() == kCompoundBody) {
    s.rb = c.m_native ? c.m_native->body : nullptr;
    s.layer = s.rb ? s.rb->object().layer() : c.object().layer();
    s.dynamic = s.rb && !s.rb->is_kinematic();
  } else {
    s.rb = c.m_native ? c.m_native->body : nullptr;
    s.layer = c.object().layer();
    s.trigger = c.is_trigger();
  }
  return s;
}

bool WorldNative::should_pair(const btCollisionObject& o0, const btCollisionObject& o1) const {
  const auto* c0 = static_cast<const Collider*>(o0.getUserPointer());
  const auto* c1 = static_cast<const Collider*>(o1.getUserPointer());
  // A null pointer means a body without colliders.
  if (!c0 || !c1) return false;
  const SideInfo s0 = side_of(o0, *c0), s1 = side_of(o1, *c1);
  // A trigger mounted on a body does not react to that same body, and two triggers on one body
  // ignore each other.
  if (s0.rb && s0.rb == s1.rb) return false;
  if (!layers_collide(s0.layer, s1.layer)) return false;
  // Events and contacts need a body on one side; solid contact needs a dynamic one.
  if (!s0.rb && !s1.rb) return false;
  // Example: a kinematic platform against a static wall has a body but nothing dynamic, so the
  // pair is refused. The same platform against a trigger is accepted.
  if (!s0.trigger && !s1.trigger && !s0.dynamic && !s1.dynamic) return false;
  return true;
}

WorldNative::WorldNative(PhysicsWorld& o) : owner(o) {
  // All bits set, so every layer collides with every other until set_layer_collision says
  // otherwise.
  for (auto& m : layer_masks) m = ~0u;
  filter.world = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Resting things are not re-bounded every step; we refresh what we move ourselves.
  world.setForceUpdateAllAabbs(false);
}

// Components may outlive the world. Clearing m_native and m_world in each of them turns their
// later calls and destructors into harmless no-ops here, since those test the pointers first.
WorldNative::~WorldNative() {
  // Bodies first: their compounds point at the colliders' shapes.
  for (Rigidbody* rb : bodies) {
    if (rb->m_native) {
      if (rb->m_native->in_world) world.removeRigidBody(rb->m_native->body.get());
      rb->m_native.reset();
    }
    rb->m_world = nullptr;
  }
  for (Collider* c : colliders) {
    if (c->m_native) {
      if (c->m_native->object) world.removeCollisionObject(c->m_native->object.get());
      c->m_native.reset();
    }
    c->m_world = nullptr;
  }
}

// Gives the collider its native record and serial on the first call and does nothing on later
// ones. The Bullet object is not made here; reconcile does that once changes are taken.
void WorldNative::register_collider(Collider& c) {
  if (!c.m_native) c.m_native = std::make_unique<ColliderNative>();
  if (!c.m_native->registered) {
    c.m_native->registered = true;
    c.m_native->serial = next_serial++;
    colliders.push_back(&c);
  }
}

void WorldNative::register_body(Rigidbody& rb) {
  if (!rb.m_native) rb.m_native = std::make_unique<BodyNative>();
  BodyNative& b = *rb.m_native;
  if (!b.registered) {
    b.registered = true;
    bodies.push_back(&rb);
  }
  if (!b.body) {
    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.placeholder.get(), btVector3(0, 0, 0));
    b.body = std::make_unique<btRigidBody>(info);
    // Drag is applied by sync_in with its own formula, so Bullet's damping stays off.
    b.body->setDamping(0, 0);
    b.body->setFriction(0.6f);
    b.body->setWorldTransform(make_transform(rb.object().position(), rb.object().rotation()));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  }
}

// Queues the collider for the next apply_pending. Setters can therefore be called many times, in
// any order, and the Bullet side is changed once with the final values.
void WorldNative::mark(Collider& c) {
  register_collider(c);
  if (c.m_native->listed) return;
  c.m_native->listed = true;
  dirty_colliders.push_back(&c);
}

void WorldNative::mark(Rigidbody& rb) {
  register_body(rb);
  if (rb.m_native->listed) return;
  rb.m_native->listed = true;
  dirty_bodies.push_back(&rb);
}

// Called when a body appears, leaves or changes kind, since each of these can change which body
// the colliders below belong to. Inactive children are asked for too; reconcile sorts out which
// ones are live.
void WorldNative::mark_subtree_colliders(GameObject& root) {
  scratch.clear();
  root.get_components_in_children(scratch, true);
  for (Collider* c : scratch)
    if (c->m_world == &owner) mark(*c);
}

// Drops the contact records of a collider that leaves. As its pairs are gone from pairs_prev, the
// next dispatch sees nothing to end, and no exit event is sent for them.
void WorldNative::purge_pairs(const Collider& c) {
  auto gone = [&](const PairRecord& r) { return r.a == &c || r.b == &c; };
  if (dispatching) {
    // The lists are being walked: mark, and let the end of the step drop them.
    for (auto* list : {&pairs_prev, &pairs_cur, &exits})
      for (auto& r : *list)
        if (gone(r)) r.dead = true;
  } else {
    std::erase_if(pairs_prev, gone);
    std::erase_if(pairs_cur, gone);
    std::erase_if(exits, gone);
  }
}

// Takes the collider out of the world in whichever mode it is, and leaves it in mode None with its
// shape kept. Contact records are not touched: a collider that is only changing mode can go on
// with its pairs, and callers that remove it for good call purge_pairs as well.
void WorldNative::detach(Collider& c) {
  ColliderNative& n = *c.m_native;
  switch (n.mode) {
    case ColliderNative::Mode::None:
      break;
    case ColliderNative::Mode::Static:
    case ColliderNative::Mode::Trigger: {
      btVector3 mn, mx;
      // The bounds have to be read before the object is destroyed. Bodies resting on a static
      // collider may be asleep, and without the wake-up after its removal they would go on hanging
      // in the air.
      n.object->getCollisionShape()->getAabb(n.object->getWorldTransform(), mn, mx);
      world.removeCollisionObject(n.object.get());
      n.object.reset();
      std::erase(following, &c);
      if (n.mode == ColliderNative::Mode::Static) wake_region(mn, mx);
      break;
    }
    case ColliderNative::Mode::Child:
      if (n.body && n.body->m_native) {
        std::erase(n.body->m_native->children, &c);
        // mark comes first because it makes sure the body has a native record, and the rebuild
        // flag is then set on it. The collider is still in the old compound until rebuild_body
        // runs.
        mark(*n.body);
        n.body->m_native->rebuild = true;
      }
      break;
  }
  n.mode = ColliderNative::Mode::None;
  n.body = nullptr;
  n.child_index = -1;
}

// For a component that is going away now, so it acts at once and does not wait for apply_pending.
// The queue entry is set to nullptr because a loop may be walking that list.
void WorldNative::forget(Collider& c) {
  if (!c.m_native) return;
  detach(c);
  purge_pairs(c);
  std::erase(colliders, &c);
  std::replace(dirty_colliders.begin(), dirty_colliders.end(), &c, static_cast<Collider*>(nullptr));
  c.m_native.reset();
  c.m_world = nullptr;
}

// Takes the body out of the Bullet world together with its actions, whose list is kept so that
// rebuild_body can add them again. Does nothing when the body is already out.
void WorldNative::remove_body(Rigidbody& rb) {
  BodyNative& b = *rb.m_native;
  if (b.in_world) {
    for (btActionInterface* a : b.actions) world.removeAction(a);
    world.removeRigidBody(b.body.get());
    b.in_world = false;
    std::erase(live_bodies, &rb);
  }
}

void WorldNative::forget(Rigidbody& rb) {
  if (!rb.m_native) return;
  remove_body(rb);
  BodyNative& b = *rb.m_native;
  // Its colliders stay behind as static ones (or join a body further up).
  for (Collider* c : b.children) {
    // Set directly instead of through detach, which would erase from the list being walked and
    // queue this body for a rebuild. Marking the collider lets reconcile find it a new place.
    c->m_native->mode = ColliderNative::Mode::None;
    c->m_native->body = nullptr;
    mark(*c);
  }
  b.children.clear();
  // Triggers riding on it leave at once: a callback later in this step must not reach the body.
  scratch.clear();
  // Collected first and detached afterwards, because detach erases from `following` and would
  // upset a loop over it.
  for (Collider* c : following)
    if (c->m_native->body == &rb) scratch.push_back(c);
  for (Collider* c : scratch) {
    detach(*c);
    mark(*c);
  }
  b.actions.clear();
  std::erase(bodies, &rb);
  std::replace(dirty_bodies.begin(), dirty_bodies.end(), &rb, static_cast<Rigidbody*>(nullptr));
  rb.m_native.reset();
  rb.m_world = nullptr;
}

// The nearest enabled body wins, starting at the collider's own object and going up through the
// parents. With a body on a car and another on its trailer below, the trailer's colliders go to
// the trailer's body.
Rigidbody* WorldNative::find_body_for(const Collider& c) const {
  for (const GameObject* o = &c.object(); o; o = o->parent()) {
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->m_world == &owner && rb->is_active_and_enabled())
        return rb;
  }
  return nullptr;
}

// Brings one collider's Bullet side in line with its component: it works out the wanted mode, body
// and shape, returns early when they already match, and otherwise detaches and builds again. It
// can run repeatedly on the same collider without harm.
void WorldNative::reconcile(Collider& c) {
  ColliderNative& n = *c.m_native;
  const bool live = c.is_active_and_enabled() && c.m_world == &owner;
  if (!live) {
    if (n.mode != ColliderNative::Mode::None) {
      detach(c);
      purge_pairs(c);
    }
    return;
  }
  Rigidbody* rb = find_body_for(c);
  // Being a trigger takes precedence: a trigger below a body keeps an object of its own and
  // follows the body by its pose, while a solid collider there becomes part of the compound.
  const auto mode = c.is_trigger() ? ColliderNative::Mode::Trigger
                                   : (rb ? ColliderNative::Mode::Child : ColliderNative::Mode::Static);
  const bool convex = mode == ColliderNative::Mode::Child && !rb->is_kinematic();
  const bool reshape = n.shape_dirty || !n.shape || n.built_convex != convex ||
                       n.built_scale != abs3(c.object().lossy_scale());
  // Nothing to rebuild. A static collider or trigger that merely moved is handled by sync_in
  // through its placement version, but a child has a fixed transform in the compound, so the body
  // must be rebuilt for it.
  if (!reshape && n.mode == mode && n.body == rb) {
    if (mode == ColliderNative::Mode::Child && rb->m_native) {
      rb->m_native->rebuild = true;  // its placement on the body may have changed
      mark(*rb);
    }
    return;
  }
  detach(c);
  // On failure the collider stays in mode None, out of the world. It is tried again the next time
  // it is marked, for example after set_mesh.
  if (reshape && !build_shape(c, convex)) return;
  n.mode = mode;
  n.body = rb;
  switch (mode) {
    case ColliderNative::Mode::Static: {
      // A body of mass 0 is static in Bullet. The static collider is a rigid body and not a plain
      // collision object so that it has friction and takes part in the contact solver.
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, n.shape.get(), btVector3(0, 0, 0));
      auto body = std::make_unique<btRigidBody>(info);
      body->setFriction(0.6f);
      body->setWorldTransform(collider_world_transform(c));
      body->setUserPointer(&c);
      body->setUserIndex(kSingleCollider);
      world.addRigidBody(body.get());
      n.object = std::move(body);
      break;
    }
    case ColliderNative::Mode::Trigger: {
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(n.shape.get());
      obj->setWorldTransform(collider_world_transform(c));
      obj->setUserPointer(&c);
      obj->setUserIndex(kSingleCollider);
      if (rb) {
        // Moves with its body every step: keep it awake so it is tested against resting things.
        obj->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        obj->setActivationState(DISABLE_DEACTIVATION);
      } else {
        // Bullet skips a pair when both sides are inactive. A trigger that stays put can be left
        // asleep, because a moving body that enters it is awake.
        obj->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        obj->setActivationState(ISLAND_SLEEPING);
      }
      world.addCollisionObject(obj.get());
      n.object = std::move(obj);
      break;
    }
    case ColliderNative::Mode::Child:
      rb->m_native->children.push_back(&c);
      rb->m_native->rebuild = true;
      mark(*rb);
      break;
    case ColliderNative::Mode::None:
      break;
  }
  if (n.object) {
    world.updateSingleAabb(n.object.get());
    following.push_back(&c);
    n.seen_version = c.object().placement_version();
    if (mode == ColliderNative::Mode::Static) {
      btVector3 mn, mx;
      n.object->getCollisionShape()->getAabb(n.object->getWorldTransform(), mn, mx);
      // A wall that appears against sleeping bodies has to wake them, or they would not respond to
      // it until something else did.
      wake_region(mn, mx);
    }
  }
}

// Copies the component's settings to the Bullet body. The inertia is computed from the current
// shape, so rebuild_body must set the shape before calling this.
void WorldNative::apply_body_props(Rigidbody& rb) {
  BodyNative& b = *rb.m_native;
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags();
  if (rb.is_kinematic()) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Mass 0 means infinite mass to the solver: the body pushes others and is not pushed back. The
    // component keeps its own mass for when it becomes dynamic again.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
    body.setMassProps(rb.mass(), inertia);
    // DISABLE_DEACTIVATION is sticky in Bullet: the plain setter does not leave it, so it has to
    // be forced. Otherwise a body that was once kinematic could not fall asleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  body.setDamping(0, 0);
  const int bf = body.getFlags();
  if (rb.use_gravity() && !rb.is_kinematic()) {
    body.setFlags(bf & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(world.getGravity());
  } else {
    // The flag is needed as well as the zero gravity, because adding a body to the world or
    // changing the world's gravity would otherwise write the world's value into it.
    body.setFlags(bf | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const Freeze f = rb.constraints();
  // Bullet multiplies the effect of forces and impulses by these factors per axis. Freezing
  // PositionY gives (1, 0, 1): the body can be pushed sideways but not up or down.
  body.setLinearFactor(btVector3(has_freeze(f, Freeze::PositionX) ? 0.0f : 1.0f,
                                 has_freeze(f, Freeze::PositionY) ? 0.0f : 1.0f,
                                 has_freeze(f, Freeze::PositionZ) ? 0.0f : 1.0f));
  body.setAngularFactor(btVector3(has_freeze(f, Freeze::RotationX) ? 0.0f : 1.0f,
                                  has_freeze(f, Freeze::RotationY) ? 0.0f : 1.0f,
                                  has_freeze(f, Freeze::RotationZ) ? 0.0f : 1.0f));
}

// Removes the body, builds its compound from `children`, and adds it again. Bullet chooses the
// broadphase group when a body is added, so a change between kinematic and dynamic takes effect
// only through this removal and return.
void WorldNative::rebuild_body(Rigidbody& rb) {
  BodyNative& b = *rb.m_native;
  const bool was_in = b.in_world;
  remove_body(rb);
  const GameObject& o = rb.object();
  const Vec3 bp = o.position();
  const Quat br = o.rotation();
  const Quat inv = glm::inverse(br);

  b.compound.reset();
  Collider* first = nullptr;
  if (!b.children.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
    int i = 0;
    for (Collider* c : b.children) {
      const GameObject& co = c->object();
      const Quat cr = co.rotation();
      const Vec3 cp = co.position() + cr * (c->center() * co.lossy_scale());
      // Child poses are stored relative to the body. With the body at (10, 0, 0), unrotated, and a
      // collider at (10, 1, 2), the child sits at (0, 1, 2). The body's origin is also its centre
      // of mass, as the compound is not shifted.
      b.compound->addChildShape(make_transform(inv * (cp - bp), inv * cr), c->m_native->shape.get());
      c->m_native->child_index = i++;
    }
    first = b.children.front();
    b.body->setCollisionShape(b.compound.get());
    b.body->setUserIndex(kCompoundBody);
  } else {
    b.body->setCollisionShape(b.placeholder.get());
    b.body->setUserIndex(kSingleCollider);
  }
  b.body->setUserPointer(first);
  // Otherwise Bullet's own pose is kept, so adding a collider to a moving body does not disturb
  // its motion.
  if (!was_in || o.placement_version() != b.seen_version) {  // new, or moved by the game meanwhile
    b.body->setWorldTransform(make_transform(bp, br));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  }
  apply_body_props(rb);
  world.addRigidBody(b.body.get());
  for (btActionInterface* a : b.actions) world.addAction(a);
  if (rb.is_kinematic()) b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.in_world = true;
  b.rebuild = false;
  b.seen_version = o.placement_version();
  live_bodies.push_back(&rb);
}

void WorldNative::refilter() {
  // Existing broadphase pairs are not filtered again: take every object out and put it back.
  btCollisionObjectArray& objs = world.getCollisionObjectArray();
  std::vector<btCollisionObject*> all(objs.size());
  for (int i = 0; i < objs.size(); ++i) all[size_t(i)] = objs[i];
  for (btCollisionObject* o : all) {
    if (auto* rb = btRigidBody::upcast(o)) {
      const int state = rb->getActivationState();
      world.removeRigidBody(rb);
      world.addRigidBody(rb);
      if (state == DISABLE_DEACTIVATION) rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      world.removeCollisionObject(o);
      world.addCollisionObject(o);
    }
  }
  refilter_all = false;
}

// Takes all queued changes to colliders and bodies. It runs before and after each step and before
// ray casts, so the Bullet world agrees with the components at those points. Inside a callback it
// returns at once, and the call at the end of the step does the work.
void WorldNative::apply_pending() {
  if (dispatching) return;
  if (refilter_all) refilter();
  // Bodies that left the world first, so their colliders fall back to static ones.
  for (size_t i = 0; i < dirty_bodies.size(); ++i) {
    Rigidbody* rb = dirty_bodies[i];
    if (!rb) continue;
    // A body that was disabled or moved out of this world. Its colliders must be freed before the
    // main loop, where reconcile looks for a body for each of them and may find one further up or
    // none.
    if (!(rb->is_active_and_enabled() && rb->m_world == &owner) && rb->m_native->in_world) {
      remove_body(*rb);
      for (Collider* c : rb->m_native->children) {
        c->m_native->mode = ColliderNative::Mode::None;
        c->m_native->body = nullptr;
        mark(*c);
      }
      rb->m_native->children.clear();
      rb->m_native->rebuild = true;
      mark_subtree_colliders(rb->object());
    }
  }
  // Colliders go first because reconcile edits the children lists and marks bodies; each body is
  // then rebuilt once, with its final children. The loop repeats in case either pass has queued
  // more work.
  while (!dirty_colliders.empty() || !dirty_bodies.empty()) {
    for (size_t i = 0; i < dirty_colliders.size(); ++i) {
      Collider* c = dirty_colliders[i];
      if (!c) continue;
      // Cleared before the work, so that a change made during it can queue the component again.
      c->m_native->listed = false;
      reconcile(*c);
    }
    dirty_colliders.clear();
    for (size_t i = 0; i < dirty_bodies.size(); ++i) {
      Rigidbody* rb = dirty_bodies[i];
      if (!rb) continue;
      rb->m_native->listed = false;
      const bool live = rb->is_active_and_enabled() && rb->m_world == &owner;
      if (live && (rb->m_native->rebuild || !rb->m_native->in_world)) rebuild_body(*rb);
    }
    dirty_bodies.clear();
  }
  // By now the compounds have been rebuilt and the objects hold their new shapes, so nothing
  // points at the old ones.
  retired_shapes.clear();
  retired_meshes.clear();
}

// =============================================================================================
// 4. The step
// =============================================================================================

void WorldNative::wake_region(const btVector3& mn, const btVector3& mx) {
  // Wakes each dynamic body whose broadphase bounds overlap the region. Static and kinematic
  // bodies are passed over. Returning true lets the search go on to the next object.
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } waker;
  // The padding catches bodies that rest on a surface with a small gap and do not quite overlap
  // its bounds.
  const btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(mn - pad, mx + pad, waker);
}

// Carries poses from the game to Bullet before the step. Placement versions tell what has moved,
// so things that stayed put cost one comparison. Drag is applied here too, as it has to act on the
// velocity before Bullet integrates it.
void WorldNative::sync_in(float dt) {
  for (Collider* c : following) {
    ColliderNative& n = *c->m_native;
    const GameObject& o = c->object();
    const uint32_t v = o.placement_version();
    if (v == n.seen_version) continue;
    n.seen_version = v;
    btCollisionObject& obj = *n.object;
    btVector3 old_min, old_max;
    // Anything not riding on a body: resting bodies around it must notice that it moved.
    const bool is_static = n.body == nullptr;
    // Read before the shape and pose change, because bodies must be woken both where the collider
    // was and where it is now: one group loses its support and the other is overlapped.
    if (is_static) obj.getCollisionShape()->getAabb(obj.getWorldTransform(), old_min, old_max);
    if (n.built_scale != abs3(o.lossy_scale())) {
      // A rescaled volume: new shape, and the pairs built on the old one are dropped.
      if (build_shape(*c, false)) {
        obj.setCollisionShape(n.shape.get());
        // The cached contact algorithms of these pairs were made for the old shape and hold its
        // contact points. Cleaning them makes Bullet create new ones.
        world.getPairCache()->cleanProxyFromPairs(obj.getBroadphaseHandle(), &dispatcher);
      }
    }
    obj.setWorldTransform(collider_world_transform(*c));
    if (!is_static) obj.setInterpolationWorldTransform(obj.getWorldTransform());
    // The world was told not to refresh the bounds of inactive objects, so an object moved by hand
    // keeps its old broadphase box until this call.
    world.updateSingleAabb(&obj);
    if (is_static) {
      btVector3 mn, mx;
      obj.getCollisionShape()->getAabb(obj.getWorldTransform(), mn, mx);
      wake_region(old_min, old_max);
      wake_region(mn, mx);
    }
  }
  for (Rigidbody* rb : live_bodies) {
    BodyNative& b = *rb->m_native;
    btRigidBody& body = *b.body;
    const GameObject& o = rb->object();
    const uint32_t v = o.placement_version();
    if (rb->is_kinematic()) {
      // A requested move wins over a change made through the object. The flags stay set here
      // because write_back still has to copy the pose to the object.
      if (b.has_move_position || b.has_move_rotation) {
        const btTransform& cur = body.getWorldTransform();
        const Vec3 p = b.has_move_position ? b.move_position : to_vec(cur.getOrigin());
        const Quat q = b.has_move_rotation ? b.move_rotation : to_quat(cur.getRotation());
        // The interpolation transform is deliberately left at the old pose. Bullet gets a
        // kinematic body's velocity from the difference between the two, and that velocity is what
        // carries or pushes the bodies it touches.
        body.setWorldTransform(make_transform(p, q));
      } else if (v != b.seen_version) {
        body.setWorldTransform(make_transform(o.position(), o.rotation()));
        b.seen_version = v;
      }
      continue;
    }
    if (v != b.seen_version || b.has_move_position || b.has_move_rotation) {
      // Moved by the game: teleport, keeping the velocity.
      Vec3 p = o.position();
      Quat q = o.rotation();
      if (b.has_move_position) p = b.move_position;
      if (b.has_move_rotation) q = b.move_rotation;
      body.setWorldTransform(make_transform(p, q));
      // Setting both transforms makes the jump invisible to Bullet, so no motion is read into it.
      body.setInterpolationWorldTransform(body.getWorldTransform());
      body.activate(true);
      b.seen_version = v;
      if (b.has_move_position || b.has_move_rotation) {
        b.has_move_position = b.has_move_rotation = false;
        rb->object().set_position_and_rotation(p, q);
        // Read again because the line above changed the object's placement. With the older version
        // the next step would teleport the body a second time.
        b.seen_version = rb->object().placement_version();
      }
    }
    if (!body.isActive()) continue;
    // Dividing by 1 + drag * dt cannot turn the velocity round, however large the drag. Drag 2 at
    // dt 0.02 gives 1 / 1.04, about 0.96 per step; drag 1000 gives 1 / 21, where 1 - drag * dt
    // would be -19.
    if (rb->drag() > 0.0f) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb->drag() * dt)));
    if (rb->angular_drag() > 0.0f)
      body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb->angular_drag() * dt)));
  }
}

// Carries poses from Bullet back to the objects after the step. A kinematic body is driven by the
// game, so its object is written only when a move was requested. Sleeping bodies are passed over,
// which leaves their placement versions unchanged.
void WorldNative::write_back() {
  for (Rigidbody* rb : live_bodies) {
    BodyNative& b = *rb->m_native;
    btRigidBody& body = *b.body;
    GameObject& o = rb->object();
    if (rb->is_kinematic()) {
      if (b.has_move_position || b.has_move_rotation) {
        const btTransform& t = body.getWorldTransform();
        o.set_position_and_rotation(to_vec(t.getOrigin()), to_quat(t.getRotation()));
        b.seen_version = o.placement_version();
        b.has_move_position = b.has_move_rotation = false;
      }
      continue;
    }
    if (!body.isActive()) continue;
    const btTransform& t = body.getWorldTransform();
    o.set_position_and_rotation(to_vec(t.getOrigin()), to_quat(t.getRotation()));
    b.seen_version = o.placement_version();
  }
}

// One fixed step. Poses are written back before the callbacks run, so a callback sees the objects
// where the step left them. The last apply_pending takes the changes those callbacks asked for.
void WorldNative::step(float dt) {
  apply_pending();
  sync_in(dt);
  stepping = true;
  // Zero sub-steps makes Bullet advance once by exactly dt, without its own clock or
  // interpolation. The engine's fixed step already provides the even time steps.
  world.stepSimulation(dt, 0, dt);
  stepping = false;
  write_back();
  collect();
  dispatch();
  apply_pending();
}

// =============================================================================================
// 5. Contacts
// =============================================================================================

void WorldNative::collect() {
  pairs_cur.clear();
  const int nm = dispatcher.getNumManifolds();
  for (int i = 0; i < nm; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject& o0 = *m->getBody0();
    const btCollisionObject& o1 = *m->getBody1();
    // Triggers are the objects made with the no-contact-response flag, so one such side makes the
    // whole pair a trigger pair.
    const bool trigger = !o0.hasContactResponse() || !o1.hasContactResponse();
    const float slop = trigger ? kTriggerSlop : kContactSlop;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > slop) continue;
      Collider* c0 = collider_from(o0, p.m_index0);
      Collider* c1 = collider_from(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->m_native || !c1->m_native) continue;
      const bool swap = c0->m_native->serial > c1->m_native->serial;
      PairRecord r;
      r.a = swap ? c1 : c0;
      r.b = swap ? c0 : c1;
      r.key = (uint64_t(r.a->m_native->serial) << 32) | r.b->m_native->serial;
      r.trigger = trigger;
      r.dead = false;
      r.point = to_vec(p.getPositionWorldOnB());
      // Bullet's normal points towards body 0. If the sides are swapped, body 0 is b, so the sign
      // is turned to keep the normal pointing towards a.
      const Vec3 n = to_vec(p.m_normalWorldOnB);  // from body1 towards body0
      r.normal = swap ? -n : n;
      r.impulse = p.getAppliedImpulse();
      Vec3 rel(0.0f);
      if (!trigger) {
        const auto* b0 = btRigidBody::upcast(&o0);
        const auto* b1 = btRigidBody::upcast(&o1);
        btVector3 v0(0, 0, 0), v1(0, 0, 0);
        // The velocity at the contact point, including spin, so a spinning body that is not
        // travelling still has a speed here. A static side has velocity zero.
        if (b0) v0 = b0->getVelocityInLocalPoint(p.getPositionWorldOnA() - b0->getCenterOfMassPosition());
        if (b1) v1 = b1->getVelocityInLocalPoint(p.getPositionWorldOnB() - b1->getCenterOfMassPosition());
        rel = to_vec(v0 - v1);
        if (swap) rel = -rel;
      }
      r.relative_velocity = rel;
      pairs_cur.push_back(r);
    }
  }
  // Sorting brings equal keys together for the merge below and gives dispatch the order it relies
  // on.
  std::sort(pairs_cur.begin(), pairs_cur.end(), [](const PairRecord& x, const PairRecord& y) {
    return x.key < y.key;
  });
  // One record per pair: Bullet reports a pair once per contact point and per manifold.
  size_t w = 0;
  for (size_t i = 0; i < pairs_cur.size(); ++i) {
    // Impulses add up over the points of a pair: two points with 3 and 5 give 8. Point, normal and
    // relative velocity are those of the record that came first in the sort.
    if (w > 0 && pairs_cur[w - 1].key == pairs_cur[i].key) {
      pairs_cur[w - 1].impulse += pairs_cur[i].impulse;
      continue;
    }
    pairs_cur[w++] = pairs_cur[i];
  }
  pairs_cur.resize(w);
}

namespace {

enum class Phase { Enter, Stay, Exit };

// Calls go to every live component of the collider's object, then of its body's object when that is
// another one. Indices, not iterators: a callback may add components.
template <class F>
void deliver(Collider& self, F&& call) {
  // The body is looked up before any callback runs. A component on a car's root object hears about
  // hits on each of the car's colliders, and the test against `o` keeps it from being called twice
  // when collider and body share an object.
  GameObject& o = self.object();
  Rigidbody* rb = WorldNative::body_of(self);
  if (o.active_in_hierarchy()) {
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i]->is_active_and_enabled()) call(*comps[i]);
  }
  if (rb && &rb->object() != &o && rb->object().active_in_hierarchy()) {
    const auto& comps = rb->object().components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i]->is_active_and_enabled()) call(*comps[i]);
  }
}

// Tells one side about the other. dispatch calls it twice per pair with the arguments exchanged.
void deliver_trigger(Phase ph, Collider& self, Collider& other) {
  deliver(self, [&](Component& c) {
    if (ph == Phase::Enter)
      c.on_trigger_enter(other);
    else if (ph == Phase::Stay)
      c.on_trigger_stay(other);
    else
      c.on_trigger_exit(other);
  });
}

// Builds the event as seen from one side. The record is stored from a's view, so side b gets the
// normal and the relative velocity with opposite sign.
void deliver_collision(const PairRecord& r, bool side_a) {
  Collider& self = side_a ? *r.a : *r.b;
  Collider& other = side_a ? *r.b : *r.a;
  Collision col;
  col.collider = &other;
  col.rigidbody = WorldNative::body_of(other);
  // A hit on any part of a car is a hit on the car.
  col.other = col.rigidbody ? &col.rigidbody->object() : &other.object();
  col.point = r.point;
  col.normal = side_a ? r.normal : -r.normal;
  col.impulse = r.impulse;
  col.relative_velocity = side_a ? r.relative_velocity : -r.relative_velocity;
  deliver(self, [&](Component& c) { c.on_collision_enter(col); });
}

}  // namespace

// Solid pairs report enter alone; trigger pairs report enter, stay and exit. With previous keys 1
// and 4 and current keys 2 and 4, key 1 exits, 2 enters and 4 stays.
void WorldNative::dispatch() {
  // Walk the previous and the current pairs in key order: new ones enter, kept ones stay,
  // vanished ones exit.
  exits.clear();
  dispatching = true;
  size_t i = 0, j = 0;
  while (i < pairs_prev.size() || j < pairs_cur.size()) {
    // Merges two sorted lists: the previous pair is taken when the current list is used up or its
    // key is smaller, which means the pair has no match in this step.
    const bool take_prev = j >= pairs_cur.size() || (i < pairs_prev.size() && pairs_prev[i].key < pairs_cur[j].key);
    const bool same = !take_prev && i < pairs_prev.size() && pairs_prev[i].key == pairs_cur[j].key;
    if (take_prev) {
      // References into the lists stay valid during callbacks, because while `dispatching` is set
      // purge_pairs only marks records and apply_pending returns at once.
      PairRecord& r = pairs_prev[i++];
      if (r.dead || !r.trigger) continue;
      deliver_trigger(Phase::Exit, *r.a, *r.b);
      // The first callback may have destroyed one of the two colliders, so the mark is read again
      // before the other side is told.
      if (!r.dead) deliver_trigger(Phase::Exit, *r.b, *r.a);
      continue;
    }
    PairRecord& r = pairs_cur[j++];
    if (same) ++i;
    if (r.dead) continue;
    if (r.trigger) {
      const Phase ph = same ? Phase::Stay : Phase::Enter;
      deliver_trigger(ph, *r.a, *r.b);
      if (!r.dead) deliver_trigger(ph, *r.b, *r.a);
    } else if (!same) {
      deliver_collision(r, true);
      if (!r.dead) deliver_collision(r, false);
    }
  }
  dispatching = false;
  std::erase_if(pairs_cur, [](const PairRecord& r) { return r.dead; });
  // Erasing keeps the order, so pairs_prev is sorted for the next step.
  pairs_prev.swap(pairs_cur);
  pairs_cur.clear();
}

// =============================================================================================
// 6. Queries
// =============================================================================================

}  // namespace detail

namespace {

// Closest hit along a segment: candidates from the broadphase, then an exact slab test for boxes
// (compound children included) and Bullet's own test for every other shape.
struct ExactRay : btBroadphaseRayCallback {
  ExactRay(const btVector3& a, const btVector3& b, physics_native::RayAccept acc, const void* ctx)
      : from(a), to(b), accept(acc), context(ctx) {
    btVector3 dir = to - from;
    const btScalar len = dir.length();
    // A ray without length gets an arbitrary direction to avoid dividing by zero.
    dir = len > 0 ? dir / len : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      // Bullet's broadphase reads these fields for its own box tests, so they must be filled in
      // before rayTest. A zero component gets a very large inverse in place of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1 : 0;
    }
    // The direction has unit length, so the limit along it is the length of the segment.
    m_lambda_max = len;
    from_t.setIdentity();
    from_t.setOrigin(from);
    to_t.setIdentity();
    to_t.setOrigin(to);
  }

  btVector3 from, to;
  btTransform from_t, to_t;
  physics_native::RayAccept accept;
  const void* context;
  btScalar best = 1;
  const btCollisionObject* hit = nullptr;
  int hit_child = -1;
  btVector3 normal{0, 0, 0};

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = o->getCollisionShape();
    // Compounds are opened up here so that each child can be accepted or refused on its own and
    // boxes inside them get the exact test.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* cs = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < cs->getNumChildShapes(); ++i)
        if (accept(*o, i, context))
          test(*o, i, cs->getChildShape(i), o->getWorldTransform() * cs->getChildTransform(i));
    } else if (accept(*o, -1, context)) {
      test(*o, -1, shape, o->getWorldTransform());
    }
    return true;
  }

  // Tests one shape. For a box the ray is moved into the box's own space, where fractions along
  // the segment stay the same because the transform has no scale. It is then clipped against the
  // three pairs of faces.
  void test(const btCollisionObject& o, int child, const btCollisionShape* shape, const btTransform& t) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // Bullet keeps a box's margin inside its size, so the extents with margin are the real
      // faces.
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inv = t.inverse();
      const btVector3 p = inv * from;
      const btVector3 d = inv * to - p;
      // t0 is where the ray has entered all slabs so far and t1 where it first leaves one; once t0
      // passes t1 the ray misses.
      btScalar t0 = 0, t1 = 1;
      int axis = -1;
      btScalar side = 0;
      for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces: it misses if it starts outside them, and
        // otherwise this axis sets no limit.
        if (btFabs(d[i]) < btScalar(1e-12)) {
          if (p[i] < -h[i] || p[i] > h[i]) return;
          continue;
        }
        // Example: from x = -5 to x = 5 against a half extent of 1, p is -5 and d is 10, so a =
        // 0.4 and b = 0.6. The hit is at fraction 0.4 and the normal is -x, against the ray.
        btScalar a = (-h[i] - p[i]) / d[i], b = (h[i] - p[i]) / d[i];
        const btScalar s = d[i] > 0 ? btScalar(-1) : btScalar(1);
        if (a > b) std::swap(a, b);
        if (a > t0) {
          t0 = a;
          axis = i;
          side = s;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return;
      }
      // When the start is inside, or exactly on the face being entered, no entry lies beyond 0 and
      // `axis` is still -1.
      if (axis < 0 || t0 >= best) return;  // starts inside, or behind a nearer hit
      btVector3 n(0, 0, 0);
      n[axis] = side;
      record(o, child, t0, t.getBasis() * n);
      return;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // Starting from the best fraction so far lets Bullet discard anything farther away by itself.
    cb.m_closestHitFraction = best;
    btCollisionWorld::rayTestSingle(from_t, to_t, const_cast<btCollisionObject*>(&o), shape, t, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < best) record(o, child, cb.m_closestHitFraction, cb.m_hitNormalWorld);
  }

  void record(const btCollisionObject& o, int child, btScalar fraction, const btVector3& n) {
    best = fraction;
    hit = &o;
    hit_child = child;
    normal = n.length2() > 0 ? n.normalized() : n;
  }
};

struct RayQuery {
  uint32_t mask;
  bool triggers;
};

// The filter for PhysicsWorld::raycast. The layer tested is that of the collider's own object,
// even for a part of a compound, whereas pairing goes by the layer of the body's object. Layer 3
// needs bit 3 of the mask; a layer out of range is accepted.
bool accept_for_query(const btCollisionObject& o, int child, const void* ctx) {
  const auto& q = *static_cast<const RayQuery*>(ctx);
  if (!o.getUserPointer()) return false;
  if (!q.triggers && !o.hasContactResponse()) return false;
  const Collider* c = collider_from(o, child);
  const int layer = c ? c->object().layer() : kDefaultLayer;
  return layer < 0 || layer >= kLayerCount || ((q.mask >> layer) & 1u);
}

}  // namespace

namespace physics_native {

// `out` is written only on a hit. Pending changes are not taken here, so a caller that needs them
// must flush first, as PhysicsWorld::raycast does.
bool ray_closest(PhysicsWorld& w, Vec3 from, Vec3 to, RayAccept accept, const void* context, RayHit& out) {
  ExactRay ray(to_bt(from), to_bt(to), accept, context);
  w.native().broadphase.rayTest(ray.from, ray.to, ray);
  if (!ray.hit) return false;
  out.object = ray.hit;
  out.child = ray.hit_child;
  out.fraction = float(ray.best);
  out.point = to_vec(ray.from.lerp(ray.to, ray.best));
  out.normal = to_vec(ray.normal);
  return true;
}

}  // namespace physics_native

// =============================================================================================
// PhysicsWorld
// =============================================================================================

PhysicsWorld::PhysicsWorld() : m_native(std::make_unique<WorldNative>(*this)) {
  live_worlds().push_back(this);
  if (has_engine())
    engine().add_system(this);
  else
    log_warning("physics world made without a running engine: nothing will step it");
}

// The world leaves the list first, so current() no longer returns it while the native part is torn
// down.
PhysicsWorld::~PhysicsWorld() {
  std::erase(live_worlds(), this);
  if (has_engine()) engine().remove_system(this);
  m_native.reset();
}

PhysicsWorld* PhysicsWorld::current() {
  auto& w = live_worlds();
  return w.empty() ? nullptr : w.back();
}

bool PhysicsWorld::is_live(const PhysicsWorld* w) {
  const auto& all = live_worlds();
  return w && std::find(all.begin(), all.end(), w) != all.end();
}

void PhysicsWorld::fixed_step(float dt) { m_native->step(dt); }

// Releases the native part at once. The comparison with `this` matters when several worlds exist,
// since each one must leave the others' components alone.
void PhysicsWorld::on_component_removed(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->m_world == this) m_native->forget(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->m_world == this) m_native->forget(*rb);
  }
}

Vec3 PhysicsWorld::gravity() const { return to_vec(m_native->world.getGravity()); }

void PhysicsWorld::set_gravity(Vec3 g) {
  m_native->world.setGravity(to_bt(g));
  // Bullet's own setter passes over sleeping bodies, so live bodies are updated and woken here.
  // Bodies that are out of the world get the new value from apply_body_props when they return.
  for (Rigidbody* rb : m_native->live_bodies)
    if (rb->use_gravity() && !rb->is_kinematic()) {
      rb->m_native->body->setGravity(to_bt(g));
      rb->m_native->body->activate(true);
    }
}

void PhysicsWorld::set_layer_collision(int a, int b, bool on) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log_error("layer {} or {} is out of range 0..{}", a, b, kLayerCount - 1);
    return;
  }
  // Both directions are written to keep the table symmetric. For layers 2 and 5 that is bit 5 of
  // row 2 and bit 2 of row 5.
  auto& m = m_native->layer_masks;
  if (on) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  m_native->refilter_all = true;
}

bool PhysicsWorld::layers_collide(int a, int b) const { return m_native->layers_collide(a, b); }

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                                bool hit_triggers) {
  // Lets the ray see colliders created or changed since the last step. Inside a contact callback
  // this does nothing, and the ray sees the world as it was stepped.
  m_native->apply_pending();
  const float len = glm::length(direction);
  // The direction may have any length except zero. Writing the second test as a negation also
  // turns away a distance that is not a number.
  if (len <= 0.0f || !(max_distance > 0.0f)) return std::nullopt;
  const Vec3 d = direction / len;
  const float dist = std::min(max_distance, kMaxRayLength);
  const RayQuery q{layer_mask, hit_triggers};
  physics_native::RayHit r;
  if (!physics_native::ray_closest(*this, origin, origin + d * dist, accept_for_query, &q, r)) return std::nullopt;
  Collider* c = collider_from(*r.object, r.child);
  if (!c) return std::nullopt;
  RaycastHit h;
  h.collider = c;
  h.object = &c->object();
  h.rigidbody = c->attached_rigidbody();
  h.point = r.point;
  h.normal = r.normal;
  // The fraction refers to the clamped length: 0.3 of a 50 unit ray is 15 units.
  h.distance = r.fraction * dist;
  return h;
}

// Takes pending changes now instead of at the next step. The warning inside a callback is given
// once per world.
void PhysicsWorld::flush() {
  if (m_native->dispatching) {
    if (!m_native->warned_dispatch_flush) {
      m_native->warned_dispatch_flush = true;
      log_warning("physics changes asked for inside a contact callback are taken at the end of the step");
    }
    return;
  }
  m_native->apply_pending();
}

// dispatch swaps the finished list into pairs_prev, so between steps this counts the pairs of the
// last step, triggers included.
size_t PhysicsWorld::touching_pairs() const { return m_native->pairs_prev.size(); }

namespace physics {

std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                  bool hit_triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) return std::nullopt;
  return w->raycast(origin, direction, max_distance, layer_mask, hit_triggers);
}

void set_layer_collision(int a, int b, bool on) {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->set_layer_collision(a, b, on);
}

// Without a world the answer is the default a new world would give.
bool layers_collide(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->layers_collide(a, b) : true;
}

Vec3 gravity() {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void set_gravity(Vec3 g) {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->set_gravity(g);
}

}  // namespace physics

// =============================================================================================
// 7. Component methods
// =============================================================================================

namespace {

// Returns the newest world or nullptr. The error is logged once per program run and is shared by
// rigid bodies and colliders, so a scene without a world does not flood the log.
PhysicsWorld* world_for(std::string_view what, const GameObject& o) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      log_error("{} on '{}' has no physics world: create a ks::PhysicsWorld beside the Engine", what, o.name());
    }
  }
  return w;
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (m_world) m_world->native().forget(*this);
}

void Rigidbody::on_enabled() {
  // The component stays with the world it first found until that world lets it go.
  if (!m_world) m_world = world_for("a rigid body", object());
  if (!m_world) return;
  WorldNative& w = m_world->native();
  // mark creates m_native, so it has to come before the rebuild flag is set.
  w.mark(*this);
  m_native->rebuild = true;
  // Colliders below may now belong to this body.
  w.mark_subtree_colliders(object());
}

// The body leaves the Bullet world when changes are next taken, not at once. Its Bullet object and
// velocity are kept for when it is enabled again.
void Rigidbody::on_disabled() {
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Rigidbody::set_mass(float kg) {
  m_mass = std::max(kg, 1e-4f);
  // A kinematic body must keep mass 0 in Bullet. The new mass is stored and reaches Bullet through
  // apply_body_props once the body is dynamic.
  if (m_native && m_native->body && !m_kinematic) {
    btRigidBody& b = *m_native->body;
    btVector3 inertia(0, 0, 0);
    b.getCollisionShape()->calculateLocalInertia(m_mass, inertia);
    b.setMassProps(m_mass, inertia);
    b.updateInertiaTensor();
  }
}

void Rigidbody::set_kinematic(bool on) {
  if (m_kinematic == on) return;
  m_kinematic = on;
  if (m_world && m_native) {
    // Kinematic and dynamic bodies sit in different broadphase sets and take different shapes.
    m_native->rebuild = true;
    m_world->native().mark(*this);
    m_world->native().mark_subtree_colliders(object());
  }
}

void Rigidbody::set_use_gravity(bool on) {
  m_use_gravity = on;
  if (m_world && m_native && m_native->body) m_world->native().apply_body_props(*this);
}

void Rigidbody::set_constraints(Freeze f) {
  m_freeze = f;
  if (m_world && m_native && m_native->body) m_world->native().apply_body_props(*this);
}

Vec3 Rigidbody::velocity() const {
  return m_native && m_native->body ? to_vec(m_native->body->getLinearVelocity()) : Vec3(0.0f);
}

// Does nothing for a kinematic body, which moves by its pose. Components along frozen axes are set
// to zero by the factor.
void Rigidbody::set_velocity(Vec3 v) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  b.setLinearVelocity(to_bt(v) * b.getLinearFactor());
  b.activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
  return m_native && m_native->body ? to_vec(m_native->body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  b.setAngularVelocity(to_bt(w) * b.getAngularFactor());
  b.activate(true);
}

// Force and Acceleration are gathered and act over the next step; Impulse and VelocityChange alter
// the velocity at once. The mass-independent modes multiply by mass, since Bullet divides by it
// again: 2 on a body of mass 1000 is applied as 2000.
void Rigidbody::add_force(Vec3 f, ForceMode mode) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(to_bt(f));
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(to_bt(f * m_mass));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(to_bt(f));
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(to_bt(f * m_mass));
      break;
  }
  // A sleeping body is not simulated, so without waking it the push would have no effect.
  b.activate(true);
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(to_bt(t));
      break;
    case ForceMode::Acceleration:
      b.applyTorque(to_bt(t) * m_mass);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(to_bt(t));
      break;
    case ForceMode::VelocityChange:
      b.applyTorqueImpulse(to_bt(t) * m_mass);
      break;
  }
  b.activate(true);
}

// The request waits for the next step, and a second call before then replaces the first. A
// kinematic body then sweeps to the place and pushes what it meets, while a dynamic one is
// teleported. Without a native record the object is moved directly.
void Rigidbody::move_position(Vec3 p) {
  if (!m_native) {
    object().set_position(p);
    return;
  }
  m_native->has_move_position = true;
  m_native->move_position = p;
}

void Rigidbody::move_rotation(Quat q) {
  if (!m_native) {
    object().set_rotation(q);
    return;
  }
  m_native->has_move_rotation = true;
  // Kept at unit length because the value may also be written straight to the object by sync_in.
  m_native->move_rotation = glm::normalize(q);
}

bool Rigidbody::is_sleeping() const {
  return m_native && m_native->in_world && !m_kinematic && !m_native->body->isActive();
}

void Rigidbody::wake_up() {
  if (m_native && m_native->body) m_native->body->activate(true);
}

bool Rigidbody::in_world() const { return m_native && m_native->in_world; }

void Rigidbody::dump(nlohmann::json& entry) const {
  const Vec3 v = velocity();
  entry["velocity"] = {v.x, v.y, v.z};
  entry["drag"] = m_drag;
  entry["kinematic"] = m_kinematic;
}

Collider::Collider(ShapeKind kind) : m_kind(kind) {}

Collider::~Collider() {
  if (m_world) m_world->native().forget(*this);
}

void Collider::on_enabled() {
  if (!m_world) m_world = world_for("a collider", object());
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Collider::on_disabled() {
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Collider::shape_changed() {
  // The flag tells reconcile to build a new shape even though scale and mode are unchanged.
  if (m_native) m_native->shape_dirty = true;
  if (m_world) m_world->native().mark(*this);
}

void Collider::set_trigger(bool on) {
  if (m_trigger == on) return;
  m_trigger = on;
  if (m_world) m_world->native().mark(*this);
}

void Collider::set_center(Vec3 c) {
  m_center = c;
  // A collider with its own object is placed again by sync_in. A child's place is fixed in the
  // compound, so it needs the mark below, which leads reconcile to rebuild the body.
  if (m_native) m_native->seen_version = UINT32_MAX;  // re-place it at the next step
  if (m_world && m_native && m_native->mode == ColliderNative::Mode::Child) m_world->native().mark(*this);
}

// Once the collider is in the world this is the body it was really given, and nullptr means
// static. Before that, the parents are searched for the body it would be likely to join.
Rigidbody* Collider::attached_rigidbody() const {
  if (m_native && m_native->mode != ColliderNative::Mode::None) return m_native->body;
  for (const GameObject* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

bool Collider::in_world() const { return m_native && m_native->mode != ColliderNative::Mode::None; }

// World-space bounds, or two zero vectors when the collider is not in the world. A child has no
// Bullet object of its own, so its pose is the body's pose combined with the child transform at
// child_index.
void Collider::bounds(Vec3& mn, Vec3& mx) const {
  mn = mx = Vec3(0.0f);
  if (!in_world()) return;
  btVector3 a, b;
  if (m_native->object) {
    m_native->object->getCollisionShape()->getAabb(m_native->object->getWorldTransform(), a, b);
  } else {
    const BodyNative& bn = *WorldNative::nat(*m_native->body);
    const btTransform t =
        bn.body->getWorldTransform() * bn.compound->getChildTransform(m_native->child_index);
    m_native->shape->getAabb(t, a, b);
  }
  mn = to_vec(a);
  mx = to_vec(b);
}

// The setters are used before there is a world or a native record, so here they just store the
// values; the shape is built after the component is enabled.
BoxCollider::BoxCollider(Vec3 size, Vec3 center, bool trigger) : Collider(ShapeKind::Box), m_size(size) {
  set_center(center);
  set_trigger(trigger);
}

void BoxCollider::set_size(Vec3 s) {
  m_size = s;
  shape_changed();
}

SphereCollider::SphereCollider(float radius, Vec3 center, bool trigger)
    : Collider(ShapeKind::Sphere), m_radius(radius) {
  set_center(center);
  set_trigger(trigger);
}

void SphereCollider::set_radius(float r) {
  m_radius = r;
  shape_changed();
}

CapsuleCollider::CapsuleCollider(float radius, float height, int axis, Vec3 center)
    : Collider(ShapeKind::Capsule), m_radius(radius), m_height(height), m_axis(axis) {
  set_center(center);
}

void CapsuleCollider::set_dimensions(float radius, float height, int axis) {
  m_radius = radius;
  m_height = height;
  m_axis = axis;
  shape_changed();
}

MeshCollider::MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices)
    : Collider(ShapeKind::Mesh), m_vertices(std::move(vertices)), m_indices(std::move(indices)) {}

// The data is taken unchecked. build_shape skips triangles with bad indices and leaves the
// collider out if nothing usable remains.
void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  shape_changed();
}

// =============================================================================================
// 8. Native access for the vehicle package
// =============================================================================================

namespace physics_native {

btDiscreteDynamicsWorld& world(PhysicsWorld& w) { return w.native().world; }

btRigidBody* body(Rigidbody& rb) {
  PhysicsWorld* w = WorldNative::world_of(rb);
  if (!w) return nullptr;
  // Without this a body enabled a moment ago would still count as outside the world. The pointer
  // is best fetched again when needed, because the Bullet body is destroyed with its component.
  w->flush();
  const BodyNative* b = WorldNative::nat(rb);
  return b && b->in_world ? b->body.get() : nullptr;
}

PhysicsWorld* world_of(Rigidbody& rb) { return WorldNative::world_of(rb); }

// Needs a body that has been registered with a world, and otherwise does nothing. If the body is
// not in the Bullet world yet, the action is just remembered, and rebuild_body adds it together
// with the body.
void attach_action(Rigidbody& rb, btActionInterface* action) {
  PhysicsWorld* w = WorldNative::world_of(rb);
  BodyNative* b = WorldNative::nat(rb);
  if (!w || !b) return;
  // Removes the action from any earlier body first, so calling this twice does not add it to the
  // Bullet world twice.
  detach_action(*w, action);
  b->actions.push_back(action);
  if (b->in_world) w->native().world.addAction(action);
}

// Searches the bodies registered with this world, including those out of the Bullet world at the
// moment. A body that was forgotten has already dropped its actions, so the search then finds
// nothing and returns.
void detach_action(PhysicsWorld& w, btActionInterface* action) {
  WorldNative& n = w.native();
  for (Rigidbody* rb : n.bodies) {
    BodyNative* b = WorldNative::nat(*rb);
    if (!b || std::find(b->actions.begin(), b->actions.end(), action) == b->actions.end()) continue;
    std::erase(b->actions, action);
    if (b->in_world) n.world.removeAction(action);
  }
}

Collider* collider_of(const btCollisionObject& o, int child_index) { return collider_from(o, child_index); }

// Follows the same rule as side_of: for a compound the layer of the body's object counts. Objects
// without a collider get the default layer.
int layer_of(const btCollisionObject& o) {
  const auto* c = static_cast<const Collider*>(o.getUserPointer());
  if (!c) return kDefaultLayer;
  if (o.getUserIndex() == kCompoundBody)
    if (Rigidbody* rb = WorldNative::body_of(*c)) return rb->object().layer();
  return c->object().layer();
}

}  // namespace physics_native

}  // namespace ks
