// Physics on Bullet: the world and its step. Contacts, queries and the component methods have files
// of their own (physics_contacts.cpp, physics_queries.cpp, physics_components.cpp); what they share
// is in physics_internal.h.
//
// Sections:
//   1. Shapes
//   2. The world: pair filter, registration, pending changes
//   3. The step: poses in, drag, Bullet, poses out
//   4. PhysicsWorld and the current world's free functions
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_internal.h"

namespace ks {

namespace detail {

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

}  // namespace detail

// =============================================================================================
// 1. Shapes
// =============================================================================================

namespace detail {

bool WorldNative::build_shape(Collider& c, bool convex) {
  ColliderNative& n = *c.m_native;
  const Vec3 scale = abs3(c.object().lossy_scale());
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  switch (c.kind()) {
    case ShapeKind::Box: {
      const Vec3 half = glm::max(abs3(static_cast<BoxCollider&>(c).size()) * scale * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin box (a stop line) needs a thin margin.
      const float min_half = std::min(half.x, std::min(half.y, half.z));
      box->setMargin(std::min(0.04f, 0.5f * min_half));
      shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      const float s = std::max(scale.x, std::max(scale.y, scale.z));
      shape = std::make_unique<btSphereShape>(std::max(1e-4f, static_cast<SphereCollider&>(c).radius() * s));
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = std::clamp(cap.axis(), 0, 2);
      const float across = axis == 0 ? std::max(scale.y, scale.z)
                                     : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
      const float r = std::max(1e-4f, cap.radius() * across);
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
      if (convex) {
        if (v.empty()) break;
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : v) hull->addPoint(to_bt(p * scale), false);
        hull->recalcLocalAabb();
        shape = std::move(hull);
      } else {
        mesh = std::make_unique<btTriangleMesh>(true, false);
        const int nv = int(v.size());
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          const int i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
          if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;
          mesh->addTriangle(to_bt(v[size_t(i0)] * scale), to_bt(v[size_t(i1)] * scale), to_bt(v[size_t(i2)] * scale),
                            false);
        }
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
    log_warning("collider on '{}' has no usable shape (a mesh without triangles?): it is left out", c.object().name());
    return false;
  }
  shape->setUserPointer(&c);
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

const btTransform& WorldNative::object_pose(Rigidbody& rb) {
  BodyNative& b = *rb.m_native;
  const GameObject& o = rb.object();
  const uint32_t v = o.placement_version();
  if (b.pose_version != v) {
    b.pose = make_transform(o.position(), o.rotation());
    b.pose_version = v;
  }
  return b.pose;
}

btTransform WorldNative::riding_transform(const Collider& c, Rigidbody& rb, Vec3 scale) {
  const GameObject& o = c.object();
  const GameObject& bo = rb.object();
  // A volume on a plain child of the body's object (no offset, turn or scale of its own: a car's
  // "Car" volume) sits where the body's object is. Its world placement is the body object's to the
  // bit (a product with an identity), so that one is read, and the child's own world matrix is left
  // for whoever asks for it. The turn is the body's own: its Bullet basis is made once for both.
  if (o.parent() == &bo && o.local_position() == Vec3(0.0f) && o.local_rotation() == Quat(1.0f, 0.0f, 0.0f, 0.0f) &&
      o.local_scale() == Vec3(1.0f)) {
    const btTransform& pose = object_pose(rb);
    return btTransform(pose.getBasis(), to_bt(bo.position() + bo.rotation() * (c.center() * scale)));
  }
  return collider_world_transform(c);
}

// =============================================================================================
// 2. The world: pair filter, registration, pending changes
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

void WorldNative::replace_next_step(const Collider& c) {
  for (Follower& f : riders)
    if (f.collider == &c) f.seen_version = UINT32_MAX;
  for (Follower& f : following)
    if (f.collider == &c) {
      f.seen_version = UINT32_MAX;
      recheck_following = true;
    }
}

void WorldNative::detach(Collider& c) {
  ColliderNative& n = *c.m_native;
  switch (n.mode) {
    case ColliderNative::Mode::None: break;
    case ColliderNative::Mode::Static:
    case ColliderNative::Mode::Trigger: {
      btVector3 mn, mx;
      n.object->getCollisionShape()->getAabb(n.object->getWorldTransform(), mn, mx);
      world.removeCollisionObject(n.object.get());
      n.object.reset();
      auto& list = n.body ? riders : following;
      std::erase_if(list, [&](const Follower& f) { return f.collider == &c; });
      if (n.mode == ColliderNative::Mode::Static) wake_region(mn, mx);
      break;
    }
    case ColliderNative::Mode::Child:
      if (n.body && n.body->m_native) {
        std::erase(n.body->m_native->children, &c);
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
    c->m_native->mode = ColliderNative::Mode::None;
    c->m_native->body = nullptr;
    mark(*c);
  }
  b.children.clear();
  // Triggers riding on it leave at once: a callback later in this step must not reach the body.
  scratch.clear();
  for (const Follower& f : riders)
    if (f.collider->m_native->body == &rb) scratch.push_back(f.collider);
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
  const auto mode = c.is_trigger() ? ColliderNative::Mode::Trigger
                                   : (rb ? ColliderNative::Mode::Child : ColliderNative::Mode::Static);
  const bool convex = mode == ColliderNative::Mode::Child && !rb->is_kinematic();
  const bool reshape =
      n.shape_dirty || !n.shape || n.built_convex != convex || n.built_scale != abs3(c.object().lossy_scale());
  if (!reshape && n.mode == mode && n.body == rb) {
    if (mode == ColliderNative::Mode::Child && rb->m_native) {
      rb->m_native->rebuild = true;  // its placement on the body may have changed
      mark(*rb);
    }
    return;
  }
  detach(c);
  if (reshape && !build_shape(c, convex)) return;
  n.mode = mode;
  n.body = rb;
  switch (mode) {
    case ColliderNative::Mode::Static: {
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
    case ColliderNative::Mode::None: break;
  }
  if (n.object) {
    world.updateSingleAabb(n.object.get());
    if (rb) {
      riders.push_back({&c.object(), &c, c.object().placement_version()});
    } else {
      c.object().watch_placement();
      following.push_back({&c.object(), &c, c.object().placement_version()});
    }
    if (mode == ColliderNative::Mode::Static) {
      btVector3 mn, mx;
      n.object->getCollisionShape()->getAabb(n.object->getWorldTransform(), mn, mx);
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
// 3. The step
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

void WorldNative::rescale_volume(Collider& c, Vec3 scale) {
  ColliderNative& n = *c.m_native;
  if (n.built_scale == abs3(scale)) return;
  // A rescaled volume: new shape, and the pairs built on the old one are dropped.
  btCollisionObject& obj = *n.object;
  if (build_shape(c, false)) {
    obj.setCollisionShape(n.shape.get());
    world.getPairCache()->cleanProxyFromPairs(obj.getBroadphaseHandle(), &dispatcher);
  }
}

void WorldNative::sync_in(float dt) {
  // Static colliders and free volumes: only when one of the watched objects moved since the last
  // look (the game moves them seldom), and then each by its own version.
  const uint64_t moves = GameObject::watched_moves();
  if (moves != seen_watched_moves || recheck_following) {
    seen_watched_moves = moves;
    recheck_following = false;
    for (Follower& f : following) {
      const uint32_t v = f.object->placement_version();
      if (v == f.seen_version) continue;
      f.seen_version = v;
      Collider* c = f.collider;
      ColliderNative& n = *c->m_native;
      const GameObject& o = *f.object;
      btCollisionObject& obj = *n.object;
      // Resting bodies around it must notice that it moved.
      btVector3 old_min, old_max;
      obj.getCollisionShape()->getAabb(obj.getWorldTransform(), old_min, old_max);
      rescale_volume(*c, o.lossy_scale());
      obj.setWorldTransform(collider_world_transform(*c));
      world.updateSingleAabb(&obj);
      btVector3 mn, mx;
      obj.getCollisionShape()->getAabb(obj.getWorldTransform(), mn, mx);
      wake_region(old_min, old_max);
      wake_region(mn, mx);
    }
  }
  for (Follower& f : riders) {
    const uint32_t v = f.object->placement_version();
    if (v == f.seen_version) continue;
    f.seen_version = v;
    Collider* c = f.collider;
    ColliderNative& n = *c->m_native;
    btCollisionObject& obj = *n.object;
    const Vec3 scale = f.object->lossy_scale();
    rescale_volume(*c, scale);
    obj.setWorldTransform(riding_transform(*c, *n.body, scale));
    obj.setInterpolationWorldTransform(obj.getWorldTransform());
    // A volume riding on a body never sleeps, and Bullet bounds every awake object at the start of
    // its step: bounding it here as well paid a second broadphase update (and its pair search
    // against both trees) for each riding volume every step.
    if (!obj.isActive()) world.updateSingleAabb(&obj);
  }
  for (Rigidbody* rb : live_bodies) {
    BodyNative& b = *rb->m_native;
    btRigidBody& body = *b.body;
    const GameObject& o = rb->object();
    const uint32_t v = o.placement_version();
    if (rb->is_kinematic()) {
      if (b.has_move_position || b.has_move_rotation) {
        const btTransform& cur = body.getWorldTransform();
        const Vec3 p = b.has_move_position ? b.move_position : to_vec(cur.getOrigin());
        const Quat q = b.has_move_rotation ? b.move_rotation : to_quat(cur.getRotation());
        body.setWorldTransform(make_transform(p, q));
      } else if (v != b.seen_version) {
        body.setWorldTransform(object_pose(*rb));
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
      body.setInterpolationWorldTransform(body.getWorldTransform());
      body.activate(true);
      b.seen_version = v;
      if (b.has_move_position || b.has_move_rotation) {
        b.has_move_position = b.has_move_rotation = false;
        rb->object().set_position_and_rotation(p, q);
        b.seen_version = rb->object().placement_version();
      }
    }
    if (!body.isActive()) continue;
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

void WorldNative::step(float dt) {
  apply_pending();
  sync_in(dt);
  stepping = true;
  if (bullet_seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    world.stepSimulation(dt, 0, dt);
    *bullet_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } else {
    world.stepSimulation(dt, 0, dt);
  }
  stepping = false;
  write_back();
  collect();
  dispatch();
  apply_pending();
}

}  // namespace detail

// =============================================================================================
// 4. PhysicsWorld and the current world's free functions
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

}  // namespace ks
